#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QVector>

namespace chartgen {

struct GradientStop {
    double position = 0.0;
    QColor colour;
};

// How a shape is filled: nothing, one colour, or a linear/radial gradient.
struct Paint {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    QColor colour;
    QPointF from;      // linear: start; radial: centre
    QPointF to;        // linear: end
    double radius = 0; // radial
    QVector<GradientStop> stops;
};

struct Stroke {
    QColor colour;
    double width = 0.0; // 0: no outline
    bool dashed = false;
};

struct Shape {
    QString name;
    int line = 0; // where the shape starts in its file, for messages
    Paint fill;
    Stroke stroke;
    double opacity = 1.0;
    double blur = 0.0; // soft edge radius in pixels (used for shadows)
    bool united = false; // overlapping subpaths form one body with one outline
    QColor shadeColour;  // darkening along the inner side of the outline, for volume
    double shadeWidth = 0.0;
    QString within; // name of an earlier shape the drawing is clipped to (e.g. fibres of a muscle)
    QPainterPath path;
};

// One picture layer: its size, background and shapes in drawing order.
struct Outline {
    int width = 0;
    int height = 0;
    QColor background = QColor(250, 248, 244);
    QVector<Shape> shapes;
};

} // namespace chartgen
