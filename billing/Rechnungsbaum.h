#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TADOConnection;
class TTreeIndex;

// The tree of the accounting window: patients under their letter, their
// invoices and their not yet invoiced billing items (grouped by appointment),
// read by one of the selections and kept in order. Its own class so that the
// rows, the node order and the texts are tested without the window.
namespace Rechnungsbaum {

// The kind of a node (letter nodes have none).
enum TArt : int {
    Patient = 1,
    Rechnung = 32,
    Termingruppe = 33,
    Befragungsposition = 256,
    Behandlungsposition = 257,
    Terminposition = 258,
    Patientenposition = 259,
};

// One row of a tree query: an invoice (ID > 0, Typ 32), an unbilled item (ID
// -1, Typ 256 to 259) or a selected patient without invoices (ID null). The
// patient's name and gender come with the row, so that a new patient node
// needs no query of its own.
struct TZeile
{
    int PatientenID = 0;
    QVariant ID;                // null: a selected patient without invoices
    QDate Datum;                // invoice date, or the begin of the item's appointment
    QVariant Betrag;            // null counts as 0
    QVariant MwSt;
    QDate Zahlungsdatum;
    int EinzelterminID = 0;
    int PositionsID = 0;
    int FremdID = 0;
    QString Verweis;            // invoice number or the item's code
    int Typ = 0;
    double Faktor = 0;
    QString Nachname;
    QString Vorname;
    QVariant Geschlecht;
    // An invoice settled by a cancellation: "storniert durch …" or "Storno
    // zu …" (Rechnungsbuchung::TStornostand); its node shows it after the
    // amount, in the colour of a paid invoice.
    QString Stornostand;
};

// The three selections of the window, and the one patient the window adds.
enum class TAuswahl { Ausgewaehlte, Ausstehende, Offene, Patient };

struct TAbfrage
{
    TAuswahl Auswahl = TAuswahl::Ausgewaehlte;
    // Invoices dated before it are left out (undated ones never); invalid: all.
    QDate Datum;
    // "Ausstehende": only invoices with a larger key.
    int RechnungsID = 0;
    // Only this patient's rows (the query "Rechnungen", or a filter on any
    // selection); 0: no filter.
    int PatientenID = 0;
};

// The rows of a selection, ordered by date, then key; all values bound. The
// invoices carry their standing to a cancellation, and "Offene" holds no
// cancelled invoice and no cancellation: both are settled.
std::vector<TZeile> Lesen(TADOConnection &Verbindung, const TAbfrage &Abfrage);
// The place of one unbilled item (its row as the item queries give it);
// false when there is no such unbilled item of an existing patient.
bool PositionLesen(TADOConnection &Verbindung, int PositionsID, TZeile &Zeile);
// The largest invoice key now stored, 0 without invoices.
int LetzteRechnungsID(TADOConnection &Verbindung);

// The first invoice date shown: today minus AngezeigteTage days, or no
// limit (an invalid date) with the full display. An option that is missing,
// not a whole number or below 0 counts as its delivered value 180 (an empty
// tree would hide every invoice the practice has, a negative one would show
// the future only).
QDate Datumsgrenze(bool VollstaendigeAnzeige, const QVariant &AngezeigteTage, const QDate &Heute);
inline constexpr int StandardAngezeigteTage = 180;

// Amounts as the tree shows them: the display format, one blank, the currency.
// An invoice shows its gross sum (Betrag + MwSt), an item Faktor × Betrag ×
// (100 + MwSt) / 100, rounded to the cent as the invoice rounds it.
QString Betragstext(double Betrag, const QString &Format, const QString &Waehrung);
double Rechnungsbrutto(const QVariant &Betrag, const QVariant &MwSt);
double Positionsbrutto(double Faktor, const QVariant &Betrag, const QVariant &MwSt);

// The node texts ("Termin", text 40, when one comes out empty).
QString Rechnungstext(const QDate &Rechnungsdatum, const QString &Rechnungsnummer, double Brutto,
                      const QString &Format, const QString &Waehrung);
QString Termintext(const QDate &BeginnDatum);
QString Positionstext(const QString &Verweis, double Brutto, const QString &Format, const QString &Waehrung);

// The record of a node: key, patient and kind; a letter node has none (kind 0).
int Schluessel(const QTreeWidgetItem *Knoten);
int PatientenID(const QTreeWidgetItem *Knoten);
int Art(const QTreeWidgetItem *Knoten);
inline bool HatDatensatz(const QTreeWidgetItem *Knoten) { return Art(Knoten) > 0; }
inline bool IstPosition(const QTreeWidgetItem *Knoten) { return Art(Knoten) >= Befragungsposition; }
// The patient image a node shows (the letter images 0/1, invoices 7/8 …).
int Bild(const QTreeWidgetItem *Knoten);
// Whether an unbilled item lies anywhere below the node (a patient whose
// branch is not built yet answers from its rows).
bool HatPosition(const QTreeWidgetItem *Knoten);
// The items of the node's branch (the node itself when it is one), walked
// from the last child backwards, depth first.
std::vector<int> Positionen(const QTreeWidgetItem *Knoten);

// The order of two siblings: letters and patients by text (German collation,
// without regard to case); invoices before appointment groups, each newest
// first by date (undated invoices, drafts still being written, first), then
// by key; items by kind (patient items first, then appointment, treatment,
// interview items), then by code in natural order (core/NaturalOrder.h:
// 2 before 10.1), then by text. Between classes: by text.
bool KnotenVor(const QTreeWidgetItem *A, const QTreeWidgetItem *B);

// The tree with its five indexes. A whole selection is built as far as it
// shows: the letters at first, a letter's patients when the letter is opened,
// a patient's invoices and items when the patient is opened. Every lookup of
// a node (by key, patient, invoice, appointment or item) builds what it needs
// first, so that callers never see the difference; the rows waiting for their
// branch are kept here.
class TBaum
{
public:
    explicit TBaum(QTreeWidget *Tree);
    ~TBaum();

