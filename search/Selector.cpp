/*
 * Builds the four-button bar that moves tree nodes between a source and a destination tree.
 * TSelector lays out the buttons and keeps a keyboard focus mark among them, which the focused
 * TLSelButton paints; a click runs the virtual DoBtnAction and then OnSelClick. TTreeViewSelector
 * enables the buttons from the trees' contents and filters mouse and drag events on both trees'
 * viewports. It starts its own drags, tagged with the bar's address and the side they left, and
 * turns a drop into the matching include or exclude click. Every tree access goes through Living,
 * so a tree in teardown counts as absent.
 */
#include "search/Selector.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QTreeWidget>

namespace {

// The glyphs SELN_INCLUDE … SELN_EXCLUDEALL: one or two arrow heads pointing
// to the tree the entries go to; the disabled state comes from QIcon.
QIcon SelectionGlyph(TSelectionBtn Index)
{
    // Draws on a 16 by 16 transparent pixmap; each arrow head is 6 wide and spans y 3 to 13, with
    // its tip at 8.
    constexpr int Size = 16;
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x20, 0x20, 0x20));
    // Include buttons point right and exclude buttons point left; the All variants draw two heads.
    const bool Right = Index == nbInclude || Index == nbIncludeAll;
    const bool Double = Index == nbIncludeAll || Index == nbExcludeAll;
    const auto Head = [&](double X) {
        QPainterPath Path;
        if (Right) {
            Path.moveTo(X, 3);
            Path.lineTo(X + 6, 8);
            Path.lineTo(X, 13);
        } else {
            Path.moveTo(X + 6, 3);
            Path.lineTo(X, 8);
            Path.lineTo(X + 6, 13);
        }
        Path.closeSubpath();
        Painter.drawPath(Path);
    };
    // Two heads at x 2 and 8 cover 2 to 14, and a single head at x 5 covers 5 to 11, so both are
    // centred on 8.
    if (Double) {
        Head(2);
        Head(8);
    } else {
        Head(5);
    }
    return QIcon(Picture);
}

// Indexed by TSelectionBtn, so this order must follow the enumeration.
const char *const GlyphNames[] = {"SELN_INCLUDE", "SELN_INCLUDEALL", "SELN_EXCLUDE", "SELN_EXCLUDEALL"};

// The mime type of the drags this bar starts; eventFilter leaves drags without it to the tree.
const QString DragFormat = QStringLiteral("application/x-kelo-selector-node");

} // namespace

// --- TLSelButton -------------------------------------------------------------

TLSelButton::TLSelButton(TSelectionBtn Index, QWidget *Parent) : QToolButton(Parent), FIndex(Index)
{
    // The buttons never take focus; the bar holds the keyboard focus and marks the focused button
    // itself.
    setFocusPolicy(Qt::NoFocus);
    setIcon(SelectionGlyph(Index));
    setObjectName(QString::fromLatin1(GlyphNames[Index]));
}

void TLSelButton::paintEvent(QPaintEvent *Event)
{
    QToolButton::paintEvent(Event);
    auto *Bar = qobject_cast<TSelector *>(parentWidget());
    // The mark is drawn only by the button the bar names as focused, and only while the bar has
    // focus; a button whose parent is no TSelector draws no mark.
    if (!Bar || !Bar->hasFocus() || Bar->FocusedBtn() != FIndex)
        return;
    QPainter Painter(this);
    QStyleOptionFocusRect Option;
    Option.initFrom(this);
    const int Shift = isDown() ? 1 : 0;
    Option.rect = rect().adjusted(3, 3, -3, -3).translated(Shift, Shift);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Painter, this);
}

// --- TSelector ---------------------------------------------------------------

TSelector::TSelector(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
    // StrongFocus lets the bar take focus by tab or click, so keyPressEvent can move the mark and
    // press buttons.
    setFocusPolicy(Qt::StrongFocus);
    resize(24, 104);
    for (TSelectionBtn Index : {nbInclude, nbIncludeAll, nbExclude, nbExcludeAll}) {
        auto *Button = new TLSelButton(Index, this);
        Button->resize(FMinBtnSize);
        // A mouse press moves the focus mark to the pressed button before its click runs.
        connect(Button, &QToolButton::pressed, this, [this, Index] { SetFocusedBtn(Index); });
        connect(Button, &QToolButton::clicked, this, [this, Index] { BtnClick(Index); });
        FButtons[Index] = Button;
    }
    LayoutButtons();
}

void TSelector::SetButtonVisible(TSelectionBtn Index, bool Visible)
{
    FVisibleBtns[Index] = Visible;
    LayoutButtons();
}

