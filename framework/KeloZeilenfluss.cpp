/*
 * Lays out a row's non-empty items side by side when their minimum widths plus spacing fit the
 * given width, else stacks them at full width. Anordnen does both placing and measuring, depending
 * on NurMessen.
 */
#include "framework/KeloZeilenfluss.h"

#include <algorithm>

TZeilenfluss::TZeilenfluss(QWidget *Parent) : TFliesslayout(Parent, 6) {}

Qt::Orientations TZeilenfluss::expandingDirections() const { return Qt::Horizontal; }

// This is the largest single minimum, not a sum: stacked, the row needs no more than its widest
// and tallest part.
QSize TZeilenfluss::minimumSize() const
{
    QSize Groesse;
    for (const QLayoutItem *Item : FItems)
        if (!Item->isEmpty())
            Groesse = Groesse.expandedTo(Item->minimumSize());
    return Groesse;
}

QSize TZeilenfluss::sizeHint() const { return GroesseNebeneinander(); }

bool TZeilenfluss::Nebeneinander(int Width) const
{
    // Starts at minus one spacing so that n parts count n−1 gaps; minimums of 100 and 60 with
    // spacing 6 need 166.
    int Noetig = -spacing();
    for (const QLayoutItem *Item : FItems)
        if (!Item->isEmpty())
            Noetig += Item->minimumSize().width() + spacing();
    return Width >= Noetig;
}

int TZeilenfluss::Anordnen(const QRect &Rect, bool NurMessen) const
{
    QList<QLayoutItem *> Teile;
    for (QLayoutItem *Item : FItems)
        if (!Item->isEmpty())
            Teile << Item;
    if (Teile.isEmpty())
        return 0;
    if (Nebeneinander(Rect.width())) {
        int Hoehe = 0;
        for (const QLayoutItem *Item : Teile)
            Hoehe = std::max(Hoehe, Item->sizeHint().height());
        if (!NurMessen) {
            // From the right: each later part its preferred width, as far as
            // the minimums of the parts before it leave room.
            int Rechts = Rect.right() + 1;
            for (qsizetype I = Teile.size() - 1; I > 0; --I) {
                int Davor = 0;
                for (qsizetype J = 0; J < I; ++J)
                    Davor += Teile.at(J)->minimumSize().width() + spacing();
                const int Min = Teile.at(I)->minimumSize().width();
                const int Breite = std::clamp(Teile.at(I)->sizeHint().width(), Min,
                                              std::max(Min, Rechts - Rect.left() - Davor));
                Rechts -= Breite;
                Teile.at(I)->setGeometry(QRect(Rechts, Rect.top(), Breite, Hoehe));
                Rechts -= spacing();
            }
            Teile.first()->setGeometry(QRect(Rect.left(), Rect.top(), Rechts - Rect.left(), Hoehe));
        }
        return Hoehe;
    }
    int Y = Rect.top();
    for (QLayoutItem *Item : Teile) {
        const int H = Item->sizeHint().height();
        if (!NurMessen)
            Item->setGeometry(QRect(Rect.left(), Y, Rect.width(), H));
        Y += H + spacing();
    }
    // The stacked height is the sizeHint heights plus one spacing between each pair; the trailing
    // spacing is taken off again.
    return Y - spacing() - Rect.top();
}
