#include "tools/chartgen/ChannelColours.h"

#include <QHash>

namespace chartgen {

namespace {

// Chosen so that neighbouring channels on one chart stay apart on skin tones, muscle reds
// and bone greys; kept in step with data/charts/README.md.
const QHash<QString, quint32> &table()
{
    static const QHash<QString, quint32> colours = {
        {QStringLiteral("Lu"), 0xA6ACAFu}, // written as 0xRRGGBB; storedValue() swaps to 0xBBGGRR
        {QStringLiteral("Di"), 0x5D6D7Eu},
        {QStringLiteral("Ma"), 0xF39C12u},
        {QStringLiteral("MP"), 0xF1C40Fu},
        {QStringLiteral("He"), 0xE74C3Cu},
        {QStringLiteral("Dü"), 0xA93226u},
        {QStringLiteral("Bl"), 0x2E86C1u},
        {QStringLiteral("Ni"), 0x17202Au},
        {QStringLiteral("KS"), 0x8E44ADu},
        {QStringLiteral("3E"), 0xFF66CCu},
        {QStringLiteral("Gb"), 0x2ECC71u},
        {QStringLiteral("Le"), 0x117A65u},
        {QStringLiteral("LG"), 0x00BCD4u},
        {QStringLiteral("KG"), 0x8D6E63u},
        {QStringLiteral("Ex"), 0xFFFFFFu},
    };
    return colours;
}

} // namespace

bool ChannelColours::knows(const QString &channel)
{
    return table().contains(channel);
}

QColor ChannelColours::colour(const QString &channel)
{
    return QColor::fromRgb(table().value(channel, 0x808080u));
}

quint32 ChannelColours::storedValue(const QString &channel)
{
    const QColor c = colour(channel);
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace chartgen
