#pragma once

#include <QString>
#include <QStringList>

class TADODatenModule;
class TReportDocument;

// The archive of sent invoices and reminders, their PDF/A-1b copies in
// <Archiv>/Rechnungen/<year>/<number>.pdf and <number>-Mahnung<n>.pdf. The
// archive holds only what was sent, each document once.
//
// A document enters the archive only when the database has committed its
// send (the invoice's print mark, the reminder's date). Until then it waits
// in its folder under a hidden temporary name,
//   .kelo-<RechnungsID>-<level>-<8 hex digits>.<file name>
// which the backup and the file managers pass over; after the commit it
// takes its name, and a rollback removes it:
//
//   Connection.BeginTrans();
//   TEntwurf E = Berichtsarchiv::Schreiben(Dokument, Archiv, ID, "2026-0815", 2026, 2);
//   … the reminder date …
//   Connection.CommitTrans();
//   Berichtsarchiv::Ablegen(E);            // or Verwerfen(E) after a rollback
//
// A temporary is written only while its writer holds the database's write
// transaction. So a program ended by force leaves its temporaries behind,
// and the next start sorts them out (Aufraeumen): the database says whether
// their send was committed.
//
// Filing the same invoice or the same reminder again replaces its file in
// one step: a repeated run never leaves a second copy ("-2") beside it.
namespace Berichtsarchiv {

// The file name of an invoice (Mahnstufe 0) or of its reminder of that level:
// characters a file name cannot carry become "-", an empty number or one
// that starts with "." is prefixed with "Rechnung".
QString Dateiname(const QString &Rechnungsnummer, int Mahnstufe);
// <Archivordner>/Rechnungen/<Jahr>
QString Jahresordner(const QString &Archivordner, int Jahr);

// A document written, its send not yet committed.
struct TEntwurf
{
    QString Temporaer;  // the hidden file that holds it
    QString Ziel;       // the name it takes in the archive
};

// Writes the document as PDF/A-1b under its temporary name, the folder made
// when missing. Throws EReportError with a German message naming the folder
// or the file.
TEntwurf Schreiben(const TReportDocument &Document, const QString &Archivordner, int RechnungsID,
                   const QString &Rechnungsnummer, int Jahr, int Mahnstufe);
// After the commit: the document takes its name, replacing an earlier filing
// of the same document. Returns its path; throws EReportError (the temporary
// then stays, and the next start files it).
QString Ablegen(const TEntwurf &Entwurf);
// After a rollback or a failure: the temporary goes.
void Verwerfen(const TEntwurf &Entwurf);

// Whether a file of the archive folder is a temporary of this archive.
bool IstTemporaer(const QString &Dateiname);

struct TAufraeumen
{
    int Abgelegt = 0;   // sent, the program ended before it was filed: filed now
    int Entfernt = 0;   // never sent (or half written): removed
    int Offen = 0;      // could not be sorted out now: left for the next start
    QStringList Fehler; // German, one line each
};

// Sorts out the temporaries a print or a reminder run ended by force left in
// the archive: a document whose send the database records takes its name
// (unless a newer filing of it is there already), any other goes. Holds the
// database's write transaction meanwhile, so that no other program of the
// practice writes a temporary at the same time; when the database is busy
// (another workstation in the middle of a run), nothing is touched and
// everything stays for the next start. The archive folder is the data
// module's (KeloPaths::archiveFolder) unless given.
TAufraeumen Aufraeumen(TADODatenModule &Daten, const QString &Archivordner = QString());

} // namespace Berichtsarchiv
