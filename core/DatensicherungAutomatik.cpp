/*
 * Reads, writes and acts on the automatic-backup settings, which are kept in one section of the
 * settings file through TStdRegistry. LiesAutoEinstellungen and SchreibeAutoEinstellungen convert
 * between the stored integers and strings and TAutoEinstellungen. AutomatischFaellig decides from
 * those settings and the given day whether a backup is due. AutomatischSichern runs the backup and
 * the rotation, then records the day, or it stores a failure message under "Fehler", which
 * NimmFehler hands out once. AufraeumenBeimStart passes the configured folder to the start-up
 * clean-up.
 */
#include "core/DatensicherungAutomatik.h"

#include "core/StdRegistry.h"

#include <QDir>

namespace Datensicherung {

namespace {

const QString &Abschnitt = AutoAbschnitt;
const QString Abgebrochen = QStringLiteral("Die Datensicherung wurde abgebrochen.");

} // namespace

TAutoEinstellungen LiesAutoEinstellungen(const QString &SettingsFile)
{
    TAutoEinstellungen e;
    TStdRegistry r(SettingsFile);
    if (!r.OpenKey(Abschnitt, false))
        return e;
    const int a = r.ReadIntegerDef(QStringLiteral("Automatisch"), 0);
    // Any stored value other than 1 or 2 means Nie, including a missing key read as 0 or a value
    // such as 7.
    e.Automatik = a == 1 ? TAutomatik::Taeglich : a == 2 ? TAutomatik::Woechentlich : TAutomatik::Nie;
    e.Ordner = r.ReadStringDef(QStringLiteral("Ordner"), QString());
    // A stored 0 or a negative count becomes 1, and a missing key keeps the default of 5.
    e.Behalten = std::max(1, r.ReadIntegerDef(QStringLiteral("Behalten"), e.Behalten));
    // An empty or unparsable string gives an invalid QDate, which AutomatischFaellig treats as a
    // backup never made.
    e.Letzte = QDate::fromString(r.ReadStringDef(QStringLiteral("Letzte"), QString()), Qt::ISODate);
    return e;
}

void SchreibeAutoEinstellungen(const QString &SettingsFile, const TAutoEinstellungen &e)
{
    TStdRegistry r(SettingsFile);
    r.OpenKey(Abschnitt, true);
    // The enum's integer values are exactly what LiesAutoEinstellungen maps back: 1 is daily, 2 is
    // weekly.
    r.WriteInteger(QStringLiteral("Automatisch"), int(e.Automatik));
    r.WriteString(QStringLiteral("Ordner"), e.Ordner);
    r.WriteInteger(QStringLiteral("Behalten"), std::max(1, e.Behalten));
    // An invalid date is stored as an empty string, which reads back as invalid.
    r.WriteString(QStringLiteral("Letzte"), e.Letzte.isValid() ? e.Letzte.toString(Qt::ISODate) : QString());
}

bool AutomatischFaellig(const TAutoEinstellungen &e, const QDate &Heute)
{
    if (e.Automatik == TAutomatik::Nie || e.Ordner.isEmpty())
        return false;
    // A last day in the future (a clock set wrong) must not stop backups for good.
    if (!e.Letzte.isValid() || e.Letzte > Heute)
        return true;
    // With a weekly setting and Letzte on the 1st, the 7th gives 6 days (not due) and the 8th
    // gives 7 (due).
    return e.Letzte.daysTo(Heute) >= (e.Automatik == TAutomatik::Taeglich ? 1 : 7);
}

QString AutomatischSichern(const QString &SettingsFile, const QString &DataFolder, const QString &Kennwort,
                           const QDate &Heute, const TFortschritt &Fortschritt)
{
    // The settings are read fresh from the file; Ordner and Behalten drive the backup and the
    // rotation, and the whole set is written back after success.
    TAutoEinstellungen e = LiesAutoEinstellungen(SettingsFile);
    TSicherungsOptionen o;
    o.Kennwort = Kennwort;
    o.Fortschritt = Fortschritt;
    // A practice on the server is backed up from there, not from the files it left behind.
    o.Server = ServerDerPraxis(SettingsFile);
    QString datei;
    try {
        datei = Sichern(DataFolder, e.Ordner, o);
        Rotieren(e.Ordner, e.Behalten);
    } catch (const ESicherungsFehler &f) {
        // A cancel is recognised only by its message matching Abgebrochen word for word; any other
        // message is recorded.
        if (f.Meldung() != Abgebrochen) {
            TStdRegistry r(SettingsFile);
            r.OpenKey(Abschnitt, true);
            r.WriteString(QStringLiteral("Fehler"),
                          QStringLiteral("Die automatische Datensicherung vom %1 ist fehlgeschlagen: %2")
                              .arg(Heute.toString(QStringLiteral("dd.MM.yyyy")), f.Meldung()));
        }
        // Letzte stays unchanged, so the backup is still due at the next end.
        throw;
    }
    // This is reached only after both Sichern and Rotieren returned without throwing.
    e.Letzte = Heute;
    SchreibeAutoEinstellungen(SettingsFile, e);
    TStdRegistry r(SettingsFile);
    r.OpenKey(Abschnitt, true);
    // An older failure message is dropped, so the next start does not report a failure that a
    // later success has superseded.
    r.DeleteKey(QStringLiteral("Fehler"));
    return datei;
}

QString NimmFehler(const QString &SettingsFile)
{
    TStdRegistry r(SettingsFile);
    if (!r.OpenKey(Abschnitt, false))
        return QString();
    const QString f = r.ReadStringDef(QStringLiteral("Fehler"), QString());
    // The key is deleted only when it held a message, which makes the message readable once.
    if (!f.isEmpty())
        r.DeleteKey(QStringLiteral("Fehler"));
    return f;
}

void AufraeumenBeimStart(const QString &SettingsFile)
{
    const TAutoEinstellungen e = LiesAutoEinstellungen(SettingsFile);
    // An empty Ordner passes an empty list, so only the work folders are looked at.
    SicherungAufraeumen(e.Ordner.isEmpty() ? QStringList() : QStringList{e.Ordner});
}

} // namespace Datensicherung
