/*
 * Gives a main window three edge sites (left, right, bottom) around a client widget: an outer
 * horizontal splitter holds left site, middle column and right site, and the middle column is a
 * vertical splitter holding client and bottom site. A form is docked by reparenting it into a
 * site's box layout; the site filters its forms' show, hide and parent-change events and collapses
 * to a fixed EmptyExtent with a hidden splitter handle while it shows no form, or opens to a
 * draggable extent capped at a third of the room. TDockDragger filters mouse and key events on one
 * form, shows a rubber band over a site's drop strip or the floating rectangle, and on release
 * docks, undocks or moves the form in a queued call.
 */
#include "framework/KeloDockSites.h"

#include "framework/KeloForms.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSplitter>

#include <algorithm>

namespace {

// A splitter handle that stays hidden while its site is empty. QSplitter
// shows its handles again whenever it recalculates, so hiding it once is not
// enough.
class TDockSplitterHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

    // While not allowed the handle stays hidden even when the splitter asks to show it.
    void SetAllowed(bool Allowed)
    {
        FAllowed = Allowed;
        setVisible(Allowed);
    }

    // Every show request from QSplitter passes through here, so a hidden handle of an empty site
    // stays hidden.
    void setVisible(bool Visible) override { QSplitterHandle::setVisible(Visible && FAllowed); }

private:
    bool FAllowed = true;
};

class TDockSplitter : public QSplitter
{
public:
    TDockSplitter(Qt::Orientation Orientation, const QString &Name, QWidget *Parent) : QSplitter(Orientation, Parent)
    {
        setObjectName(Name);
        // Non-collapsible children keep a dragged site or the client from being squeezed to zero
        // by the splitter.
        setChildrenCollapsible(false);
    }

protected:
    // Every handle of these splitters is a TDockSplitterHandle, which SetExtent and the
    // TSideDockSites constructor rely on to gate it.
    QSplitterHandle *createHandle() override { return new TDockSplitterHandle(orientation(), this); }
};

} // namespace

// --- TSideDockSite ---------------------------------------------------------------------

