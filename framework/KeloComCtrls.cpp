/*
 * Provides the program's host and view controls. THostPageControl holds dock forms as tabs on its
 * own painted THostTabBar; a tab dragged off the bar or double-clicked floats its form. The page
 * control also sizes a named control panel on the host form against the host's width, and measures
 * it again on every host resize. THostControlBar lines up TDockControlBar tool bars, whose buttons
 * take their icons from an image list by an index kept on each action. TAVLTreeView and
 * TAVLListView show catalog entries with images, overlay and state pictures and a context menu.
 * The splitter helpers read and set one pane's size.
 */
#include "framework/KeloComCtrls.h"
#include "framework/KeloCursors.h"

#include "core/DataSet.h"
#include "framework/KeloForms.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "framework/PngImageList.h"

#include <QActionEvent>
#include <QHBoxLayout>
#include <QTreeWidgetItemIterator>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>

#include <algorithm>
#include <memory>

TListIndex::TListIndex(QTreeWidget *Owner) : FOwner(Owner) {}

// The index keeps the item's data under the key, not the item itself; GetListItem finds the item
// again from it.
void TListIndex::Add(int Key, QTreeWidgetItem *Item)
{
    TVarAVLTree::Add(Key, ItemData(Item));
}

// Answers null when there is no owner or the key is not in the tree. Otherwise it scans the
// top-level rows for an item whose data key matches, so nested items are never found.
QTreeWidgetItem *TListIndex::GetListItem(int Key) const
{
    if (!FOwner || !GetAVLNode(Key))
        return nullptr;
    for (int Row = 0, Rows = FOwner->topLevelItemCount(); Row < Rows; ++Row) {
        QTreeWidgetItem *Item = FOwner->topLevelItem(Row);
        if (ItemDataKey(Item) == Key)
            return Item;
    }
    return nullptr;
}


namespace {

const QColor InactiveTabColour(198, 196, 202);
const QColor ActiveTabColour(218, 215, 182);
const QColor StripStart(255, 128, 0);
const QColor StripEnd(255, 170, 85);
constexpr int StripWidth = 4;

enum class TTabSide { Top, Bottom, Left, Right };

// Rounded and triangular shapes map to the same side; every other shape, the north ones included,
// counts as top.
TTabSide SideOf(QTabBar::Shape Shape)
{
    switch (Shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth: return TTabSide::Bottom;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest: return TTabSide::Left;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast: return TTabSide::Right;
    default: return TTabSide::Top;
    }
}

// A gradient running away from the page: downwards for top tabs, rightwards
// for left tabs, and reversed for bottom and right tabs.
QLinearGradient TabGradient(const QRectF &Rect, TTabSide Side, const QColor &From, const QColor &To)
{
    QLinearGradient Gradient;
    switch (Side) {
    case TTabSide::Top: Gradient = QLinearGradient(Rect.topLeft(), Rect.bottomLeft()); break;
    case TTabSide::Bottom: Gradient = QLinearGradient(Rect.bottomLeft(), Rect.topLeft()); break;
    case TTabSide::Left: Gradient = QLinearGradient(Rect.topLeft(), Rect.topRight()); break;
    case TTabSide::Right: Gradient = QLinearGradient(Rect.topRight(), Rect.topLeft()); break;
    }
    Gradient.setColorAt(0, From);
    Gradient.setColorAt(1, To);
    return Gradient;
}

// The strip along the outer edge of the active tab.
QRect StripRect(const QRect &Rect, TTabSide Side)
{
    switch (Side) {
    case TTabSide::Top: return QRect(Rect.left(), Rect.top(), Rect.width(), StripWidth);
    // QRect::bottom() is top + height − 1. For a tab at top 0 and height 30, bottom() is 29, and
    // the strip covers rows 26 to 29.
    case TTabSide::Bottom: return QRect(Rect.left(), Rect.bottom() - StripWidth + 1, Rect.width(), StripWidth);
    case TTabSide::Left: return QRect(Rect.left(), Rect.top(), StripWidth, Rect.height());
    case TTabSide::Right: return QRect(Rect.right() - StripWidth + 1, Rect.top(), StripWidth, Rect.height());
    }
    return Rect;
}

// Looks for the nearest TKeloForm, starting with the widget itself. Without one it answers the
// widget's top-level window, and null for a null widget.
QWidget *OwningForm(QWidget *Widget)
{
    for (QWidget *Ancestor = Widget; Ancestor; Ancestor = Ancestor->parentWidget())
        if (qobject_cast<TKeloForm *>(Ancestor))
            return Ancestor;
    return Widget ? Widget->window() : nullptr;
}

} // namespace

// --- THostTabBar ---------------------------------------------------------------

