#include "framework/KeloAblage.h"

#include <QAbstractItemView>
#include <QDropEvent>

TAblageZiel::TAblageZiel(QObject *Viewport, TMoeglich Moeglich, TAblegen Ablegen)
    : QObject(Viewport), FMoeglich(std::move(Moeglich)), FAblegen(std::move(Ablegen))
{
}

TAblageZiel *TAblageZiel::Einrichten(QAbstractItemView *View, TMoeglich Moeglich, TAblegen Ablegen)
{
    View->setAcceptDrops(true);
    View->viewport()->setAcceptDrops(true);
    auto *Ziel = new TAblageZiel(View->viewport(), std::move(Moeglich), std::move(Ablegen));
    View->viewport()->installEventFilter(Ziel);
    return Ziel;
}

bool TAblageZiel::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type Art = Event->type();
    if (Art != QEvent::DragEnter && Art != QEvent::DragMove && Art != QEvent::Drop)
        return QObject::eventFilter(Watched, Event);
    // The view's own drop handling never runs: it would move items inside
    // the view, and every drop here is a copy from another control.
    auto *Drag = static_cast<QDropEvent *>(Event);
    const bool Moeglich = FMoeglich(Drag->source());
    if (!Moeglich) {
        Drag->ignore();
        return true;
    }
    Drag->acceptProposedAction();
    if (Art == QEvent::Drop)
        FAblegen(Drag->source());
    return true;
}
