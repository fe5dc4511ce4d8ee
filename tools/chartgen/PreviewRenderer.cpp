/*
 * Draws the points of a chart over an RGB32 copy of a layer picture in three passes, each painted
 * over the last. The first pass draws dotted leader lines for labels that don't cover their point.
 * The second draws dots filled with the channel colour taken from the catalog entry. The third
 * draws the codes centred in the label boxes given by LabelMetrics.
 */
#include "tools/chartgen/PreviewRenderer.h"

#include "tools/chartgen/ChannelColours.h"
#include "tools/chartgen/LabelMetrics.h"

#include <QLineF>
#include <QPainter>

namespace chartgen {

namespace {

// Where the line from the label centre to the point leaves the label box (grown by 2 pixels).
QPointF lineStart(const QRectF &box, QPointF centre, QPointF target)
{
    // Tests the ray from the label centre to the point against the four sides of the grown box and
    // returns the first bounded crossing. With no crossing, as when the point is inside, the
    // target itself comes back and the line has zero length.
    const QLineF ray(centre, target);
    const QRectF grown = box.adjusted(-2, -2, 2, 2);
    const QLineF edges[] = {{grown.topLeft(), grown.topRight()}, {grown.topRight(), grown.bottomRight()},
                            {grown.bottomRight(), grown.bottomLeft()}, {grown.bottomLeft(), grown.topLeft()}};
    for (const QLineF &edge : edges) {
        QPointF hit;
        if (ray.intersects(edge, &hit) == QLineF::BoundedIntersection)
            return hit;
    }
    return target;
}

} // namespace

QImage PreviewRenderer::render(const QImage &layer, const Chart &chart, const QHash<QString, CatalogPoint> &catalog,
                               const ChannelColours &colours)
{
    QImage image = layer.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(LabelMetrics::font());
    for (const ChartPoint &p : chart.points) {
        const QPointF point(p.punktX, p.punktY);
        const QPointF centre(p.textX, p.textY);
        const QRectF box = LabelMetrics::box(p.code, QPoint(p.textX, p.textY));
        // A leader is drawn only when the point lies outside the label box grown by the same 2
        // pixels that lineStart uses, so a crossing exists.
        if (!box.adjusted(-2, -2, 2, 2).contains(point)) {
            painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::DotLine));
            painter.drawLine(lineStart(box, centre, point), point);
        }
    }
    // Antialiasing is switched on only after the leaders, so the dotted lines are drawn without
    // it.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ChartPoint &p : chart.points) {
        painter.setPen(QPen(Qt::black, 1));
        // catalog.value gives a default-constructed CatalogPoint for a code missing from the
        // catalog, and the dot then takes that entry's channel colour.
        painter.setBrush(colours.colour(catalog.value(p.code).channel));
        painter.drawEllipse(QPointF(p.punktX, p.punktY), 4, 4);
    }
    painter.setPen(Qt::black);
    for (const ChartPoint &p : chart.points) {
        const QRect box = LabelMetrics::box(p.code, QPoint(p.textX, p.textY));
        painter.drawText(box, Qt::AlignCenter, p.code);
    }
    return image;
}

} // namespace chartgen