TSideDockSite::TSideDockSite(TDockEdge Edge, const QString &Name, QWidget *Parent) : QWidget(Parent), FEdge(Edge)
{
    setObjectName(Name);
    // A horizontal site lays its forms side by side and its extent is its height; a vertical site
    // stacks them and its extent is its width.
    FLayout = new QBoxLayout(Horizontal() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(2);
    // A new site starts empty and pinned at EmptyExtent.
    SetExtent(EmptyExtent, false);
}

TSideDockSite::~TSideDockSite()
{
    // The docked forms die with the site's widget part, after this object is
    // no longer a site: they must not report to it then.
    for (const QPointer<QWidget> &Form : std::as_const(FForms))
        if (Form) {
            Form->removeEventFilter(this);
            disconnect(Form, nullptr, this, nullptr);
        }
}

bool TSideDockSite::Accepts(const QWidget *Form) const
{
    // A site takes nothing while no predicate is set; it refuses itself and its own ancestors,
    // which could not become its children.
    return Form && FAccept && Form != this && !Form->isAncestorOf(this) && FAccept(Form);
}

bool TSideDockSite::DockDrop(QWidget *Form)
{
    if (!Accepts(Form))
        return false;
    if (!IsDocked(Form)) {
        // The floating size is remembered only for a window and only once, so a later drop does
        // not overwrite it with a docked size.
        if (Form->isWindow() && !FUndockedSizes.contains(Form))
            FUndockedSizes.insert(Form, Form->size());
        Attach(Form);
    }
    Form->show();
    Refresh();
    // Emitted also when the form was already docked here; it is then only shown and the site
    // refreshed.
    emit FormDocked(Form);
    return true;
}

void TSideDockSite::Attach(QWidget *Form)
{
    // Reparenting tells a previous site (through its filter) that the form left.
    Form->setParent(this, Qt::Widget);
    FLayout->addWidget(Form);
    FForms.append(Form);
    Form->installEventFilter(this);
    // Lets the site drop a form that is deleted while docked and collapse if it was the last
    // visible one.
    connect(Form, &QObject::destroyed, this, &TSideDockSite::FormDestroyed);
}

void TSideDockSite::Release(QWidget *Form)
{
    // The filter is removed first, so the reparenting that follows an undock is not seen as a form
    // leaving on its own.
    Form->removeEventFilter(this);
    disconnect(Form, &QObject::destroyed, this, &TSideDockSite::FormDestroyed);
    FLayout->removeWidget(Form);
    FForms.removeAll(Form);
}

void TSideDockSite::Undock(QWidget *Form, const QRect &GlobalGeometry)
{
    if (!IsDocked(Form))
        return;
    // A non-empty drop rectangle gives the floating size; otherwise the remembered undocked size,
    // or the form's current size.
    const QSize Size = GlobalGeometry.size().isValid() && !GlobalGeometry.isEmpty() ? GlobalGeometry.size() : UndockedSize(Form);
    Release(Form);
    // The floating form is owned by the site's window, so it stays above it; a site that is its
    // own window gives no owner.
    QWidget *Owner = window() == this ? nullptr : window();
    Form->setParent(Owner, Qt::Tool);
    Form->move(GlobalGeometry.topLeft());
    Form->resize(Size);
    // The remembered size has been used and is dropped; the next DockDrop of this window stores a
    // fresh one.
    FUndockedSizes.remove(Form);
    Form->show();
    Refresh();
    emit FormUndocked(Form);
}

QList<QWidget *> TSideDockSite::DockedForms() const
{
    QList<QWidget *> Result;
    for (const QPointer<QWidget> &Form : FForms)
        if (Form)
            Result.append(Form);
    return Result;
}

bool TSideDockSite::IsDocked(const QWidget *Form) const
{
    // Compares guarded pointers, so forms already deleted never count as docked.
    return Form && std::any_of(FForms.cbegin(), FForms.cend(), [Form](const QPointer<QWidget> &F) { return F == Form; });
}

QSize TSideDockSite::UndockedSize(const QWidget *Form) const
{
    if (!Form)
        return {};
    // Falls back to the form's current size when none was remembered.
    return FUndockedSizes.value(Form, Form->size());
}

void TSideDockSite::SetUndockedSize(const QWidget *Form, const QSize &Size)
{
    if (Form && Size.isValid())
        FUndockedSizes.insert(Form, Size);
}

TSideDockSite *TSideDockSite::SiteOf(const QWidget *Form)
{
    if (!Form)
        return nullptr;
    auto *Site = qobject_cast<TSideDockSite *>(Form->parentWidget());
    // Only a direct parent counts, and it must still list the form, so a form reparented by other
    // code is not reported.
    return Site && Site->IsDocked(Form) ? Site : nullptr;
}

QWidget *TSideDockSite::SplitterHandle() const
{
    auto *Splitter = qobject_cast<QSplitter *>(parentWidget());
    if (!Splitter)
        return nullptr;
    const int Index = Splitter->indexOf(const_cast<TSideDockSite *>(this));
    // A splitter's handle i sits before widget i, so the first widget is
    // resized by the handle after it.
    const int HandleIndex = Index == 0 ? 1 : Index;
    return HandleIndex < Splitter->count() ? Splitter->handle(HandleIndex) : nullptr;
}

bool TSideDockSite::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        Refresh();
        break;
    case QEvent::ParentChange: {
        auto *Form = static_cast<QWidget *>(Watched);
        // The form is released only when it left this site; a parent change into this site, as in
        // Attach, is ignored.
        if (Form->parentWidget() != this && IsDocked(Form)) {
            Release(Form);
            FUndockedSizes.remove(Form);
            Refresh();
            emit FormUndocked(Form);
        }
        break;
    }
    default:
        break;
    }
    // The filter never consumes an event; the form still receives it.
    return QWidget::eventFilter(Watched, Event);
}

