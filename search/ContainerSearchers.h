#pragma once

// Searchers that walk a collection of controls: a page's list of controls, the
// child controls of a window or panel in tab order, the pages of a page control.

#include "search/ControlList.h"
#include "search/SearchObject.h"

#include <QTabWidget>

#include <QList>
#include <QPointer>

class QWidget;

class TControlListSearch : public TArraySearch
{
public:
    TControlListSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);
    int Count() const override;
    TSearchItem Target() const override { return FControlList; }
    TSearchItem CurrentItem() override;

private:
    TControlList *FControlList;
};

// The child controls in the order the Tab key visits them; a child that takes
// no focus itself (a panel) stands where its first focusable control stands.
class TWinControlSearch : public TArraySearch
{
public:
    TWinControlSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);
    int Count() const override { return int(FChildren.size()); }
    TSearchItem Target() const override { return FWinControl.data(); }
    TSearchItem CurrentItem() override;

    // The direct child widgets of Control in tab order.
    static QList<QWidget *> ChildrenInTabOrder(QWidget *Control);

private:
    QPointer<QWidget> FWinControl;
    QList<QPointer<QWidget>> FChildren;
};

class TPageControlSearch : public TArraySearch
{
public:
    TPageControlSearch(TCustomSearchEngine *Sender, const TSearchItem &Item);
    int Count() const override;
    TSearchItem Target() const override { return FPageControl.data(); }
    TSearchItem CurrentItem() override;

private:
    QPointer<QTabWidget> FPageControl;
};
