#pragma once

#include "tools/chartgen/ChartTables.h"

#include <QHash>
#include <QImage>

namespace chartgen {

// Draws the points of a chart over a layer picture the way the printed chart shows them:
// a dotted line from the label to the point, the dot in the channel's colour, the code.
class PreviewRenderer {
public:
    static QImage render(const QImage &layer, const Chart &chart, const QHash<QString, CatalogPoint> &catalog,
                         const ChannelColours &colours);
};

} // namespace chartgen
