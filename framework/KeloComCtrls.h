#pragma once

#include "core/VarAVLTree.h"
#include "framework/DisplaySizeTargets.h"

#include <QCursor>
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

class QMenu;
class QSplitter;
class QTreeWidgetItem;
class TDataSet;
class TDockForm;
class TPngImageList;
class TTreeIndex;

// Index from a database key to the row of a list view: a QTreeWidget in
// report style whose rows are its top-level items, each carrying a data
// record whose first field is the row's key (see KeloItemData.h).
//
// The index keeps the rows' data records, not the rows, so its deletion hook
// reports records and OnDeletion may free them. GetListItem finds the row by
// scanning the view for the record's key, which stays right when the view
// re-sorts or rebuilds its rows around the same records.
class TListIndex : public TVarAVLTree
{
public:
    explicit TListIndex(QTreeWidget *Owner);

    // Registers Item's data record under Key.
    void Add(int Key, QTreeWidgetItem *Item);
    // The first row (in view order) whose data record starts with Key, when
    // Key is in the index; nullptr when Key is absent or no row matches.
    QTreeWidgetItem *GetListItem(int Key) const;

    QTreeWidget *Owner() const { return FOwner; }

private:
    QPointer<QTreeWidget> FOwner;
};


// Tabs drawn with the program's gradients; side tabs carry rotated text.
// A row too narrow for its tabs narrows them instead of scrolling (tabs
// behind scroll arrows were taken for missing); a tab whose caption is cut
// shows it whole as its tip.
class THostTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit THostTabBar(QWidget *Parent = nullptr);

    using TDrawTabEvent = std::function<void(QPainter &Painter, int Index, const QRect &Rect, bool Active)>;
    // When set, draws every tab instead of the built-in drawing.
    TDrawTabEvent OnDrawTab;

    // The caption as tab Index shows it in its present width: whole where it
    // fits, else cut with "…".
    QString ShownText(int Index) const;

signals:
    // The user dragged tab Index out of the bar and let it go at GlobalPos.
    void tabTornOff(int Index, const QPoint &GlobalPos);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void tabLayoutChange() override;

private:
    void DrawTab(QPainter &Painter, int Index);
    // The room for the caption along the tab (its length on a side tab).
    int TextRoom(int Index) const;

    // The whole captions this bar gave as tips to cut tabs.
    QSet<QString> FEigeneTipps;
    int FPressedTab = -1;
    QPoint FPressPos;
    bool FTearing = false;
};

// The page control of a host form into which its dock forms dock. Beside it
// lies the host's control panel, whose width follows the pages: with no page
// the panel takes the form's width minus 48 pixels, with pages it keeps its
// design width as far as the form allows. A page is torn off by dragging its
// tab out or by double-clicking it.
class THostPageControl : public QTabWidget, public IDisplaySizeHostPageControl
{
    Q_OBJECT
public:
    static constexpr int PageSpace = 48;

    explicit THostPageControl(QWidget *Parent = nullptr);
    ~THostPageControl() override;

    QWidget *ControlPanel() const { return FControlPanel; }
    // Remembers the panel's width and follows the resizing of the form that owns it.
    void SetControlPanel(QWidget *Panel);
    QWidget *HostForm() const { return FHostForm; }
    int PanelWidth() const { return FPanelWidth; }
    void SetPanelWidth(int Value) { FPanelWidth = Value; }
    // Remembers Width as the panel width and gives it to the panel as far as
    // the pages allow (all but PageSpace of the form while there are none).
    void SetControlPanelWidth(int Width) override;

    // Docks Dock as a page; false (and nothing happens) for a dock form whose
    // dock host is another control.
    bool DockDrop(TDockForm *Dock);
    // Tears the page of Dock off as a floating window at Geometry.
    void Undock(TDockForm *Dock, const QRect &Geometry);
    // Removes the page of a docked form that is closing.
    void RemovePage(TDockForm *Dock);

    THostTabBar *HostTabBar() const { return FTabBar; }

    // Sets the panel's width, inside a splitter as well as outside one.
    static void SetControlWidth(QWidget *Control, int Width);

    // The control shrinks to a strip beside the panel (PageSpace when the
    // form is narrow). A window whose docked form must never be cut at the
    // side keeps the width its pages need instead: the panel gives way. The
    // height is left to the pages either way.
    QSize minimumSizeHint() const override;
    bool KeepPageMinimumWidth() const { return FKeepPageMinimumWidth; }
    void SetKeepPageMinimumWidth(bool Value);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // A layout request that changes nothing the control lays out (its size,
    // the tab bar's and the pages' size hints) is not laid out again: the
    // tab widget would repaint itself whole and pass the request on to every
    // level above, and a docked window asks at every button it enables.
    bool event(QEvent *Event) override;

private:
    void HostResized();
    void TearOffTab(int Index, const QPoint &GlobalPos);
    // What the tab widget's own layout is made from.
    QList<QSize> LayoutStand() const;

