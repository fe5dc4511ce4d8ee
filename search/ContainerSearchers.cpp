/*
 * Three TArraySearch walkers over collections of controls. Each reports Count and returns the item
 * at the Bookmark index as CurrentItem, giving a shared sentinel item in place of a control that
 * no longer exists. TWinControlSearch takes a snapshot of its children in tab order when it is
 * built; the other two read their container each time.
 */
#include "search/ContainerSearchers.h"

#include "search/SearcherSupport.h"

#include <QHash>
#include <QTabWidget>

#include <algorithm>
#include <limits>

namespace {

struct TGoneControl {};

} // namespace

// The address of one static object serves as the sentinel, so every gone control yields the same
// item, and it is never a real widget.
TSearchItem GoneControl()
{
    static TGoneControl Gone;
    return &Gone;
}

// --- TControlListSearch ------------------------------------------------------

TControlListSearch::TControlListSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TArraySearch(Sender, Item), FControlList(SearchedObject<TControlList>(this, Item))
{
}

int TControlListSearch::Count() const { return FControlList->Count(); }

TSearchItem TControlListSearch::CurrentItem()
{
    // The list holds guarded pointers, so a destroyed control reads as null here and comes back as
    // the sentinel.
    QWidget *Control = FControlList->Get(Bookmark());
    return Control ? TSearchItem(Control) : GoneControl();
}

// --- TWinControlSearch -------------------------------------------------------

TWinControlSearch::TWinControlSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TArraySearch(Sender, Item), FWinControl(SearchedObject<QWidget>(this, Item))
{
    // Children added later are not seen; children destroyed later read as null through QPointer.
    for (QWidget *Child : ChildrenInTabOrder(FWinControl))
        FChildren.append(Child);
}

TSearchItem TWinControlSearch::CurrentItem()
{
    QWidget *Child = FChildren.at(Bookmark());
    return Child ? TSearchItem(Child) : GoneControl();
}

// Ranks each direct child, leaving out top-level windows, by where it stands in its window's focus
// chain. A child's rank is the lowest rank among itself, if it takes Tab focus, and its
// descendants that take Tab focus. A child missing from the chain ranks last, and the stable sort
// keeps the order among equal ranks.
QList<QWidget *> TWinControlSearch::ChildrenInTabOrder(QWidget *Control)
{
    QList<QWidget *> Children = Control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    Children.removeIf([](const QWidget *Child) { return Child->isWindow(); });
    if (Children.size() < 2)
        return Children;
    // Every widget of a window stands in its focus chain, in tab order.
    QHash<const QWidget *, int> Rank;
    QWidget *Window = Control->window();
    int Position = 0;
    QWidget *Step = Window;
    do {
        Rank.insert(Step, Position++);
        Step = Step->nextInFocusChain();
    } while (Step && Step != Window && Position < 100000);
    const auto RankOf = [&Rank](QWidget *Child) {
        int Best = std::numeric_limits<int>::max();
        if (Child->focusPolicy() & Qt::TabFocus)
            Best = Rank.value(Child, Best);
        for (QWidget *Inner : Child->findChildren<QWidget *>())
            if (Inner->focusPolicy() & Qt::TabFocus)
                Best = std::min(Best, Rank.value(Inner, Best));
        // A child with nothing to focus keeps its own place in the chain.
        return Best != std::numeric_limits<int>::max() ? Best : Rank.value(Child, Best);
    };
    QList<std::pair<int, QWidget *>> Ranked;
    for (QWidget *Child : Children)
        Ranked.append({RankOf(Child), Child});
    std::stable_sort(Ranked.begin(), Ranked.end(),
                     [](const auto &Left, const auto &Right) { return Left.first < Right.first; });
    QList<QWidget *> Ordered;
    for (const auto &Entry : Ranked)
        Ordered.append(Entry.second);
    return Ordered;
}

// --- TPageControlSearch ------------------------------------------------------

TPageControlSearch::TPageControlSearch(TCustomSearchEngine *Sender, const TSearchItem &Item)
    : TArraySearch(Sender, Item), FPageControl(SearchedObject<QTabWidget>(this, Item))
{
}

// When the tab widget has been deleted, the count is 0.
int TPageControlSearch::Count() const { return FPageControl ? FPageControl->count() : 0; }

TSearchItem TPageControlSearch::CurrentItem()
{
    QWidget *Page = FPageControl->widget(Bookmark());
    return Page ? TSearchItem(Page) : GoneControl();
}