THostTabBar::THostTabBar(QWidget *Parent) : QTabBar(Parent)
{
    // Tabs keep their natural width and get no scroll buttons, so a caption that does not fit is
    // cut with an ellipsis; tabLayoutChange then gives such a tab its full caption as a tip.
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

// Measures along the reading direction, the height for side tabs. The result can be negative;
// ShownText clamps it to 0.
int THostTabBar::TextRoom(int Index) const
{
    const QRect Rect = tabRect(Index);
    const TTabSide Side = SideOf(shape());
    const int Laenge = Side == TTabSide::Left || Side == TTabSide::Right ? Rect.height() : Rect.width();
    // The tab's own size hint adds this much beside its caption.
    return Laenge - style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
}

QString THostTabBar::ShownText(int Index) const
{
    return fontMetrics().elidedText(tabText(Index), Qt::ElideRight, std::max(TextRoom(Index), 0));
}

void THostTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    // Only the tips this bar gave are changed; a tip set from outside stays.
    for (int Index = 0; Index < count(); ++Index) {
        const QString Tipp = tabToolTip(Index);
        if (!Tipp.isEmpty() && !FEigeneTipps.contains(Tipp))
            continue;
        const QString Voll = tabText(Index);
        const QString Neu = ShownText(Index) != Voll ? Voll : QString();
        if (Neu != Tipp)
            setTabToolTip(Index, Neu);
        if (!Neu.isEmpty())
            FEigeneTipps.insert(Neu);
    }
}

// Draws every tab itself, with no style base line, because drawBase is off.
void THostTabBar::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    for (int Index = 0; Index < count(); ++Index)
        DrawTab(Painter, Index);
}

void THostTabBar::DrawTab(QPainter &Painter, int Index)
{
    const QRect Rect = tabRect(Index);
    const bool Active = Index == currentIndex();
    // OnDrawTab, when set, draws the whole tab, text included, and none of the painting below
    // runs.
    if (OnDrawTab) {
        OnDrawTab(Painter, Index, Rect, Active);
        return;
    }
    const TTabSide Side = SideOf(shape());
    Painter.save();
    if (Active) {
        Painter.fillRect(Rect, TabGradient(Rect, Side, palette().color(QPalette::Base), ActiveTabColour));
        const QRect Strip = StripRect(Rect, Side);
        // The strip's gradient runs across the strip, left to right for top and bottom tabs and
        // downwards for side tabs; it is reversed for bottom and right tabs.
        Painter.fillRect(Strip, TabGradient(Strip, Side == TTabSide::Top || Side == TTabSide::Bottom
                                                ? TTabSide::Left
                                                : TTabSide::Top,
                                            Side == TTabSide::Bottom || Side == TTabSide::Right ? StripEnd : StripStart,
                                            Side == TTabSide::Bottom || Side == TTabSide::Right ? StripStart : StripEnd));
    } else {
        Painter.fillRect(Rect, TabGradient(Rect, Side, InactiveTabColour, palette().color(QPalette::Button)));
    }
    Painter.setPen(palette().color(QPalette::Mid));
    // A 1-pixel pen draws one pixel past the rectangle's width and height, so the outline is
    // shrunk to stay inside the tab.
    Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    Painter.setPen(palette().color(QPalette::ButtonText));
    const QString Text = ShownText(Index);
    if (Side == TTabSide::Left || Side == TTabSide::Right) {
        // Left tabs read upwards, right tabs downwards.
        Painter.translate(Rect.center());
        Painter.rotate(Side == TTabSide::Left ? -90 : 90);
        // After the rotation the x axis runs along the tab's length, leaving a 3-pixel margin at
        // each end. The +6 and −Rect.width()/2 here cancel the translation below, so the text line
        // ends up centred on the tab's middle.
        const QRect Rotated(-Rect.height() / 2 + 3, -Rect.width() / 2 + 6 - fontMetrics().height() / 2,
                            Rect.height() - 6, fontMetrics().height());
        Painter.drawText(Rotated.translated(0, Rect.width() / 2 - 6), Qt::AlignCenter | Qt::TextSingleLine, Text);
    } else {
        Painter.drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, Text);
    }
    Painter.restore();
}

void THostTabBar::mousePressEvent(QMouseEvent *Event)
{
    QTabBar::mousePressEvent(Event);
    // Only a left-button press on a tab arms tearing off; any other press leaves FPressedTab at
    // −1.
    FPressedTab = Event->button() == Qt::LeftButton ? tabAt(Event->position().toPoint()) : -1;
    FPressPos = Event->position().toPoint();
    FTearing = false;
}

void THostTabBar::mouseMoveEvent(QMouseEvent *Event)
{
    // Once the pointer is more than 8 pixels outside the bar, the tab counts as torn. From then on
    // the base class sees no more moves, so the tab no longer slides within the bar.
    if (FPressedTab >= 0 && !rect().adjusted(-8, -8, 8, 8).contains(Event->position().toPoint())) {
        FTearing = true;
        setCursor(Qt::DragMoveCursor);
        return;
    }
    QTabBar::mouseMoveEvent(Event);
}

