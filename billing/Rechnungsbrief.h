#pragma once

#include <QList>
#include <QString>

#include <vector>

class QWidget;
class TADODatenModule;
class TWordOLE;
struct TRechnungsgruppe;

// The invoice as a word-processor letter. Before the letter itself, each
// catalogue entry k that has a position template gets its position list: the
// template of option "RechnungspositionenMSWord" names entry 1 between the
// first two "_" of its file name ("Rechnungspositionen_1_Vorlage.odt"), entry
// k's template has k there instead, and its list document is that name
// without the part from the last "_" on ("Rechnungspositionen_k.odt"). The
// list is merged with one record per item of the entry (the item, what it
// bills, and the running number "Position"); the letter takes it in at the
// field that carries the list document's name. The letter's data source holds
// the practice, the miscellaneous texts, the patient, the invoice and five
// fields per catalogue entry k:
//
//   Rechnungspositionen<k>               the items, one line each, tab-separated
//   Rechnungspositionen<k>_Nettosumme    the entry's net sum
//   Rechnungspositionen<k>_MwStSummen    one line per VAT rate: "19%: " TAB amount
//   Rechnungspositionen<k>_Bruttosumme   the entry's gross sum
//   Rechnungspositionen<k>_CMS1500       one line per item: dates, code, amount
//
// Every amount is the one money rule's (billing/rules/Rechnungssummen.h), written in
// the practice's currency format: the letter's lines and sums add up to the
// cent exactly as the printed invoice does.
namespace Rechnungsbrief {

// The position template of entry k: the part between the first and the
// second "_" of the file name replaced by k; empty when the name has fewer
// than two "_".
QString Positionsvorlage(const QString &Vorlage, int Eintrag);
// The list document of a position template: the file name without the part
// from its last "_" up to the extension; empty without "_".
QString Positionsliste(const QString &Positionsvorlage);

struct TFeld
{
    QString Name;
    QString Wert;
};

// The five fields of catalogue entry k (Gruppe null: an entry without items).
QList<TFeld> Eintragsfelder(int Eintrag, const TRechnungsgruppe *Gruppe, const QString &Waehrungsformat);

// The letter of invoice RechnungsID to its patient with the main document
// Hauptdokument and the position template of entry 1 (both found already):
// the lists, then the letter, through the one TWordOLE. False after a
// message (or when a template could not be read).
bool Mischen(TWordOLE &Word, TADODatenModule &Daten, int PatientenID, int RechnungsID, const QString &Hauptdokument,
             const QString &Positionsvorlage);

// What the invoice window's menu does: finds the templates (asking for the
// main document when it is missing; cancelling ends without a message) and
// merges. The position template is optional: without it the letter has no lists.
bool Rechnung(QWidget *Parent, TADODatenModule &Daten, int PatientenID, int RechnungsID);

} // namespace Rechnungsbrief
