#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The kinds of move between the catalog overview and the selection.
enum class TSelectorMove { nInclude, nIncludeAll, nExclude, nExcludeAll };

// The buttons between the overview (source) and the selection (destination)
// of the catalog window: include, include all, exclude, exclude all. It only
// says which node moves how (OnMove); the window does the moving. Exclude all
// moves every top-level node of the selection.
//
// This is the seam where the search subsystem's tree selector goes once it is
// there; the window uses nothing beyond what is declared here.
class TCatalogSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TCatalogSelector(QWidget *Parent = nullptr);

    QTreeWidget *Source() const { return FSource; }
    QTreeWidget *Destination() const { return FDestination; }
    void SetSource(QTreeWidget *Value);
    void SetDestination(QTreeWidget *Value);

    // Enables each button for what the trees hold and have current.
    void UpdateButtons();
    // Runs the move of a button as a click on it does.
    void Move(TSelectorMove Kind);

    QToolButton *Button(TSelectorMove Kind) const;

    std::function<void(QTreeWidgetItem *Node, TSelectorMove Kind)> OnMove;

private:
    void Watch(QTreeWidget *Tree);

    QPointer<QTreeWidget> FSource;
    QPointer<QTreeWidget> FDestination;
    QToolButton *FButtons[4] = {};
};

#include <QLineEdit>

// The search edit below a catalog tree: as the user types, the first node
// (depth-first) whose text contains what was typed, regardless of case,
// becomes current and visible. The second half of the seam for the search
// subsystem's search edit.
class TCatalogSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCatalogSearchEdit(QWidget *Parent = nullptr);

    QTreeWidget *Tree() const { return FTree; }
    void SetTree(QTreeWidget *Value) { FTree = Value; }

    // The node that matches Text, searched from the first node; nullptr for none.
    QTreeWidgetItem *Find(const QString &Text) const;

private:
    void Search(const QString &Text);

    QPointer<QTreeWidget> FTree;
};
