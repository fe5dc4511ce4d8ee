/*
 * Writes and reads catalog ID lists. FormatCatalogIDList joins decimal IDs with U+000D, replaces
 * the final separator with U+0000 and emits UTF-16 little-endian bytes. Both ParseCatalogIDList
 * overloads cut the stored bytes or text at the first U+0000. ParseText then walks that range with
 * NextListID, whose tokens ParseToken checks digit by digit.
 */
#include "knowledge/CatalogIDList.h"

#include <QString>

#include <limits>
#include <stdexcept>

namespace {

// Ends every ID token; in the stored form the last one is replaced by U+0000.
constexpr char16_t Separator = 0x000D;

// A decimal integer of 32 bits with an optional minus sign, nothing else.
bool ParseToken(const QChar *Begin, const QChar *End, int &Value)
{
    if (Begin == End)
        return false;
    bool Negative = false;
    if (*Begin == QLatin1Char('-')) {
        Negative = true;
        if (++Begin == End)
            return false;
    }
    qint64 Result = 0;
    for (const QChar *C = Begin; C != End; ++C) {
        const char16_t U = C->unicode();
        if (U < u'0' || U > u'9')
            return false;
        Result = Result * 10 + (U - u'0');
        // The bound is INT_MAX + 1 so that "-2147483648" still fits before the sign is applied,
        // while "2147483648" passes here and fails the range check below. Checking inside the loop
        // also keeps a long run of digits from overflowing qint64.
        if (Result > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (Negative)
        Result = -Result;
    if (Result < std::numeric_limits<int>::min() || Result > std::numeric_limits<int>::max())
        return false;
    Value = static_cast<int>(Result);
    return true;
}

std::vector<int> ParseText(const QChar *Begin, const QChar *End)
{
    std::vector<int> IDs;
    const QChar *P = Begin;
    // P turns null once NextListID has taken a last token that has no separator after it, which
    // ends the loop.
    while (P && P != End) {
        // An empty token (the separator after the last ID of an outline list,
        // or a doubled separator) carries nothing and is not an error.
        if (*P == QChar(Separator)) {
            ++P;
            continue;
        }
        try {
            IDs.push_back(NextListID(P, End, QChar(Separator)));
        } catch (const std::invalid_argument &) {
            // A damaged token is skipped; the IDs around it still count.
        }
    }
    return IDs;
}

} // namespace

QByteArray FormatCatalogIDList(const std::vector<int> &IDs)
{
    if (IDs.empty())
        return QByteArray();
    QString Text;
    // Six characters per ID is only a starting estimate; the text grows past it when needed.
    Text.reserve(static_cast<qsizetype>(IDs.size()) * 6);
    for (const int ID : IDs) {
        Text += QString::number(ID);
        Text += QChar(Separator);
    }
    // The list is known to be non-empty here. For {7, 30} the text "7\r30\r" becomes "7\r30\0":
    // five units, ten bytes.
    Text[Text.size() - 1] = QChar(0);
    QByteArray Bytes(Text.size() * 2, Qt::Uninitialized);
    char *Out = Bytes.data();
    for (const QChar C : std::as_const(Text)) {
        const char16_t U = C.unicode();
        *Out++ = static_cast<char>(U & 0xFF);
        *Out++ = static_cast<char>(U >> 8);
    }
    return Bytes;
}

std::vector<int> ParseCatalogIDList(const QByteArray &Stored)
{
    // An odd byte count cannot be UTF-16: the incomplete last unit is dropped.
    const qsizetype Units = Stored.size() / 2;
    QString Text(Units, Qt::Uninitialized);
    qsizetype Length = 0;
    const auto *Bytes = reinterpret_cast<const unsigned char *>(Stored.constData());
    for (; Length < Units; ++Length) {
        // Each unit is built low byte first from its two bytes; the first zero unit ends the text,
        // so bytes after it are ignored.
        const char16_t U = static_cast<char16_t>(Bytes[2 * Length] | (Bytes[2 * Length + 1] << 8));
        if (U == 0)
            break;
        Text[Length] = QChar(U);
    }
    return ParseText(Text.constData(), Text.constData() + Length);
}

std::vector<int> ParseCatalogIDList(const QVariant &Stored)
{
    if (!Stored.isValid() || Stored.isNull())
        return {};
    if (Stored.typeId() == QMetaType::QByteArray)
        return ParseCatalogIDList(Stored.toByteArray());
    const QString Text = Stored.toString();
    // Text that holds no U+0000 is read to its end.
    qsizetype Length = Text.indexOf(QChar(0));
    if (Length < 0)
        Length = Text.size();
    return ParseText(Text.constData(), Text.constData() + Length);
}

int NextListID(const QChar *&P, const QChar *End, QChar Delimiter)
{
    if (!P)
        return -1;
    const QChar *Begin = P;
    const QChar *Stop = Begin;
    while (Stop != End && *Stop != Delimiter)
        ++Stop;
    // P points past the delimiter even when the token below fails to parse, so a caller can catch
    // the exception and go on; it is null after the last token.
    P = Stop == End ? nullptr : Stop + 1;
    int Value = 0;
    if (!ParseToken(Begin, Stop, Value))
        throw std::invalid_argument(
            QStringLiteral("\u201E%1\u201C ist kein gültiger Ganzzahlwert.")
                .arg(QString(Begin, Stop - Begin))
                .toStdString());
    return Value;
}
