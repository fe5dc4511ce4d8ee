/*
 * Converts a list of integer keys to the stored memo bytes and back. format() writes each key as
 * decimal text with a separator after it, overwrites the last separator with the terminator, and
 * emits each UTF-16 unit low byte first. parse() reverses this.
 */
#include "tools/demodata/StoredSelection.h"

#include <QString>
#include <QStringList>

namespace StoredSelection {

namespace {
constexpr char16_t Delimiter = 0x000D;
constexpr char16_t Terminator = 0x0000;
} // namespace

QByteArray format(const std::vector<int> &ids)
{
    // An empty list yields a null QByteArray rather than a terminator-only value.
    if (ids.empty())
        return QByteArray();
    QString text;
    for (int id : ids) {
        text += QString::number(id);
        text += QChar(Delimiter);
    }
    // {12, 7} becomes "12", U+000D, "7", U+0000, i.e. 10 bytes.
    text[text.size() - 1] = QChar(Terminator);
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

std::vector<int> parse(const QByteArray &stored)
{
    QString text;
    // Reads byte pairs as little-endian units. A trailing odd byte is ignored.
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(stored.at(i)) |
                                                 (static_cast<unsigned char>(stored.at(i + 1)) << 8));
        if (c == Terminator)
            break;
        text += QChar(c);
    }
    std::vector<int> ids;
    // Empty pieces are skipped, so doubled or trailing separators add no keys.
    for (const QString &token : text.split(QChar(Delimiter), Qt::SkipEmptyParts))
        ids.push_back(token.toInt());
    return ids;
}

} // namespace StoredSelection