void TSideDockSite::FormDestroyed(QObject *Form)
{
    // A widget reports its end before its guards are cleared.
    FForms.removeIf([Form](const QPointer<QWidget> &F) { return !F || static_cast<QObject *>(F.data()) == Form; });
    FUndockedSizes.remove(Form);
    Refresh();
}

int TSideDockSite::VisibleFormCount() const
{
    return static_cast<int>(
        std::count_if(FForms.cbegin(), FForms.cend(), [](const QPointer<QWidget> &F) { return F && !F->isHidden(); }));
}

void TSideDockSite::Refresh()
{
    // Nothing happens while the open-or-closed state is unchanged, so a user-dragged extent
    // survives shows and hides of a second form.
    const bool Wanted = VisibleFormCount() > 0;
    if (Wanted == FExpanded)
        return;
    FExpanded = Wanted;
    // Example: a docked extent of 200, a visible form needing a minimum of 320 and a room of 900
    // give min(max(200, 320), 300) = 300.
    SetExtent(Wanted ? std::min(std::max(DockedExtent(), FormsMinimum()), MaximumExtent()) : EmptyExtent, Wanted);
}

int TSideDockSite::MaximumExtent() const
{
    const TSideDockSites *Sites = nullptr;
    // Climbs the parents to the TSideDockSites that holds the site; without one the extent is
    // unbounded.
    for (const QWidget *Up = parentWidget(); Up && !Sites; Up = Up->parentWidget())
        Sites = qobject_cast<const TSideDockSites *>(Up);
    if (!Sites)
        return QWIDGETSIZE_MAX;
    const int Room = Horizontal() ? Sites->height() : Sites->width();
    // Before the main window has its size the share is not known yet.
    if (Room <= 2 * DockedExtent())
        return QWIDGETSIZE_MAX;
    // A third of the room, at least EmptyExtent: a height of 900 caps the bottom site at 300.
    return std::max(EmptyExtent, Room / 3);
}

int TSideDockSite::BoundedMinimum(const QWidget *Form, int Needed)
{
    const TSideDockSite *Site = SiteOf(Form);
    // Lets a docked form lower its own minimum to what its site may take; undocked forms get
    // Needed back.
    return Site ? std::min(Needed, Site->MaximumExtent()) : Needed;
}

int TSideDockSite::FormsMinimum() const
{
    int Minimum = 0;
    for (const QPointer<QWidget> &F : FForms)
        if (F && !F->isHidden())
            Minimum = std::max(Minimum, Horizontal() ? F->minimumHeight() : F->minimumWidth());
    return Minimum;
}

void TSideDockSite::Fit()
{
    if (!FExpanded)
        return;
    const int Minimum = std::min(FormsMinimum(), MaximumExtent());
    // Only grows the site to the forms' minimum; a larger extent the user dragged stays.
    if (Extent() < Minimum)
        SetExtent(Minimum, true);
}

