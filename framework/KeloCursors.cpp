#include "framework/KeloCursors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

using KeloCursors::CursorSide;

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// The arrow's tip; every arrow cursor points here.
constexpr QPoint ArrowTip(1, 1);

// A pen for the black stroke or for the white rim around it.
QPen RoundPen(const QColor &Colour, qreal Width)
{
    return QPen(Colour, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Black strokes with a white rim, so the cursor shows on dark and light
// backgrounds alike.
void StrokeWithRim(QPainter &Painter, const QPainterPath &Path, qreal Width)
{
    Painter.strokePath(Path, RoundPen(Qt::white, Width + 2));
    Painter.strokePath(Path, RoundPen(Qt::black, Width));
}

// A closed shape filled with a colour, outlined black, rimmed white.
void FillWithRim(QPainter &Painter, const QPainterPath &Path, const QColor &Fill, qreal Width)
{
    StrokeWithRim(Painter, Path, Width);
    Painter.fillPath(Path, Fill);
    Painter.strokePath(Path, RoundPen(Qt::black, Width));
}

// One cursor drawing: a transparent 32 x 32 sheet and an antialiasing painter.
class TCursorCanvas
{
public:
    TCursorCanvas()
        : FPixmap(CursorSide, CursorSide)
    {
        FPixmap.fill(Qt::transparent);
        FPainter.begin(&FPixmap);
        FPainter.setRenderHint(QPainter::Antialiasing);
    }

    QPainter &Painter() { return FPainter; }

    QPixmap Finish()
    {
        FPainter.end();
        return FPixmap;
    }

private:
    QPixmap FPixmap;
    QPainter FPainter;
};

// The standard arrow, black with a thin white rim, its tip at ArrowTip. It
// leaves the right half below y = 12 free for a sign telling what a click does.
void DrawArrow(QPainter &Painter)
{
    QPainterPath Arrow;
    Arrow.moveTo(ArrowTip);
    Arrow.lineTo(1, 17);
    Arrow.lineTo(5, 13);
    Arrow.lineTo(8, 20);
    Arrow.lineTo(10.5, 19);
    Arrow.lineTo(7.5, 12);
    Arrow.lineTo(13, 12);
    Arrow.closeSubpath();
    Painter.fillPath(Arrow, Qt::black);
    Painter.strokePath(Arrow, RoundPen(Qt::white, 1.2));
}

// Light tint of a lens, so that it reads as glass.
const QColor GlassTint(200, 225, 255, 110);

QPixmap DrawGlass()
{
    TCursorCanvas Canvas;
    QPainter &Painter = Canvas.Painter();
    const QPointF Centre(12, 12);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(GlassTint);
    Painter.drawEllipse(Centre, 8.5, 8.5);
    QPainterPath Rim;
    Rim.addEllipse(Centre, 8.5, 8.5);
    StrokeWithRim(Painter, Rim, 2);
    QPainterPath Handle;
    Handle.moveTo(Centre + QPointF(6.5, 6.5));
    Handle.lineTo(Centre + QPointF(16, 16));
    StrokeWithRim(Painter, Handle, 4);
    // A plus in the lens: clicking zooms in.
    QPainterPath Plus;
    Plus.moveTo(Centre + QPointF(-4, 0));
    Plus.lineTo(Centre + QPointF(4, 0));
    Plus.moveTo(Centre + QPointF(0, -4));
    Plus.lineTo(Centre + QPointF(0, 4));
    Painter.strokePath(Plus, QPen(Qt::black, 1.6, Qt::SolidLine, Qt::FlatCap));
    return Canvas.Finish();
}

QPixmap DrawHelp()
{
    TCursorCanvas Canvas;
    QPainter &Painter = Canvas.Painter();
    DrawArrow(Painter);
    QPainterPath Question;
    Question.moveTo(15, 8);
    Question.cubicTo(15, 3.5, 24, 3.5, 24, 8);
    Question.cubicTo(24, 11, 19.5, 11.5, 19.5, 15);
    StrokeWithRim(Painter, Question, 2.4);
    Painter.setPen(QPen(Qt::white, 1));
    Painter.setBrush(Qt::black);
    Painter.drawEllipse(QPointF(19.5, 19.5), 1.9, 1.9);
    return Canvas.Finish();
}

// A tear-off calendar sheet: a dark title band with two rings, days below.
QPixmap DrawDate()
{
    TCursorCanvas Canvas;
    QPainter &Painter = Canvas.Painter();
    DrawArrow(Painter);
    const QRectF Sheet(14.5, 15.5, 15, 14);
    QPainterPath Outline;
    Outline.addRect(Sheet);
    FillWithRim(Painter, Outline, Qt::white, 1.4);
    Painter.fillRect(QRectF(Sheet.left(), Sheet.top(), Sheet.width(), 3.5), Qt::black);
    QPainterPath Rings;
    for (qreal X : {18.5, 25.5}) {
        Rings.moveTo(X, 13);
        Rings.lineTo(X, 17);
    }
    StrokeWithRim(Painter, Rings, 1.6);
    // Three days by two weeks.
    for (int Row = 0; Row < 2; ++Row)
        for (int Column = 0; Column < 3; ++Column)
            Painter.fillRect(QRectF(17 + Column * 4, 21.5 + Row * 4, 2.5, 2.5), Qt::black);
    return Canvas.Finish();
}

// A small magnifier: looking closely at the patient.
QPixmap DrawDiagnosis()
{
    TCursorCanvas Canvas;
    QPainter &Painter = Canvas.Painter();
    DrawArrow(Painter);
    const QPointF Centre(21, 20);
    const qreal Radius = 5.5;
    QPainterPath Handle;
    Handle.moveTo(Centre + QPointF(4, 4));
    Handle.lineTo(Centre + QPointF(9.5, 9.5));
    StrokeWithRim(Painter, Handle, 3.2);
    QPainterPath Lens;
    Lens.addEllipse(Centre, Radius, Radius);
    FillWithRim(Painter, Lens, Qt::white, 2);
    Painter.fillPath(Lens, GlassTint);
    // A glint, so the disc reads as a lens rather than a ring.
    QPainterPath Glint;
    Glint.arcMoveTo(QRectF(Centre.x() - 3, Centre.y() - 3, 6, 6), 100);
    Glint.arcTo(QRectF(Centre.x() - 3, Centre.y() - 3, 6, 6), 100, 70);
    Painter.strokePath(Glint, RoundPen(Qt::black, 1.2));
    return Canvas.Finish();
}

// An acupuncture needle: a long thin shaft, tip down, a handle of wound wire
// and a small loop at its end.
QPixmap DrawTreatment()
{
    TCursorCanvas Canvas;
    QPainter &Painter = Canvas.Painter();
    DrawArrow(Painter);
    const QPointF Tip(13.5, 30.5);
    const QPointF HandleStart(21.5, 22.5);
    const QPointF HandleEnd(27.5, 16.5);
    const QPointF LoopCentre(29.2, 14.8);
    QPainterPath Needle;
    Needle.moveTo(Tip);
    Needle.lineTo(HandleStart);
    Needle.moveTo(HandleEnd);
    Needle.addEllipse(LoopCentre, 1.7, 1.7);
    StrokeWithRim(Painter, Needle, 1.2);
    QPainterPath Handle;
    Handle.moveTo(HandleStart);
    Handle.lineTo(HandleEnd);
    StrokeWithRim(Painter, Handle, 3.4);
    // The windings of the wire, as fine white lines across the handle.
    QPainterPath Windings;
    for (qreal Step : {0.2, 0.4, 0.6, 0.8}) {
        const QPointF Along = HandleStart + (HandleEnd - HandleStart) * Step;
        Windings.moveTo(Along + QPointF(-1.2, -1.2));
        Windings.lineTo(Along + QPointF(1.2, 1.2));
    }
    Painter.strokePath(Windings, QPen(Qt::white, 0.7, Qt::SolidLine, Qt::FlatCap));
    return Canvas.Finish();
}

// A gold coin with a euro sign.
QPixmap DrawBilling()
{
    TCursorCanvas Canvas;
    QPainter &Painter = Canvas.Painter();
    DrawArrow(Painter);
    const QPointF Centre(22.5, 22.5);
    QPainterPath Coin;
    Coin.addEllipse(Centre, 8, 8);
    FillWithRim(Painter, Coin, QColor(250, 205, 60), 1.5);
    const QRectF Bow(Centre.x() - 3.5, Centre.y() - 4.5, 9, 9);
    QPainterPath Euro;
    Euro.arcMoveTo(Bow, 50);
    Euro.arcTo(Bow, 50, 260);
    Euro.moveTo(Centre.x() - 5, Centre.y() - 1.2);
    Euro.lineTo(Centre.x() + 1.5, Centre.y() - 1.2);
    Euro.moveTo(Centre.x() - 5, Centre.y() + 1.2);
    Euro.lineTo(Centre.x() + 1, Centre.y() + 1.2);
    Painter.strokePath(Euro, QPen(Qt::black, 1.5, Qt::SolidLine, Qt::FlatCap));
    return Canvas.Finish();
}

// ---------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------

struct TCursorEntry
{
    int Number;
    QPixmap Pixmap;
    QPoint HotSpot;
    QCursor Cursor;
};

TCursorEntry MakeEntry(int Number, const QPixmap &Pixmap, QPoint HotSpot)
{
    return TCursorEntry{Number, Pixmap, HotSpot, QCursor(Pixmap, HotSpot.x(), HotSpot.y())};
}

// Every cursor, drawn once on first use.
class TCursorRegistry
{
public:
    // Never destroyed: pixmaps must not outlive the application object, and
    // a static registry would be torn down after it.
    static const TCursorRegistry &Instance()
    {
        static const TCursorRegistry *const Registry = new TCursorRegistry;
        return *Registry;
    }

    const TCursorEntry *Find(int Number) const
    {
        const auto Found = std::find_if(FEntries.begin(), FEntries.end(),
                                        [Number](const TCursorEntry &Entry) { return Entry.Number == Number; });
        return Found == FEntries.end() ? nullptr : &*Found;
    }

private:
    TCursorRegistry()
        : FEntries{MakeEntry(KeloCursors::crGlass, DrawGlass(), QPoint(12, 12)),
                   MakeEntry(KeloCursors::crHelp, DrawHelp(), ArrowTip),
                   MakeEntry(KeloCursors::crDate, DrawDate(), ArrowTip),
                   MakeEntry(KeloCursors::crDiagnosis, DrawDiagnosis(), ArrowTip),
                   MakeEntry(KeloCursors::crTreatment, DrawTreatment(), ArrowTip),
                   MakeEntry(KeloCursors::crBilling, DrawBilling(), ArrowTip)}
    {
    }

    std::array<TCursorEntry, KeloCursors::CursorNumbers.size()> FEntries;
};

} // namespace

void KeloCursors::RegisterCursors()
{
    TCursorRegistry::Instance();
}

bool KeloCursors::IsProgramCursor(int CursorNumber)
{
    return std::find(CursorNumbers.begin(), CursorNumbers.end(), CursorNumber) != CursorNumbers.end();
}

QCursor KeloCursors::Cursor(int CursorNumber)
{
    const TCursorEntry *Entry = TCursorRegistry::Instance().Find(CursorNumber);
    return Entry ? Entry->Cursor : QCursor(Qt::ArrowCursor);
}

QPixmap KeloCursors::Pixmap(int CursorNumber)
{
    const TCursorEntry *Entry = TCursorRegistry::Instance().Find(CursorNumber);
    return Entry ? Entry->Pixmap : QPixmap();
}

QPoint KeloCursors::HotSpot(int CursorNumber)
{
    const TCursorEntry *Entry = TCursorRegistry::Instance().Find(CursorNumber);
    return Entry ? Entry->HotSpot : QPoint();
}
