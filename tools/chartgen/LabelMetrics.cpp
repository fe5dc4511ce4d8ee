/*
 * Builds the label font and measures a code in it, giving the box the label takes around its
 * centre point.
 */
#include "tools/chartgen/LabelMetrics.h"

#include "acupuncture/CanvasFont.h"

#include <QFontMetrics>

namespace chartgen {

QFont LabelMetrics::font()
{
    QFont font(QString::fromLatin1(CanvasFont::LabelFamily));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

QRect LabelMetrics::box(const QString &code, QPoint centre)
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(code);
    const int height = metrics.height();
    // Integer halving: a width of 25 centred at x 100 starts at x 88.
    return QRect(centre.x() - width / 2, centre.y() - height / 2, width, height);
}

} // namespace chartgen