void THostTabBar::mouseReleaseEvent(QMouseEvent *Event)
{
    // The torn tab is taken before the state is reset. The signal is sent after the base class has
    // handled the release and carries the release point in global coordinates.
    const int Torn = FTearing ? FPressedTab : -1;
    FPressedTab = -1;
    FTearing = false;
    unsetCursor();
    QTabBar::mouseReleaseEvent(Event);
    if (Torn >= 0)
        emit tabTornOff(Torn, Event->globalPosition().toPoint());
}

// --- THostPageControl --------------------------------------------------------------

THostPageControl::THostPageControl(QWidget *Parent) : QTabWidget(Parent), FTabBar(new THostTabBar(this))
{
    setTabBar(FTabBar);
    setDocumentMode(true);
    // A tab can float in two ways: dragged off the bar, at the release point, or double-clicked,
    // at the current cursor position. A double click beside the tabs gives index −1 and is
    // ignored.
    connect(FTabBar, &THostTabBar::tabTornOff, this, &THostPageControl::TearOffTab);
    connect(FTabBar, &QTabBar::tabBarDoubleClicked, this, [this](int Index) {
        if (Index >= 0)
            TearOffTab(Index, QCursor::pos());
    });
}

// Without pages, or unless asked, the control can shrink to nothing. Otherwise only the pages'
// minimum width is kept, never a height.
QSize THostPageControl::minimumSizeHint() const
{
    if (!FKeepPageMinimumWidth || count() == 0)
        return QSize(0, 0);
    return QSize(QTabWidget::minimumSizeHint().width(), 0);
}

void THostPageControl::SetKeepPageMinimumWidth(bool Value)
{
    FKeepPageMinimumWidth = Value;
    updateGeometry();
}

THostPageControl::~THostPageControl()
{
    if (FHostForm)
        FHostForm->removeEventFilter(this);
}

void THostPageControl::SetControlPanel(QWidget *Panel)
{
    // Every dock form of the host names the same panel; its design width is
    // taken once, before the pages have changed it.
    if (Panel && Panel == FControlPanel)
        return;
    if (FHostForm)
        FHostForm->removeEventFilter(this);
    FControlPanel = Panel;
    FHostForm = nullptr;
    if (!Panel)
        return;
    // The owning form is filtered so that HostResized runs on its every resize; FPanelWidth keeps
    // the panel's design width.
    FHostForm = OwningForm(Panel);
    FPanelWidth = Panel->width();
    if (FHostForm)
        FHostForm->installEventFilter(this);
}

// Without a host form, the width is applied as given. With no pages, the panel fills the host less
// PageSpace. Otherwise the width is capped at that room.
void THostPageControl::SetControlPanelWidth(int Width)
{
    FPanelWidth = Width;
    if (!FControlPanel)
        return;
    if (!FHostForm)
        SetControlWidth(FControlPanel, Width);
    else if (count() == 0)
        SetControlWidth(FControlPanel, FHostForm->width() - PageSpace);
    else
        SetControlWidth(FControlPanel, std::min(Width, FHostForm->width() - PageSpace));
}

// Inside a splitter the control gets Width, one neighbour gets the rest, and every other pane gets
// 0. The neighbour is pane 1 when the control is first, otherwise pane 0. For example, {100, 200,
// 300} with the control at index 2 and Width 150 gives {450, 0, 150}. Outside a splitter the width
// is fixed. A negative Width counts as 0.
void THostPageControl::SetControlWidth(QWidget *Control, int Width)
{
    if (!Control)
        return;
    Width = std::max(Width, 0);
    if (auto *Splitter = qobject_cast<QSplitter *>(Control->parentWidget())) {
        QList<int> Sizes = Splitter->sizes();
        const int Index = Splitter->indexOf(Control);
        int Total = 0;
        for (int Size : Sizes)
            Total += Size;
        const int Rest = std::max(Total - Width, 0);
        for (int I = 0; I < Sizes.size(); ++I)
            Sizes[I] = I == Index ? Width : (I == (Index == 0 ? 1 : 0) ? Rest : 0);
        Splitter->setSizes(Sizes);
    } else {
        Control->setFixedWidth(Width);
    }
}