void TSelector::SetHints(const QStringList &Hints)
{
    FBtnHints = Hints;
    for (int Index = 0; Index < 4; ++Index)
        FButtons[Index]->setToolTip(Index < Hints.size() ? Hints.at(Index) : QString());
}

void TSelector::SetFlatButtons(bool Value)
{
    FFlatButtons = Value;
    for (TLSelButton *Button : FButtons)
        Button->setAutoRaise(Value);
}

void TSelector::SetFocusedBtn(TSelectionBtn Index)
{
    FFocusedBtn = Index;
    for (TLSelButton *Button : FButtons)
        Button->update();
}

void TSelector::BtnClick(TSelectionBtn Index)
{
    DoBtnAction(Index);
    if (OnSelClick)
        OnSelClick(this, Index);
}

void TSelector::Move(QTreeWidgetItem *Item, TSelectionEvts Event)
{
    // Without a handler or without a node nothing happens, so an include with no current item does
    // nothing.
    if (OnMove && Item)
        OnMove(this, Item, Event);
}

void TSelector::LayoutButtons()
{
    int Visible = 0;
    for (bool Shown : FVisibleBtns)
        Visible += Shown ? 1 : 0;
    // The bar's height is split evenly among the visible buttons, but no slot is smaller than a
    // button. With height 104 and four visible buttons each slot is 26; with height 30 each slot
    // stays 20 and the buttons run past the bottom.
    const int Slot = Visible > 0 ? qMax(FMinBtnSize.height(), height() / Visible) : 0;
    int Top = 0;
    for (int Index = 0; Index < 4; ++Index) {
        TLSelButton *Button = FButtons[Index];
        Button->resize(FMinBtnSize);
        if (!FVisibleBtns[Index]) {
            Button->move(-Button->width() - 10, -Button->height() - 10);
            Button->hide();
            continue;
        }
        // Centres each button in its slot; for example, width 24 and slot 26 put a 20 by 20 button
        // at x 2, 3 below the slot's top.
        Button->move((width() - FMinBtnSize.width()) / 2, Top + (Slot - FMinBtnSize.height()) / 2);
        Button->show();
        Top += Slot;
    }
}

void TSelector::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    LayoutButtons();
}

void TSelector::MoveFocus(int Step)
{
    // Steps from the focused button in the direction of Step and skips hidden buttons; at either
    // end the focus stays put, with no wrap.
    for (int Index = FFocusedBtn + Step; Index >= 0 && Index < 4; Index += Step)
        if (FVisibleBtns[Index]) {
            SetFocusedBtn(static_cast<TSelectionBtn>(Index));
            return;
        }
}

void TSelector::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Space:
        // Space presses only a visible, enabled focused button, through click(), so that pressed
        // and clicked run as they do for the mouse.
        if (FButtons[FFocusedBtn]->isEnabled() && FVisibleBtns[FFocusedBtn])
            FButtons[FFocusedBtn]->click();
        break;
    case Qt::Key_Up:
        MoveFocus(-1);
        break;
    case Qt::Key_Down:
        MoveFocus(+1);
        break;
    default:
        QFrame::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

void TSelector::focusInEvent(QFocusEvent *Event)
{
    QFrame::focusInEvent(Event);
    // Only the focused button draws the mark, and the mark depends on the bar's focus, so only
    // that button repaints.
    FButtons[FFocusedBtn]->update();
}

void TSelector::focusOutEvent(QFocusEvent *Event)
{
    QFrame::focusOutEvent(Event);
    FButtons[FFocusedBtn]->update();
}

void TSelector::changeEvent(QEvent *Event)
{
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        EnabledChanged();
}

// --- TTreeViewSelector -------------------------------------------------------

TTreeViewSelector::TTreeViewSelector(QWidget *Parent) : TSelector(Parent) { SetButtons(); }

TTreeViewSelector::~TTreeViewSelector()
{
    // Living gives nullptr for a tree that is gone or in teardown, and Detach skips such a tree.
    Detach(Living(FSrcTreeView));
    Detach(Living(FDstTreeView));
}

QTreeWidget *TTreeViewSelector::Living(const QPointer<QObject> &Tree)
{
    // Asks the object's own class, which is no tree widget any more once
    // that part of it is destroyed.
    return qobject_cast<QTreeWidget *>(Tree.data());
}