void TSideDockSite::SetExtent(int Extent, bool Resizable)
{
    // Empty, the site is pinned to its pixel; opened, the user may drag it.
    const int Minimum = Resizable ? EmptyExtent : Extent;
    const int Maximum = Resizable ? QWIDGETSIZE_MAX : Extent;
    if (Horizontal()) {
        setMinimumHeight(Minimum);
        setMaximumHeight(Maximum);
    } else {
        setMinimumWidth(Minimum);
        setMaximumWidth(Maximum);
    }
    auto *Splitter = qobject_cast<QSplitter *>(parentWidget());
    if (!Splitter) {
        // Outside a splitter there is no handle to drag, so the extent is fixed either way.
        if (Horizontal())
            setFixedHeight(Extent);
        else
            setFixedWidth(Extent);
        return;
    }
    if (auto *Handle = dynamic_cast<TDockSplitterHandle *>(SplitterHandle()))
        Handle->SetAllowed(Resizable);
    else if (QWidget *Plain = SplitterHandle())
        Plain->setVisible(Resizable);

    // The space comes from (or goes back to) the neighbour towards the middle.
    QList<int> Sizes = Splitter->sizes();
    const int Index = Splitter->indexOf(this);
    // Example: outer sizes [1, 800, 1] and Extent 200 for the left site give a Delta of 199 and
    // sizes [200, 601, 1]; the bottom site takes from the client above it.
    const int Neighbour = Index == 0 ? 1 : Index - 1;
    if (Index < 0 || Neighbour >= Sizes.size())
        return;
    const int Delta = Extent - Sizes[Index];
    Sizes[Index] = Extent;
    // The neighbour never goes below zero; the splitter then applies its own minimums.
    Sizes[Neighbour] = std::max(Sizes[Neighbour] - Delta, 0);
    Splitter->setSizes(Sizes);
}

// --- TSideDockSites --------------------------------------------------------------------

TSideDockSites::TSideDockSites(QWidget *Client, QWidget *Parent, const QString &LeftName, const QString &RightName,
                               const QString &BottomName)
    : QWidget(Parent), FClient(Client)
{
    setObjectName(QStringLiteral("pnlDockSites"));
    auto *Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    FOuter = new TDockSplitter(Qt::Horizontal, QStringLiteral("splDockSeiten"), this);
    Layout->addWidget(FOuter);

    // The sites have no parent yet; adding them to the splitters below reparents them.
    FLeft = new TSideDockSite(TDockEdge::Left, LeftName);
    FMiddle = new TDockSplitter(Qt::Vertical, QStringLiteral("splDockUnten"), nullptr);
    FRight = new TSideDockSite(TDockEdge::Right, RightName);
    FBottom = new TSideDockSite(TDockEdge::Bottom, BottomName);

    FOuter->addWidget(FLeft);
    FOuter->addWidget(FMiddle);
    FOuter->addWidget(FRight);
    FMiddle->addWidget(Client);
    FMiddle->addWidget(FBottom);

    // Only the client grows with the window.
    FOuter->setStretchFactor(0, 0);
    FOuter->setStretchFactor(1, 1);
    FOuter->setStretchFactor(2, 0);
    FMiddle->setStretchFactor(0, 1);
    FMiddle->setStretchFactor(1, 0);
    for (TSideDockSite *Site : Sites()) {
        // Each site set its empty extent before it was in a splitter, on the fixed-size path, so
        // its handle is hidden here.
        if (auto *Handle = dynamic_cast<TDockSplitterHandle *>(Site->SplitterHandle()))
            Handle->SetAllowed(false);
    }
}

void TSideDockSites::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // A smaller window lowers the cap; an expanded site over it is shrunk to the new third.
    for (TSideDockSite *Site : Sites())
        if (Site->Expanded() && Site->Extent() > Site->MaximumExtent())
            Site->SetExtent(Site->MaximumExtent(), true);
}

TSideDockSite *TSideDockSites::Site(TDockEdge Edge) const
{
    switch (Edge) {
    case TDockEdge::Left:
        return FLeft;
    case TDockEdge::Right:
        return FRight;
    case TDockEdge::Bottom:
        return FBottom;
    }
    return nullptr;
}

TSideDockSite *TSideDockSites::SiteByName(const QString &Name) const
{
    // An empty name matches no site, even one whose object name is empty.
    if (Name.isEmpty())
        return nullptr;
    for (TSideDockSite *Site : Sites())
        if (Site->objectName() == Name)
            return Site;
    return nullptr;
}

void TSideDockSites::SetAcceptPredicate(const TSideDockSite::TAcceptPredicate &Predicate)
{
    for (TSideDockSite *Site : Sites())
        Site->SetAcceptPredicate(Predicate);
}

