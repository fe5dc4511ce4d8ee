/*
 * Files the PDF/A-1b copies of invoices and reminders into a year folder of the archive in two
 * stages. Schreiben writes a document under a hidden temporary name that carries the invoice id,
 * the level and a random key. Ablegen renames it to its final name once the caller has committed
 * the send, while Verwerfen deletes it instead. Aufraeumen finds temporaries left behind, asks the
 * Rechnungen table whether each send was recorded, and files or removes them while it holds a
 * database transaction. Whatever name Schreiben builds, TemporaerMuster must match it and take it
 * apart again.
 */
#include "clinical/BerichteArchiv.h"

#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"
#include "core/KeloPaths.h"
#include "report/ReportError.h"
#include "report/ReportOutput.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Berichtsarchiv {

namespace {

// Paths in messages shown to the user use the platform's own separators.
QString Anzeige(const QString &Pfad)
{
    return QDir::toNativeSeparators(Pfad);
}

// .kelo-<RechnungsID>-<level>-<Kennung>.<file name>; what follows the
// Kennung is the file name for a whole temporary, more for one whose writing
// was cut off.
const QRegularExpression &TemporaerMuster()
{
    // Built once and shared by IstTemporaer and Aufraeumen. Capture 1 is the invoice id, capture 2
    // the level 0 to 3, capture 3 the final file name; ".kelo-42-2-00001a2b.R-Mahnung2.pdf" gives
    // 42, 2 and "R-Mahnung2.pdf". The key must be exactly eight lowercase hex digits, as Schreiben
    // pads it.
    static const QRegularExpression Muster(QStringLiteral("^\\.kelo-(\\d{1,10})-([0-3])-[0-9a-f]{8}\\.(.+)$"));
    return Muster;
}

// The column that records the send of an invoice (its print mark) or of a
// reminder of a level (its date).
const char *VersandSpalte(int Mahnstufe)
{
    // Indexed by level, so only 0 to 3 may reach it; Schreiben checks that range and the temporary
    // pattern admits only these digits.
    static const char *const Spalten[] = {"Druckdatum", "DatumErsteMahnung", "DatumZweiteMahnung",
                                          "DatumDritteMahnung"};
    return Spalten[Mahnstufe];
}

bool VersandVerbucht(TADOConnection &Connection, int RechnungsID, int Mahnstufe)
{
    TADOQuery Query(&Connection);
    // Only one of the four fixed column names goes into the SQL text; the id is bound as a
    // parameter.
    Query.SetSQL(QStringLiteral("SELECT Rechnungen.%1 FROM Rechnungen WHERE Rechnungen.RechnungsID=:RechnungsID")
                     .arg(QLatin1String(VersandSpalte(Mahnstufe))));
    Query.ParamByName("RechnungsID").SetValue(RechnungsID);
    Query.Open();
    // A missing invoice row counts as not sent, the same as an empty column.
    const bool Verbucht = !Query.Eof() && !Query.Fields(0)->IsNull();
    Query.Close();
    return Verbucht;
}

} // namespace

QString Dateiname(const QString &Rechnungsnummer, int Mahnstufe)
{
    // Example: " 2026/0815 " at level 2 becomes "2026-0815-Mahnung2.pdf", and an empty number at
    // level 0 becomes "Rechnung.pdf". Since the result never starts with ".", it cannot look like
    // a hidden temporary.
    QString Name = Rechnungsnummer.trimmed();
    Name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("-"));
    if (Name.isEmpty() || Name.startsWith(QLatin1Char('.')))
        Name.prepend(QStringLiteral("Rechnung"));
    if (Mahnstufe > 0)
        Name += QStringLiteral("-Mahnung%1").arg(Mahnstufe);
    return Name + QStringLiteral(".pdf");
}

QString Jahresordner(const QString &Archivordner, int Jahr)
{
    return QDir(Archivordner).filePath(QStringLiteral("Rechnungen/%1").arg(Jahr));
}

TEntwurf Schreiben(const TReportDocument &Document, const QString &Archivordner, int RechnungsID,
                   const QString &Rechnungsnummer, int Jahr, int Mahnstufe)
{
    // Checked before anything is written, because VersandSpalte and the temporary pattern know
    // only levels 0 to 3.
    if (Mahnstufe < 0 || Mahnstufe > 3)
        throw EReportError(QStringLiteral("Die Mahnstufe %1 der Rechnung %2 gibt es nicht.")
                               .arg(Mahnstufe)
                               .arg(Rechnungsnummer.trimmed()));
    const QDir Ordner(Jahresordner(Archivordner, Jahr));
    if (!Ordner.mkpath(QStringLiteral(".")))
        throw EReportError(QStringLiteral("Der Archivordner „%1“ kann nicht angelegt werden. Bitte prüfen Sie, ob er "
                                          "erreichbar ist und Sie dort schreiben dürfen.")
                               .arg(Anzeige(Ordner.path())));
    const QString Name = Dateiname(Rechnungsnummer, Mahnstufe);
    TEntwurf Entwurf;
    Entwurf.Ziel = Ordner.filePath(Name);
    // The random key keeps two writes of the same document apart in the folder; generate() yields
    // 32 bits, padded to the eight hex digits TemporaerMuster requires.
    Entwurf.Temporaer = Ordner.filePath(QStringLiteral(".kelo-%1-%2-%3.%4")
                                            .arg(RechnungsID)
                                            .arg(Mahnstufe)
                                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                            .arg(Name));
    TReportPdfExport::save(Document, Entwurf.Temporaer, TReportPdfFormat::ArchivePdfA1b);
    return Entwurf;
}