bool THostPageControl::DockDrop(TDockForm *Dock)
{
    // Only a dock form that names this control as its host is taken. A form already among the
    // pages only becomes the current one.
    if (!Dock || Dock->DockHost() != this)
        return false;
    if (indexOf(Dock) < 0) {
        // Visibility is read before setParent, since changing a widget's parent hides it.
        const bool WasVisible = Dock->isVisible() || Dock->Floating();
        Dock->setParent(this, Qt::Widget);
        addTab(Dock, Dock->windowIcon(), Dock->BaseCaption());
        Dock->RestoreCaption();
        Dock->installEventFilter(this);
        if (WasVisible || isVisible())
            Dock->show();
        // The first page narrows the panel back to its design width, as far as the host leaves
        // room.
        if (count() == 1 && FControlPanel && FHostForm)
            SetControlWidth(FControlPanel, std::min(FPanelWidth, FHostForm->width() - PageSpace));
    }
    setCurrentWidget(Dock);
    return true;
}

// If the form was the last page, the panel widens to fill the host less PageSpace again.
void THostPageControl::Undock(TDockForm *Dock, const QRect &Geometry)
{
    const int Index = indexOf(Dock);
    if (Index < 0)
        return;
    const bool WasOnly = count() == 1;
    removeTab(Index);
    Dock->removeEventFilter(this);
    Dock->MakeFloating(Geometry);
    Dock->DoFloated();
    if (WasOnly && FControlPanel && FHostForm)
        SetControlWidth(FControlPanel, FHostForm->width() - PageSpace);
}

// Like Undock, but the form is neither floated nor moved.
void THostPageControl::RemovePage(TDockForm *Dock)
{
    const int Index = indexOf(Dock);
    if (Index < 0)
        return;
    const bool WasOnly = count() == 1;
    removeTab(Index);
    Dock->removeEventFilter(this);
    if (WasOnly && FControlPanel && FHostForm)
        SetControlWidth(FControlPanel, FHostForm->width() - PageSpace);
}

// Pages that are not dock forms stay. The floating form is centred on the pointer horizontally, 10
// pixels above it: a 400 × 300 form at pointer (1000, 500) goes to (800, 490).
void THostPageControl::TearOffTab(int Index, const QPoint &GlobalPos)
{
    auto *Dock = qobject_cast<TDockForm *>(widget(Index));
    if (!Dock)
        return;
    const QSize Size = Dock->UndockedSize();
    Dock->ManualFloat(QRect(GlobalPos - QPoint(Size.width() / 2, 10), Size));
}

// The panel is set to the host's width less PageSpace when it is too wide for the host, when there
// are no pages, or when the host is narrower than the design width plus PageSpace. Otherwise the
// width the user left stays.
void THostPageControl::HostResized()
{
    if (!FControlPanel || !FHostForm)
        return;
    const int W = FHostForm->width();
    if (FControlPanel->width() > W - PageSpace || count() == 0 || W < FPanelWidth + PageSpace)
        SetControlWidth(FControlPanel, W - PageSpace);
}

// Captures the sizes the tab widget's layout depends on: its own size, the tab bar's hints, the
// page stack's hints and maximum, and the corner widgets' hints. (−1, −1) marks a missing stack.
QList<QSize> THostPageControl::LayoutStand() const
{
    QList<QSize> Stand{size(), FTabBar->isVisibleTo(this) ? FTabBar->sizeHint() : QSize(),
                       FTabBar->isVisibleTo(this) ? FTabBar->minimumSizeHint() : QSize()};
    if (const auto *Seiten = findChild<const QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"),
                                                               Qt::FindDirectChildrenOnly))
        Stand << Seiten->sizeHint() << Seiten->minimumSizeHint() << Seiten->maximumSize();
    else
        Stand << QSize(-1, -1);
    for (Qt::Corner Ecke : {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner}) {
        const QWidget *Widget = cornerWidget(Ecke);
        Stand << (Widget && Widget->isVisibleTo(this) ? Widget->sizeHint() : QSize());
    }
    return Stand;
}

bool THostPageControl::event(QEvent *Event)
{
    // A layout request while visible, with nothing in the captured sizes changed, bypasses
    // QTabWidget's relayout. A hidden control always lays itself out again.
    if (Event->type() == QEvent::LayoutRequest && isVisible()) {
        QList<QSize> Stand = LayoutStand();
        if (Stand == FLayoutStand)
            return QWidget::event(Event);
        FLayoutStand = std::move(Stand);
    }
    return QTabWidget::event(Event);
}

bool THostPageControl::eventFilter(QObject *Watched, QEvent *Event)
{
    // The base filter runs first, and its answer is the one returned.
    const bool Result = QTabWidget::eventFilter(Watched, Event);
    if (Watched == FHostForm && Event->type() == QEvent::Resize)
        HostResized();
    // A docked form's caption (after translation, for instance) is its tab's text.
    if (Event->type() == QEvent::WindowTitleChange) {
        auto *Page = qobject_cast<QWidget *>(Watched);
        if (const int Index = Page ? indexOf(Page) : -1; Index >= 0)
            setTabText(Index, Page->windowTitle());
    }
    return Result;
}

