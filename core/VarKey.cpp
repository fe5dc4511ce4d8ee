#include "core/VarKey.h"

#include <QLocale>
#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <stdexcept>

namespace {

template <typename T>
int CompareValues(T A, T B) noexcept
{
    return (A > B) - (A < B);
}

// long double holds every 64-bit integer exactly on the platforms we build
// for, so integers and parsed texts meet on one scale without rounding.
long double IntegerValue(TVarKey::TKind Kind, std::int64_t Bits)
{
    if (Kind == TVarKey::TKind::LargeUnsigned)
        return static_cast<long double>(static_cast<std::uint64_t>(Bits));
    return static_cast<long double>(Bits);
}

long double TextAsNumber(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    bool Ok = false;
    if (const qlonglong Signed = Trimmed.toLongLong(&Ok); Ok)
        return static_cast<long double>(Signed);
    if (const qulonglong Unsigned = Trimmed.toULongLong(&Ok); Ok)
        return static_cast<long double>(Unsigned);
    // Point first, then the German comma: "7.5" and "7,5" both are seven and a half.
    double Real = QLocale::c().toDouble(Trimmed, &Ok);
    if (!Ok)
        Real = QLocale(QLocale::German, QLocale::Germany).toDouble(Trimmed, &Ok);
    if (!Ok || std::isnan(Real)) {
        throw std::invalid_argument(
            QStringLiteral("Der Text \u201E%1\u201C ist keine Zahl und kann nicht mit einem "
                           "ganzzahligen Schl\u00FCssel verglichen werden.")
                .arg(Text)
                .toStdString());
    }
    return static_cast<long double>(Real);
}

}  // namespace

// The cases Compare does not settle inline: a large unsigned value on either
// side, or an integer against a text.
int TVarKey::CompareGeneral(const TVarKey &A, const TVarKey &B)
{
    if (A.IsInteger() && B.IsInteger()) {
        if (A.FKind == B.FKind) {
            if (A.FKind == TKind::LargeUnsigned)
                return CompareValues(static_cast<std::uint64_t>(A.FInteger),
                                     static_cast<std::uint64_t>(B.FInteger));
            return CompareValues(A.FInteger, B.FInteger);
        }
        // Exactly one of them lies above the signed range.
        return A.FKind == TKind::LargeUnsigned ? 1 : -1;
    }
    if (A.IsInteger())
        return CompareValues(IntegerValue(A.FKind, A.FInteger), TextAsNumber(B.FText));
    return CompareValues(TextAsNumber(A.FText), IntegerValue(B.FKind, B.FInteger));
}

TVarKey TVarKey::FromVariant(const QVariant &Value)
{
    // A database null arrives typed (an int variant that is null): it is no key.
    if (!Value.isValid() || Value.isNull())
        throw std::invalid_argument("Ein leerer Wert kann kein Schl\u00FCssel sein.");
    switch (Value.typeId()) {
    case QMetaType::Int:
        return TVarKey(Value.value<int>());
    case QMetaType::UInt:
        return TVarKey(Value.value<uint>());
    case QMetaType::LongLong:
        return TVarKey(Value.value<qlonglong>());
    case QMetaType::ULongLong:
        return TVarKey(Value.value<qulonglong>());
    case QMetaType::Long:
        return TVarKey(Value.value<long>());
    case QMetaType::ULong:
        return TVarKey(Value.value<ulong>());
    case QMetaType::Short:
        return TVarKey(Value.value<short>());
    case QMetaType::UShort:
        return TVarKey(Value.value<ushort>());
    case QMetaType::SChar:
        return TVarKey(Value.value<signed char>());
    case QMetaType::UChar:
        return TVarKey(Value.value<uchar>());
    case QMetaType::QString:
        return TVarKey(Value.toString());
    case QMetaType::QChar:
        return TVarKey(Value.toChar());
    default:
        break;
    }
    throw std::invalid_argument(QStringLiteral("Ein Wert vom Typ \u201E%1\u201C kann kein Schl\u00FCssel sein.")
                                    .arg(QString::fromLatin1(Value.metaType().name()))
                                    .toStdString());
}

QString TVarKey::ToString() const
{
    switch (FKind) {
    case TKind::Integer:
        return QString::number(FInteger);
    case TKind::LargeUnsigned:
        return QString::number(static_cast<std::uint64_t>(FInteger));
    case TKind::Text:
        return FText;
    }
    return QString();
}