QString Ablegen(const TEntwurf &Entwurf)
{
    // rename() replaces an earlier filing of the document in one step: at no
    // moment is the archive without it or with two of it.
    if (std::rename(QFile::encodeName(Entwurf.Temporaer).constData(), QFile::encodeName(Entwurf.Ziel).constData()) == 0)
        return Entwurf.Ziel;
    // errno is saved at once, before the QFileInfo calls below can change it.
    const int Fehler = errno;
    // Another start of the program sorted it out in the meantime.
    if (!QFileInfo::exists(Entwurf.Temporaer) && QFileInfo::exists(Entwurf.Ziel))
        return Entwurf.Ziel;
    throw EReportError(QStringLiteral("Die Archivkopie „%1“ kann nicht abgelegt werden: %2")
                           .arg(Anzeige(Entwurf.Ziel), QString::fromLocal8Bit(std::strerror(Fehler))));
}

void Verwerfen(const TEntwurf &Entwurf)
{
    // A temporary that stays behind here has no committed send, so the next Aufraeumen removes it.
    QFile::remove(Entwurf.Temporaer);
}

bool IstTemporaer(const QString &Dateiname)
{
    return TemporaerMuster().match(Dateiname).hasMatch();
}

TAufraeumen Aufraeumen(TADODatenModule &Daten, const QString &Archivordner)
{
    TAufraeumen Ergebnis;
    // An empty folder argument means the data module's archive folder, worked out from the
    // absolute data folder.
    const QString Archiv = Archivordner.isEmpty() ? KeloPaths::archiveFolder(QDir(Daten.DataFolder()).absolutePath())
                                                  : Archivordner;
    QStringList Temporaere;
    // QDir::Hidden is needed because every temporary name starts with "."; the wildcard only
    // narrows the search, and IstTemporaer checks the full pattern.
    QDirIterator It(QDir(Archiv).filePath(QStringLiteral("Rechnungen")), {QStringLiteral(".kelo-*")},
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        It.next();
        if (IstTemporaer(It.fileName()))
            Temporaere << It.filePath();
    }
    // With nothing to sort out, the database is not touched.
    if (Temporaere.isEmpty())
        return Ergebnis;

    TADOConnection &Connection = Daten.ADOCKeloDaten();
    // Only the outermost transaction holds the write lock that keeps every
    // other writer, and so every new temporary, away.
    bool Gesperrt = false;
    // A closed connection, one already inside a transaction, or a failing BeginTrans leaves every
    // temporary counted as Offen for the next start.
    if (Connection.Connected() && !Connection.InTransaction()) {
        try {
            Connection.BeginTrans();
            Gesperrt = true;
        } catch (const EDatabaseError &) {
        }
    }
    if (!Gesperrt) {
        Ergebnis.Offen = int(Temporaere.size());
        return Ergebnis;
    }
    try {
        for (const QString &Pfad : std::as_const(Temporaere)) {
            const QFileInfo Info(Pfad);
            const QRegularExpressionMatch Teile = TemporaerMuster().match(Info.fileName());
            const int RechnungsID = Teile.captured(1).toInt();
            const int Mahnstufe = Teile.captured(2).toInt();
            const QString Name = Teile.captured(3);
            const TEntwurf Entwurf{Pfad, Info.dir().filePath(Name)};
            // Cut off while it was written: never a whole document.
            const bool Ganz = Name.endsWith(QLatin1String(".pdf")) && !Name.startsWith(QLatin1Char('.'));
            const QFileInfo Ziel(Entwurf.Ziel);
            // A filing newer than the temporary replaces it, so the temporary is dropped rather
            // than renamed over the newer file.
            const bool Neuer = Ziel.exists() && Ziel.lastModified() > Info.lastModified();
            if (!Ganz || Neuer || !VersandVerbucht(Connection, RechnungsID, Mahnstufe)) {
                if (QFile::remove(Pfad)) {
                    ++Ergebnis.Entfernt;
                } else {
                    ++Ergebnis.Offen;
                    Ergebnis.Fehler << QStringLiteral("„%1“ lässt sich nicht entfernen.").arg(Anzeige(Pfad));
                }
                continue;
            }
            // A failed rename counts as Offen with its message, and the loop goes on with the next
            // temporary.
            try {
                Ablegen(Entwurf);
                ++Ergebnis.Abgelegt;
            } catch (const EReportError &Error) {
                ++Ergebnis.Offen;
                Ergebnis.Fehler << Error.message();
            }
        }
    } catch (...) {
        // The transaction only holds the lock and writes nothing, so it is rolled back here before
        // the rethrow and again after the loop.
        Connection.RollbackTrans();
        throw;
    }
    Connection.RollbackTrans();
    return Ergebnis;
}

} // namespace Berichtsarchiv
