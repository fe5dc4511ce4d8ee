#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include <vector>

class TADOConnection;
class TADODatenModule;
class TdmKeloOptions;

// What keeps the practice's invoices sound as books: unique numbers, the
// record that an invoice went out, and the cancellation that replaces changing
// one that did.
//
// German bookkeeping rules (GoBD) want an invoice that was sent to stay as it
// was sent. So once an invoice was printed or archived (its Druckdatum is set
// by the report module) and the option "RechnungenSperren" is on, its items,
// amounts, date and number are no longer changed; a correction is a
// cancellation: a new invoice with the same items negated, whose note names the
// old number.
//
//   if (RechnungGesperrt(daten, options, id)) {
//       QString fehler;
//       int storno = RechnungStornieren(daten, id, fehler);
//   }
namespace Rechnungsbuchung {

// The option that switches the lock on; delivered switched on. A practice
// file without the option locks as well: the rule protects the practice
// whether or not its options were upgraded.
inline QString SperrOption() { return QStringLiteral("RechnungenSperren"); }

// Whether another invoice than AusserRechnungsID carries Nummer (compared
// without regard to blanks around it). An empty number is never taken.
bool NummerVergeben(TADODatenModule &Daten, const QString &Nummer, int AusserRechnungsID = 0);
// The message for a number that is taken.
QString NummerVergebenText(const QString &Nummer);

// The data module's AutoRechnungsnummer, counted on while that number is
// already taken (a number typed by hand may lie ahead of the sequence).
QString FreieNummer(TADODatenModule &Daten);

// Records that the invoice went out (printed, sent as PDF or archived): sets
// its Druckdatum to Datum unless it has one already, so the first date stays.
void GedrucktVermerken(TADODatenModule &Daten, int RechnungsID, const QDate &Datum);
bool Gedruckt(TADODatenModule &Daten, int RechnungsID);

// Whether the option asks for the lock (a missing option counts as on).
bool SperreAktiv(TdmKeloOptions *Options);
// Printed and the lock is on.
bool Gesperrt(TADODatenModule &Daten, TdmKeloOptions *Options, int RechnungsID);

// The message shown when a locked invoice is to be changed; it offers the
// cancellation (Yes/No).
QString GesperrtFrage(const QString &Rechnungsnummer);

// The note of a cancellation invoice: it names the invoice it cancels.
QString StornoNotiz(const QString &Rechnungsnummer, const QDate &Rechnungsdatum);
// How every cancellation's note starts, followed by the cancelled number.
QString StornoPraefix();

// The invoice number a cancellation's note names ("Storno der Rechnung X vom
// …"), "" for any other note.
QString StornierteNummer(const QString &Notiz);

// How an invoice stands to a cancellation. A cancellation and the invoice it
// cancels settle each other: neither is owed, reminded or counted as
// turnover, and neither can be cancelled (again). The link is the note the
// cancellation was created with, so practice files of every age carry it.
struct TStornostand
{
    // This invoice is a cancellation: of the invoice with this number (and
    // key and date, when that invoice still exists).
    QString StornoZu;
    int StornoZuID = 0;
    QDate StornoZuDatum;
    // This invoice was cancelled by the cancellation with this number and key.
    QString StorniertDurch;
    int StorniertDurchID = 0;

    bool Storno() const { return !StornoZu.isEmpty(); }
    bool Storniert() const { return StorniertDurchID > 0; }
    bool Erledigt() const { return Storno() || Storniert(); }
    // "storniert durch RE-000409", "Storno zu RE-000406", or "".
    QString Text() const;
};

// The standing of every invoice that is a cancellation or was cancelled, by
// key; the others are not in it. A cancellation names a number of the same
// patient (an old practice file may repeat numbers across patients).
QHash<int, TStornostand> Stornostaende(TADOConnection &Verbindung);
TStornostand Stornostand(TADOConnection &Verbindung, int RechnungsID);

// Creates the cancellation of RechnungsID in one transaction: a new invoice of
// the same patient with a free number, dated Datum, whose note names the old
// number and date, holding a copy of every item with its amount negated (not
// linked to interview, treatment, appointment or patient, so it is billed
// nowhere else); its sums are stored. The cancelled invoice itself stays as it
// was. The new key, or 0 with Fehler set in German: the invoice does not exist,
// it is a cancellation itself or was cancelled already, or the database refused.
int Stornieren(TADODatenModule &Daten, int RechnungsID, const QDate &Datum, QString &Fehler);
// The question asked before a cancellation is created.
QString StornoFrage(const QString &Rechnungsnummer);
// Why an invoice cannot be cancelled (again), "" when it can.
QString NichtStornierbarText(const QString &Rechnungsnummer, const TStornostand &Stand);

// The items of a deleted invoice: those still linked to an interview,
// treatment, appointment or patient become unbilled again; those linked to
// nothing (their record was deleted while they were on the invoice) go.
void PositionenFreigeben(TADODatenModule &Daten, int RechnungsID);

// The patient of an invoice, 0 when there is no such invoice.
int PatientDerRechnung(TADODatenModule &Daten, int RechnungsID);

// Turns unbilled items of a patient into one invoice, in one transaction: the
// invoice gets a free number and Datum, every item of PositionsIDs its key,
// and its sums are stored by the one money rule. One item makes a single
// invoice, several a collective one. Nothing is written when any item is gone
// or was billed in the meantime (an item never moves from one invoice to
// another this way) or the database refuses: then 0 and Fehler says why in
// German. The new invoice's key otherwise.
//
//   QString fehler;
//   int id = Rechnungsbuchung::RechnungErstellen(daten, patientenID, {positionsID}, QDate::currentDate(), fehler);
int RechnungErstellen(TADODatenModule &Daten, int PatientenID, const std::vector<int> &PositionsIDs,
                      const QDate &Datum, QString &Fehler);

} // namespace Rechnungsbuchung