// --- control bars ------------------------------------------------------------------

THostControlBar::THostControlBar(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(2, 1, 2, 1);
    Layout->setSpacing(4);
    // The trailing stretch keeps the bars packed to the left; DockBar inserts each bar just before
    // it.
    Layout->addStretch(1);
}

bool THostControlBar::DockBar(TDockControlBar *Bar)
{
    if (!Bar || Bar->DockHost() != this)
        return false;
    // The layout is the QHBoxLayout made in the constructor.
    auto *Box = static_cast<QHBoxLayout *>(layout());
    // A floating bar, or one under another parent, is brought back as a child. A bar already in
    // the layout is not inserted a second time.
    if (Bar->parentWidget() != this || Bar->isWindow())
        Bar->setParent(this, Qt::Widget);
    if (Box->indexOf(Bar) < 0)
        Box->insertWidget(Box->count() - 1, Bar);
    return true;
}

void THostControlBar::CallResizeHandler()
{
    if (OnResize)
        OnResize(this);
}

void THostControlBar::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    CallResizeHandler();
}

void THostControlBar::paintEvent(QPaintEvent *Event)
{
    QPainter Painter(this);
    QLinearGradient Gradient(rect().topLeft(), rect().bottomLeft());
    Gradient.setColorAt(0, palette().color(QPalette::Button));
    Gradient.setColorAt(1, InactiveTabColour);
    Painter.fillRect(rect(), Gradient);
    QFrame::paintEvent(Event);
}

TDockControlBar::TDockControlBar(QWidget *Parent) : QToolBar(Parent)
{
    // A bar made with a host as its parent docks into it at once.
    FDockHost = qobject_cast<THostControlBar *>(Parent);
    setMovable(false);
    setFloatable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (FDockHost)
        FDockHost->DockBar(this);
}

namespace {
// The image index lives on the action as a dynamic property, so new button images can be applied
// to every action again.
const char *const ImageIndexProperty = "keloImageIndex";
}

void TDockControlBar::SetActionImageIndex(QAction *Action, int ImageIndex)
{
    if (!Action)
        return;
    Action->setProperty(ImageIndexProperty, ImageIndex);
    RefreshButton(Action);
}

int TDockControlBar::ActionImageIndex(const QAction *Action)
{
    const QVariant Value = Action ? Action->property(ImageIndexProperty) : QVariant();
    // −1 means the action has no image index.
    return Value.isValid() ? Value.toInt() : -1;
}

void TDockControlBar::SetButtonImages(const TPngImageList *Images)
{
    FButtonImages = Images;
    // The bar's icon size follows the list. Every action is refreshed, so a new list changes every
    // button that has an index.
    if (Images)
        setIconSize(Images->IconSize());
    for (QAction *Action : actions())
        RefreshButton(Action);
}

void TDockControlBar::SetButtonSize(int Width, int Height)
{
    FButtonSize = QSize(Width, Height);
    for (QAction *Action : actions())
        RefreshButton(Action);
}

void TDockControlBar::actionEvent(QActionEvent *Event)
{
    QToolBar::actionEvent(Event);
    // The tool bar creates the button while it handles the event.
    if (Event->type() == QEvent::ActionAdded)
        RefreshButton(Event->action());
}

void TDockControlBar::RefreshButton(QAction *Action)
{
    const int Index = ActionImageIndex(Action);
    // Actions without an image index keep the icon they were given.
    if (FButtonImages && Index >= 0)
        Action->setIcon(FButtonImages->Icon(Index));
    // Only a valid size is applied, to the button the tool bar made for the action.
    if (FButtonSize.isValid()) {
        if (QWidget *Button = widgetForAction(Action))
            Button->setFixedSize(FButtonSize);
    }
}

void TDockControlBar::MakeFloating(const QPoint &GlobalPos)
{
    // The floating bar becomes a tool window over the host's window, or a top-level one without a
    // host.
    setParent(FDockHost ? FDockHost->window() : nullptr, Qt::Tool);
    move(GlobalPos);
}

void TDockControlBar::showEvent(QShowEvent *Event)
{
    QToolBar::showEvent(Event);
    // A bar with a host that is shown as its own window goes back into the host. It is shown again
    // there, because reparenting hid it.
    if (isWindow() && FDockHost) {
        FDockHost->DockBar(this);
        show();
    }
}

void TDockControlBar::paintEvent(QPaintEvent *Event)
{
    QPainter Painter(this);
    QLinearGradient Gradient(rect().topLeft(), rect().bottomLeft());
    Gradient.setColorAt(0, palette().color(QPalette::Button));
    Gradient.setColorAt(1, InactiveTabColour);
    Painter.fillRect(rect(), Gradient);
    // The painter is ended before the base class paints, since the base opens its own painter on
    // the same widget.
    Painter.end();
    QToolBar::paintEvent(Event);
}

