#pragma once

#include <Qt>

class QMdiArea;
class QWidget;

// Arrangements of the child windows of a multiple-document area that Qt
// does not offer in the form the window menu needs.
namespace KeloMdi {

// Tiles the child windows that are not minimized. Qt::Vertical places them
// side by side (columns), Qt::Horizontal one below the other (rows); from
// four windows on they share a grid that leans the same way. A window is
// never made smaller than its controls need: when the shares of the area are
// too small for that, the first windows are tiled in fewer shares and the
// rest cascade over them, all inside the area's visible part.
void Tile(QMdiArea *Area, Qt::Orientation Orientation);

// Lays the child windows that are not minimized one over the other, each a
// title bar lower and further right, all of them inside the area's visible
// part (at least as large as their controls need), the last one active.
void Cascade(QMdiArea *Area);

// Lines the minimized windows up along the bottom edge, left to right in
// creation order, starting a new row above when one is full; the others stay.
void ArrangeIcons(QMdiArea *Area);

// Minimizes every child window, the last created first.
void MinimizeAll(QMdiArea *Area);

// Shows Window in front and active: a child window of the area (or a widget
// inside one) is restored when minimized and activated; a window of its own
// is shown, raised and activated.
void BringToFront(QMdiArea *Area, QWidget *Window);

} // namespace KeloMdi
