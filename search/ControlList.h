#pragma once

// The controls of one page of a window, in order: the page's tab sheet first,
// then the windows docked into it. A window gives one to the search as the
// container that stands for the whole page.

#include <QList>
#include <QPointer>
#include <QWidget>

class TControlList
{
public:
    int Count() const { return int(FItems.size()); }
    // None for a control that no longer exists.
    QWidget *Get(int Index) const { return FItems.at(Index); }
    void Put(int Index, QWidget *Control) { FItems[Index] = Control; }
    int Add(QWidget *Control);
    QWidget *First() const { return FItems.isEmpty() ? nullptr : FItems.first().data(); }
    QWidget *Last() const { return FItems.isEmpty() ? nullptr : FItems.last().data(); }
    int IndexOf(const QWidget *Control) const;
    void Insert(int Index, QWidget *Control) { FItems.insert(Index, Control); }
    // Removes the first occurrence; the index it had, or -1.
    int Remove(const QWidget *Control);
    void Clear() { FItems.clear(); }

private:
    QList<QPointer<QWidget>> FItems;
};