    QTreeWidget *Tree() const { return FTree; }

    // The image callback gives a node its icon from the patient images:
    // (node, image index).
    std::function<void(QTreeWidgetItem *, int)> OnBild;
    // The patient image of a patient item: (image of the patient node,
    // PatientenID) → image index.
    std::function<int(int, int)> OnPatientenpositionsBild;
    QString Waehrungsformat = QStringLiteral("#,##0.00");
    QString Waehrung = QStringLiteral("EUR");

    // Adds the rows (after emptying the tree and the indexes when Leeren),
    // then sorts the tree. Rows of a known node reuse it. Without emptying,
    // the new item nodes are made visible (their ancestors opened).
    void Laden(const std::vector<TZeile> &Zeilen, bool Leeren);
    // Builds the children of a letter or patient node that are still waiting
    // (nothing for other nodes or built ones); the tree's opening of a node
    // calls it.
    void Aufbauen(QTreeWidgetItem *Knoten);
    // Builds every waiting branch (before walking the whole tree).
    void AllesAufbauen();
    // Whether a node's children are still waiting.
    bool Wartet(const QTreeWidgetItem *Knoten) const;
    bool AllesGebaut() const { return FWartendeZeilen.isEmpty() && FWartendeBuchstaben.isEmpty(); }
    // One row; the node of the row (item, invoice or patient), not yet sorted.
    QTreeWidgetItem *Hinzufuegen(const TZeile &Zeile);
    void Sortieren();
    void Leeren();

    QTreeWidgetItem *Buchstabe(const QString &Text) const;
    QTreeWidgetItem *PatientKnoten(int PatientenID) const;
    QTreeWidgetItem *RechnungsKnoten(int RechnungsID) const;
    QTreeWidgetItem *TerminKnoten(int EinzelterminID) const;
    QTreeWidgetItem *PositionsKnoten(int PositionsID) const;