// --- buttons -------------------------------------------------------------------------

TLinkedButton::TLinkedButton(QWidget *Parent) : QToolButton(Parent) { setAutoRaise(true); }

void TLinkedButton::SetImages(const QList<QIcon> &Images)
{
    FImages = Images;
    // The current index is applied again, so the icon follows the new list.
    SetImageIndex(FImageIndex);
}

void TLinkedButton::SetImageIndex(int Index)
{
    FImageIndex = Index;
    // An index outside the list leaves the button with an empty icon.
    setIcon(Index >= 0 && Index < FImages.size() ? FImages.at(Index) : QIcon());
}

TExpandTreeViewButton::TExpandTreeViewButton(QWidget *Parent) : TLinkedButton(Parent)
{
    // Connected first, so that handlers connected later see the new state.
    connect(this, &QToolButton::clicked, this, &TExpandTreeViewButton::Toggle);
}

void TExpandTreeViewButton::Toggle()
{
    if (auto *Tree = qobject_cast<QTreeWidget *>(Control())) {
        // Updates are off while every item expands or collapses, so the tree is repainted once at
        // the end.
        Tree->setUpdatesEnabled(false);
        if (FIndex < 0) {
            Tree->expandAll();
            if (Tree->topLevelItemCount() > 0)
                Tree->scrollToItem(Tree->topLevelItem(0));
        } else {
            Tree->collapseAll();
        }
        Tree->setUpdatesEnabled(true);
    }
    // The sign of FIndex chooses the action, and the picture moves by one each click. With FIndex
    // −1 and image 5, the tree expands, FIndex becomes 1 and the image 6; the next click collapses
    // it and goes back to 5.
    const int OldIndex = FIndex;
    FIndex = -FIndex;
    SetImageIndex(ImageIndex() - OldIndex);
}

// --- tree and list views ----------------------------------------------------------------

QCursor HelpCursor() { return KeloCursors::Cursor(KeloCursors::crHelp); }

// Answers −1 for a null item or one without an image index; NodeOverlayIndex works the same way.
int NodeImageIndex(const QTreeWidgetItem *Item)
{
    if (!Item)
        return -1;
    const QVariant Value = Item->data(0, ImageIndexRole);
    return Value.isValid() ? Value.toInt() : -1;
}

int NodeOverlayIndex(const QTreeWidgetItem *Item)
{
    if (!Item)
        return -1;
    const QVariant Value = Item->data(0, OverlayIndexRole);
    return Value.isValid() ? Value.toInt() : -1;
}

namespace {

// Entries are read-only, show hover through mouse tracking, can only be dragged out, sort by the
// first column ascending, and announce the context menu by signal.
void SetUpEntryView(QTreeWidget *View)
{
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setMouseTracking(true);
    View->setAttribute(Qt::WA_Hover);
    View->setDragEnabled(true);
    View->setDragDropMode(QAbstractItemView::DragOnly);
    View->setSortingEnabled(true);
    View->sortByColumn(0, Qt::AscendingOrder);
    View->setContextMenuPolicy(Qt::CustomContextMenu);
}

} // namespace

TAVLTreeView::TAVLTreeView(QWidget *Parent) : QTreeWidget(Parent), FPopupMenu(new QMenu(this))
{
    SetUpEntryView(this);
    setHeaderHidden(true);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) { PopupAt(Pos); });
}

QString TAVLTreeView::NodeText(const QTreeWidgetItem *TreeNode) const
{
    return TreeNode ? TreeNode->text(0) : QString();
}

namespace {

// The icon of an item is a copy of its image index's picture; it is taken
// again whenever the list changes.
void ShowItemImage(QTreeWidgetItem *Item, const TPngImageList *Images)
{
    const int Index = NodeImageIndex(Item);
    // An item without an index, or with no list set, keeps the icon it has.
    if (!Images || Index < 0)
        return;
    const QIcon Icon = Images->IconWithOverlay(Index, NodeOverlayIndex(Item));
    const auto *View = qobject_cast<const TAVLTreeView *>(Item->treeWidget());
    // In a TAVLTreeView the state picture is put in front of the item's picture.
    Item->setIcon(0, View ? View->WithState(Item, Icon) : Icon);
}

void ShowAllItemImages(QTreeWidget *View, const TPngImageList *Images)
{
    if (!Images)
        return;
    // The iterator walks nested items too, not only the top level.
    for (QTreeWidgetItemIterator It(View); *It; ++It)
        ShowItemImage(*It, Images);
}

} // namespace

void TAVLTreeView::SetImageList(const TPngImageList *Images)
{
    FImageList = Images;
    ShowAllItemImages(this, Images);
}

