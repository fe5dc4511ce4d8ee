/*
 * Reads a table of channel names and dot colours into a hash, rejecting any colour that is not
 * written exactly as "#RRGGBB". Channels missing from the table fall back to mid grey when looked
 * up.
 */
#include "tools/chartgen/ChannelColours.h"

#include "tools/chartgen/ChartError.h"
#include "data/tsv/TsvTable.h"

namespace chartgen {

ChannelColours ChannelColours::read(const QString &fileName)
{
    const TTsvTable table = TTsvTable::readFile(fileName);
    table.requireColumns({QStringLiteral("Leitbahn"), QStringLiteral("Farbe")});
    ChannelColours colours;
    for (const TTsvRow &row : table.rows()) {
        const QString text = table.text(row, QStringLiteral("Farbe"));
        const QColor colour = QColor::fromString(text);
        // QColor::fromString also accepts forms such as "#RGB" or colour names, so the '#' and
        // length checks narrow it to exactly seven characters.
        if (!text.startsWith(QLatin1Char('#')) || text.size() != 7 || !colour.isValid())
            throw ChartError::at(fileName, row.pos().line,
                                 QStringLiteral("\"%1\" ist keine Farbe der Form #RRGGBB").arg(text));
        // A repeated channel name overwrites the colour read before it.
        colours.m_colours.insert(table.text(row, QStringLiteral("Leitbahn")), colour);
    }
    return colours;
}

QColor ChannelColours::colour(const QString &channel) const
{
    return m_colours.value(channel, QColor(0x80, 0x80, 0x80));
}

} // namespace chartgen
