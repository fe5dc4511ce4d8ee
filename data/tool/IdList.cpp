/*
 * Converts between a key set and its stored text, and refuses any text that format could not have
 * written.
 */
#include "data/tool/IdList.h"

namespace IdList {

namespace {
constexpr QChar Delimiter(0x000D);
}

QVariant format(const std::set<int> &ids)
{
    if (ids.empty())
        return QVariant();
    QString text;
    for (int id : ids) {
        text += QString::number(id);
        text += Delimiter;
    }
    return text;
}

std::optional<std::vector<int>> parse(const QVariant &stored)
{
    std::vector<int> ids;
    if (!stored.isValid() || stored.isNull())
        return ids;
    const QString text = stored.toString();
    if (text.isEmpty())
        return ids;
    // A list without its final delimiter is refused; chopped(1) then drops that delimiter so split
    // yields no empty last token.
    if (!text.endsWith(Delimiter))
        return std::nullopt;
    const QStringList tokens = text.chopped(1).split(Delimiter);
    for (const QString &token : tokens) {
        bool ok = false;
        const int id = token.toInt(&ok);
        // The round trip refuses forms that toInt accepts but format never writes, such as "+5" or
        // "007".
        if (!ok || QString::number(id) != token)
            return std::nullopt;
        ids.push_back(id);
    }
    return ids;
}

} // namespace IdList
