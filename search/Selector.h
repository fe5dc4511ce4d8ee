#pragma once

// A narrow bar of four buttons that moves entries between a source and a
// destination tree (include, include all, exclude, exclude all); entries may
// also be dragged from one tree onto the other. The bar does not move nodes
// itself: its OnMove handler does, for each node the bar names.
//
//   auto *Auswahl = new TTreeViewSelector(pnlAuswahl);
//   Auswahl->SetSourceTreeView(trvKatalog);
//   Auswahl->SetDestinationTreeView(trvAuswahl);
//   Auswahl->OnMove = [](TSelector *, QTreeWidgetItem *Node, TSelectionEvts Event) { ... };

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <array>
#include <functional>

class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

enum TSelectionBtn { nbInclude, nbIncludeAll, nbExclude, nbExcludeAll };
enum TSelectionEvts { nInclude, nIncludeAll, nExclude, nExcludeAll };

// A button of the bar that knows its place and draws the bar's focus mark.
class TLSelButton : public QToolButton
{
    Q_OBJECT
public:
    TLSelButton(TSelectionBtn Index, QWidget *Parent);
    TSelectionBtn Index() const { return FIndex; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TSelectionBtn FIndex;
};

class TSelector : public QFrame
{
    Q_OBJECT
public:
    using TSelClickEvent = std::function<void(TSelector *Sender, TSelectionBtn Button)>;
    using EOnMove = std::function<void(TSelector *Sender, QTreeWidgetItem *Item, TSelectionEvts Event)>;

    explicit TSelector(QWidget *Parent = nullptr);

    TLSelButton *Button(TSelectionBtn Index) const { return FButtons[Index]; }
    bool ButtonVisible(TSelectionBtn Index) const { return FVisibleBtns[Index]; }
    void SetButtonVisible(TSelectionBtn Index, bool Visible);
    // One hint per button, in button order.
    QStringList Hints() const { return FBtnHints; }
    void SetHints(const QStringList &Hints);
    bool FlatButtons() const { return FFlatButtons; }
    void SetFlatButtons(bool Value);
    QSize MinBtnSize() const { return FMinBtnSize; }
    TSelectionBtn FocusedBtn() const { return FFocusedBtn; }
    void SetFocusedBtn(TSelectionBtn Index);

    // Performs the button's action, then tells OnSelClick.
    virtual void BtnClick(TSelectionBtn Index);

    TSelClickEvent OnSelClick;
    EOnMove OnMove;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    virtual void DoBtnAction(TSelectionBtn) {}
    virtual void EnabledChanged() {}
    void Move(QTreeWidgetItem *Item, TSelectionEvts Event);
    void LayoutButtons();

private:
    void MoveFocus(int Step);

    std::array<TLSelButton *, 4> FButtons{};
    std::array<bool, 4> FVisibleBtns{true, true, true, true};
    QStringList FBtnHints;
    QSize FMinBtnSize{20, 20};
    TSelectionBtn FFocusedBtn = nbInclude;
    bool FFlatButtons = false;
};

// The bar between two trees: include moves the source's selected node (or
// all its top-level nodes), exclude the destination's; a node dragged from
// one tree onto the other moves the same way.
class TTreeViewSelector : public TSelector
{
    Q_OBJECT
public:
    explicit TTreeViewSelector(QWidget *Parent = nullptr);
    ~TTreeViewSelector() override;

    // A tree that is being destroyed is no longer the bar's: nullptr.
    QTreeWidget *SourceTreeView() const { return Living(FSrcTreeView); }
    void SetSourceTreeView(QTreeWidget *Tree);
    QTreeWidget *DestinationTreeView() const { return Living(FDstTreeView); }
    void SetDestinationTreeView(QTreeWidget *Tree);
    // With a maximum of 1 or more the other side takes no more entries.
    int MaxSourceEntries() const { return FMaxSrcEntries; }
    void SetMaxSourceEntries(int Value);
    int MaxDestinationEntries() const { return FMaxDstEntries; }
    void SetMaxDestinationEntries(int Value);

    // Enables the buttons by what the trees hold.
    void SetButtons();

    // Whether Target takes a node dragged from Source, and the move a drop does.
    bool DragOver(QTreeWidget *Target, QObject *Source) const;
    void DragDrop(QTreeWidget *Target, QObject *Source);
    // The data a drag from Tree carries; only this bar's trees take it.
    QMimeData *CreateDragData(QTreeWidget *Tree) const;

protected:
    void DoBtnAction(TSelectionBtn Index) override;
    void EnabledChanged() override { SetButtons(); }
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The tree while it is one. A tree widget tears down its model after its
    // own part is gone, and the model still announces every row it removes;
    // the bar, listening, must not take what is left for a tree then. So the
    // trees are held as plain objects and asked what they are before each use.
    static QTreeWidget *Living(const QPointer<QObject> &Tree);

    void Attach(QTreeWidget *Tree);
    void Detach(QTreeWidget *Tree);
    QTreeWidget *TreeOf(QObject *Watched) const;
    void StartDrag(QTreeWidget *Tree);
    void MoveAll(QTreeWidget *Tree, TSelectionEvts Event);

    QPointer<QObject> FSrcTreeView;
    QPointer<QObject> FDstTreeView;
    int FMaxSrcEntries = 0;
    int FMaxDstEntries = 0;
    QPoint FPressPos;
    QPointer<QObject> FPressTree;
    QPointer<QObject> FDragTree;
};