void TTreeViewSelector::Attach(QTreeWidget *Tree)
{
    if (!Tree)
        return;
    // The bar starts the drags itself, so the tree's own dragging is off.
    Tree->setDragEnabled(false);
    Tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    Tree->viewport()->setAcceptDrops(true);
    // The filter on the viewport is how presses, moves and drops on the tree reach eventFilter.
    Tree->viewport()->installEventFilter(this);
    connect(Tree, &QTreeWidget::itemClicked, this, &TTreeViewSelector::SetButtons);
    connect(Tree, &QTreeWidget::currentItemChanged, this, &TTreeViewSelector::SetButtons);
    connect(Tree->model(), &QAbstractItemModel::rowsInserted, this, &TTreeViewSelector::SetButtons);
    connect(Tree->model(), &QAbstractItemModel::rowsRemoved, this, &TTreeViewSelector::SetButtons);
    connect(Tree->model(), &QAbstractItemModel::modelReset, this, &TTreeViewSelector::SetButtons);
}

void TTreeViewSelector::Detach(QTreeWidget *Tree)
{
    if (!Tree)
        return;
    Tree->viewport()->removeEventFilter(this);
    Tree->viewport()->setAcceptDrops(false);
    // Drops every connection from the tree and its model to this bar, the ones Attach made
    // included.
    disconnect(Tree, nullptr, this, nullptr);
    disconnect(Tree->model(), nullptr, this, nullptr);
}

void TTreeViewSelector::SetSourceTreeView(QTreeWidget *Tree)
{
    if (Living(FSrcTreeView) == Tree)
        return;
    Detach(Living(FSrcTreeView));
    FSrcTreeView = Tree;
    Attach(Tree);
    SetButtons();
}

void TTreeViewSelector::SetDestinationTreeView(QTreeWidget *Tree)
{
    if (Living(FDstTreeView) == Tree)
        return;
    Detach(Living(FDstTreeView));
    FDstTreeView = Tree;
    Attach(Tree);
    SetButtons();
}

void TTreeViewSelector::SetMaxSourceEntries(int Value)
{
    FMaxSrcEntries = Value;
    SetButtons();
}

void TTreeViewSelector::SetMaxDestinationEntries(int Value)
{
    FMaxDstEntries = Value;
    SetButtons();
}

void TTreeViewSelector::SetButtons()
{
    QTreeWidget *Src = Living(FSrcTreeView);
    QTreeWidget *Dst = Living(FDstTreeView);
    // Every button stays off unless the bar is enabled and both trees exist; single moves also
    // need a current item on their side, and All moves need at least one top-level node there.
    const bool Usable = isEnabled() && Src && Dst;
    const bool SrcNodes = Usable && Src->topLevelItemCount() > 0;
    const bool DstNodes = Usable && Dst->topLevelItemCount() > 0;
    const bool SrcSelected = SrcNodes && Src->currentItem();
    const bool DstSelected = DstNodes && Dst->currentItem();
    // A maximum of 1 or more on the receiving side turns moves towards it off; for example,
    // MaxDestinationEntries 1 disables both include buttons whatever the trees hold.
    Button(nbInclude)->setEnabled(SrcSelected && FMaxDstEntries < 1);
    Button(nbIncludeAll)->setEnabled(SrcNodes && FMaxDstEntries < 1);
    Button(nbExclude)->setEnabled(DstSelected && FMaxSrcEntries < 1);
    Button(nbExcludeAll)->setEnabled(DstNodes && FMaxSrcEntries < 1);
}

void TTreeViewSelector::MoveAll(QTreeWidget *Tree, TSelectionEvts Event)
{
    if (!Tree)
        return;
    // The top-level nodes are collected first because the handler may take each node out of Tree,
    // which would shift the indexes while they are being walked.
    QList<QTreeWidgetItem *> Nodes;
    for (int Index = 0; Index < Tree->topLevelItemCount(); ++Index)
        Nodes << Tree->topLevelItem(Index);
    // Painting waits until every node has moved.
    const QList<QPointer<QObject>> Trees{FSrcTreeView, FDstTreeView};
    for (const QPointer<QObject> &Painted : Trees)
        if (QTreeWidget *Shown = Living(Painted))
            Shown->setUpdatesEnabled(false);
    // Each top-level node goes to OnMove with its subtree; its children are not named separately.
    for (QTreeWidgetItem *Node : Nodes)
        Move(Node, Event);
    for (const QPointer<QObject> &Painted : Trees)
        if (QTreeWidget *Shown = Living(Painted))
            Shown->setUpdatesEnabled(true);
}

void TTreeViewSelector::DoBtnAction(TSelectionBtn Index)
{
    switch (Index) {
    case nbInclude:
        if (QTreeWidget *Src = Living(FSrcTreeView))
            Move(Src->currentItem(), nInclude);
        break;
    case nbIncludeAll:
        MoveAll(Living(FSrcTreeView), nIncludeAll);
        break;
    case nbExclude:
        if (QTreeWidget *Dst = Living(FDstTreeView))
            Move(Dst->currentItem(), nExclude);
        break;
    case nbExcludeAll:
        MoveAll(Living(FDstTreeView), nExcludeAll);
        break;
    }
    SetButtons();
}

