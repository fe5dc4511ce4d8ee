#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a floating tool window of the framework (the free diagnosis, point
// information, the charts, the point research, a help page, the navigator)
// opens: beside the window it was opened from, inside the main window's work
// area (below its menu and tool bar), never over the menu, and one step aside
// from another tool window already there, so that none hides another.
//
//   auto *Window = new TfmTCMDiagnostik(Owner);
//   KeloToolWindows::PlaceBesideOwner(Window, Owner);
//   Window->show();
namespace KeloToolWindows {

// The frame rectangle a window of Size takes: right of Owner when there is
// room, else left of it, else at the work area's top right; always inside
// WorkArea as far as it fits; moved on diagonally by Step while its corner
// falls on one of Taken (the corners of the tool windows already shown).
QRect Place(const QSize &Size, const QRect &Owner, const QRect &WorkArea, const QList<QPoint> &Taken,
            int Step = 24);

// The main window's work area on the screen: its central widget, the area
// below menu and tool bar; the owner's screen's available area when there is
// no main window.
QRect WorkArea(const QWidget *Owner);

// Moves Window (not yet shown, or shown outside the work area) to its place
// beside Owner. A window shown inside the work area (where the user or its
// stored placement put it) stays where it is.
void PlaceBesideOwner(QWidget *Window, const QWidget *Owner);

// Shows Window, brings it to the front and gives it the focus.
void ShowInFront(QWidget *Window);

// The size a tool window drawn at Design for the small display size takes in
// a display size of the magnification: ⌈Design · Magnification⌉, never
// smaller than Minimum (what its controls need).
QSize ScaledSize(const QSize &Design, double Magnification, const QSize &Minimum = QSize());

// Sizes a floating tool window for the display size and keeps it doing so:
// now to ScaledSize of Design in the current display size, widened to the
// width its layout would like (a row of tabs shown whole) up to half the
// screen; whenever the
// display size changes while it is open, by the ratio of the new to the old
// magnification, so a size the user gave it keeps its proportion. Never
// smaller than its layout's minimum, which Qt keeps for every window, so a
// stored size from a smaller display size grows to show the controls.
void FollowDisplaySize(QWidget *Window, const QSize &Design);

} // namespace KeloToolWindows