void TAVLTreeView::SetNodeImage(QTreeWidgetItem *Item, int ImageIndex, int OverlayIndex)
{
    if (!Item)
        return;
    Item->setData(0, ImageIndexRole, ImageIndex);
    Item->setData(0, OverlayIndexRole, OverlayIndex);
    ShowItemImage(Item, FImageList);
}

void TAVLTreeView::SetStateImageList(const TPngImageList *Images)
{
    FStateImageList = Images;
    if (Images && Images->Count() > 0) {
        const QSize Size = Images->Pixmap(0).size();
        // The icon holds the state picture and the item's picture side by side with 2 pixels
        // between them: 16 × 16 state pictures give 34 × 16.
        setIconSize(QSize(2 * Size.width() + 2, Size.height()));
    }
    ShowAllItemImages(this, FImageList);
    viewport()->update();
}

void TAVLTreeView::SetNodeState(QTreeWidgetItem *Item, int StateIndex)
{
    if (!Item)
        return;
    Item->setData(0, NodeStateRole, StateIndex);
    ShowItemImage(Item, FImageList);
}

int TAVLTreeView::NodeStateIndex(const QTreeWidgetItem *Item)
{
    const QVariant Value = Item ? Item->data(0, NodeStateRole) : QVariant();
    return Value.isValid() ? Value.toInt() : -1;
}

QIcon TAVLTreeView::WithState(const QTreeWidgetItem *Item, const QIcon &Icon) const
{
    if (!FStateImageList || FStateImageList->Count() == 0)
        return Icon;
    const QSize Size = FStateImageList->Pixmap(0).size();
    QPixmap Combined(2 * Size.width() + 2, Size.height());
    Combined.fill(Qt::transparent);
    QPainter Painter(&Combined);
    const int State = NodeStateIndex(Item);
    // A missing or out-of-range state leaves the left part transparent, so the item's picture
    // keeps its place.
    if (State >= 0 && State < FStateImageList->Count())
        Painter.drawPixmap(0, 0, FStateImageList->Pixmap(State));
    if (!Icon.isNull())
        Painter.drawPixmap(Size.width() + 2, 0, Icon.pixmap(Size));
    Painter.end();
    return QIcon(Combined);
}

bool TAVLTreeView::IsEntry(const QTreeWidgetItem *Item) const
{
    // Only items with data and an image index above FIndexBase count as entries; they alone set
    // FActiveID and show the help cursor.
    return Item && NodeImageIndex(Item) > FIndexBase && ItemData(Item);
}

void TAVLTreeView::PopupAt(const QPoint &Pos, bool ShowMenu)
{
    // The active node and ID are set before DoPopup and OnPopup, which read them; the ID is 0 when
    // no entry is under the pointer. The menu opens only when it has actions.
    FActiveNode = itemAt(Pos);
    FActiveID = IsEntry(FActiveNode) ? ItemDataKey(FActiveNode).value_or(0) : 0;
    DoPopup();
    if (OnPopup)
        OnPopup(this);
    if (ShowMenu && !FPopupMenu->isEmpty())
        FPopupMenu->popup(viewport()->mapToGlobal(Pos));
}

void TAVLTreeView::mouseMoveEvent(QMouseEvent *Event)
{
    QTreeWidget::mouseMoveEvent(Event);
    const bool OverEntry = IsEntry(itemAt(Event->position().toPoint()));
    viewport()->setCursor(OverEntry ? HelpCursor() : QCursor(Qt::ArrowCursor));
}

void TAVLTreeView::ClearTree()
{
    setUpdatesEnabled(false);
    clear();
    FActiveNode = nullptr;
    FActiveID = 0;
    setUpdatesEnabled(true);
}

void TAVLTreeView::LoadTree(TTreeIndex *Idx, TCatalogSource *Reference, TDataSet *DataSet, const QString &IDName)
{
    if (!Reference || !DataSet)
        return;
    Reference->WaitFor();
    // Without a caller's index, a temporary one serves the path building and is freed once the
    // tree is loaded.
    std::unique_ptr<TTreeIndex> Temporary;
    if (Idx) {
        Idx->Clear();
    } else {
        Temporary = std::make_unique<TTreeIndex>(this);
        Idx = Temporary.get();
    }
    setUpdatesEnabled(false);
    // Sorting is off while loading, so items are not moved on every insert; SortLoadedTree turns
    // it on and sorts once.
    setSortingEnabled(false);
    clear();
    FActiveNode = nullptr;
    FActiveID = 0;
    DataSet->Open();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        // The ID is taken from the named field, or from the first field when no name is given.
        // Rows with a null ID are skipped.
        TField *Field = IDName.isEmpty() ? DataSet->Fields(0) : DataSet->FieldByName(IDName);
        if (!Field || Field->IsNull())
            continue;
        const int ID = Field->AsInteger();
        bool Accept = true;
        // OnLoadNode can refuse an ID by clearing Accept.
        if (OnLoadNode)
            OnLoadNode(this, ID, Accept);
        if (!Accept)
            continue;
        QTreeWidgetItem *CatalogNode = Reference->CatalogNode(ID);
        if (!CatalogNode)
            continue;
        QTreeWidgetItem *Node = Reference->AddNodePath(Idx, this, CatalogNode);
        // The node takes its catalog node's picture. The overlay is 2 × Bedeutung − 1: Bedeutung 0
        // gives −1, 1 gives 1 and 2 gives 3.
        if (Node)
            SetNodeImage(Node, NodeImageIndex(CatalogNode), 2 * Reference->Bedeutung(CatalogNode) - 1);
    }
    DataSet->Close();
    SortLoadedTree();
    expandAll();
    if (topLevelItemCount() > 0)
        scrollToItem(topLevelItem(0));
    setUpdatesEnabled(true);
    if (Temporary)
        Temporary.reset();
}

