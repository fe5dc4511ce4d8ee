#pragma once

#include "tools/chartgen/Outline.h"

#include <QHash>
#include <QImage>

namespace chartgen {

// Paints a layer outline into a picture of the outline's size.
class OutlineRenderer {
public:
    static QImage render(const Outline &outline);

private:
    static void paintShape(QImage &target, const Shape &shape, const QPainterPath *clip);
    static void paintSoftShape(QImage &target, const Shape &shape);
    static void drawInto(class QPainter &painter, const Shape &shape);
    static void paintInnerShade(QImage &target, const Shape &shape);
    static void boxBlur(QImage &image, int radius);
};

} // namespace chartgen
