#pragma once

// An edit under a tree view that finds the tree's nodes as the user types.
// Its popup menu (also Ctrl+F and F3) searches again and chooses the
// direction, the levels taking part and the kind of comparison:
//
//   auto *Suche = new TSrchAVLTrvEdit(pnlKatalog);
//   Suche->SetSearchTreeView(trvKatalog);   // typing now selects the first fitting node

#include "search/SearchTypes.h"

#include <QHash>
#include <QLineEdit>
#include <QPalette>
#include <QPersistentModelIndex>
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

    // Where a typed text counts as found at the start of a word: at every word
    // of a node's text, or only at the start of the text (a patient's node
    // begins with the last name, which is what the user types).
    enum TWordStarts { wsEveryWord, wsTextStart };
    TWordStarts WordStarts() const { return FWordStarts; }
    void SetWordStarts(TWordStarts Value) { FWordStarts = Value; }

    // Whether the typed text was found nowhere (the edit is tinted then).
    bool NoHit() const { return FNoHit; }
    static QColor NoHitColor();

    // How long the as-you-type walk runs before it lets typing in; zero lets
    // it in after every node.
    int InputPollMilliseconds() const { return FInputPollMs; }
    void SetInputPollMilliseconds(int Value) { FInputPollMs = Value; }

signals:
    // The ordinary change notice, raised after the as-you-type search.
    void Change();

protected:
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    void BuildPopup();
    void TextEdited();
    // From Start on, the first fitting node or (Ranked) the best one: the
    // whole text, then the typed text at the start of a word, then inside a
    // word, the first in walking order among equals. None when no node fits
    // or a newer text made the walk pointless (Restart then set).
    QTreeWidgetItem *Walk(QTreeWidgetItem *Start, bool Interruptible, bool Ranked, bool &Restart);
    bool Ascending() const;
    bool CurrentLevelOnly() const;
    TSearchCondition Condition() const;
    void ShowFound(QTreeWidgetItem *Node);
    void ShowNoHit();
    void SetNoHit(bool Value);
    // Closes the branches the edit opened only to show an earlier hit,
    // except those on the way to Keep.
    void CloseOpenedBranches(const QTreeWidgetItem *Keep);

    bool FAutoSrh = false;
    QPointer<QTreeWidget> FSearchTrv;
    QMenu *FPopup = nullptr;
    QList<QAction *> FPopupItems;
    bool FSearching = false;
    int FInputPollMs = 10;
    TWordStarts FWordStarts = wsEveryWord;
    bool FNoHit = false;
    QPalette FOwnPalette;
    // The branches opened to show a hit while the user types.
    QList<QPersistentModelIndex> FOpened;
    // Each tree the edit served keeps the text typed for it.
    QHash<const QTreeWidget *, QString> FTexts;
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