    // Removes the node with its branch and their index entries.
    void Entfernen(QTreeWidgetItem *Knoten);
    void KinderEntfernen(QTreeWidgetItem *Knoten);
    // Removes the patient's node; its letter goes when it has no patient left.
    void PatientEntfernen(int PatientenID);

    // Renews the text of a patient node (and the images of the patient's items).
    void PatientAendern(int PatientenID, const QString &Nachname, const QString &Vorname, int Bild);
    // Renews an invoice node's text and image.
    void RechnungAendern(QTreeWidgetItem *Knoten, const QDate &Rechnungsdatum, const QString &Rechnungsnummer,
                         const QVariant &Betrag, const QVariant &MwSt, bool Bezahlt,
                         const QString &Stornostand = QString());
    void PositionAendern(QTreeWidgetItem *Knoten, const QString &Verweis, double Faktor, const QVariant &Betrag,
                         const QVariant &MwSt);
    // Moves a group node under another patient as its last child (keeps it
    // expanded or not) and gives it the appointment's new date.
    void TerminVerschieben(QTreeWidgetItem *Gruppe, QTreeWidgetItem *Patient, const QDate &BeginnDatum);

    // The amounts of every node written again (the currency options changed).
    void BetraegeErneuern();

private:
    // A letter's patients in the order their first rows came.
    struct TWartenderBuchstabe
    {
        std::vector<int> Patienten;
    };
    QTreeWidgetItem *PatientAnlegen(const TZeile &Zeile);
    QTreeWidgetItem *BuchstabeAnlegen(const QString &Zeichen);
    void BuchstabeAufbauen(const QString &Zeichen);
    void PatientAufbauen(int PatientenID);
    // Forgets the waiting rows of a patient, or of a letter's patients.
    void WartendeVergessen(int PatientenID);
    // The row's invoice, appointment and item are built, no longer waiting.
    void NichtMehrWartend(const TZeile &Zeile);
    void WartendenBuchstabenVergessen(const QString &Zeichen);
    // The patient whose waiting rows hold the key (0: none).
    QTreeWidgetItem *Suchen(const TTreeIndex &Index, const QHash<int, int> &Wartend, int Key) const;
    QTreeWidgetItem *NeuerKnoten(QTreeWidgetItem *Parent, const QString &Text, int Schluessel, int PatientenID,
                                 int Art, int Bild);
    void SetzeBild(QTreeWidgetItem *Knoten, int Bild);
    void IndexAustragen(QTreeWidgetItem *Knoten);
    void SortiereKinder(QTreeWidgetItem *Parent);

    QTreeWidget *FTree;
    bool FSichtbarMachen = true;  // new item nodes open their ancestors
    bool FAbgekoppelt = false;    // new letters wait in FLoseWurzeln
    QList<QTreeWidgetItem *> FLoseWurzeln;
    std::unique_ptr<TTreeIndex> FRegisterIdx;
    std::unique_ptr<TTreeIndex> FParentIdx;
    std::unique_ptr<TTreeIndex> FMasterIdx[2];  // invoices, appointment groups
    std::unique_ptr<TTreeIndex> FDetailIdx;

    // Waiting rows: by patient in row order; the patients of the letters not
    // built yet; the patient of each waiting invoice, appointment and item.
    QHash<int, std::vector<TZeile>> FWartendeZeilen;
    QHash<QString, TWartenderBuchstabe> FWartendeBuchstaben;
    QHash<int, QString> FWartendePatienten;  // PatientenID → its letter, while the letter waits
    QHash<int, int> FWartendeRechnungen;
    QHash<int, int> FWartendeTermine;
    QHash<int, int> FWartendePositionen;
    QMetaObject::Connection FAufklappen;
};

} // namespace Rechnungsbaum
