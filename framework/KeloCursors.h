#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPoint>

#include <array>

// The program's own mouse cursors, known by number the way widgets ask for
// them (a label over a chart wants -256, a box in the appointment grid -257
// to -260). They are drawn in code, 32 x 32 with transparency, black strokes
// with a white rim so that they show on light and dark backgrounds alike; the
// program needs no cursor files.
//
//   KeloCursors::RegisterCursors();                      // once at start
//   Label->setCursor(KeloCursors::Cursor(KeloCursors::crHelp));
//   Grid->setCursor(KeloCursors::Cursor(CursorFromHitTest)); // 0 -> arrow
//
// All functions belong to the user-interface thread (pixmaps live there).
namespace KeloCursors {

constexpr int crGlass = -23;      // magnifier: click to zoom in (charts)
constexpr int crHelp = -256;      // arrow with "?": click for help
constexpr int crDate = -257;      // arrow with a calendar sheet: open or move an appointment
constexpr int crDiagnosis = -258; // arrow with a magnifier: the appointment's diagnosis
constexpr int crTreatment = -259; // arrow with a needle: the appointment's treatment
constexpr int crBilling = -260;   // arrow with a coin: the appointment's billing

// The appointment grid knows its four cursors by these names.
constexpr int crTerminDate = crDate;
constexpr int crTerminDiagnosis = crDiagnosis;
constexpr int crTerminTreatment = crTreatment;
constexpr int crTerminBilling = crBilling;

// Every number the program draws a cursor for.
constexpr std::array<int, 6> CursorNumbers{crGlass, crHelp, crDate, crDiagnosis, crTreatment, crBilling};

// Side of every drawing, in pixels.
constexpr int CursorSide = 32;

// Draws all cursors. Call once after the application object exists; later
// calls (and the first use of a cursor, should this be forgotten) cost nothing.
void RegisterCursors();

// True for a number in CursorNumbers.
bool IsProgramCursor(int CursorNumber);

// The cursor for a number; the standard arrow for a number the program does
// not draw (0, the grid's "no appointment here", among them).
QCursor Cursor(int CursorNumber);

// The drawing of a cursor; a null pixmap for an unknown number.
QPixmap Pixmap(int CursorNumber);

// Where in the drawing the pointing happens; (0, 0) for an unknown number.
QPoint HotSpot(int CursorNumber);

} // namespace KeloCursors
