#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

namespace chartgen {

// The label font of the printed chart (CanvasFont::LabelFamily, 8 pt, bold) and the box a code takes around its centre.
class LabelMetrics {
public:
    static QFont font();
    static QRect box(const QString &code, QPoint centre);
};

} // namespace chartgen