void TAVLTreeView::SortLoadedTree()
{
    setSortingEnabled(true);
    sortItems(0, Qt::AscendingOrder);
}

TAVLListView::TAVLListView(QWidget *Parent) : QTreeWidget(Parent), FPopupMenu(new QMenu(this))
{
    SetUpEntryView(this);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) { PopupAt(Pos); });
}

void TAVLListView::SetImageList(const TPngImageList *Images)
{
    FImageList = Images;
    ShowAllItemImages(this, Images);
}

void TAVLListView::SetItemImage(QTreeWidgetItem *Item, int ImageIndex)
{
    if (!Item)
        return;
    Item->setData(0, ImageIndexRole, ImageIndex);
    ShowItemImage(Item, FImageList);
}

QString TAVLListView::ItemText(const QTreeWidgetItem *Item) const { return Item ? Item->text(0) : QString(); }

void TAVLListView::PopupAt(const QPoint &Pos, bool ShowMenu)
{
    FActiveItem = itemAt(Pos);
    // Unlike the tree view, any item with data counts here, whatever its image index.
    FActiveID = ItemDataKey(FActiveItem).value_or(0);
    DoPopup();
    if (OnPopup)
        OnPopup(this);
    if (ShowMenu && !FPopupMenu->isEmpty())
        FPopupMenu->popup(viewport()->mapToGlobal(Pos));
}

void TAVLListView::mouseMoveEvent(QMouseEvent *Event)
{
    QTreeWidget::mouseMoveEvent(Event);
    const bool OverItem = ItemData(itemAt(Event->position().toPoint())) != nullptr;
    viewport()->setCursor(OverItem ? HelpCursor() : QCursor(Qt::ArrowCursor));
}

// --- splitter positions ------------------------------------------------------------------

namespace {

int StretchOf(const QSplitter *Splitter, int Index)
{
    const QSizePolicy Policy = Splitter->widget(Index)->sizePolicy();
    // The stretch along the splitter's orientation decides which pane is treated as fixed.
    return Splitter->orientation() == Qt::Horizontal ? Policy.horizontalStretch() : Policy.verticalStretch();
}

int ResizedPane(const QSplitter *Splitter)
{
    const int Last = Splitter->count() - 1;
    // The last pane is the one sized when the first stretches and the last does not; otherwise the
    // first pane is.
    if (StretchOf(Splitter, 0) > 0 && StretchOf(Splitter, Last) == 0)
        return Last;
    return 0;
}

} // namespace

int GetSplitterPosition(const QSplitter *Splitter)
{
    // Answers −1 for a missing splitter or one with fewer than two panes.
    if (!Splitter || Splitter->count() < 2)
        return -1;
    return Splitter->sizes().at(ResizedPane(Splitter));
}

void SetSplitterPosition(QSplitter *Splitter, int Position)
{
    if (!Splitter || Position < 0 || Splitter->count() < 2)
        return;
    QList<int> Sizes = Splitter->sizes();
    const int Pane = ResizedPane(Splitter);
    // The neighbour takes up the change, and all other panes keep their sizes. For {200, 300, 500}
    // with the last pane sized to 400, the neighbour becomes 1000 − 400 − 200 = 400, giving {200,
    // 400, 400}.
    const int Neighbour = Pane == 0 ? 1 : Pane - 1;
    int Total = 0;
    for (int Size : Sizes)
        Total += Size;
    Sizes[Pane] = Position;
    int Others = 0;
    for (int I = 0; I < Sizes.size(); ++I)
        if (I != Pane && I != Neighbour)
            Others += Sizes[I];
    // The neighbour never drops below 1 pixel, even when Position exceeds the room.
    Sizes[Neighbour] = std::max(Total - Position - Others, 1);
    Splitter->setSizes(Sizes);
}
