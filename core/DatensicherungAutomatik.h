#pragma once

#include "core/Datensicherung.h"

#include <QDate>
#include <QString>

// The automatic backup at program end (never / daily / weekly) into a chosen
// folder, keeping the newest n files. Its settings live in the section
// "Datensicherung" of the settings file; the password is never stored, the
// program asks for it each time. A failure is kept there too, so that the
// next start can report it (NimmFehler).
namespace Datensicherung {

// The section of the settings file that holds these settings.
inline const QString AutoAbschnitt = QStringLiteral("Datensicherung");

enum class TAutomatik { Nie = 0, Taeglich = 1, Woechentlich = 2 };

struct TAutoEinstellungen
{
    TAutomatik Automatik = TAutomatik::Nie;
    QString Ordner;
    int Behalten = 5;
    QDate Letzte;  // day of the last automatic backup that succeeded
};

TAutoEinstellungen LiesAutoEinstellungen(const QString &SettingsFile);
void SchreibeAutoEinstellungen(const QString &SettingsFile, const TAutoEinstellungen &Einstellungen);

// Whether a backup is due at the end of a run on `Heute`.
bool AutomatischFaellig(const TAutoEinstellungen &Einstellungen, const QDate &Heute);

// Writes the backup, rotates the folder and records the day; a failure is
// recorded for the next start and thrown on. A cancel (the progress answered
// false) records nothing, so the next end asks again. Returns the file.
QString AutomatischSichern(const QString &SettingsFile, const QString &DataFolder, const QString &Kennwort,
                           const QDate &Heute, const TFortschritt &Fortschritt = {});

// The message of a failed automatic backup, once: it is cleared when read.
QString NimmFehler(const QString &SettingsFile);

// At program start, before a backup can begin: removes what a killed backup
// left behind, its snapshots on the local disk and its unfinished file on
// the medium, also in the backup folder the settings name (the last one
// used), where an older version left its snapshot folders
// (SicherungAufraeumen). Never throws.
void AufraeumenBeimStart(const QString &SettingsFile);

} // namespace Datensicherung
