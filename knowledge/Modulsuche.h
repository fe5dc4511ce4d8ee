#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TControlList;
class TDockForm;
class TDockedControlLists;
class THostForm;
class TSearchDialog;
class TSearchEngine;
class TSearchItem;
class TSearchRegion;

// The search of a knowledge module window (theory, help, tutorial): one
// region per page over the page's tree with the page's control list as
// container, the fields of the page and of the windows docked into it, and
// what the module does while the engine walks:
// - before a search the region's page comes to the front;
// - every node of the region's tree the search enters is chosen as a click
//   would choose it, so that the docked windows show what is being searched;
// - a match brings the window and the tab of its field forward and, when it
//   lies inside a node, chooses that node again (or hands it to OnNodeFound).
// A docked window that is torn off joins its page's control list, so that
// the search still walks it (TDockedControlLists).
class TModulsuche : public QObject
{
    Q_OBJECT
public:
    TModulsuche(THostForm *Form, QTabWidget *Pages, const QString &RegistryKey);
    ~TModulsuche() override;

    TSearchEngine *Engine() const { return FEngine; }
    TSearchDialog *Dialog() const { return FDialog; }

    // A page's region: the region text over Tree, the page's control list as
    // container (its tab sheet first), Tree itself as a field of FieldText.
    TSearchRegion *AddRegion(int RegionText, int FieldText, QTreeWidget *Tree, TControlList *List);
    // The window's own search fields join the region; while the window floats
    // it belongs to List.
    void AddDockForm(TSearchRegion *Region, TDockForm *Form, TControlList *List);

    // The node of the region's tree the running search is at, none otherwise.
    QTreeWidgetItem *SelectedNode() const { return FSelectedNode; }

    // The page the search runs in came to the front.
    std::function<void(int Page)> OnPageShown;
    // Before a search starts, after the page came to the front.
    std::function<void()> OnBeforeSearch;
    // A match was found, before anything is brought forward.
    std::function<void()> OnSelecting;
    // A match was found inside Node; unset, the node is chosen again.
    std::function<void(QTreeWidgetItem *Node)> OnNodeFound;

    // Chooses Node as a click does: opens its branches, shows and selects it
    // and tells the tree's listeners once.
    static void SelectTreeNode(QTreeWidget *Tree, QTreeWidgetItem *Node);

private:
    struct TSuchsatz;
    void BeforeSearch();
    void BeforeScroll(const TSearchItem &Sender, int Action);
    void SelectObject(const TSearchItem &Sender);
    void Forget(QTreeWidget *Tree);
    TSuchsatz *Satz(THostForm *Form, QObject *TabSet, int TabIndex, int Text);

    THostForm *FForm;
    QTabWidget *FPages;
    TSearchEngine *FEngine = nullptr;
    TSearchDialog *FDialog = nullptr;
    TDockedControlLists *FDocked = nullptr;
    std::vector<std::unique_ptr<TSuchsatz>> FSaetze;
    QTreeWidgetItem *FSelectedNode = nullptr;
};
