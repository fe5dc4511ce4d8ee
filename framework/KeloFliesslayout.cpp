/*
 * Keeps the items in a list the layout owns and sends both placing and measuring through the
 * subclass's Anordnen, so setGeometry and heightForWidth use one calculation.
 */
#include "framework/KeloFliesslayout.h"

#include <algorithm>

TFliesslayout::TFliesslayout(QWidget *Parent, int Abstand) : QLayout(Parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(Abstand);
}

TFliesslayout::~TFliesslayout()
{
    // takeAt returns null once the list is empty, which ends the loop; each item is deleted here
    // because the layout owns it.
    while (QLayoutItem *Item = takeAt(0))
        delete Item;
}

void TFliesslayout::addItem(QLayoutItem *Item) { FItems.append(Item); }

int TFliesslayout::count() const { return static_cast<int>(FItems.size()); }

QLayoutItem *TFliesslayout::itemAt(int Index) const { return FItems.value(Index); }

QLayoutItem *TFliesslayout::takeAt(int Index)
{
    return Index >= 0 && Index < FItems.size() ? FItems.takeAt(Index) : nullptr;
}

bool TFliesslayout::hasHeightForWidth() const { return true; }

int TFliesslayout::heightForWidth(int Width) const { return Anordnen(QRect(0, 0, Width, 0), true); }

void TFliesslayout::setGeometry(const QRect &Rect)
{
    QLayout::setGeometry(Rect);
    Anordnen(Rect, false);
}

QSize TFliesslayout::GroesseNebeneinander() const
{
    int Breite = 0, Hoehe = 0, Sichtbar = 0;
    for (const QLayoutItem *Item : FItems)
        if (!Item->isEmpty()) {
            Breite += Item->sizeHint().width();
            Hoehe = std::max(Hoehe, Item->sizeHint().height());
            ++Sichtbar;
        }
    // Spacing counts only between shown items, and negative spacing counts as zero: widths 40, 50
    // and 60 with spacing 6 give 150 + 2 × 6 = 162.
    return {Breite + std::max(0, Sichtbar - 1) * std::max(0, spacing()), Hoehe};
}
