#pragma once

#include <QColor>
#include <QHash>
#include <QString>

namespace chartgen {

// The dot colour of every channel (and of the extra points), read from
// data/charts/Leitbahnfarben.tsv, the one place the data build takes them from too.
class ChannelColours {
public:
    static ChannelColours read(const QString &fileName);

    bool knows(const QString &channel) const { return m_colours.contains(channel); }
    QColor colour(const QString &channel) const;

private:
    QHash<QString, QColor> m_colours;
};

} // namespace chartgen