// The whole widget including the sites, in global coordinates, as the drop strips are tested
// against global cursor positions.
QRect TSideDockSites::ClientArea() const { return QRect(mapToGlobal(QPoint(0, 0)), size()); }

QRect TSideDockSites::DropRect(TDockEdge Edge) const
{
    const QRect Area = ClientArea();
    switch (Edge) {
    case TDockEdge::Left:
        return QRect(Area.left(), Area.top(), TSideDockSite::SideWidth, Area.height());
    case TDockEdge::Right:
        // QRect::right() is left + width - 1, hence the + 1 to put the strip flush with the right
        // edge.
        return QRect(Area.right() + 1 - TSideDockSite::SideWidth, Area.top(), TSideDockSite::SideWidth, Area.height());
    case TDockEdge::Bottom: {
        // The bottom strip spans only the middle column, so it does not overlap the left and right
        // strips.
        const QRect Column(FMiddle->mapToGlobal(QPoint(0, 0)), FMiddle->size());
        return QRect(Column.left(), Column.bottom() + 1 - TSideDockSite::BottomHeight, Column.width(),
                     TSideDockSite::BottomHeight);
    }
    }
    return {};
}

TSideDockSite *TSideDockSites::DropSiteAt(const QPoint &Global, const QWidget *Form) const
{
    for (TSideDockSite *Site : Sites())
        if (DropRect(Site->Edge()).contains(Global) && (!Form || Site->Accepts(Form)))
            return Site;
    return nullptr;
}

TSideDockSites *TSideDockSites::Find(const QWidget *Near)
{
    // Searches in order: the form's own ancestors, the window owning its floating window, the main
    // window, then every top-level widget.
    for (const QWidget *W = Near; W; W = W->parentWidget())
        if (auto *Sites = qobject_cast<TSideDockSites *>(const_cast<QWidget *>(W)))
            return Sites;
    if (Near) {
        if (QWidget *Owner = Near->window()->parentWidget())
            if (auto *Sites = Owner->window()->findChild<TSideDockSites *>())
                return Sites;
    }
    if (auto *Main = qobject_cast<QWidget *>(MessageMainWindow()))
        if (auto *Sites = Main->findChild<TSideDockSites *>())
            return Sites;
    for (QWidget *Top : QApplication::topLevelWidgets())
        if (auto *Sites = Top->findChild<TSideDockSites *>())
            return Sites;
    return nullptr;
}

// --- TDockDragger ----------------------------------------------------------------------

TDockDragger::TDockDragger(QWidget *Form, TSideDockSites *Sites) : QObject(Form), FForm(Form), FSites(Sites)
{
    // The dragger is a child of the form, so it is deleted with it.
    Form->installEventFilter(this);
}

TDockDragger::~TDockDragger() = default;

TSideDockSites *TDockDragger::Sites() const { return FSites ? FSites.data() : TSideDockSites::Find(FForm); }

bool TDockDragger::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != FForm)
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto *Mouse = static_cast<QMouseEvent *>(Event);
        if (Mouse->button() != Qt::LeftButton || FState != TState::Idle)
            return false;
        FState = TState::Pressed;
        FPressGlobal = Mouse->globalPosition().toPoint();
        // A floating window is grabbed relative to its frame, a docked form relative to its own
        // top-left corner.
        FGrabOffset = FPressGlobal - FForm->frameGeometry().topLeft();
        if (!FForm->isWindow())
            FGrabOffset = FPressGlobal - FForm->mapToGlobal(QPoint(0, 0));
        // The press is consumed, so the form does not act on a click that may start a drag.
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint Global = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
        // The drag starts only after the cursor has moved the platform's start distance, so a
        // plain click never shows the rubber band.
        if (FState == TState::Pressed && (Global - FPressGlobal).manhattanLength() >= QApplication::startDragDistance())
            BeginDrag();
        if (FState == TState::Dragging) {
            DragTo(Global);
            return true;
        }
        // Moves during a press below the threshold are consumed as well.
        return FState == TState::Pressed;
    }
    case QEvent::MouseButtonRelease: {
        auto *Mouse = static_cast<QMouseEvent *>(Event);
        if (Mouse->button() != Qt::LeftButton || FState == TState::Idle)
            return false;
        if (FState == TState::Dragging)
            Drop(Mouse->globalPosition().toPoint());
        else
            FState = TState::Idle;
        return true;
    }
    case QEvent::KeyPress:
        if (FState == TState::Dragging && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
            CancelDrag();
            return true;
        }
        return false;
    case QEvent::Hide:
        // A form hidden mid-drag gives up its grabs and hides the rubber band.
        if (FState != TState::Idle)
            CancelDrag();
        return false;
    default:
        return false;
    }
}

