/*
 * Reports wrapped row heights by having the style size each entry at the width its text gets in
 * the view. An event filter on the viewport re-runs the item layout whenever that width changes.
 * Einrichten switches the view to wrapping without eliding and installs the delegate.
 */
#include "framework/KeloZeilenumbruch.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

TUmbruchDelegate::TUmbruchDelegate(QTreeView *View) : QStyledItemDelegate(View), FView(View)
{
    View->viewport()->installEventFilter(this);
}

int TUmbruchDelegate::Textbreite(const QModelIndex &Index) const
{
    // Each ancestor level, plus one for a decorated root, costs one indentation. With indentation
    // 20, a top-level entry under a decorated root in a 300-wide column gets 280.
    int Ebene = 0;
    for (QModelIndex Oben = Index.parent(); Oben.isValid(); Oben = Oben.parent())
        ++Ebene;
    if (FView->rootIsDecorated())
        ++Ebene;
    const int Spalte = FView->header()->isHidden() && FView->header()->count() == 1
                           ? FView->viewport()->width()
                           : FView->columnWidth(Index.column());
    return std::max(1, Spalte - Ebene * FView->indentation());
}

QSize TUmbruchDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QStyleOptionViewItem Opt = Option;
    initStyleOption(&Opt, Index);
    Opt.features |= QStyleOptionViewItem::WrapText;
    // The style breaks the text at the width of the rectangle it is given.
    Opt.rect = QRect(0, 0, Textbreite(Index), 1);
    const QWidget *Widget = Opt.widget ? Opt.widget : FView;
    QStyle *Stil = Widget->style();
    const QSize Groesse = Stil->sizeFromContents(QStyle::CT_ItemViewItem, &Opt, QSize(), Widget);
    // The width is capped at the rectangle's, so a long unbreakable word never reports a row wider
    // than the column.
    return {std::min(Groesse.width(), Opt.rect.width()), Groesse.height()};
}

bool TUmbruchDelegate::eventFilter(QObject *Watched, QEvent *Event)
{
    // Another width breaks the entries elsewhere: the rows are measured again.
    if (Event->type() == QEvent::Resize && FView->viewport()->width() != FBreite) {
        FBreite = FView->viewport()->width();
        // Deferred to the event loop, so the layout runs after the resize is done. The view is the
        // context object, so the call is dropped if the view is gone.
        QTimer::singleShot(0, FView, [View = FView] { View->doItemsLayout(); });
    }
    return QStyledItemDelegate::eventFilter(Watched, Event);
}

namespace KeloZeilenumbruch {

TUmbruchDelegate *Einrichten(QTreeView *View)
{
    View->setWordWrap(true);
    View->setTextElideMode(Qt::ElideNone);
    View->setUniformRowHeights(false);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *Delegate = new TUmbruchDelegate(View);
    View->setItemDelegate(Delegate);
    return Delegate;
}

} // namespace KeloZeilenumbruch
