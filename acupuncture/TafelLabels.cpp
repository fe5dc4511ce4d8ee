/*
 * Places one TTafelLabel per chart point on the scroll image's canvas. Each label's position and
 * font size are scaled from picture pixels by the size at which the picture is currently shown.
 * Guarded pointers make every call return early once the scroll image or picture is gone. An event
 * filter on each label reports the mouse only when it moves onto a different point than before.
 */
#include "acupuncture/TafelLabels.h"

#include "acupuncture/CanvasFont.h"
#include "acupuncture/DataSetReading.h"
#include "acupuncture/ScrollImage.h"
#include "acupuncture/TafelCursors.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace {

int RoundEven(double Value)
{
    return int(std::nearbyint(Value));
}

} // namespace

TTafelLabels::TTafelLabels(TScrollImage *ScrollImage, QMenu *PopupMenu, int FontSize, bool Transparent)
    : FScrollImage(ScrollImage)
    , FPopupMenu(PopupMenu)
    , FFontSize(FontSize)
    , FTransparent(Transparent)
    , FImage(ScrollImage ? ScrollImage->Image() : nullptr)
{
}

int TTafelLabels::LabelFontSize(int FontSize, double Scale)
{
    // Example: FontSize 8 at scale 0.3 gives 2.4, rounded to 2, so 3 is used. At scale 0.05 it
    // gives 0, so 1 is used.
    const int Size = RoundEven(FontSize * Scale);
    if (Size < 1)
        return 1;
    return Size == 2 ? 3 : Size;
}

void TTafelLabels::CreateLabels(TDataSet *DataSet)
{
    if (DataSet && FScrollImage && FImage && !FImage->Picture().isNull())
        CreateLabels(ReadTafelpunkte(*DataSet));
}

void TTafelLabels::CreateLabels(const TTafelpunkte &Points)
{
    if (!FScrollImage || !FImage || FImage->Picture().isNull())
        return;
    const QImage &Shown = FImage->Picture();
    // Shown size over picture size: a 1000-pixel-wide picture shown 500 wide gives 0.5.
    const double ScaleX = double(FImage->width()) / Shown.width();
    const double ScaleY = double(FImage->height()) / Shown.height();
    // Positions are measured as the chart drawing measures them: on the
    // picture, in its default font.
    const QFontMetrics Measure(CanvasFont::DefaultFont());
    // The smaller scale is used, so the text does not grow past either axis of the shown picture.
    const QFont LabelFont = CanvasFont::Font(QString::fromLatin1(CanvasFont::LabelFamily), LabelFontSize(FFontSize, std::min(ScaleX, ScaleY)), true);
    QWidget *Canvas = FScrollImage->Canvas();
    for (const TTafelpunkt &Point : Points) {
        // The caption is centred on TextX, TextY by its width in the default font. Example: TextX
        // 400, text width 60 gives X0 370; at scale 0.5 that is 185, plus the image's left edge.
        const int X0 = Point.TextX - Measure.horizontalAdvance(Point.Caption) / 2;
        const int Y0 = Point.TextY - Measure.height() / 2;
        auto *Label = new TTafelLabel(Canvas);
        // The image's offset on the canvas is added, because the picture may be centred with
        // margins.
        Label->move(RoundEven(X0 * ScaleX) + FImage->x(), RoundEven(Y0 * ScaleY) + FImage->y());
        if (!FTransparent) {
            QPalette Palette = Label->palette();
            // An opaque label fills itself with the palette's Base colour.
            Palette.setColor(QPalette::Window, Palette.color(QPalette::Base));
            Label->setPalette(Palette);
            Label->setAutoFillBackground(true);
        }
        Label->setCursor(TafelCursors::Cursor(TafelCursors::crHelp));
        Label->setFont(LabelFont);
        Label->setText(Point.Caption);
        // The ID is stored negated; PunktID negates it back.
        Label->SetTag(-Point.ID);
        // Sized after the font and text are set, so the label fits its caption.
        Label->adjustSize();
        if (FPopupMenu) {
            Label->setContextMenuPolicy(Qt::CustomContextMenu);
            // The menu opens at the clicked point in screen coordinates. The connection's context
            // is the menu, so the connection ends when the menu is destroyed.
            connect(Label, &QWidget::customContextMenuRequested, FPopupMenu,
                    [Menu = FPopupMenu.data(), Label](const QPoint &Pos) { Menu->popup(Label->mapToGlobal(Pos)); });
        }
        // Tracking delivers moves without a pressed button; the filter routes them to eventFilter.
        Label->setMouseTracking(true);
        Label->installEventFilter(this);
        Label->show();
    }
}

void TTafelLabels::DeleteLabels()
{
    if (!FScrollImage)
        return;
    // Takes every QLabel directly on the canvas.
    const auto Labels = FScrollImage->Canvas()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel *Label : Labels) {
        // Off the scroll image at once; freed once any event it is handling
        // has returned.
        Label->hide();
        // Taken off the canvas at once, so a later findChildren no longer finds it before it is
        // freed.
        Label->setParent(nullptr);
        Label->deleteLater();
    }
}

bool TTafelLabels::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseMove) {
        // A signal is sent only when the point differs from the last one reported, so repeated
        // moves over the same label stay silent.
        if (auto *Label = qobject_cast<TTafelLabel *>(Watched); Label && Label->PunktID() != FCurrentID) {
            FCurrentID = Label->PunktID();
            emit OnMouseMove(Label, static_cast<QMouseEvent *>(Event));
        }
    }
    // The base filter does not stop the event, so the label still gets its own mouse move.
    return QObject::eventFilter(Watched, Event);
}