    THostTabBar *FTabBar;
    QList<QSize> FLayoutStand;
    QPointer<QWidget> FControlPanel;
    QPointer<QWidget> FHostForm;
    int FPanelWidth = 0;
    bool FKeepPageMinimumWidth = false;
};

// The bottom bar of a host form that carries its dock control bars.
class THostControlBar : public QFrame, public IDisplaySizeHostControlBar
{
    Q_OBJECT
public:
    explicit THostControlBar(QWidget *Parent = nullptr);

    // Only bars that belong here are taken.
    bool DockBar(class TDockControlBar *Bar);

    // Lays the window's tool bars out; called on every resize of the bar.
    std::function<void(THostControlBar *Sender)> OnResize;
    void CallResizeHandler() override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
};

// A tool bar that lives in a host control bar and may float; a floating one
// that is shown again returns to its host control bar.
class TDockControlBar : public QToolBar, public IDisplaySizeDockControlBar
{
    Q_OBJECT
public:
    explicit TDockControlBar(QWidget *Parent = nullptr);

    // Each action shows the picture of its image index (-1: none) from the
    // bar's image list, so a list of another size changes every button.
    void SetActionImageIndex(QAction *Action, int ImageIndex);
    static int ActionImageIndex(const QAction *Action);
    const TPngImageList *ButtonImages() const { return FButtonImages; }
    void SetButtonImages(const TPngImageList *Images) override;
    QSize ButtonSize() const { return FButtonSize; }
    // Every button takes Width × Height; an invalid size leaves them to the style.
    void SetButtonSize(int Width, int Height) override;

    THostControlBar *DockHost() const { return FDockHost; }
    void SetDockHost(THostControlBar *Host) { FDockHost = Host; }
    bool IsFloating() const { return isWindow(); }
    void MakeFloating(const QPoint &GlobalPos);

protected:
    void showEvent(QShowEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

protected:
    void actionEvent(QActionEvent *Event) override;

private:
    void RefreshButton(QAction *Action);

    QPointer<THostControlBar> FDockHost;
    const TPngImageList *FButtonImages = nullptr;
    QSize FButtonSize;
};

// A tool button that works on another control.
class TLinkedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TLinkedButton(QWidget *Parent = nullptr);

    QWidget *Control() const { return FControl; }
    void SetControl(QWidget *Control) { FControl = Control; }

    // The icon is chosen by index from the button's image list.
    void SetImages(const QList<QIcon> &Images);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Index);

private:
    QPointer<QWidget> FControl;
    QList<QIcon> FImages;
    int FImageIndex = -1;
};

// Expands or collapses its tree view completely, and shows the image after
// its design image while the tree is expanded.
class TExpandTreeViewButton : public TLinkedButton
{
    Q_OBJECT
public:
    explicit TExpandTreeViewButton(QWidget *Parent = nullptr);

    bool Expanded() const { return FIndex == 1; }
    // Only changes the state, not the tree.
    void SetExpanded(bool Value) { FIndex = Value ? 1 : -1; }

private:
    void Toggle();

    int FIndex = -1;
};

// The image index of a tree node or list item (icons come from the view's image list).
inline constexpr int ImageIndexRole = Qt::UserRole + 1;
inline constexpr int OverlayIndexRole = Qt::UserRole + 2;
// The state image of a tree node (-1 none), drawn in front of its image.
inline constexpr int NodeStateRole = Qt::UserRole + 5;
int NodeImageIndex(const QTreeWidgetItem *Item);
int NodeOverlayIndex(const QTreeWidgetItem *Item);

// What LoadTree needs of a catalog.
class TCatalogSource
{
public:
    virtual ~TCatalogSource() = default;
    // Returns when the catalog has finished loading.
    virtual void WaitFor() = 0;
    // The catalog's node of ID, or nullptr.
    virtual QTreeWidgetItem *CatalogNode(int ID) const = 0;
    // Copies Node with its missing ancestors into View, registers the new
    // nodes in Idx, and returns the copy of Node.
    virtual QTreeWidgetItem *AddNodePath(TTreeIndex *Idx, QTreeWidget *View, QTreeWidgetItem *Node) = 0;
    // The relevance level of a catalog node.
    virtual int Bedeutung(const QTreeWidgetItem *Node) const = 0;
};

// A read-only, hot-tracking tree of catalog entries sorted by text. Its popup
// menu tells which node is under the mouse: ActiveNode, and ActiveID for a
// node that stands for an entry (image index above IndexBase, with data).
class TAVLTreeView : public QTreeWidget, public IImageListUser
{
    Q_OBJECT
public:
    explicit TAVLTreeView(QWidget *Parent = nullptr);

