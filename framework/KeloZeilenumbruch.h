#pragma once

// Entries of a tree view that break between their words into more lines
// instead of being cut off with "…" when they are wider than the view (the
// long chapter titles of the theory's table of contents). The row heights
// follow the view's width whenever it changes.
//
//   KeloZeilenumbruch::Einrichten(trvVerzeichnis);

#include <QStyledItemDelegate>

class QTreeView;

class TUmbruchDelegate : public QStyledItemDelegate
{
public:
    explicit TUmbruchDelegate(QTreeView *View);

    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

    // The width the text of an entry has in the view: the viewport less the
    // indentation of its level.
    int Textbreite(const QModelIndex &Index) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QTreeView *FView;
    int FBreite = -1;
};

namespace KeloZeilenumbruch {

// Gives the view word wrap without eliding, and the delegate that measures
// the rows at the view's width.
TUmbruchDelegate *Einrichten(QTreeView *View);

} // namespace KeloZeilenumbruch