void TDockDragger::BeginDrag()
{
    FState = TState::Dragging;
    if (!FRubberBand)
        FRubberBand = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    // The grabs bring moves outside the form and the Escape key to this filter.
    FForm->grabMouse(Qt::SizeAllCursor);
    FForm->grabKeyboard();
    // The band appears at once, at the press position.
    DragTo(FPressGlobal);
}

QRect TDockDragger::FloatingRect(const QPoint &Global) const
{
    if (FForm->isWindow())
        return QRect(Global - FGrabOffset, FForm->frameGeometry().size());
    TSideDockSite *Site = TSideDockSite::SiteOf(FForm);
    // A docked form is shown floating at the size it will have once undocked.
    const QSize Size = Site ? Site->UndockedSize(FForm) : FForm->size();
    // A docked form is wider than its floating self may be: keep the cursor on it.
    const QPoint Offset(std::clamp(FGrabOffset.x(), 0, std::max(Size.width() - 1, 0)),
                        std::clamp(FGrabOffset.y(), 0, std::max(Size.height() - 1, 0)));
    return QRect(Global - Offset, Size);
}

void TDockDragger::DragTo(const QPoint &Global)
{
    TSideDockSites *DockSites = Sites();
    FTarget = DockSites ? DockSites->DropSiteAt(Global, FForm) : nullptr;
    // Over a drop strip the band covers the strip; elsewhere it shows where the floating form
    // would go.
    FDragRect = FTarget ? DockSites->DropRect(FTarget->Edge()) : FloatingRect(Global);
    FRubberBand->setGeometry(FDragRect);
    FRubberBand->show();
}

void TDockDragger::Drop(const QPoint &Global)
{
    DragTo(Global);
    // The guard makes the queued call skip docking if the target site is deleted meanwhile.
    const QPointer<TSideDockSite> Target = FTarget;
    const QRect Rect = FDragRect;
    EndDrag();
    // Docking takes the form's own window away; that must not happen while
    // the window still delivers the release that ended the drag.
    QMetaObject::invokeMethod(
        this,
        [this, Target, Rect] {
            if (!FForm)
                return;
            TSideDockSite *Current = TSideDockSite::SiteOf(FForm);
            // A drop on the site that already holds the form changes nothing; a drop outside every
            // strip undocks a docked form or moves a floating one.
            if (Target) {
                if (Target != Current)
                    Target->DockDrop(FForm);
            } else if (Current) {
                Current->Undock(FForm, Rect);
            } else if (FForm->isWindow()) {
                FForm->move(Rect.topLeft());
            }
        },
        Qt::QueuedConnection);
}

void TDockDragger::CancelDrag() { EndDrag(); }

void TDockDragger::EndDrag()
{
    // Grabs exist only after BeginDrag, so only a drag releases them.
    if (FState == TState::Dragging && FForm) {
        FForm->releaseMouse();
        FForm->releaseKeyboard();
    }
    FState = TState::Idle;
    FTarget = nullptr;
    FDragRect = QRect();
    if (FRubberBand)
        FRubberBand->hide();
}
