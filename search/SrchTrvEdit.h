#pragma once

// An edit under a tree view that finds the tree's nodes as the user types.
// Its popup menu (also Ctrl+F and F3) searches again and chooses the
// direction, the levels taking part and the kind of comparison:
//
//   auto *Suche = new TSrchAVLTrvEdit(pnlKatalog);
//   Suche->SetSearchTreeView(trvKatalog);   // typing now selects the first fitting node

#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TVisibleSelection;

class TSrchTrvEdit : public QLineEdit
{
    Q_OBJECT
public:
    // The popup items by their place in the menu (separators included).
    enum TPopupItem {
        piSuchen = 0,
        piWeitersuchen = 1,
        piVorwaerts = 3,
        piRueckwaerts = 4,
        piAlleEbenen = 6,
        piAktuelleEbene = 7,
        piTeilDesInhaltes = 9,
        piGesamterInhalt = 10,
        piAnfangDesInhaltes = 11,
    };

    explicit TSrchTrvEdit(QWidget *Parent = nullptr);
    ~TSrchTrvEdit() override;

    bool AutoSearch() const { return FAutoSrh; }
    void SetAutoSearch(bool Value) { FAutoSrh = Value; }
    QTreeWidget *SearchTreeView() const { return FSearchTrv; }
    virtual void SetSearchTreeView(QTreeWidget *Tree);

    QMenu *Popup() const { return FPopup; }
    const QList<QAction *> &PopupItems() const { return FPopupItems; }
    QAction *PopupItem(TPopupItem Item) const { return FPopupItems.at(Item); }

    // "Suchen" (FromStart) and "Weitersuchen": the next fitting node in the
    // chosen direction, with the wrap-around question at the end.
    void FindNode(bool FromStart);

    // How long the as-you-type walk runs before it lets typing in; zero lets
    // it in after every node.
    int InputPollMilliseconds() const { return FInputPollMs; }
    void SetInputPollMilliseconds(int Value) { FInputPollMs = Value; }

signals:
    // The ordinary change notice, raised after the as-you-type search.
    void Change();

protected:
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    void BuildPopup();
    void TextEdited();
    // The first fitting node from Start on; none when the nodes run out or a
    // newer text made the walk pointless (Restart then set).
    QTreeWidgetItem *Walk(QTreeWidgetItem *Start, bool Interruptible, bool &Restart);
    bool Ascending() const;
    bool CurrentLevelOnly() const;
    void ShowFound(QTreeWidgetItem *Node);

    bool FAutoSrh = false;
    QPointer<QTreeWidget> FSearchTrv;
    QMenu *FPopup = nullptr;
    QList<QAction *> FPopupItems;
    bool FSearching = false;
    int FInputPollMs = 10;
};

// The search edit of the module windows: searches as the user types, and
// keeps the found node visibly selected while the edit has the focus.
class TSrchAVLTrvEdit : public TSrchTrvEdit
{
    Q_OBJECT
public:
    explicit TSrchAVLTrvEdit(QWidget *Parent = nullptr);
    ~TSrchAVLTrvEdit() override;

    void SetSearchTreeView(QTreeWidget *Tree) override;

protected:
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    std::unique_ptr<TVisibleSelection> FHideSelection;
};
