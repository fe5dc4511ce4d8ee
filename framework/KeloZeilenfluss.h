#pragma once

#include "framework/KeloFliesslayout.h"

// Parts of one row side by side where the row has room for all of them at
// their minimum, else under each other, each the row's full width: a narrow
// pane (a large display size in a small main window) then needs no more
// than the widest part instead of all of them together. The first part
// takes what the others leave; the others keep their preferred width as far
// as the row allows.
//
//   auto *Zeile = new TZeilenfluss(Container);
//   Zeile->addWidget(Datum);
//   Zeile->addWidget(Kalender);
class TZeilenfluss : public TFliesslayout
{
public:
    explicit TZeilenfluss(QWidget *Parent = nullptr);

    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;

    // Whether the parts stand side by side in a row Width wide.
    bool Nebeneinander(int Width) const;

private:
    int Anordnen(const QRect &Rect, bool NurMessen) const override;
};
