/*
 * Ordered list of guarded widget pointers. Lookups compare pointers, and Remove deletes only the
 * first match.
 */
#include "search/ControlList.h"

int TControlList::Add(QWidget *Control)
{
    FItems.append(Control);
    return Count() - 1;
}

int TControlList::IndexOf(const QWidget *Control) const
{
    // A destroyed entry reads as null, so IndexOf(nullptr) finds the first gone entry.
    for (int Index = 0; Index < Count(); ++Index)
        if (FItems.at(Index) == Control)
            return Index;
    return -1;
}

int TControlList::Remove(const QWidget *Control)
{
    const int Index = IndexOf(Control);
    if (Index >= 0)
        FItems.removeAt(Index);
    return Index;
}
