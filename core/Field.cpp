/*
 * Maps declared SQLite column types to TFieldType and implements TField's typed reading and
 * writing. Every read goes through Value, which asks the owning dataset for the field's current
 * value. The resulting QVariant is then converted by its runtime type: Null gives the type's empty
 * value, qint64 and double convert directly, and text is parsed with the current locale first and
 * the C locale second. Writes pass the QVariant unchanged to the dataset's setFieldValue, and the
 * stream methods go through AsBytes and SetAsBytes.
 */
#include "core/Field.h"

#include "core/DataSet.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

// The tests run in order and the first hit wins. "DATETIME" is therefore ftDateTime before the INT
// or TEXT tests can match, "SMALLINT" must match exactly, and "INTEGER" or "BIGINT" fall to
// ftInteger. A type that no test matches, such as "DATE", gives ftUnknown.
TFieldType fieldTypeFromDeclaration(const QString &declaredType, int *size)
{
    const QString type = declaredType.trimmed().toUpper();
    if (size)
        *size = 0;
    if (type.isEmpty())
        return TFieldType::ftUnknown;
    if (type.contains(QLatin1String("DATETIME")))
        return TFieldType::ftDateTime;
    if (type.startsWith(QLatin1String("BOOL")))
        return TFieldType::ftBoolean;
    if (type == QLatin1String("SMALLINT"))
        return TFieldType::ftSmallint;
    if (type.contains(QLatin1String("INT")))
        return TFieldType::ftInteger;
    if (type.contains(QLatin1String("CHAR"))) {
        // The first parenthesised digits give the size, so "VARCHAR(30)" gives 30, while a CHAR
        // type without a number leaves *size at 0.
        static const QRegularExpression sizePattern(QStringLiteral("\\((\\d+)\\)"));
        const QRegularExpressionMatch match = sizePattern.match(type);
        if (size && match.hasMatch())
            *size = match.captured(1).toInt();
        return TFieldType::ftString;
    }
    if (type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("MEMO")))
        return TFieldType::ftMemo;
    if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("BINARY")))
        return TFieldType::ftBlob;
    // FLOA and DOUB catch FLOAT and DOUBLE in any spelling that contains them.
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB"))
        || type.contains(QLatin1String("NUMERIC")) || type.contains(QLatin1String("DECIMAL")))
        return TFieldType::ftFloat;
    return TFieldType::ftUnknown;
}

TField::TField(TDataSet *dataSet, const QString &name, TFieldKind kind, TFieldType type, int size)
    : FDataSet(dataSet), FName(name), FKind(kind), FType(type), FSize(size)
{
}

QVariant TField::Value() const
{
    return FDataSet->fieldValue(*this);
}

bool TField::IsNull() const
{
    return Value().isNull();
}

namespace {

// Only qint64 and double count as stored numbers here; every other variant type goes down the text
// or fallback paths of the callers.
bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// The user's locale is tried first, so "3,5" reads as 3.5 under a German locale, and the C locale
// second; text that neither accepts reads as 0.
double textToDouble(const QString &text)
{
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

} // namespace

// Doubles and numeric text round to the nearest integer with halves away from zero: 2.5 gives 3,
// and -2.5 gives -3.
qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return std::llround(textToDouble(v.toString()));
    return 0;
}

int TField::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0.0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return textToDouble(v.toString());
    return 0.0;
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    // A date-time stored as a number prints as a short date when its time is exactly midnight, and
    // with its time otherwise.
    if (FType == TFieldType::ftDateTime && isNumber(v)) {
        const QDateTime dt = KeloDateTime::toDateTime(v.toDouble());
        if (dt.time().msecsSinceStartOfDay() == 0)
            return KeloDateTime::formatShortDate(dt.date());
        return KeloDateTime::formatShortDateTime(dt);
    }
    if (FType == TFieldType::ftBoolean && isNumber(v))
        return v.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits print 0.1 as 0.1 rather than its binary expansion, with the
    // locale's decimal separator.
    if (v.typeId() == QMetaType::Double)
        return QLocale().toString(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    if (isNumber(v))
        return KeloDateTime::toDateTime(v.toDouble());
    // ISO text is parsed first; any other text is read as a number and converted as if it were
    // stored as one.
    if (v.typeId() == QMetaType::QString) {
        const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (parsed.isValid())
            return parsed;
        return KeloDateTime::toDateTime(textToDouble(v.toString()));
    }
    return QDateTime();
}

QDate TField::AsDate() const
{
    return AsDateTime().date();
}

QTime TField::AsTime() const
{
    return AsDateTime().time();
}

// Text reads true for "true" or "wahr" in any case, and otherwise when it parses as a non-zero
// number, so "false" and text that does not parse read as false.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (isNumber(v))
        return v.toDouble() != 0.0;
    const QString text = v.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("wahr"), Qt::CaseInsensitive) == 0)
        return true;
    return textToDouble(text) != 0.0;
}

// A byte array is returned unchanged; any other value is the UTF-8 form of AsString, so numbers
// and dates follow its locale formatting.
QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

void TField::SaveToStream(QIODevice &device) const
{
    const QByteArray bytes = AsBytes();
    // A short write counts as a failure just as -1 does, and the message names the field and the
    // device's error text.
    if (device.write(bytes) != bytes.size())
        throw EDatabaseError(QStringLiteral("Der Inhalt des Feldes \u201E%1\u201C konnte nicht geschrieben werden: %2")
                                 .arg(FName, device.errorString()));
}

void TField::SetValue(const QVariant &value)
{
    FDataSet->setFieldValue(*this, value);
}

// readAll takes everything from the device's current position to its end and stores it as one byte
// array.
void TField::LoadFromStream(QIODevice &device)
{
    SetAsBytes(device.readAll());
}
