#pragma once

// The appointment calendar (subsystem Appointments).
//
//   TerminLayout.h    time slots, placing an appointment in a day column, the
//                     lanes of overlapping appointments and their boxes; pure
//                     functions that tests and benchmarks call directly
//   TimerGrid.h       TTimerGrid, the grid that paints nothing itself
//   TimerObjects.h    the view objects that take the grid over: TDVObjects
//                     (day, working week, calendar week) and TMVObjects (month)
//   TerminAbfragen.h  the queries on Einzeltermine and the "Terminfarbe" setting
//   Termine.h         TfmTermine, the appointments of a period with the
//                     gestures that change them
//   Terminplanung.h   TfmTerminplanung ("Terminkalender"), the module window:
//                     month calendar, date bookmarks and the docked TfmTermine
//   Terminassistent.h TfmTerminassistent and the modal TfmTerminassistentDlg
//
// How the pieces meet:
//
//   auto *Kalender = new TfmTerminplanung;          // docks a TfmTermine
//   Kalender->Termine()->SetView(vsWeekly);          // grid gets TDVObjects
//   Kalender->Termine()->ShowDate(QDate(2026, 5, 4)); // loads that week
//
// A stored change travels as WM_DATAMESSAGE 0x1210/0x1220/0x1230 with a
// TEinzelterminData; every open calendar updates its view objects from it.

#include "appointments/Terminassistent.h"
#include "appointments/Termine.h"
#include "appointments/Terminplanung.h"
#include "appointments/TimerObjects.h"
