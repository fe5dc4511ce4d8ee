#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

// Makes an item view a drop target for the program's trees and lists: while
// a drag passes over the view, Moeglich decides from the dragged-from control
// whether the drop is taken (the cursor shows it); a drop it takes goes to
// Ablegen. Owned by the view's viewport.
//
//   TAblageZiel::Einrichten(FTree, [this](QObject *Quelle) { return KannAblegen(Quelle); },
//                           [this](QObject *Quelle) { Ablegen(Quelle); });
class TAblageZiel : public QObject
{
public:
    using TMoeglich = std::function<bool(QObject *Quelle)>;
    using TAblegen = std::function<void(QObject *Quelle)>;

    static TAblageZiel *Einrichten(QAbstractItemView *View, TMoeglich Moeglich, TAblegen Ablegen);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TAblageZiel(QObject *Viewport, TMoeglich Moeglich, TAblegen Ablegen);

    TMoeglich FMoeglich;
    TAblegen FAblegen;
};
