#include "clinical/Werkzeugfluss.h"

#include <QToolBar>
#include <QWidget>

#include <algorithm>

TWerkzeugfluss::TWerkzeugfluss(QWidget *Parent) : TFliesslayout(Parent, 0) {}

Qt::Orientations TWerkzeugfluss::expandingDirections() const { return {}; }

QSize TWerkzeugfluss::minimumSize() const
{
    // No bar is ever narrowed below its whole width: that is what would
    // put its last tools behind "»".
    QSize Groesse;
    for (const QLayoutItem *Item : FItems)
        if (!Item->isEmpty())
            Groesse = Groesse.expandedTo(Item->sizeHint());
    const QMargins Rand = contentsMargins();
    return Groesse + QSize(Rand.left() + Rand.right(), Rand.top() + Rand.bottom());
}

QSize TWerkzeugfluss::sizeHint() const
{
    const QMargins Rand = contentsMargins();
    return GroesseNebeneinander() + QSize(Rand.left() + Rand.right(), Rand.top() + Rand.bottom());
}

int TWerkzeugfluss::Anordnen(const QRect &Rect, bool NurMessen) const
{
    const QRect Innen = Rect.marginsRemoved(contentsMargins());
    const int Abstand = std::max(0, spacing());
    // The rows first, so that each bar sits in the middle of its row's height.
    QList<QList<QLayoutItem *>> Zeilen(1);
    int X = 0;
    for (QLayoutItem *Item : FItems) {
        if (Item->isEmpty())
            continue;
        const int Breite = Item->sizeHint().width();
        if (!Zeilen.last().isEmpty() && X + Abstand + Breite > Innen.width()) {
            Zeilen.append(QList<QLayoutItem *>());
            X = 0;
        }
        X += (Zeilen.last().isEmpty() ? 0 : Abstand) + Breite;
        Zeilen.last().append(Item);
    }
    int Y = Innen.top();
    for (const QList<QLayoutItem *> &Zeile : Zeilen) {
        if (Zeile.isEmpty())
            continue;
        int Hoehe = 0;
        for (const QLayoutItem *Item : Zeile)
            Hoehe = std::max(Hoehe, Item->sizeHint().height());
        if (!NurMessen) {
            int Links = Innen.left();
            for (QLayoutItem *Item : Zeile) {
                const QSize Groesse = Item->sizeHint();
                Item->setGeometry(QRect(QPoint(Links, Y + (Hoehe - Groesse.height()) / 2), Groesse));
                Links += Groesse.width() + Abstand;
            }
        }
        Y += Hoehe + Abstand;
    }
    const QMargins Rand = contentsMargins();
    return Y - (Y > Innen.top() ? Abstand : 0) - Innen.top() + Rand.top() + Rand.bottom();
}

QToolBar *TWerkzeugfluss::NeueLeiste(QWidget *Parent, const QString &Name)
{
    auto *Leiste = new QToolBar(Parent);
    Leiste->setObjectName(Name);
    // Nothing to drag: the bars are set by the row, not by the user.
    Leiste->setMovable(false);
    return Leiste;
}
