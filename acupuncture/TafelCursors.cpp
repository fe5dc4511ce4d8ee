/*
 * Draws two 32x32 cursor images on transparent pixmaps with QPainter: a magnifier with a plus, and
 * an arrow with a question mark. Their outlines are drawn as a black stroke over a wider white
 * one. Cursor builds each QCursor from its drawing and hot spot only once, in a function-local
 * static, and returns the standard arrow for any other number.
 */
#include "acupuncture/TafelCursors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int CursorSide = 32;

QPixmap EmptyCursorPixmap()
{
    QPixmap Pixmap(CursorSide, CursorSide);
    // Transparent, so only the painted strokes belong to the cursor.
    Pixmap.fill(Qt::transparent);
    return Pixmap;
}

// Black strokes with a white rim, so the cursor shows on dark and light
// parts of a chart alike.
void StrokeWithRim(QPainter &Painter, const QPainterPath &Path, qreal Width)
{
    // The white pen is 2 wider and drawn first; the black one on top leaves a 1-pixel white rim on
    // each side.
    Painter.strokePath(Path, QPen(Qt::white, Width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.strokePath(Path, QPen(Qt::black, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

QPoint TafelCursors::GlassHotSpot()
{
    // The hot spot is also the lens centre the drawing uses, so a click acts at the middle of the
    // lens.
    return QPoint(12, 12);
}

QPixmap TafelCursors::GlassPixmap()
{
    QPixmap Pixmap = EmptyCursorPixmap();
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    const QPointF Centre = GlassHotSpot();
    // The lens, lightly tinted so that it reads as glass.
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(200, 225, 255, 110));
    // A lens of radius 8.5 around (12, 12) reaches no further than 20.5, inside the 32-pixel side.
    Painter.drawEllipse(Centre, 8.5, 8.5);
    QPainterPath Rim;
    Rim.addEllipse(Centre, 8.5, 8.5);
    StrokeWithRim(Painter, Rim, 2);
    // The handle.
    QPainterPath Handle;
    Handle.moveTo(Centre + QPointF(6.5, 6.5));
    // The handle runs from (18.5, 18.5) to (28, 28), just outside the lens.
    Handle.lineTo(Centre + QPointF(16, 16));
    StrokeWithRim(Painter, Handle, 4);
    // A plus in the lens: clicking zooms in.
    QPainterPath Plus;
    Plus.moveTo(Centre + QPointF(-4, 0));
    Plus.lineTo(Centre + QPointF(4, 0));
    Plus.moveTo(Centre + QPointF(0, -4));
    Plus.lineTo(Centre + QPointF(0, 4));
    // Flat caps keep each arm of the plus exactly 8 pixels long.
    Painter.strokePath(Plus, QPen(Qt::black, 1.6, Qt::SolidLine, Qt::FlatCap));
    return Pixmap;
}

QPoint TafelCursors::HelpHotSpot()
{
    // The arrow's tip starts at (1, 1), so the hot spot lies on the tip.
    return QPoint(1, 1);
}

QPixmap TafelCursors::HelpPixmap()
{
    QPixmap Pixmap = EmptyCursorPixmap();
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    // The arrow, tip at the hot spot.
    QPainterPath Arrow;
    Arrow.moveTo(1, 1);
    Arrow.lineTo(1, 17);
    Arrow.lineTo(5, 13);
    Arrow.lineTo(8, 20);
    Arrow.lineTo(10.5, 19);
    Arrow.lineTo(7.5, 12);
    Arrow.lineTo(13, 12);
    Arrow.closeSubpath();
    Painter.fillPath(Arrow, Qt::black);
    // The thin white outline is drawn after the fill, so it lies over the black edge.
    Painter.strokePath(Arrow, QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The question mark beside it.
    QPainterPath Question;
    Question.moveTo(15, 8);
    Question.cubicTo(15, 3.5, 24, 3.5, 24, 8);
    Question.cubicTo(24, 11, 19.5, 11.5, 19.5, 15);
    StrokeWithRim(Painter, Question, 2.4);
    Painter.setPen(QPen(Qt::white, 1));
    Painter.setBrush(Qt::black);
    Painter.drawEllipse(QPointF(19.5, 19.5), 1.9, 1.9);
    return Pixmap;
}

QCursor TafelCursors::Cursor(int CursorNumber)
{
    switch (CursorNumber) {
    case crGlass: {
        // Built on first use and reused afterwards; C++ makes the initialisation of a local static
        // happen only once.
        static const QCursor Glass(GlassPixmap(), GlassHotSpot().x(), GlassHotSpot().y());
        return Glass;
    }
    case crHelp: {
        static const QCursor Help(HelpPixmap(), HelpHotSpot().x(), HelpHotSpot().y());
        return Help;
    }
    default:
        return QCursor(Qt::ArrowCursor);
    }
}