bool TTreeViewSelector::DragOver(QTreeWidget *Target, QObject *Source) const
{
    QTreeWidget *Src = Living(FSrcTreeView);
    QTreeWidget *Dst = Living(FDstTreeView);
    if (!Target || !Source || !Src || !Dst)
        return false;
    // Only cross-tree drags count: source onto destination is an include and destination onto
    // source an exclude, each under the same maximum rule as the buttons. A drop on the tree it
    // came from is refused.
    if (Target == Dst && Source == Src)
        return Src->topLevelItemCount() > 0 && FMaxDstEntries <= 0;
    if (Target == Src && Source == Dst)
        return Dst->topLevelItemCount() > 0 && FMaxSrcEntries <= 0;
    return false;
}

void TTreeViewSelector::DragDrop(QTreeWidget *Target, QObject *Source)
{
    if (!DragOver(Target, Source))
        return;
    // A drop acts exactly like the matching button, so what moves is the dragged-from tree's
    // current item, not the node under the pointer.
    BtnClick(Target == Living(FDstTreeView) ? nbInclude : nbExclude);
}

QTreeWidget *TTreeViewSelector::TreeOf(QObject *Watched) const
{
    for (QTreeWidget *Tree : {Living(FSrcTreeView), Living(FDstTreeView)})
        if (Tree && Tree->viewport() == Watched)
            return Tree;
    return nullptr;
}

QMimeData *TTreeViewSelector::CreateDragData(QTreeWidget *Tree) const
{
    auto *Data = new QMimeData;
    // The bar's address ties the drag to this bar, and the side word tells which tree it left.
    Data->setData(DragFormat, QByteArray::number(quintptr(this)) + ' ' +
                                  QByteArray(Tree == Living(FSrcTreeView) ? "source" : "destination"));
    return Data;
}

void TTreeViewSelector::StartDrag(QTreeWidget *Tree)
{
    // exec runs a nested event loop until the drop or cancel; FDragTree names the dragged-from
    // tree only for that time.
    auto *Drag = new QDrag(Tree);
    Drag->setMimeData(CreateDragData(Tree));
    FDragTree = Tree;
    Drag->exec(Qt::MoveAction);
    FDragTree = nullptr;
}

bool TTreeViewSelector::eventFilter(QObject *Watched, QEvent *Event)
{
    QTreeWidget *Tree = TreeOf(Watched);
    if (!Tree)
        return TSelector::eventFilter(Watched, Event);
    // The tree a drag of ours comes from, told by the drag's own data.
    const auto DragSource = [this](const QMimeData *Data) -> QTreeWidget * {
        if (!Data || !Data->hasFormat(DragFormat))
            return nullptr;
        const QList<QByteArray> Parts = Data->data(DragFormat).split(' ');
        // A drag from another bar carries another address and is treated as foreign.
        if (Parts.size() != 2 || Parts.at(0) != QByteArray::number(quintptr(this)))
            return nullptr;
        return Parts.at(1) == "source" ? Living(FSrcTreeView) : Living(FDstTreeView);
    };
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto *Mouse = static_cast<QMouseEvent *>(Event);
        if (Mouse->button() == Qt::LeftButton) {
            // The press point and tree are remembered so that a later move can tell a drag from a
            // click.
            FPressPos = Mouse->position().toPoint();
            FPressTree = Tree;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *Mouse = static_cast<QMouseEvent *>(Event);
        // A drag starts only over the tree the left button was pressed on, with that button still
        // held, a current item to move, and a travel of at least the platform's drag distance
        // measured as Manhattan length.
        if (Living(FPressTree) == Tree && (Mouse->buttons() & Qt::LeftButton) && Tree->currentItem() &&
            (Mouse->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag so that the same press cannot start a second drag
            // afterwards.
            FPressTree = nullptr;
            StartDrag(Tree);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        FPressTree = nullptr;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *Drag = static_cast<QDragMoveEvent *>(Event);
        // This bar's own drags are answered here and not passed on, accepted only where DragOver
        // allows; other drags fall through to the tree.
        if (QTreeWidget *Source = DragSource(Drag->mimeData())) {
            if (DragOver(Tree, Source))
                Drag->acceptProposedAction();
            else
                Drag->ignore();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *Drop = static_cast<QDropEvent *>(Event);
        if (QTreeWidget *Source = DragSource(Drop->mimeData())) {
            DragDrop(Tree, Source);
            Drop->acceptProposedAction();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return TSelector::eventFilter(Watched, Event);
}
