#include "framework/KeloFliesslayout.h"

TFliesslayout::TFliesslayout(QWidget *Parent, int Abstand) : QLayout(Parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(Abstand);
}

TFliesslayout::~TFliesslayout()
{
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
