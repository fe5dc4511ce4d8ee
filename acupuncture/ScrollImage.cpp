/*
 * Shows one picture in a scroll area in one of three zoom modes, and keeps the scroll bars in step
 * with it. The zoom mode is held only by which action of the exclusive popup group is checked.
 * Picking a menu item, calling SetPicture or resizing the widget all lead to Resize, which runs
 * the matching Apply step once and then emits OnResize. Each Apply step sets the stretch flag and
 * geometry of the TStretchImage on the canvas, then calls SetScrollRange. That call switches each
 * bar fully on or off and sizes the canvas, so ClientSize is right at once. TStretchImage keeps a
 * pixmap converted for its current size and draws only that.
 */
#include "acupuncture/ScrollImage.h"

#include "acupuncture/TafelCursors.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {

// Rounding to the nearest integer, halves to even.
int RoundEven(double Value)
{
    // std::nearbyint rounds in the current rounding mode, by default to nearest with halves to
    // even: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(Value));
}

// The hourglass while a zoom mode is applied.
class TWaitCursor
{
public:
    // Each override pushed here is popped by the destructor; copying is deleted so no copy can pop
    // it a second time.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

TStretchImage::TStretchImage(QWidget *Parent)
    : QWidget(Parent)
{
    // Not opaque, so the parent's background shows where nothing is drawn, for instance while the
    // picture is null.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TStretchImage::SetPicture(const QImage &Picture)
{
    FPicture = Picture;
    // Clearing the cache makes the next paint rebuild it, even when the new picture has the same
    // size as the old one.
    FScaled = QPixmap();
    update();
}

void TStretchImage::SetStretch(bool Stretch)
{
    // No repaint when the flag does not change.
    if (FStretch == Stretch)
        return;
    FStretch = Stretch;
    update();
}

void TStretchImage::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull())
        return;
    // Converted (and scaled) once per picture and size, not on every paint.
    const QSize Wanted = FStretch ? size() : FPicture.size();
    // For example, an 800x600 picture stretched over a 400x300 widget is scaled once; later paints
    // reuse it until the widget size changes.
    if (FScaled.isNull() || FScaled.size() != Wanted)
        FScaled = QPixmap::fromImage(Wanted == FPicture.size()
                                         ? FPicture
                                         : FPicture.scaled(Wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPainter Painter(this);
    Painter.drawPixmap(QPoint(0, 0), FScaled);
}

TScrollImage::TScrollImage(QWidget *AOwner)
    : QScrollArea(AOwner)
    , FImage(nullptr)
    , FCanvas(new QWidget)
    , FPopup(new QMenu(this))
{
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FCanvas->setObjectName(QStringLiteral("Canvas"));
    FImage = new TStretchImage(FCanvas);
    FImage->setObjectName(QStringLiteral("Image"));
    setWidget(FCanvas);

    FPopup->setObjectName(QStringLiteral("Popup"));
    auto *Group = new QActionGroup(FPopup);
    // Exclusive, so checking one item unchecks the others; ZoomMode depends on exactly one being
    // checked.
    Group->setExclusive(true);
    const std::array<QString, 3> Captions{QStringLiteral("&Relative Größe"), QStringLiteral("&Originalgröße"),
                                          QStringLiteral("&Proportionalgröße")};
    // The item order matches the TZoomMode values, and each lambda captures its own Index, so the
    // third item calls SetZoomMode(2).
    for (int Index = 0; Index < 3; ++Index) {
        QAction *Item = FPopup->addAction(Captions[std::size_t(Index)]);
        Item->setCheckable(true);
        Group->addAction(Item);
        PopupItems[std::size_t(Index)] = Item;
        connect(Item, &QAction::triggered, this, [this, Index] { SetZoomMode(Index); });
    }
    PopupItems[0]->setChecked(true);
    UpdateCursor();
    // Before any picture is set, the canvas is made as large as the visible area.
    SetScrollRange(ClientSize());
}

const QImage &TScrollImage::Picture() const
{
    return FImage->Picture();
}

void TScrollImage::SetPicture(const QImage &Picture)
{
    FImage->SetPicture(Picture);
    Resize();
}

int TScrollImage::ZoomMode() const
{
    // Item k checked adds k+1 and the sum is lowered by one: the third item alone gives 3-1 = 2.
    // With no item checked the result is -1.
    return int(PopupItems[0]->isChecked()) + 2 * int(PopupItems[1]->isChecked()) + 3 * int(PopupItems[2]->isChecked())
           - 1;
}

void TScrollImage::SetZoomMode(int Mode)
{
    // std::array::at throws std::out_of_range for modes outside 0..2. setChecked does not emit
    // triggered, so this does not call SetZoomMode again.
    PopupItems.at(std::size_t(Mode))->setChecked(true);
    UpdateCursor();
    Resize();
}

void TScrollImage::UpdateCursor()
{
    // In proportional mode a click does nothing, so the ordinary cursor is shown; the other two
    // modes show the magnifier.
    if (ZoomMode() == zmProportional)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(TafelCursors::Cursor(TafelCursors::crGlass));
}

void TScrollImage::Resize()
{
    // A call made while a mode is being applied returns at once. ApplyZoomMode therefore never
    // runs nested, and OnResize comes once per outer call.
    if (FApplying)
        return;
    {
        FApplying = true;
        // The wait cursor is removed at the closing brace, before OnResize is emitted.
        TWaitCursor Wait;
        ApplyZoomMode();
        FApplying = false;
    }
    // Emitted after the geometry is final, so receivers read the new positions and sizes.
    emit OnResize();
}

void TScrollImage::resizeEvent(QResizeEvent *Event)
{
    // The base class handles the event first, so the new contents size is in place before the mode
    // is applied again.
    QScrollArea::resizeEvent(Event);
    Resize();
}

void TScrollImage::ApplyZoomMode()
{
    switch (ZoomMode()) {
    case zmRelativ:
        ApplyRelative();
        break;
    case zmOriginal:
        ApplyOriginal();
        break;
    case zmProportional:
        ApplyProportional();
        break;
    // Reached only when no item is checked; nothing is changed.
    default:
        break;
    }
}

QSize TScrollImage::ClientSize() const
{
    // From the scroll bar policies this widget sets, so that it holds before
    // the scroll area has laid out its viewport.
    const QSize Full = contentsRect().size();
    const int Extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Only ScrollBarAlwaysOn is subtracted, because SetScrollRange sets each bar to always on or
    // always off. Example: contents 500x400, extent 16, vertical bar on gives 484x400.
    return QSize(Full.width() - (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? Extent : 0),
                 Full.height() - (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? Extent : 0));
}

QSize TScrollImage::SetScrollRange(QSize Range)
{
    // Decide the scroll bars here (as the range asks) rather than leaving it
    // to a later layout pass, so that the client size is known right away.
    const QSize Full = contentsRect().size();
    const int Extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool Horizontal = Range.width() > Full.width();
    bool Vertical = Range.height() > Full.height();
    // A bar on one side takes Extent from the other side. Example: Full 500x400, Extent 16, Range
    // 600x390: the horizontal bar is needed, and 390 > 384 needs the vertical one too.
    if (Horizontal && !Vertical)
        Vertical = Range.height() > Full.height() - Extent;
    if (Vertical && !Horizontal)
        Horizontal = Range.width() > Full.width() - Extent;
    setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const QSize Client = ClientSize();
    // The canvas is never smaller than the visible area, so a range of 0x0 makes it fill the view
    // exactly.
    FCanvas->resize(Range.expandedTo(Client));
    // The maximum is the part of the canvas that does not fit, never below zero.
    horizontalScrollBar()->setRange(0, std::max(0, FCanvas->width() - Client.width()));
    verticalScrollBar()->setRange(0, std::max(0, FCanvas->height() - Client.height()));
    horizontalScrollBar()->setPageStep(Client.width());
    verticalScrollBar()->setPageStep(Client.height());
    return Client;
}

void TScrollImage::ApplyRelative()
{
    const QImage &Shown = Picture();
    if (Shown.isNull())
        return;
    FImage->SetStretch(true);
    // A 0x0 range turns both bars off, so the whole contents area is available for fitting.
    const QSize Client = SetScrollRange(QSize(0, 0));
    // A very large ratio stands for a zero client height, which sends any picture into the else
    // branch with width 0. Example: client 800x400 gives A = 2. A 1000x1000 picture (B = 1) gets
    // width 400 at left 200. A 2000x500 picture (B = 4) gets height 200 at top 100.
    const double A = Client.height() == 0 ? 1.7e308 : double(Client.width()) / double(Client.height());
    const double B = double(Shown.width()) / double(Shown.height());
    if (B >= A) {
        const int Height = RoundEven(Client.width() / B);
        FImage->setGeometry(0, (Client.height() - Height) / 2, Client.width(), Height);
    } else {
        const int Width = RoundEven(B * Client.height());
        FImage->setGeometry((Client.width() - Width) / 2, 0, Width, Client.height());
    }
}

void TScrollImage::ApplyOriginal()
{
    const QImage &Shown = Picture();
    if (Shown.isNull())
        return;
    FImage->SetStretch(false);
    const QSize Full = contentsRect().size();
    // The current offsets are kept; an axis is centred only when the picture with those margins is
    // smaller than the area. Example: area width 800, picture width 300, Left 0, so Left becomes
    // 250. With a picture width of 1000, Left stays.
    int Left = FImage->x(), Top = FImage->y();
    if (2 * Left + Shown.width() < Full.width())
        Left = (Full.width() - Shown.width()) / 2;
    if (2 * Top + Shown.height() < Full.height())
        Top = (Full.height() - Shown.height()) / 2;
    FImage->setGeometry(Left, Top, Shown.width(), Shown.height());
    // The range adds the margin on both sides, so a centred picture keeps equal margins and the
    // bar decision accounts for them.
    SetScrollRange(QSize(2 * Left + Shown.width(), 2 * Top + Shown.height()));
}

void TScrollImage::ApplyProportional()
{
    if (Picture().isNull())
        return;
    FImage->SetStretch(true);
    const QSize Client = SetScrollRange(QSize(0, 0));
    // Covers the whole visible area; the picture's proportions are not kept.
    FImage->setGeometry(0, 0, Client.width(), Client.height());
}

void TScrollImage::mousePressEvent(QMouseEvent *Event)
{
    // Presses on the picture arrive here too: the picture leaves them to its
    // parents, which translate them to this widget's client coordinates.
    if (Event->button() == Qt::LeftButton) {
        switch (ZoomMode()) {
        case zmRelativ:
            ZoomInAt(Event->position().toPoint());
            break;
        case zmOriginal:
            // A click at the picture's own size goes back to the fitted view.
            SetZoomMode(zmRelativ);
            break;
        default:
            break;
        }
    }
    // The base class still receives the press.
    QScrollArea::mousePressEvent(Event);
}

void TScrollImage::ZoomInAt(QPoint ClientPos)
{
    // The fitted geometry, taken before switching, gives the clicked point's fraction across the
    // picture.
    const QRect Before = FImage->geometry();
    if (Picture().isNull() || Before.width() <= 0 || Before.height() <= 0)
        return;
    SetZoomMode(zmOriginal);
    const QRect After = FImage->geometry();
    // This is the range ApplyOriginal has just set; setting it again returns the client size that
    // the scroll values need.
    const QSize Range(2 * After.x() + After.width(), 2 * After.y() + After.height());
    const QSize Client = SetScrollRange(Range);
    // Example: before, x = 200 and width 400, with a click at 400, so the fraction is 0.5. With
    // range width 1000 and client width 800 the value is 200 × 0.5 = 100.
    horizontalScrollBar()->setValue(
        RoundEven(double(Range.width() - Client.width()) * (ClientPos.x() - Before.x()) / Before.width()));
    verticalScrollBar()->setValue(
        RoundEven(double(Range.height() - Client.height()) * (ClientPos.y() - Before.y()) / Before.height()));
}

void TScrollImage::contextMenuEvent(QContextMenuEvent *Event)
{
    FPopup->popup(Event->globalPos());
    // Accepted, so the event is not passed on to the parent widgets.
    Event->accept();
}

void TScrollImage::SetBackgroundColor(const QColor &Colour)
{
    // The colour is set on both the viewport and the canvas, and each fills its background with
    // it.
    for (QWidget *Area : {static_cast<QWidget *>(viewport()), FCanvas}) {
        QPalette Palette = Area->palette();
        Palette.setColor(QPalette::Window, Colour);
        Area->setPalette(Palette);
        Area->setAutoFillBackground(true);
    }
}

QColor PictureBackgroundColor(const QImage &Bitmap)
{
    if (Bitmap.isNull())
        return QColor();
    if (Bitmap.depth() == 1)
        return QColor(Qt::white);
    return Bitmap.pixelColor(0, 0);
}
