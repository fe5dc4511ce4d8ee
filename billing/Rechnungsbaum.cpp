/*
 * Reads a practice's invoices and unbilled invoice items with one UNION query, shaped by the
 * chosen selection, and shows them in a QTreeWidget as letter, patient, invoice or appointment
 * group, and item. Each node keeps its record in item data roles, and TBaum keeps five key-to-node
 * indexes that every removal must clear through IndexAustragen before the node is deleted. A full
 * load builds only the letter nodes. It parks rows by patient and patients by letter in waiting
 * maps, and a node is built only when it is expanded or when a lookup asks for it. Amount texts
 * are formatted through a shared cache keyed by the amount's bits.
 */
#include "billing/Rechnungsbaum.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "clinical/PatientenAbfragen.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatenHelfer.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "core/KeloMessages.h"
#include "core/NaturalOrder.h"
#include "framework/KeloVarAVLTree.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <QHash>

#include <algorithm>
#include <cstring>

namespace Rechnungsbaum {

namespace {

// The record of a node lives in its own roles: nothing to free with the node.
constexpr int KeyRole = Qt::UserRole + 10;
// Each role is read back by the accessors below; a missing role reads as 0 or false, which is why
// a letter node has key, patient and kind 0.
constexpr int PatientRole = Qt::UserRole + 11;
constexpr int KindRole = Qt::UserRole + 12;
constexpr int ImageRole = Qt::UserRole + 13;
constexpr int DateRole = Qt::UserRole + 14;   // invoice date or appointment begin
constexpr int LabelRole = Qt::UserRole + 15;  // invoice number or item code
constexpr int GrossRole = Qt::UserRole + 16;  // the gross amount shown
constexpr int StornoRole = Qt::UserRole + 17; // "storniert durch …" / "Storno zu …", or nothing
constexpr int WaitingRole = Qt::UserRole + 18; // a letter or patient whose children are not built yet
constexpr int WaitingItemsRole = Qt::UserRole + 19; // a waiting patient with unbilled items

// The invoice columns (Typ 32) for a FROM clause that names Rechnungen R
// and Patienten P.
QString Rechnungsspalten()
{
    // The fifteen columns and their order must match Positionsteil's SELECT list, since the UNION
    // joins them by position and LiesZeile reads them by index.
    return QStringLiteral("SELECT P.PatientenID AS PatientenID, R.RechnungsID AS ID, R.Rechnungsdatum AS Datum, "
                          "R.Betrag AS Betrag, R.MwSt AS MwSt, R.Zahlungsdatum AS Zahlungsdatum, 0 AS EinzelterminID, "
                          "0 AS PositionsID, 0 AS FremdID, R.Rechnungsnummer AS Verweis, 32 AS Typ, 0 AS Faktor, "
                          "P.Nachname AS Nachname, P.Vorname AS Vorname, P.Geschlecht AS Geschlecht ");
}

// Only invoices from the date limit on; undated ones always.
const char *const Datumsbedingung = "(R.Rechnungsdatum IS NULL OR R.Rechnungsdatum >= :Datum)";

// The item part of one kind: unbilled items with their patient and, for
// the kinds of an appointment, the appointment's begin and key.
QString Positionsteil(int Typ, const QString &Bedingung)
{
    // By default an item hangs on an appointment: the kinds joined through Einzeltermine take the
    // appointment's begin and key, while a patient item gets NULL date and appointment 0.
    QString Von, Datum = QStringLiteral("E.BeginnDatum"), Termin = QStringLiteral("E.EinzelterminID"), Fremd;
    switch (Typ) {
    case Befragungsposition:
        Von = QStringLiteral("Rechnungspositionen RP INNER JOIN Befragungen B ON B.BefragungsID = RP.BefragungsID "
                             "INNER JOIN Einzeltermine E ON E.EinzelterminID = B.EinzelterminID "
                             "INNER JOIN Patienten P ON P.PatientenID = E.PatientenID");
        Fremd = QStringLiteral("RP.BefragungsID");
        break;
    case Behandlungsposition:
        Von = QStringLiteral("Rechnungspositionen RP INNER JOIN Behandlungen B ON B.BehandlungsID = RP.BehandlungsID "
                             "INNER JOIN Einzeltermine E ON E.EinzelterminID = B.EinzelterminID "
                             "INNER JOIN Patienten P ON P.PatientenID = E.PatientenID");
        Fremd = QStringLiteral("RP.BehandlungsID");
        break;
    case Terminposition:
        Von = QStringLiteral("Rechnungspositionen RP INNER JOIN Einzeltermine E ON E.EinzelterminID = RP.EinzelterminID "
                             "INNER JOIN Patienten P ON P.PatientenID = E.PatientenID");
        Fremd = QStringLiteral("RP.EinzelterminID");
        break;
    default:
        Von = QStringLiteral("Rechnungspositionen RP INNER JOIN Patienten P ON P.PatientenID = RP.PatientenID");
        Datum = QStringLiteral("NULL");
        Termin = QStringLiteral("0");
        Fremd = QStringLiteral("RP.PatientenID");
        break;
    }
    // Every item row carries -1 as its invoice ID, which Hinzufuegen takes as "no invoice" and so
    // files the item under its appointment or its patient.
    return QStringLiteral("SELECT P.PatientenID, -1, %1, RP.Betrag, RP.MwSt, NULL, %2, RP.PositionsID, %3, "
                          "RP.Verweis, %4, RP.Faktor, P.Nachname, P.Vorname, P.Geschlecht FROM %5 "
                          "WHERE RP.RechnungsID IS NULL%6")
        .arg(Datum, Termin, Fremd, QString::number(Typ), Von, Bedingung);
}

// Returns the four kinds in a fixed order, joined by UNION ALL, each with the same extra
// condition; that order is the order the final ORDER BY keeps for rows of equal date.
QString Positionsteile(const QString &Bedingung)
{
    QStringList Teile;
    for (int Typ : {Befragungsposition, Behandlungsposition, Terminposition, Patientenposition})
        Teile << Positionsteil(Typ, Bedingung);
    return Teile.join(QStringLiteral(" UNION ALL "));
}

// Builds the invoice part for the selection and, except for Offene, appends the unbilled items, so
// Offene shows invoices alone.
QString Sql(const TAbfrage &A)
{
    // The patient filter is added only for a positive PatientenID. A key of 0 or below selects no
    // single patient.
    const QString Patientenfilter = A.PatientenID > 0 ? QStringLiteral(" AND P.PatientenID = :PatientenID") : QString();
    const QString Datum = QString::fromLatin1(Datumsbedingung);
    QString Rechnungen, Positionen;
    switch (A.Auswahl) {
    // Selection flag 2 in Patientenauswahlen marks the chosen patients; items use the same flag
    // through a subquery.
    case TAuswahl::Ausgewaehlte:
        // A selected patient without invoices gives one row with ID null.
        Rechnungen = Rechnungsspalten() +
                     QStringLiteral("FROM (Patientenauswahlen PA INNER JOIN Patienten P ON P.PatientenID = PA.PatientenID) "
                                    "LEFT JOIN Rechnungen R ON R.PatientenID = P.PatientenID "
                                    "WHERE PA.Auswahl = 2 AND ") +
                     Datum + Patientenfilter;
        Positionen = Positionsteile(
            QStringLiteral(" AND P.PatientenID IN (SELECT PatientenID FROM Patientenauswahlen WHERE Auswahl = 2)") +
            Patientenfilter);
        break;
    // Invoices with a key above the given RechnungsID, plus every unbilled item. With RechnungsID
    // taken from LetzteRechnungsID, only invoices written since then appear.
    case TAuswahl::Ausstehende:
        Rechnungen = Rechnungsspalten() +
                     QStringLiteral("FROM Rechnungen R INNER JOIN Patienten P ON P.PatientenID = R.PatientenID "
                                    "WHERE R.RechnungsID > :RechnungsID AND ") +
                     Datum + Patientenfilter;
        Positionen = Positionsteile(Patientenfilter);
        break;
    case TAuswahl::Offene:
        Rechnungen = Rechnungsspalten() +
                     QStringLiteral("FROM Rechnungen R INNER JOIN Patienten P ON P.PatientenID = R.PatientenID "
                                    "WHERE R.Zahlungsdatum IS NULL AND ") +
                     Datum + Patientenfilter;
        break;
    // The LEFT JOIN keeps a patient without invoices. The "IS NULL" branch of the date condition
    // is what lets that row, whose R columns are all null, pass the WHERE.
    case TAuswahl::Patient:
        Rechnungen = Rechnungsspalten() +
                     QStringLiteral("FROM Patienten P LEFT JOIN Rechnungen R ON R.PatientenID = P.PatientenID "
                                    "WHERE P.PatientenID = :PatientenID AND ") +
                     Datum;
        Positionen = Positionsteile(QStringLiteral(" AND P.PatientenID = :PatientenID"));
        break;
    }
    // The ORDER BY positions name the first SELECT's columns: 3 date, 2 invoice ID, 11 kind, 8
    // item key, 1 patient.
    QString Text = Rechnungen;
    if (!Positionen.isEmpty())
        Text += QStringLiteral(" UNION ALL ") + Positionen;
    // By date and invoice, then fully: the rows of equal date (every item
    // has ID -1) come in the order the parts are listed and by key within a
    // part, as the parts' own walks gave them before, so that the tree's
    // stable sorts (patients of equal name, items of equal code) see the
    // same order whichever index the engine walks.
    return Text + QStringLiteral(" ORDER BY 3, 2, 11, 8, 1");
}

// A null field becomes an invalid QDate, which DatumText turns into an empty text and the sort
// treats as undated.
QDate AlsDatum(const TField *F)
{
    return F->IsNull() ? QDate() : F->AsDate();
}

QVariant AlsWert(const TField *F)
{
    return F->IsNull() ? QVariant() : F->Value();
}

// Reads by position in the column order Rechnungsspalten and Positionsteil share. A null invoice
// ID stays an invalid QVariant, so later code can tell a patient-only row from an invoice or item
// row.
TZeile LiesZeile(TADOQuery &Q)
{
    TZeile Z;
    Z.PatientenID = Q.Fields(0)->AsInteger();
    Z.ID = Q.Fields(1)->IsNull() ? QVariant() : QVariant(Q.Fields(1)->AsInteger());
    Z.Datum = AlsDatum(Q.Fields(2));
    Z.Betrag = AlsWert(Q.Fields(3));
    Z.MwSt = AlsWert(Q.Fields(4));
    Z.Zahlungsdatum = AlsDatum(Q.Fields(5));
    Z.EinzelterminID = Q.Fields(6)->AsInteger();
    Z.PositionsID = Q.Fields(7)->AsInteger();
    Z.FremdID = Q.Fields(8)->AsInteger();
    Z.Verweis = Q.Fields(9)->AsString();
    Z.Typ = Q.Fields(10)->AsInteger();
    Z.Faktor = Q.Fields(11)->AsFloat();
    Z.Nachname = Q.Fields(12)->AsString();
    Z.Vorname = Q.Fields(13)->AsString();
    Z.Geschlecht = AlsWert(Q.Fields(14));
    return Z;
}

// One collator, built on first use and shared by every comparison. Numeric mode orders "Name 2"
// before "Name 10", and case is ignored.
const QCollator &Sortierung()
{
    static const QCollator C = [] {
        QCollator K(QLocale(QLocale::German, QLocale::Germany));
        K.setCaseSensitivity(Qt::CaseInsensitive);
        K.setNumericMode(true);
        return K;
    }();
    return C;
}

// Ranks a node for sorting: -1 for kind 0 or below (letters, or no node), 0 for kinds below
// Rechnung, 1 from Rechnung up to below Befragungsposition (invoices and appointment groups), 2
// for the item kinds.
int Klasse(const QTreeWidgetItem *K)
{
    const int A = Art(K);
    if (A <= 0)
        return -1;
    if (A < Rechnung)
        return 0;
    return A < Befragungsposition ? 1 : 2;
}

QString DatumText(const QDate &D)
{
    // An undated invoice or appointment gives an empty text. LeerAlsTermin then replaces it when
    // nothing else is joined to it.
    if (!D.isValid())
        return QString();
    int Jahr = 0, Monat = 0, Tag = 0;
    D.getDate(&Jahr, &Monat, &Tag);
    // Written by hand: every invoice and appointment of a selection shows
    // its date, and QDate::toString reads its format anew each time.
    if (Jahr < 1 || Jahr > 9999)
        return D.toString(QStringLiteral("dd.MM.yyyy"));
    const auto Ziffer = [](int Wert) { return QChar(u'0' + Wert); };
    // Day 7 and month 3 give "07.03." followed by the year's four digits, zero-padded, so the text
    // always has ten characters.
    const QChar Zeichen[10] = {Ziffer(Tag / 10),           Ziffer(Tag % 10),          u'.', Ziffer(Monat / 10),
                               Ziffer(Monat % 10),         u'.',                      Ziffer(Jahr / 1000),
                               Ziffer(Jahr / 100 % 10),    Ziffer(Jahr / 10 % 10),    Ziffer(Jahr % 10)};
    return QString(Zeichen, 10);
}

QString LeerAlsTermin(const QString &Text)
{
    // Keeps a node from showing a blank text by substituting a resource text when the joined text
    // is empty.
    return Text.isEmpty() ? LoadResourceText(40) : Text;
}

} // namespace

// Runs the selection's query, reads every row, and then marks invoices settled by cancellation.
std::vector<TZeile> Lesen(TADOConnection &Verbindung, const TAbfrage &Abfrage)
{
    TADOQuery Q(&Verbindung);
    Q.SetSQL(Sql(Abfrage), TSqlDialect::SQLite);
    // An invalid limit binds a fixed early date, so the parameter is always a date and, in effect,
    // no lower limit applies.
    Q.Parameters().SetValues(QStringLiteral("Datum"), Abfrage.Datum.isValid() ? Abfrage.Datum : QDate(1899, 12, 30));
    Q.Parameters().SetValues(QStringLiteral("RechnungsID"), Abfrage.RechnungsID);
    Q.Parameters().SetValues(QStringLiteral("PatientenID"), Abfrage.PatientenID);
    Q.Open();
    std::vector<TZeile> Zeilen;
    // RecordCount only sizes the reservation; the loop reads until Eof.
    Zeilen.reserve(static_cast<size_t>(Q.RecordCount()));
    for (Q.First(); !Q.Eof(); Q.Next())
        Zeilen.push_back(LiesZeile(Q));
    Q.Close();
    // A cancelled invoice and its cancellation are settled: they show so,
    // and "Offene" leaves them out. Finding the cancellations reads every
    // invoice of the practice, so rows without an invoice (the unbilled
    // items of "Ausstehende", most often) do without.
    const bool Rechnungen = std::any_of(Zeilen.begin(), Zeilen.end(), [](const TZeile &Z) {
        // An invoice row has kind Rechnung and a non-null ID. A patient-only row of a LEFT JOIN
        // also has that kind, but its ID is null.
        return Z.Typ == Rechnung && Z.ID.isValid() && !Z.ID.isNull();
    });
    if (!Rechnungen)
        return Zeilen;
    // Invoices absent from the cancellation map get a default state, whose Text is taken as-is;
    // only a non-empty text marks a row as settled.
    const QHash<int, Rechnungsbuchung::TStornostand> Stornos = Rechnungsbuchung::Stornostaende(Verbindung);
    if (!Stornos.isEmpty()) {
        for (TZeile &Z : Zeilen)
            if (Z.Typ == Rechnung && Z.ID.isValid() && !Z.ID.isNull())
                Z.Stornostand = Stornos.value(Z.ID.toInt()).Text();
        // Offene drops every row whose cancellation text is not empty. This is safe here because
        // Offene reads no item rows, so only invoices can carry that text.
        if (Abfrage.Auswahl == TAuswahl::Offene)
            Zeilen.erase(std::remove_if(Zeilen.begin(), Zeilen.end(),
                                        [](const TZeile &Z) { return !Z.Stornostand.isEmpty(); }),
                         Zeilen.end());
    }
    return Zeilen;
}

// Re-reads one unbilled item by its key through the same four-part query the tree is built from.
// It returns false, leaving Zeile untouched, if the item is gone or already billed.
bool PositionLesen(TADOConnection &Verbindung, int PositionsID, TZeile &Zeile)
{
    TADOQuery Q(&Verbindung);
    // The server wants every subquery of a FROM named (PostgreSQL before 16
    // refuses the statement otherwise); SQLite takes the name as well.
    Q.SetSQL(QStringLiteral("SELECT * FROM (") + Positionsteile(QStringLiteral(" AND RP.PositionsID = :PositionsID")) +
                 QStringLiteral(") AS Posten LIMIT 1"),
             TSqlDialect::SQLite);
    Q.Parameters().SetValues(QStringLiteral("PositionsID"), PositionsID);
    Q.Open();
    const bool Gefunden = !Q.Eof();
    if (Gefunden)
        Zeile = LiesZeile(Q);
    Q.Close();
    return Gefunden;
}

// Max over an empty table gives one NULL row, which AsInteger reads as 0 here. Eof guards the case
// of no row at all.
int LetzteRechnungsID(TADOConnection &Verbindung)
{
    TADOQuery Q(&Verbindung);
    Q.SetSQL(QStringLiteral("SELECT Max(Rechnungen.RechnungsID) as RechnungsID FROM Rechnungen"));
    Q.Open();
    const int ID = Q.Eof() ? 0 : Q.Fields(0)->AsInteger();
    Q.Close();
    return ID;
}

// Returns an invalid date for a full display, meaning no limit. Otherwise it returns today minus
// the configured days: "30" gives Heute minus 30 days, while "abc", "-5" or an empty value fall
// back to StandardAngezeigteTage.
QDate Datumsgrenze(bool VollstaendigeAnzeige, const QVariant &AngezeigteTage, const QDate &Heute)
{
    if (VollstaendigeAnzeige)
        return QDate();
    bool Zahl = false;
    int Tage = AngezeigteTage.toString().trimmed().toInt(&Zahl);
    if (!Zahl || Tage < 0)
        Tage = StandardAngezeigteTage;
    return Heute.addDays(-Tage);
}

QString Betragstext(double Betrag, const QString &Format, const QString &Waehrung)
{
    // A selection of every patient writes some 17,000 amounts, most of them
    // the few prices of the practice's cost types: each distinct amount is
    // formatted once (reading the format is most of the work). Invoice sums
    // vary more (some 5,000 distinct ones among 15,000 invoices of 10,000
    // patients), so the cache holds that many before it starts afresh.
    static QString CacheFormat, CacheWaehrung;
    static QHash<quint64, QString> Cache;
    // An empty format means the default currency format. The cache stores the effective format, so
    // switching between empty and the default text explicitly does not clear it.
    const QString Wirksam = Format.isEmpty() ? KeloCurrency::DefaultCurrencyFormat() : Format;
    // A change of format or currency invalidates every cached text. Past 16384 entries the cache
    // is emptied and refilled, rather than trimmed.
    if (Wirksam != CacheFormat || Waehrung != CacheWaehrung || Cache.size() > 16384) {
        Cache.clear();
        CacheFormat = Wirksam;
        CacheWaehrung = Waehrung;
    }
    // The double's raw bits are the key, so equal values share a text, but 0.0 and -0.0 are
    // distinct keys.
    quint64 Bits = 0;
    std::memcpy(&Bits, &Betrag, sizeof Bits);
    auto It = Cache.constFind(Bits);
    if (It != Cache.constEnd())
        return *It;
    const QString Text = KeloCurrency::MoneyText(Betrag, Wirksam, Waehrung);
    Cache.insert(Bits, Text);
    return Text;
}

// An invoice's MwSt is an amount: net and tax are each turned into whole cents and added. Null or
// invalid parts count as 0, so 100.00 net with 19.00 tax gives 11900 cents, shown as 119.00.
double Rechnungsbrutto(const QVariant &Betrag, const QVariant &MwSt)
{
    const qint64 Netto = Betrag.isNull() || !Betrag.isValid() ? 0 : Cent::FromAmount(Betrag.toDouble());
    const qint64 Steuer = MwSt.isNull() || !MwSt.isValid() ? 0 : Cent::FromAmount(MwSt.toDouble());
    return Cent::ToAmount(Netto + Steuer);
}

// An item's MwSt is a rate. The net comes from the item's own factor-and-amount rule in cents, and
// the rate, in thousandths (19 becoming 19000), adds Netto·Satz/100000 rounded: 1000 cents at 19
// give 190, making 11.90.
double Positionsbrutto(double Faktor, const QVariant &Betrag, const QVariant &MwSt)
{
    TRechnungsposition P;
    P.Faktor = Faktor;
    P.Betrag = Betrag.isNull() || !Betrag.isValid() ? 0.0 : Betrag.toDouble();
    const qint64 Netto = P.GesamtCent();
    const qint64 Satz = MwSt.isNull() || !MwSt.isValid() ? 0 : Cent::Thousandths(MwSt.toDouble());
    return Cent::ToAmount(Netto + Cent::MulDivRound(Netto, Satz, 100000));
}

// Date, trimmed number and amount are joined in that order. The cancellation text is joined by the
// callers, not here.
QString Rechnungstext(const QDate &Rechnungsdatum, const QString &Rechnungsnummer, double Brutto, const QString &Format,
                      const QString &Waehrung)
{
    return LeerAlsTermin(
        JoinNames(JoinNames(DatumText(Rechnungsdatum), Rechnungsnummer.trimmed()), Betragstext(Brutto, Format, Waehrung)));
}

QString Termintext(const QDate &BeginnDatum)
{
    return LeerAlsTermin(DatumText(BeginnDatum));
}

QString Positionstext(const QString &Verweis, double Brutto, const QString &Format, const QString &Waehrung)
{
    return LeerAlsTermin(JoinNames(Verweis.trimmed(), Betragstext(Brutto, Format, Waehrung)));
}

// The key is the invoice, appointment, item or patient key depending on the kind; it is 0 for
// letters and for no node.
int Schluessel(const QTreeWidgetItem *K)
{
    return K ? K->data(0, KeyRole).toInt() : 0;
}

int PatientenID(const QTreeWidgetItem *K)
{
    return K ? K->data(0, PatientRole).toInt() : 0;
}

int Art(const QTreeWidgetItem *K)
{
    return K ? K->data(0, KindRole).toInt() : 0;
}

int Bild(const QTreeWidgetItem *K)
{
    // -1 for no node, unlike the other accessors, which give 0.
    return K ? K->data(0, ImageRole).toInt() : -1;
}

// A waiting patient answers from the flag BuchstabeAufbauen stored, so asking does not build the
// branch. A built node searches its subtree and stops at the first item found.
bool HatPosition(const QTreeWidgetItem *K)
{
    if (!K)
        return false;
    if (K->data(0, WaitingRole).toBool())
        return K->data(0, WaitingItemsRole).toBool();
    for (int I = 0; I < K->childCount(); ++I) {
        const QTreeWidgetItem *Kind = K->child(I);
        if (IstPosition(Kind) || HatPosition(Kind))
            return true;
    }
    return false;
}

// Collects the keys of a node and its built subtree, visiting children from last to first. Within
// a level the order is therefore the reverse of the display, and waiting branches add nothing.
std::vector<int> Positionen(const QTreeWidgetItem *K)
{
    std::vector<int> IDs;
    if (!K)
        return IDs;
    if (IstPosition(K))
        IDs.push_back(Schluessel(K));
    for (int I = K->childCount() - 1; I >= 0; --I) {
        const std::vector<int> Unten = Positionen(K->child(I));
        IDs.insert(IDs.end(), Unten.begin(), Unten.end());
    }
    return IDs;
}

// The strict ordering for stable sorts. Letters use GruppeVor, other mixed or patient pairs use
// the German collation of the text, invoices and appointment groups sort by kind, then date, then
// key, and items sort by kind, then code, then text.
bool KnotenVor(const QTreeWidgetItem *A, const QTreeWidgetItem *B)
{
    const int KA = Klasse(A), KB = Klasse(B);
    if (KA != KB || KA <= 0) {
        if (KA == -1 && KB == -1)
            return GruppeVor(A->text(0), B->text(0));
        return Sortierung().compare(A->text(0), B->text(0)) < 0;
    }
    const int AA = Art(A), AB = Art(B);
    if (KA == 1) {
        if (AA != AB)
            return AA < AB;  // invoices before appointment groups
        const QDate DA = A->data(0, DateRole).toDate(), DB = B->data(0, DateRole).toDate();
        if (DA != DB) {
            if (!DA.isValid() || !DB.isValid())
                return !DA.isValid();  // undated first
            return DA > DB;  // newest first
        }
        return Schluessel(A) < Schluessel(B);
    }
    // Between item kinds the larger kind value comes first, the reverse of the invoice rule above.
    if (AA != AB)
        return AA > AB;
    // Items of one kind by their code as a fee list orders it (2 before
    // 10.1), then by the rest of their text.
    if (const int Code = NaturalCompare(A->data(0, LabelRole).toString(), B->data(0, LabelRole).toString()))
        return Code < 0;
    return Sortierung().compare(A->text(0), B->text(0)) < 0;
}

// --- TBaum ---------------------------------------------------------------------------------------

TBaum::TBaum(QTreeWidget *Tree)
    : FTree(Tree), FRegisterIdx(std::make_unique<TTreeIndex>(Tree)), FParentIdx(std::make_unique<TTreeIndex>(Tree)),
      FMasterIdx{std::make_unique<TTreeIndex>(Tree), std::make_unique<TTreeIndex>(Tree)},
      FDetailIdx(std::make_unique<TTreeIndex>(Tree))
{
    // Expanding a waiting letter or patient builds its children; every other expansion does
    // nothing in Aufbauen.
    FAufklappen = QObject::connect(Tree, &QTreeWidget::itemExpanded, Tree, [this](QTreeWidgetItem *Knoten) {
        Aufbauen(Knoten);
    });
}

TBaum::~TBaum()
{
    // Disconnecting first keeps an expansion during teardown from building into a tree whose
    // indexes are being cleared.
    QObject::disconnect(FAufklappen);
    // The indexes go while the nodes they name still exist.
    FRegisterIdx->Clear();
    FParentIdx->Clear();
    FMasterIdx[0]->Clear();
    FMasterIdx[1]->Clear();
    FDetailIdx->Clear();
}

void TBaum::Leeren()
{
    // Indexes and waiting maps are emptied before clear() deletes the nodes, so no index names a
    // deleted item and no lookup builds a parked patient afterwards.
    FRegisterIdx->Clear();
    FParentIdx->Clear();
    FMasterIdx[0]->Clear();
    FMasterIdx[1]->Clear();
    FDetailIdx->Clear();
    FWartendeZeilen.clear();
    FWartendeBuchstaben.clear();
    FWartendePatienten.clear();
    FWartendeRechnungen.clear();
    FWartendeTermine.clear();
    FWartendePositionen.clear();
    FTree->clear();
}

// The lookups build what they name: the callers keep seeing the whole
// selection, the window merely pays for the branches it touches.
QTreeWidgetItem *TBaum::Buchstabe(const QString &Text) const { return FRegisterIdx->GetTreeNode(Text); }

// Builds the patient's waiting letter on demand; const_cast lets the const lookups create the
// nodes they return. An unknown ID gives nullptr.
QTreeWidgetItem *TBaum::PatientKnoten(int ID) const
{
    if (QTreeWidgetItem *Knoten = FParentIdx->GetTreeNode(ID))
        return Knoten;
    const auto Wartend = FWartendePatienten.constFind(ID);
    if (Wartend == FWartendePatienten.constEnd())
        return nullptr;
    const_cast<TBaum *>(this)->BuchstabeAufbauen(*Wartend);
    return FParentIdx->GetTreeNode(ID);
}

// Shared by the invoice, appointment and item lookups. On a miss it builds the patient the waiting
// map records for the key, then looks again, and it gives nullptr for a key neither built nor
// waiting.
QTreeWidgetItem *TBaum::Suchen(const TTreeIndex &Index, const QHash<int, int> &Wartend, int Key) const
{
    if (QTreeWidgetItem *Knoten = Index.GetTreeNode(Key))
        return Knoten;
    const auto Patient = Wartend.constFind(Key);
    if (Patient == Wartend.constEnd())
        return nullptr;
    const_cast<TBaum *>(this)->PatientAufbauen(*Patient);
    return Index.GetTreeNode(Key);
}

QTreeWidgetItem *TBaum::RechnungsKnoten(int ID) const { return Suchen(*FMasterIdx[0], FWartendeRechnungen, ID); }
QTreeWidgetItem *TBaum::TerminKnoten(int ID) const { return Suchen(*FMasterIdx[1], FWartendeTermine, ID); }
QTreeWidgetItem *TBaum::PositionsKnoten(int ID) const { return Suchen(*FDetailIdx, FWartendePositionen, ID); }

bool TBaum::Wartet(const QTreeWidgetItem *Knoten) const
{
    return Knoten && Knoten->data(0, WaitingRole).toBool();
}

// Stores the image and recolours by kind: item kinds and groups (every kind above Rechnung) green,
// invoices with image 7 red, and others reset to the default brush. OnBild, if set, sees every
// change.
void TBaum::SetzeBild(QTreeWidgetItem *Knoten, int Bild)
{
    Knoten->setData(0, ImageRole, Bild);
    // Items and groups green, unpaid invoices red, the rest in the tree's colour.
    const int A = Art(Knoten);
    if (A > Rechnung)
        Knoten->setForeground(0, QBrush(QColor(0x00, 0x80, 0x00)));
    else if (A == Rechnung && Bild == 7)
        Knoten->setForeground(0, QBrush(Qt::red));
    else
        Knoten->setData(0, Qt::ForegroundRole, QVariant());
    if (OnBild)
        OnBild(Knoten, Bild);
}

// During a full load top-level nodes are collected in FLoseWurzeln instead of being added one by
// one, so Laden can sort them and add them in one batch.
QTreeWidgetItem *TBaum::NeuerKnoten(QTreeWidgetItem *Parent, const QString &Text, int Key, int Patient, int Kind,
                                    int Image)
{
    auto *Knoten = new QTreeWidgetItem(QStringList(Text));
    Knoten->setData(0, KeyRole, Key);
    Knoten->setData(0, PatientRole, Patient);
    Knoten->setData(0, KindRole, Kind);
    if (Parent)
        Parent->addChild(Knoten);
    else if (FAbgekoppelt)
        FLoseWurzeln.append(Knoten);
    else
        FTree->addTopLevelItem(Knoten);
    SetzeBild(Knoten, Image);
    return Knoten;
}

QTreeWidgetItem *TBaum::BuchstabeAnlegen(const QString &Zeichen)
{
    // A letter is created when missing. An existing waiting letter is built first, so its parked
    // patients and the new one end up merged and sorted.
    QTreeWidgetItem *Register = FRegisterIdx->GetTreeNode(Zeichen);
    if (!Register) {
        Register = NeuerKnoten(nullptr, Zeichen, 0, 0, 0, 0);
        FRegisterIdx->Add(Zeichen, Register);
    } else if (FWartendeBuchstaben.contains(Zeichen)) {
        // A patient joins a letter only after the letter's own.
        BuchstabeAufbauen(Zeichen);
    }
    return Register;
}

QTreeWidgetItem *TBaum::PatientAnlegen(const TZeile &Z)
{
    // The letter is the joined name's first character in upper case; an empty name files under an
    // empty letter text.
    const QString Text = JoinNames(Z.Nachname, Z.Vorname);
    QTreeWidgetItem *Register = BuchstabeAnlegen(Text.left(1).toUpper());
    QTreeWidgetItem *Patient =
        NeuerKnoten(Register, Text, Z.PatientenID, Z.PatientenID, TArt::Patient, PatientenBild(Z.Geschlecht));
    FParentIdx->Add(Z.PatientenID, Patient);
    return Patient;
}

// Adds one row, reusing any invoice, appointment or item node already indexed, so a repeated row
// creates nothing new. It returns the deepest node the row names.
QTreeWidgetItem *TBaum::Hinzufuegen(const TZeile &Z)
{
    // A row of a patient still waiting joins the patient's built branch.
    if (FWartendeZeilen.contains(Z.PatientenID))
        PatientAufbauen(Z.PatientenID);
    QTreeWidgetItem *Patient = PatientKnoten(Z.PatientenID);
    if (!Patient)
        Patient = PatientAnlegen(Z);
    if (Z.ID.isNull() || !Z.ID.isValid())
        return Patient;
    QTreeWidgetItem *Oben = nullptr;
    const int ID = Z.ID.toInt();
    // Positive IDs are invoices. Item rows carry -1 and go to their appointment group when they
    // have one, otherwise straight under the patient.
    if (ID > 0) {
        Oben = FMasterIdx[0]->GetTreeNode(ID);
        if (!Oben) {
            const double Brutto = Rechnungsbrutto(Z.Betrag, Z.MwSt);
            Oben = NeuerKnoten(Patient,
                               JoinNames(Rechnungstext(Z.Datum, Z.Verweis, Brutto, Waehrungsformat, Waehrung),
                                         Z.Stornostand),
                               ID, Z.PatientenID, Rechnung,
                               Z.Zahlungsdatum.isValid() || !Z.Stornostand.isEmpty() ? 8 : 7);
            Oben->setData(0, StornoRole, Z.Stornostand);
            Oben->setData(0, DateRole, Z.Datum);
            Oben->setData(0, LabelRole, Z.Verweis);
            // The gross amount and the date, number and cancellation roles let BetraegeErneuern
            // rebuild the text without the database.
            Oben->setData(0, GrossRole, Brutto);
            FMasterIdx[0]->Add(ID, Oben);
        }
    } else if (Z.EinzelterminID > 0) {
        Oben = FMasterIdx[1]->GetTreeNode(Z.EinzelterminID);
        if (!Oben) {
            Oben = NeuerKnoten(Patient, Termintext(Z.Datum), Z.EinzelterminID, Z.PatientenID, Termingruppe, 5);
            Oben->setData(0, DateRole, Z.Datum);
            FMasterIdx[1]->Add(Z.EinzelterminID, Oben);
        }
    }
    if (Z.PositionsID <= 0)
        return Oben ? Oben : Patient;
    QTreeWidgetItem *Position = FDetailIdx->GetTreeNode(Z.PositionsID);
    if (!Position) {
        // An item without an invoice or appointment above it is treated as a patient item,
        // whatever kind its row named.
        const int Typ = Oben ? Z.Typ : Patientenposition;
        int Image = 0;
        switch (Typ) {
        case Befragungsposition: Image = 16; break;
        case Behandlungsposition: Image = 17; break;
        case Terminposition: Image = 14; break;
        default:
            // A patient item takes the patient's current image, passed through
            // OnPatientenpositionsBild when that hook is set.
            Image = OnPatientenpositionsBild ? OnPatientenpositionsBild(Bild(Patient), Z.PatientenID) : Bild(Patient);
            break;
        }
        const double Brutto = Positionsbrutto(Z.Faktor, Z.Betrag, Z.MwSt);
        Position = NeuerKnoten(Oben ? Oben : Patient, Positionstext(Z.Verweis, Brutto, Waehrungsformat, Waehrung),
                               Z.PositionsID, Z.PatientenID, Typ, Image);
        Position->setData(0, LabelRole, Z.Verweis);
        Position->setData(0, GrossRole, Brutto);
        FDetailIdx->Add(Z.PositionsID, Position);
        // Only when the caller asks: every ancestor of a newly made item is expanded so the item
        // is visible.
        if (FSichtbarMachen)
            for (QTreeWidgetItem *P = Position->parent(); P; P = P->parent())
                P->setExpanded(true);
    }
    return Position;
}

// Loads rows with painting off and signals blocked, so itemExpanded cannot fire mid-load. Leeren
// chooses between a fresh lazy load and adding to the current tree.
void TBaum::Laden(const std::vector<TZeile> &Zeilen, bool Leeren)
{
    const bool Updates = FTree->updatesEnabled();
    FTree->setUpdatesEnabled(false);
    {
        const QSignalBlocker Blocker(FTree);
        if (Leeren) {
            this->Leeren();
            // A whole selection opens collapsed, so only its letters are
            // built now: the rows wait by patient, the patients by letter,
            // each in the order the rows came, until their node is opened
            // or asked for (a practice of 100,000 patients would otherwise
            // build and sort every node before the window shows).
            FAbgekoppelt = true;
            for (const TZeile &Z : Zeilen) {
                // operator[] creates the patient's list, so the first row of each patient, and
                // only that row, registers its letter and its waiting entry.
                std::vector<TZeile> &Eigene = FWartendeZeilen[Z.PatientenID];
                if (Eigene.empty()) {
                    const QString Zeichen = JoinNames(Z.Nachname, Z.Vorname).left(1).toUpper();
                    if (!FRegisterIdx->GetTreeNode(Zeichen)) {
                        QTreeWidgetItem *Register = NeuerKnoten(nullptr, Zeichen, 0, 0, 0, 0);
                        Register->setData(0, WaitingRole, true);
                        Register->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                        FRegisterIdx->Add(Zeichen, Register);
                    }
                    FWartendeBuchstaben[Zeichen].Patienten.push_back(Z.PatientenID);
                    FWartendePatienten.insert(Z.PatientenID, Zeichen);
                }
                Eigene.push_back(Z);
                if (Z.ID.isNull() || !Z.ID.isValid())
                    continue;
                // Each invoice, appointment and item key remembers its patient, so Suchen can
                // build just that patient when the key is asked for.
                if (const int ID = Z.ID.toInt(); ID > 0)
                    FWartendeRechnungen.insert(ID, Z.PatientenID);
                else if (Z.EinzelterminID > 0)
                    FWartendeTermine.insert(Z.EinzelterminID, Z.PatientenID);
                if (Z.PositionsID > 0)
                    FWartendePositionen.insert(Z.PositionsID, Z.PatientenID);
            }
            // Only letters exist at this point; they are sorted with KnotenVor and added as one
            // batch.
            std::stable_sort(FLoseWurzeln.begin(), FLoseWurzeln.end(), KnotenVor);
            FTree->addTopLevelItems(FLoseWurzeln);
            FLoseWurzeln.clear();
            FAbgekoppelt = false;
        } else {
            // The items of one branch loaded again are shown.
            for (const TZeile &Z : Zeilen)
                Hinzufuegen(Z);
            // Re-sorts the whole tree while keeping open nodes and the current item, since rows
            // may have landed in branches built long before.
            Sortieren();
        }
    }
    FTree->setUpdatesEnabled(Updates);
}

// Ignores nodes that are not waiting, so a repeated expansion or a call on a built node does
// nothing.
void TBaum::Aufbauen(QTreeWidgetItem *Knoten)
{
    if (!Wartet(Knoten))
        return;
    if (Art(Knoten) == TArt::Patient)
        PatientAufbauen(Schluessel(Knoten));
    else if (Art(Knoten) == 0)
        BuchstabeAufbauen(Knoten->text(0));
}

// Keys are copied first because building erases entries. Letters go first so that every patient
// node exists before its rows are built.
void TBaum::AllesAufbauen()
{
    const QList<QString> Buchstaben = FWartendeBuchstaben.keys();
    for (const QString &Zeichen : Buchstaben)
        BuchstabeAufbauen(Zeichen);
    const QList<int> Patienten = FWartendeZeilen.keys();
    for (int ID : Patienten)
        PatientAufbauen(ID);
}

void TBaum::BuchstabeAufbauen(const QString &Zeichen)
{
    const auto Eintrag = FWartendeBuchstaben.find(Zeichen);
    if (Eintrag == FWartendeBuchstaben.end())
        return;
    // The entry is taken out before building, so a re-entrant call for the same letter finds
    // nothing and returns.
    const std::vector<int> Patienten = std::move(Eintrag->Patienten);
    FWartendeBuchstaben.erase(Eintrag);
    QTreeWidgetItem *Register = FRegisterIdx->GetTreeNode(Zeichen);
    if (!Register)
        return;
    // The patients are made beside the view and handed over sorted. Their
    // order is the one KnotenVor gives (the German collation of the text),
    // compared by sort keys: the collator reads each name once instead of
    // at every comparison.
    struct TEintrag
    {
        QCollatorSortKey Schluessel;
        QTreeWidgetItem *Knoten;
    };
    std::vector<TEintrag> Neu;
    Neu.reserve(Patienten.size());
    for (int ID : Patienten) {
        // The patient no longer waits for its letter: PatientKnoten now finds it in FParentIdx.
        FWartendePatienten.remove(ID);
        const auto Zeilen = FWartendeZeilen.find(ID);
        if (Zeilen == FWartendeZeilen.end() || Zeilen->empty())
            continue;
        const TZeile &Erste = Zeilen->front();
        const QString Text = JoinNames(Erste.Nachname, Erste.Vorname);
        auto *Patient = new QTreeWidgetItem(QStringList(Text));
        Patient->setData(0, KeyRole, ID);
        Patient->setData(0, PatientRole, ID);
        Patient->setData(0, KindRole, int(TArt::Patient));
        SetzeBild(Patient, PatientenBild(Erste.Geschlecht));
        FParentIdx->Add(ID, Patient);
        // Only rows with a non-null ID can make children. A patient with none keeps no waiting
        // rows and shows no expander.
        bool Kinder = false, Positionen = false;
        for (const TZeile &Z : *Zeilen) {
            if (Z.ID.isNull() || !Z.ID.isValid())
                continue;
            Kinder = true;
            // Unbilled items (ID 0 or below with an item key) set the flag HatPosition reads while
            // the patient waits.
            if (Z.ID.toInt() <= 0 && Z.PositionsID > 0)
                Positionen = true;
        }
        if (Kinder) {
            Patient->setData(0, WaitingRole, true);
            Patient->setData(0, WaitingItemsRole, Positionen);
            Patient->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        } else {
            FWartendeZeilen.erase(Zeilen);
        }
        Neu.push_back({Sortierung().sortKey(Text), Patient});
    }
    std::stable_sort(Neu.begin(), Neu.end(),
                     [](const TEintrag &A, const TEintrag &B) { return A.Schluessel.compare(B.Schluessel) < 0; });
    QList<QTreeWidgetItem *> Knoten;
    Knoten.reserve(qsizetype(Neu.size()));
    for (const TEintrag &E : Neu)
        Knoten.append(E.Knoten);
    Register->setData(0, WaitingRole, QVariant());
    Register->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // A letter that already has children, such as a patient moved in by PatientAendern, is merged
    // and sorted anew. SortiereKinder also sorts everything below it.
    if (Register->childCount() == 0) {
        Register->addChildren(Knoten);
    } else {
        Register->addChildren(Knoten);
        SortiereKinder(Register);
    }
}

void TBaum::PatientAufbauen(int ID)
{
    // The letter is built first because the patient's node is created only by its letter.
    if (const auto Buchstabe = FWartendePatienten.constFind(ID); Buchstabe != FWartendePatienten.constEnd())
        BuchstabeAufbauen(*Buchstabe);
    const auto Eintrag = FWartendeZeilen.find(ID);
    if (Eintrag == FWartendeZeilen.end())
        return;
    // The rows are moved out and erased before adding. Hinzufuegen calls back here while an entry
    // exists, so keeping it would recurse.
    const std::vector<TZeile> Zeilen = std::move(*Eintrag);
    FWartendeZeilen.erase(Eintrag);
    QTreeWidgetItem *Patient = FParentIdx->GetTreeNode(ID);
    if (!Patient)
        return;
    Patient->setData(0, WaitingRole, QVariant());
    Patient->setData(0, WaitingItemsRole, QVariant());
    Patient->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // The branch is built as the whole selection built it before: the
    // patient's rows in their order, then its children sorted.
    const bool Sichtbar = FSichtbarMachen;
    // Building a branch must not expand the items it makes, whatever mode the caller set.
    FSichtbarMachen = false;
    for (const TZeile &Z : Zeilen) {
        if (Z.ID.isNull() || !Z.ID.isValid())
            continue;
        // Removing the keys from the lookup maps before adding keeps Suchen from trying to build
        // this patient again.
        NichtMehrWartend(Z);
        Hinzufuegen(Z);
    }
    FSichtbarMachen = Sichtbar;
    SortiereKinder(Patient);
}

// Forgets a patient's parked rows and the keys that point at it, so a later lookup returns nullptr
// instead of building a removed patient.
void TBaum::WartendeVergessen(int ID)
{
    FWartendePatienten.remove(ID);
    const auto Eintrag = FWartendeZeilen.find(ID);
    if (Eintrag == FWartendeZeilen.end())
        return;
    for (const TZeile &Z : *Eintrag)
        if (!Z.ID.isNull() && Z.ID.isValid())
            NichtMehrWartend(Z);
    FWartendeZeilen.erase(Eintrag);
}

void TBaum::NichtMehrWartend(const TZeile &Z)
{
    if (const int Key = Z.ID.toInt(); Key > 0)
        FWartendeRechnungen.remove(Key);
    else if (Z.EinzelterminID > 0)
        FWartendeTermine.remove(Z.EinzelterminID);
    if (Z.PositionsID > 0)
        FWartendePositionen.remove(Z.PositionsID);
}

void TBaum::WartendenBuchstabenVergessen(const QString &Zeichen)
{
    const auto Eintrag = FWartendeBuchstaben.find(Zeichen);
    if (Eintrag == FWartendeBuchstaben.end())
        return;
    const std::vector<int> Patienten = std::move(Eintrag->Patienten);
    FWartendeBuchstaben.erase(Eintrag);
    for (int ID : Patienten)
        WartendeVergessen(ID);
}

// Sorts every level below Parent, recursively and stably. Taking children out and putting them
// back collapses them, which Sortieren undoes.
void TBaum::SortiereKinder(QTreeWidgetItem *Parent)
{
    if (Parent->childCount() > 1) {
        QList<QTreeWidgetItem *> Kinder = Parent->takeChildren();
        std::stable_sort(Kinder.begin(), Kinder.end(), KnotenVor);
        Parent->addChildren(Kinder);
    }
    for (int I = 0; I < Parent->childCount(); ++I)
        SortiereKinder(Parent->child(I));
}

void TBaum::Sortieren()
{
    const QSignalBlocker Blocker(FTree);
    QTreeWidgetItem *Aktuell = FTree->currentItem();
    // Taking children out forgets which of them were open.
    std::vector<QTreeWidgetItem *> Offen;
    // Open nodes are collected before sorting and reopened afterwards, and the current item is
    // restored, all with signals blocked.
    for (QTreeWidgetItemIterator It(FTree); *It; ++It)
        if ((*It)->isExpanded())
            Offen.push_back(*It);
    SortiereKinder(FTree->invisibleRootItem());
    for (QTreeWidgetItem *K : Offen)
        K->setExpanded(true);
    if (Aktuell)
        FTree->setCurrentItem(Aktuell);
}

// Walks children first, then removes the node's own key from the index of its kind. A letter or
// patient also drops what still waits under it, and the default branch covers every item kind.
void TBaum::IndexAustragen(QTreeWidgetItem *Knoten)
{
    for (int I = 0; I < Knoten->childCount(); ++I)
        IndexAustragen(Knoten->child(I));
    const int Key = Schluessel(Knoten);
    switch (Art(Knoten)) {
    case 0:
        WartendenBuchstabenVergessen(Knoten->text(0));
        FRegisterIdx->Delete(Knoten->text(0));
        break;
    case TArt::Patient:
        WartendeVergessen(Key);
        FParentIdx->Delete(Key);
        break;
    case Rechnung: FMasterIdx[0]->Delete(Key); break;
    case Termingruppe: FMasterIdx[1]->Delete(Key); break;
    default: FDetailIdx->Delete(Key); break;
    }
}

// Unregisters the whole subtree, then deletes the node; QTreeWidgetItem's destructor deletes the
// children with it.
void TBaum::Entfernen(QTreeWidgetItem *Knoten)
{
    if (!Knoten)
        return;
    IndexAustragen(Knoten);
    delete Knoten;
}

// A waiting node's parked children are forgotten and its waiting flags cleared. The built children
// are then removed from last to first.
void TBaum::KinderEntfernen(QTreeWidgetItem *Knoten)
{
    // The children still waiting go as well.
    if (Wartet(Knoten)) {
        if (Art(Knoten) == TArt::Patient)
            WartendeVergessen(Schluessel(Knoten));
        else
            WartendenBuchstabenVergessen(Knoten->text(0));
        Knoten->setData(0, WaitingRole, QVariant());
        Knoten->setData(0, WaitingItemsRole, QVariant());
        Knoten->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    while (Knoten && Knoten->childCount() > 0)
        Entfernen(Knoten->child(Knoten->childCount() - 1));
}

// Removes the patient, building its letter first if needed, and drops the letter once it is empty.
void TBaum::PatientEntfernen(int ID)
{
    QTreeWidgetItem *Knoten = PatientKnoten(ID);
    if (!Knoten)
        return;
    QTreeWidgetItem *Register = Knoten->parent();
    Entfernen(Knoten);
    if (Register && Register->childCount() == 0)
        Entfernen(Register);
}

void TBaum::PatientAendern(int ID, const QString &Nachname, const QString &Vorname, int Image)
{
    QTreeWidgetItem *Knoten = PatientKnoten(ID);
    if (!Knoten)
        return;
    const QString Text = JoinNames(Nachname, Vorname);
    const QString Zeichen = Text.left(1).toUpper();
    QTreeWidgetItem *Alt = Knoten->parent();
    // Only the letter under which the patient already sits decides; the new name's first letter
    // picks the target, which BuchstabeAnlegen builds first when it is waiting.
    if (Alt && Alt->text(0) != Zeichen) {
        // Another first letter: the patient moves to that letter.
        QTreeWidgetItem *Register = BuchstabeAnlegen(Zeichen);
        const bool Offen = Knoten->isExpanded();
        Alt->removeChild(Knoten);
        Register->addChild(Knoten);
        Knoten->setExpanded(Offen);
        if (Alt->childCount() == 0)
            Entfernen(Alt);
    }
    Knoten->setText(0, Text);
    SetzeBild(Knoten, Image);
    // Only built patient items are repainted. Items built later read Bild(Patient), which already
    // holds the new image.
    for (int I = 0; I < Knoten->childCount(); ++I)
        if (QTreeWidgetItem *K = Knoten->child(I); Art(K) == Patientenposition)
            SetzeBild(K, OnPatientenpositionsBild ? OnPatientenpositionsBild(Image, ID) : Image);
}

// Refreshes a built invoice node from new values, keeping its roles in step with its text for
// BetraegeErneuern and KnotenVor. The node is not re-sorted.
void TBaum::RechnungAendern(QTreeWidgetItem *Knoten, const QDate &Rechnungsdatum, const QString &Rechnungsnummer,
                            const QVariant &Betrag, const QVariant &MwSt, bool Bezahlt, const QString &Stornostand)
{
    const double Brutto = Rechnungsbrutto(Betrag, MwSt);
    Knoten->setData(0, DateRole, Rechnungsdatum);
    Knoten->setData(0, LabelRole, Rechnungsnummer);
    Knoten->setData(0, GrossRole, Brutto);
    Knoten->setData(0, StornoRole, Stornostand);
    Knoten->setText(0, JoinNames(Rechnungstext(Rechnungsdatum, Rechnungsnummer, Brutto, Waehrungsformat, Waehrung),
                                 Stornostand));
    SetzeBild(Knoten, Bezahlt || !Stornostand.isEmpty() ? 8 : 7);
}

void TBaum::PositionAendern(QTreeWidgetItem *Knoten, const QString &Verweis, double Faktor, const QVariant &Betrag,
                            const QVariant &MwSt)
{
    // Updates code, gross and text; the item's image and position among its siblings stay as they
    // are.
    const double Brutto = Positionsbrutto(Faktor, Betrag, MwSt);
    Knoten->setData(0, LabelRole, Verweis);
    Knoten->setData(0, GrossRole, Brutto);
    Knoten->setText(0, Positionstext(Verweis, Brutto, Waehrungsformat, Waehrung));
}

void TBaum::TerminVerschieben(QTreeWidgetItem *Gruppe, QTreeWidgetItem *Patient, const QDate &BeginnDatum)
{
    // The group joins the patient's branch as built.
    Aufbauen(Patient);
    // Moving to another patient carries the group's open state and rewrites PatientRole on the
    // group and its direct children.
    if (Gruppe->parent() != Patient) {
        const bool Offen = Gruppe->isExpanded();
        Gruppe->parent()->removeChild(Gruppe);
        Patient->addChild(Gruppe);
        Gruppe->setExpanded(Offen);
        const int ID = Schluessel(Patient);
        Gruppe->setData(0, PatientRole, ID);
        for (int I = 0; I < Gruppe->childCount(); ++I)
            Gruppe->child(I)->setData(0, PatientRole, ID);
    }
    Gruppe->setData(0, DateRole, BeginnDatum);
    Gruppe->setText(0, Termintext(BeginnDatum));
}

// Rebuilds invoice and item texts from their stored roles, for example after the format or
// currency changes. Waiting branches take the current format when they are built.
void TBaum::BetraegeErneuern()
{
    std::function<void(QTreeWidgetItem *)> Erneuern = [&](QTreeWidgetItem *K) {
        const double Brutto = K->data(0, GrossRole).toDouble();
        if (Art(K) == Rechnung)
            K->setText(0, JoinNames(Rechnungstext(K->data(0, DateRole).toDate(), K->data(0, LabelRole).toString(),
                                                  Brutto, Waehrungsformat, Waehrung),
                                    K->data(0, StornoRole).toString()));
        else if (IstPosition(K))
            K->setText(0, Positionstext(K->data(0, LabelRole).toString(), Brutto, Waehrungsformat, Waehrung));
        for (int I = 0; I < K->childCount(); ++I)
            Erneuern(K->child(I));
    };
    Erneuern(FTree->invisibleRootItem());
}

} // namespace Rechnungsbaum
