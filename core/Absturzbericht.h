#pragma once

#include <QString>
#include <QStringList>

class TADOConnection;

// When the program is ended by a fault of its own (a signal such as a
// segmentation fault, or an exception nobody caught), a report with the
// signal and a backtrace is written to a folder beside the settings, and
// the next start says so, names the report and checks the databases.
//
//   Absturzbericht::Einrichten(Absturzbericht::Ordner(KeloPaths::settingsFile()));
//   …                                                  // the program runs
//   Absturzbericht::NachAbsturzMelden(ordner, {&daten.ADOCKeloDaten(), …});   // at the next start
namespace Absturzbericht {

// The folder of the reports: "Absturzberichte" beside the settings file.
QString Ordner(const QString &SettingsFile);

// Prepares this run's report in Folder and installs the handlers of the
// fatal signals and of an uncaught exception. A handler writes the report
// and a mark for the next start, then ends the program with the signal it
// got, as without it.
void Einrichten(const QString &Folder);

// Whether a run before this one ended without a clean end (killed, power
// lost, crashed): a run mark ("Lauf-<pid>") in Folder of a process that no
// longer runs. Such marks go, and this run sets its own. Programs running at
// the same time keep theirs.
bool LaufBeginnen(const QString &Folder);
// At the clean end of the run: its mark goes.
void LaufBeenden(const QString &Folder);

// The report a crash left since the last start, or an empty text; the mark
// is taken away, so each crash is told once.
QString OffenerBericht(const QString &Folder);

// Every page and index of each connected database checked
// ("PRAGMA integrity_check"): one line a database, "KeloData.db: in Ordnung"
// or what is damaged.
QStringList DatenbankenPruefen(const QList<TADOConnection *> &Connections);

// At a start after a crash: checks the databases and tells the user that
// the program ended unexpectedly, where the report is and what the check
// found. Nothing when the last run ended normally. Answers whether it told.
bool NachAbsturzMelden(const QString &Folder, const QList<TADOConnection *> &Connections);

} // namespace Absturzbericht