    int ActiveID() const { return FActiveID; }
    QTreeWidgetItem *ActiveNode() const { return FActiveNode; }
    int IndexBase() const { return FIndexBase; }
    void SetIndexBase(int Value) { FIndexBase = Value; }
    QString ActiveText() const { return NodeText(FActiveNode); }
    virtual QString NodeText(const QTreeWidgetItem *TreeNode) const;
    QMenu *PopupMenu() const { return FPopupMenu; }

    // Icons by image index; a new list repaints every node from it. The list
    // belongs to the image module and must outlive the view's use of it.
    const TPngImageList *ImageList() const override { return FImageList; }
    void SetImageList(const TPngImageList *Images) override;
    void SetNodeImage(QTreeWidgetItem *Item, int ImageIndex, int OverlayIndex = -1);
    // State images (a point's needling method) are drawn in front of a
    // node's image, as a tree with state images does: once a view has a state
    // list, every node keeps the room for one so that the images line up.
    const TPngImageList *StateImageList() const override { return FStateImageList; }
    void SetStateImageList(const TPngImageList *Images) override;
    void SetNodeState(QTreeWidgetItem *Item, int StateIndex);
    static int NodeStateIndex(const QTreeWidgetItem *Item);
    // The node's icon with its state image in front (the icon as it is without a state list).
    QIcon WithState(const QTreeWidgetItem *Item, const QIcon &Icon) const;
    // A node that stands for an entry, not a group.
    bool IsEntry(const QTreeWidgetItem *Item) const;

    void ClearTree();
    // Shows the catalog entries whose keys DataSet lists (field IDName, or
    // column 0 when empty), in their catalog hierarchy.
    void LoadTree(TTreeIndex *Idx, TCatalogSource *Reference, TDataSet *DataSet, const QString &IDName);

    // Determines the node at Pos (viewport coordinates) as the popup does.
    void PopupAt(const QPoint &Pos, bool ShowMenu = true);

    std::function<void(TAVLTreeView *Sender)> OnPopup;
    std::function<void(TAVLTreeView *Sender, int ID, bool &Accept)> OnLoadNode;

protected:
    void mouseMoveEvent(QMouseEvent *Event) override;
    // Runs when the node under the mouse is known, before OnPopup: the
    // catalog controls enable their menu items here.
    virtual void DoPopup() {}
    // Orders the nodes LoadTree has just put in: by text, and kept sorted.
    virtual void SortLoadedTree();

private:
    int FActiveID = 0;
    QTreeWidgetItem *FActiveNode = nullptr;
    int FIndexBase = 0;
    QMenu *FPopupMenu;
    const TPngImageList *FImageList = nullptr;
    const TPngImageList *FStateImageList = nullptr;
};

// A read-only list of entries (a QTreeWidget in report style whose rows are
// its top-level items) with the same popup rule as the tree.
class TAVLListView : public QTreeWidget, public IImageListUser
{
    Q_OBJECT
public:
    explicit TAVLListView(QWidget *Parent = nullptr);

    int ActiveID() const { return FActiveID; }
    QTreeWidgetItem *ActiveItem() const { return FActiveItem; }
    QString ActiveText() const { return ItemText(FActiveItem); }
    virtual QString ItemText(const QTreeWidgetItem *Item) const;
    QMenu *PopupMenu() const { return FPopupMenu; }

    // Icons by image index, as in the tree.
    const TPngImageList *ImageList() const override { return FImageList; }
    void SetImageList(const TPngImageList *Images) override;
    void SetItemImage(QTreeWidgetItem *Item, int ImageIndex);

    void PopupAt(const QPoint &Pos, bool ShowMenu = true);

    std::function<void(TAVLListView *Sender)> OnPopup;

protected:
    void mouseMoveEvent(QMouseEvent *Event) override;
    // As in the tree: the item under the mouse is known, OnPopup follows.
    virtual void DoPopup() {}

private:
    int FActiveID = 0;
    QTreeWidgetItem *FActiveItem = nullptr;
    QMenu *FPopupMenu;
    const TPngImageList *FImageList = nullptr;
};

// The cursor shown over an entry that has help: the program's help arrow.
QCursor HelpCursor();

// Splitter positions: the size of the pane a splitter resizes (the one that
// keeps its size when the window grows: the first pane unless only the last
// one does not stretch), or -1 for a splitter with fewer than two panes.
int GetSplitterPosition(const QSplitter *Splitter);
// Sets that size; negative values are ignored.
void SetSplitterPosition(QSplitter *Splitter, int Position);
