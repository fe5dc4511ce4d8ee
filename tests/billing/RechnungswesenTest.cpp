/*
 * Tests the accounting window and the parts it is built from. These are the query that reads
 * invoices and unbilled items for a selection (Lesen with a TAbfrage), the date limit, the node
 * texts and amounts, the ordering and index bookkeeping of TBaum, invoice creation through
 * Rechnungsbuchung, and TfmRechnungswesen itself. The window tests open a real window over the
 * fixture's data and drive it by selecting nodes, calling its actions or sending WM_DATAMESSAGE
 * notices. They then check the tree, the docked invoice window, the database and the notices
 * another TKeloForm receives. KeloTest::FixedToday holds today at one day, so every date limit is
 * measured from the same point.
 */
#include "billing/Forderungen.h"
#include "billing/Positionengitter.h"
#include "billing/Rechnungen.h"
#include "billing/Rechnungsbaum.h"
#include "billing/Rechnungswesen.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/StdRegistry.h"
#include "framework/BMTabSet.h"
#include "framework/Bilder.h"
#include "framework/KeloAnzeige.h"
#include "framework/KeloComCtrls.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

using namespace Rechnungsbaum;

namespace {

// Practice data for the accounting tree: appointments, interviews and items
// linked the way the billing windows link them.
class RechnungswesenFixture : public RechnungenFixture
{
protected:
    // Adds an appointment of the patient and returns the value Exec gives for the insert, which
    // the tests use as the appointment's ID.
    int Termin(int PatientenID, const QDate &Beginn)
    {
        return int(Exec(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, Flag) VALUES (:P, :D, 1)"),
                        {PatientenID, Beginn}));
    }
    // An interview hung on an appointment. Items linked to the interview belong to that
    // appointment's group, which the collective-invoice tests rely on.
    int Befragung(int EinzelterminID)
    {
        return int(Exec(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:E, 'Anamnese')"),
                        {EinzelterminID}));
    }
    // An unbilled item linked through Spalte (BefragungsID, BehandlungsID,
    // EinzelterminID or PatientenID) to ID.
    int Posten(const QString &Spalte, int ID, const QString &Verweis, double Faktor, double Betrag, double MwSt)
    {
        // The column name is formatted into the statement, while the values are bound. RechnungsID
        // is not set, so the item starts unbilled, and KostenartengliederungsID is always 1.
        return int(Exec(QStringLiteral("INSERT INTO Rechnungspositionen (KostenartengliederungsID, %1, Verweis, "
                                       "Beschreibung, Faktor, Betrag, MwSt) VALUES (1, :I, :V, 'Leistung', :F, :B, :M)")
                            .arg(Spalte),
                        {ID, Verweis, Faktor, Betrag, MwSt}));
    }
    // Puts the patient into selection 2, the one the window's Ausgewaehlte view reads.
    void Auswaehlen(int PatientenID)
    {
        Exec(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (2, :P)"), {PatientenID});
    }
    // Paying only sets Zahlungsdatum; nothing else about the invoice changes.
    void Bezahlen(int RechnungsID, const QDate &Datum)
    {
        Exec(QStringLiteral("UPDATE Rechnungen SET Zahlungsdatum=:D WHERE RechnungsID=:R"), {Datum, RechnungsID});
    }
    // A null result means the item is still unbilled.
    QVariant RechnungDerPosition(int PositionsID)
    {
        return Scalar(QStringLiteral("SELECT RechnungsID FROM Rechnungspositionen WHERE PositionsID=:P"), {PositionsID});
    }
    int Anzahl(const QString &Tabelle)
    {
        return Scalar(QStringLiteral("SELECT Count(*) FROM ") + Tabelle).toInt();
    }

    // Rows whose ID is invalid or null never match, so only rows that carry the asked ID count.
    static bool Enthaelt(const std::vector<TZeile> &Zeilen, int ID)
    {
        for (const TZeile &Z : Zeilen)
            if (Z.ID.isValid() && !Z.ID.isNull() && Z.ID.toInt() == ID)
                return true;
        return false;
    }

    KeloTest::FixedToday Heute;  // 15 June 2026
};

// The day FixedToday holds; every date in these tests is computed from it.
QDate Tag() { return KeloTest::FixedDay(); }

// --- selections: which invoices a selection holds -------------------------------------------------

struct TAuswahlFall
{
    const char *Name;
    TAuswahl Auswahl;
    int AlterTage;       // invoice date = today minus this; -1: no date
    bool Bezahlt;
    bool Ausgewaehlt;    // the patient is in the selection "Ausgewählte"
    bool NachDemWechsel; // created after switching to "Ausstehende"
    bool Drin;
};

void PrintTo(const TAuswahlFall &F, std::ostream *Os) { *Os << F.Name; }

class AuswahlTest : public RechnungswesenFixture, public ::testing::WithParamInterface<TAuswahlFall>
{
};

// When NachDemWechsel is set, Wechsel is the last invoice ID before the case's invoice is created,
// and it stands for the moment of switching to Ausstehende. Otherwise Wechsel is taken after that
// invoice, so the invoice lies at or below it. An undated case first dates its invoice a day ahead
// (today minus -1) and then clears the date. The limit is the 30-day one.
TEST_P(AuswahlTest, TheSelectionHoldsTheInvoiceOrNot)
{
    const TAuswahlFall &F = GetParam();
    const int P = Patient(QStringLiteral("Berger"));
    if (F.Ausgewaehlt)
        Auswaehlen(P);
    const int Vorher = F.NachDemWechsel ? 0 : Rechnung(P, QStringLiteral("R1"), Tag().addDays(-F.AlterTage));
    const int Wechsel = LetzteRechnungsID(Daten->ADOCKeloDaten());
    const int R = F.NachDemWechsel ? Rechnung(P, QStringLiteral("R2"), Tag().addDays(-F.AlterTage)) : Vorher;
    if (F.AlterTage < 0)
        Exec(QStringLiteral("UPDATE Rechnungen SET Rechnungsdatum=NULL WHERE RechnungsID=:R"), {R});
    if (F.Bezahlt)
        Bezahlen(R, Tag());
    TAbfrage A;
    A.Auswahl = F.Auswahl;
    A.Datum = Datumsgrenze(false, 30, Tag());
    A.RechnungsID = Wechsel;
    EXPECT_EQ(Enthaelt(Lesen(Daten->ADOCKeloDaten(), A), R), F.Drin);
}

// The table pins down three views. Offene holds unpaid invoices dated within the limit or undated.
// Ausgewaehlte holds the selected patient's invoices within the limit or undated, paid or not.
// Ausstehende holds only invoices created after the switch, whether paid or not.
INSTANTIATE_TEST_SUITE_P(
    Rechnungswesen, AuswahlTest,
    ::testing::Values(
        TAuswahlFall{"Offene_unpaid", TAuswahl::Offene, 3, false, false, false, true},
        TAuswahlFall{"Offene_paid", TAuswahl::Offene, 3, true, false, false, false},
        TAuswahlFall{"Offene_30DaysOld_onTheLimit", TAuswahl::Offene, 30, false, false, false, true},
        TAuswahlFall{"Offene_31DaysOld_beforeTheLimit", TAuswahl::Offene, 31, false, false, false, false},
        TAuswahlFall{"Offene_undated", TAuswahl::Offene, -1, false, false, false, true},
        TAuswahlFall{"Ausgewaehlte_selectedPatient", TAuswahl::Ausgewaehlte, 3, false, true, false, true},
        TAuswahlFall{"Ausgewaehlte_selectedPatientPaid", TAuswahl::Ausgewaehlte, 3, true, true, false, true},
        TAuswahlFall{"Ausgewaehlte_otherPatient", TAuswahl::Ausgewaehlte, 3, false, false, false, false},
        TAuswahlFall{"Ausgewaehlte_31DaysOld", TAuswahl::Ausgewaehlte, 31, false, true, false, false},
        TAuswahlFall{"Ausgewaehlte_undatedOld", TAuswahl::Ausgewaehlte, -1, true, true, false, true},
        TAuswahlFall{"Ausstehende_beforeTheSwitch", TAuswahl::Ausstehende, 1, false, false, false, false},
        TAuswahlFall{"Ausstehende_createdAfterTheSwitch", TAuswahl::Ausstehende, 0, false, false, true, true},
        TAuswahlFall{"Ausstehende_createdAfterTheSwitchAndPaid", TAuswahl::Ausstehende, 0, true, false, true, true}),
    KeloTest::PrintedName());

// Three unbilled items, linked through an interview, an appointment and the patient, each come
// back once with the Typ of their link, keyed by PositionsID. The fourth item, billed to R1, is
// left out. Offene returns no item rows at all.
TEST_F(RechnungswesenFixture, ItemsOfEveryKindAppearUnbilledOnlyAndNotInOffene)
{
    const int P = Patient(QStringLiteral("Berger"));
    const int T = Termin(P, QDate(2026, 5, 3));
    const int B = Befragung(T);
    const int I1 = Posten(QStringLiteral("BefragungsID"), B, QStringLiteral("A1"), 1, 10, 0);
    const int I2 = Posten(QStringLiteral("EinzelterminID"), T, QStringLiteral("A2"), 1, 10, 0);
    const int I3 = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("A3"), 1, 10, 0);
    const int Billed = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("A4"), 1, 10, 0);
    Exec(QStringLiteral("UPDATE Rechnungspositionen SET RechnungsID=:R WHERE PositionsID=:P"),
         {Rechnung(P, QStringLiteral("R1")), Billed});
    TAbfrage A;
    A.Auswahl = TAuswahl::Ausstehende;
    std::map<int, int> Typ;
    for (const TZeile &Z : Lesen(Daten->ADOCKeloDaten(), A))
        if (Z.PositionsID > 0)
            Typ[Z.PositionsID] = Z.Typ;
    EXPECT_EQ(Typ, (std::map<int, int>{{I1, 256}, {I2, 258}, {I3, 259}}));
    A.Auswahl = TAuswahl::Offene;
    for (const TZeile &Z : Lesen(Daten->ADOCKeloDaten(), A))
        EXPECT_EQ(Z.PositionsID, 0) << "no items in Offene";
}

// --- the date limit --------------------------------------------------------------------------------

struct TGrenzeFall
{
    const char *Name;
    bool Vollstaendig;
    QVariant Tage;
    int Erwartet;  // days before today; -1: no limit
};

void PrintTo(const TGrenzeFall &F, std::ostream *Os) { *Os << F.Name; }

class DatumsgrenzeTest : public ::testing::TestWithParam<TGrenzeFall>
{
};

// Vollstaendig means no limit at all, given as an invalid date. Otherwise the days are read from a
// number or from trimmed text. A missing, non-numeric or negative value falls back to 180 days,
// and 0 shows only today.
TEST_P(DatumsgrenzeTest, TheOptionGivesTheFirstDateShown)
{
    const TGrenzeFall &F = GetParam();
    const QDate Grenze = Datumsgrenze(F.Vollstaendig, F.Tage, Tag());
    if (F.Erwartet < 0)
        EXPECT_FALSE(Grenze.isValid());
    else
        EXPECT_EQ(Grenze, Tag().addDays(-F.Erwartet));
}

INSTANTIATE_TEST_SUITE_P(Rechnungswesen, DatumsgrenzeTest,
                         ::testing::Values(TGrenzeFall{"FullDisplay", true, 30, -1},
                                           TGrenzeFall{"ThirtyDays", false, 30, 30},
                                           TGrenzeFall{"TextThirty", false, QStringLiteral(" 30 "), 30},
                                           TGrenzeFall{"Zero_todayOnly", false, 0, 0},
                                           TGrenzeFall{"Missing_delivered180", false, QVariant(), 180},
                                           TGrenzeFall{"NotANumber_delivered180", false, QStringLiteral("viele"), 180},
                                           TGrenzeFall{"Negative_delivered180", false, -5, 180}),
                         KeloTest::PrintedName());

// --- amounts ---------------------------------------------------------------------------------------

TEST(RechnungswesenBetraege, AnItemShowsItsCodeAndGrossAmountInTheCurrency)
{
    // 2 × 50 plus 19 % is 119,00. The code comes first, then the gross amount formatted by the
    // pattern, then the currency.
    EXPECT_EQ(Positionstext(QStringLiteral("GOÄ 1"), Positionsbrutto(2, 50.0, 19.0), QStringLiteral("#,##0.00"),
                            QStringLiteral("EUR")),
              QStringLiteral("GOÄ 1, 119,00 EUR"));
    // Rechnungsbrutto adds net and VAT, 1000 + 190, and the pattern writes the result with a group
    // separator as 1.190,00.
    EXPECT_EQ(Rechnungstext(QDate(2026, 3, 1), QStringLiteral("R1"), Rechnungsbrutto(1000.0, 190.0),
                            QStringLiteral("#,##0.00"), QStringLiteral("EUR")),
              QStringLiteral("01.03.2026, R1, 1.190,00 EUR"));
    // A sum never stored counts as 0; an undated invoice shows number and amount.
    EXPECT_EQ(Rechnungstext(QDate(), QStringLiteral("R2"), Rechnungsbrutto(QVariant(), QVariant()),
                            QStringLiteral("#,##0.00"), QStringLiteral("EUR")),
              QStringLiteral("R2, 0,00 EUR"));
    // The item's VAT is rounded once, to the cent: 3 × 3,33 at 7 % = 9,99 + 0,70.
    EXPECT_DOUBLE_EQ(Positionsbrutto(3, 3.33, 7.0), 10.69);
    // An invalid date gives the resource text LoadResourceText(40) instead of a formatted date.
    EXPECT_EQ(Termintext(QDate()), LoadResourceText(40));
}

// An appointment group shows its date as day, month and four-digit year,
// each with its leading zeros.
struct TDatumsFall
{
    const char *Name;
    QDate Datum;
    const char *Text;
};

void PrintTo(const TDatumsFall &F, std::ostream *Os) { *Os << F.Name; }

class RechnungswesenDatum : public ::testing::TestWithParam<TDatumsFall>
{
};

// Years below 1000 are padded to four digits, a five-digit year is kept whole, and a negative year
// keeps its sign in front of the padded digits.
TEST_P(RechnungswesenDatum, AGroupShowsItsDateWithLeadingZeros)
{
    EXPECT_EQ(Termintext(GetParam().Datum), QString::fromUtf8(GetParam().Text));
}

INSTANTIATE_TEST_SUITE_P(
    Tage, RechnungswesenDatum,
    ::testing::Values(TDatumsFall{"einstellige Tage und Monate", QDate(2026, 3, 1), "01.03.2026"},
                      TDatumsFall{"zweistellige Tage und Monate", QDate(2026, 12, 31), "31.12.2026"},
                      TDatumsFall{"Schalttag", QDate(2024, 2, 29), "29.02.2024"},
                      TDatumsFall{"dreistelliges Jahr", QDate(987, 7, 4), "04.07.0987"},
                      TDatumsFall{"Jahr 1", QDate(1, 1, 1), "01.01.0001"},
                      TDatumsFall{"Jahr 9999", QDate(9999, 12, 31), "31.12.9999"},
                      TDatumsFall{"fuenfstelliges Jahr", QDate(10000, 1, 2), "02.01.10000"},
                      TDatumsFall{"Jahr vor Christus", QDate(-44, 3, 15), "15.03.-0044"}),
    KeloTest::PrintedName());

// --- the order of the nodes ------------------------------------------------------------------------

struct TReihenfolgeFall
{
    const char *Name;
    // Rows of one patient: invoices (Typ 32: ID, date, number) and items
    // (Typ ≥ 256: PositionsID, appointment, date, code).
    std::vector<TZeile> Zeilen;
    // The texts below the patient (and below its first group), in order.
    QStringList Erwartet;
};

void PrintTo(const TReihenfolgeFall &F, std::ostream *Os) { *Os << F.Name; }

// An invoice row of patient 1 with net 10 and no VAT, so its text always ends in "10,00 EUR"; ID
// is the invoice's key.
TZeile RechnungZeile(int ID, const QDate &Datum, const char *Nummer)
{
    TZeile Z;
    Z.PatientenID = 1;
    Z.ID = ID;
    Z.Datum = Datum;
    Z.Betrag = 10.0;
    Z.MwSt = 0.0;
    Z.Verweis = QString::fromUtf8(Nummer);
    Z.Typ = Rechnung;
    Z.Nachname = QStringLiteral("Berger");
    return Z;
}

// An item row of patient 1. Factor 1 × 10 without VAT makes every item show "10,00 EUR", and
// EinzelterminID decides which appointment group the item lands in.
TZeile PostenZeile(int PositionsID, int Typ, int EinzelterminID, const QDate &Datum, const char *Verweis)
{
    TZeile Z;
    Z.PatientenID = 1;
    Z.ID = -1;
    Z.Datum = Datum;
    Z.EinzelterminID = EinzelterminID;
    Z.PositionsID = PositionsID;
    Z.Typ = Typ;
    Z.Faktor = 1;
    Z.Betrag = 10.0;
    Z.MwSt = 0.0;
    Z.Verweis = QString::fromUtf8(Verweis);
    Z.Nachname = QStringLiteral("Berger");
    return Z;
}

// Texts of the direct children in order; a null node gives an empty list.
QStringList Texte(const QTreeWidgetItem *Knoten)
{
    QStringList T;
    for (int I = 0; Knoten && I < Knoten->childCount(); ++I)
        T << Knoten->child(I)->text(0);
    return T;
}

class ReihenfolgeTest : public ::testing::TestWithParam<TReihenfolgeFall>
{
};

// Children are read only after setExpanded. Only the first appointment group's items are compared,
// appended after a "|" marker.
TEST_P(ReihenfolgeTest, TheChildrenStandInTheOrderOfTheTree)
{
    QTreeWidget Tree;
    TBaum Baum(&Tree);
    Baum.Laden(GetParam().Zeilen, true);
    QTreeWidgetItem *Patient = Baum.PatientKnoten(1);
    ASSERT_NE(Patient, nullptr);
    // A loaded selection builds a patient's branch when it is opened.
    Patient->setExpanded(true);
    QStringList Ist = Texte(Patient);
    // Items of the first group follow after a "|".
    for (int I = 0; I < Patient->childCount(); ++I)
        if (Art(Patient->child(I)) == Termingruppe) {
            Ist << QStringLiteral("|") << Texte(Patient->child(I));
            break;
        }
    EXPECT_EQ(Ist, GetParam().Erwartet);
}

// The cases fix the sibling order. Invoices come before appointment groups. Invoices are newest
// first, with undated ones before all and equal dates in ascending ID (R3 before R5). Groups are
// newest first. Items with a higher Typ come first, then by code, ignoring case (m before Z) and
// comparing digit runs as numbers (2 before 10.1, TCM2 before TCM10).
INSTANTIATE_TEST_SUITE_P(
    Rechnungswesen, ReihenfolgeTest,
    ::testing::Values(
        TReihenfolgeFall{"GroupsNewestFirst",
                         {PostenZeile(1, 258, 7, QDate(2026, 5, 3), "A"), PostenZeile(2, 258, 8, QDate(2026, 5, 5), "B")},
                         {QStringLiteral("05.05.2026"), QStringLiteral("03.05.2026"), QStringLiteral("|"),
                          QStringLiteral("B, 10,00 EUR")}},
        TReihenfolgeFall{"InvoicesBeforeGroups",
                         {PostenZeile(1, 258, 7, QDate(2026, 5, 5), "A"), RechnungZeile(4, QDate(2026, 1, 2), "R1")},
                         {QStringLiteral("02.01.2026, R1, 10,00 EUR"), QStringLiteral("05.05.2026"), QStringLiteral("|"),
                          QStringLiteral("A, 10,00 EUR")}},
        TReihenfolgeFall{"InvoicesNewestFirstThenByKey",
                         {RechnungZeile(5, QDate(2026, 1, 2), "R5"), RechnungZeile(3, QDate(2026, 1, 2), "R3"),
                          RechnungZeile(9, QDate(2026, 4, 1), "R9")},
                         {QStringLiteral("01.04.2026, R9, 10,00 EUR"), QStringLiteral("02.01.2026, R3, 10,00 EUR"),
                          QStringLiteral("02.01.2026, R5, 10,00 EUR")}},
        TReihenfolgeFall{"UndatedInvoiceFirst",
                         {RechnungZeile(5, QDate(2026, 1, 2), "R5"), RechnungZeile(6, QDate(), "R6")},
                         {QStringLiteral("R6, 10,00 EUR"), QStringLiteral("02.01.2026, R5, 10,00 EUR")}},
        TReihenfolgeFall{"ItemsHigherKindFirstThenByCode",
                         {PostenZeile(1, 256, 7, QDate(2026, 5, 3), "A"), PostenZeile(2, 258, 7, QDate(2026, 5, 3), "Z"),
                          PostenZeile(3, 258, 7, QDate(2026, 5, 3), "m")},
                         {QStringLiteral("03.05.2026"), QStringLiteral("|"), QStringLiteral("m, 10,00 EUR"),
                          QStringLiteral("Z, 10,00 EUR"), QStringLiteral("A, 10,00 EUR")}},
        TReihenfolgeFall{"ItemCodesInNaturalOrder",
                         {PostenZeile(1, 257, 7, QDate(2026, 5, 3), "TCM10"), PostenZeile(2, 257, 7, QDate(2026, 5, 3), "10.1"),
                          PostenZeile(3, 257, 7, QDate(2026, 5, 3), "2"), PostenZeile(4, 257, 7, QDate(2026, 5, 3), "TCM2")},
                         {QStringLiteral("03.05.2026"), QStringLiteral("|"), QStringLiteral("2, 10,00 EUR"),
                          QStringLiteral("10.1, 10,00 EUR"), QStringLiteral("TCM2, 10,00 EUR"),
                          QStringLiteral("TCM10, 10,00 EUR")}}),
    KeloTest::PrintedName());

// One item and one invoice of patient 1 fill the index for letter B, invoice 4, appointment 7 and
// item 11. Removing the patient must clear every one of these entries, since each would otherwise
// point at a deleted node.
TEST(RechnungswesenBaum, RemovingTheLastPatientOfALetterRemovesTheLetterAndEveryIndexEntry)
{
    QTreeWidget Tree;
    TBaum Baum(&Tree);
    TZeile Z = PostenZeile(11, 258, 7, QDate(2026, 5, 3), "A");
    Baum.Laden({Z, RechnungZeile(4, QDate(2026, 1, 2), "R1")}, true);
    ASSERT_NE(Baum.Buchstabe(QStringLiteral("B")), nullptr);
    Baum.PatientEntfernen(1);
    EXPECT_EQ(Tree.topLevelItemCount(), 0);
    EXPECT_EQ(Baum.Buchstabe(QStringLiteral("B")), nullptr);
    EXPECT_EQ(Baum.RechnungsKnoten(4), nullptr);
    EXPECT_EQ(Baum.TerminKnoten(7), nullptr);
    EXPECT_EQ(Baum.PositionsKnoten(11), nullptr);
    // Loading again makes new nodes (no stale index entry is reused).
    Baum.Laden({Z}, false);
    ASSERT_NE(Baum.PositionsKnoten(11), nullptr);
    // The new item node hangs under the new group node that the same load created.
    EXPECT_EQ(Baum.PositionsKnoten(11)->parent(), Baum.TerminKnoten(7));
}

// --- creating invoices -----------------------------------------------------------------------------

TEST_F(RechnungswesenFixture, ASingleInvoiceTakesTheItemAndStoresItsSums)
{
    // Only the listed item is billed; the patient's other item stays unbilled. 2 × 50 at 19 %
    // stores Betrag 100 and MwSt 19, and the new invoice receives a number.
    const int P = Patient(QStringLiteral("Berger"));
    const int I = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("GOÄ 1"), 2, 50, 19);
    const int Andere = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("GOÄ 3"), 1, 20, 19);
    QString Fehler;
    const int R = Rechnungsbuchung::RechnungErstellen(*Daten, P, {I}, Tag(), Fehler);
    ASSERT_GT(R, 0) << Fehler.toStdString();
    EXPECT_EQ(RechnungDerPosition(I).toInt(), R);
    EXPECT_TRUE(RechnungDerPosition(Andere).isNull());
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 19.0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT PatientenID FROM Rechnungen WHERE RechnungsID=:R"), {R}).toInt(), P);
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT Rechnungsnummer FROM Rechnungen WHERE RechnungsID=:R"), {R})
                     .toString()
                     .isEmpty());
}

// The IDs are passed out of order and each one is billed. Net is 10 + 20 + 30 = 60, and VAT is 19
// % of 10 + 20 = 5,70.
TEST_F(RechnungswesenFixture, ACollectiveInvoiceTakesEveryItemOfTheBranch)
{
    const int P = Patient(QStringLiteral("Berger"));
    const int T = Termin(P, QDate(2026, 5, 3));
    const int I1 = Posten(QStringLiteral("EinzelterminID"), T, QStringLiteral("A"), 1, 10, 19);
    const int I2 = Posten(QStringLiteral("BefragungsID"), Befragung(T), QStringLiteral("B"), 1, 20, 19);
    const int I3 = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("C"), 1, 30, 0);
    QString Fehler;
    const int R = Rechnungsbuchung::RechnungErstellen(*Daten, P, {I3, I2, I1}, Tag(), Fehler);
    ASSERT_GT(R, 0) << Fehler.toStdString();
    for (int I : {I1, I2, I3})
        EXPECT_EQ(RechnungDerPosition(I).toInt(), R);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 5.7);
}

// One of the two items already belongs to R1, so the whole request is refused. No invoice row is
// added, the free item stays unbilled, and the billed one stays on R1.
TEST_F(RechnungswesenFixture, NothingIsHalfCreatedWhenAnItemWasBilledMeanwhile)
{
    const int P = Patient(QStringLiteral("Berger"));
    const int Frei = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("A"), 1, 10, 19);
    const int Abgerechnet = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("B"), 1, 20, 19);
    const int Alt = Rechnung(P, QStringLiteral("R1"));
    Exec(QStringLiteral("UPDATE Rechnungspositionen SET RechnungsID=:R WHERE PositionsID=:P"), {Alt, Abgerechnet});
    const int Rechnungen = Anzahl(QStringLiteral("Rechnungen"));
    QString Fehler;
    EXPECT_EQ(Rechnungsbuchung::RechnungErstellen(*Daten, P, {Frei, Abgerechnet}, Tag(), Fehler), 0);
    EXPECT_FALSE(Fehler.isEmpty());
    EXPECT_EQ(Anzahl(QStringLiteral("Rechnungen")), Rechnungen);
    EXPECT_TRUE(RechnungDerPosition(Frei).isNull());
    EXPECT_EQ(RechnungDerPosition(Abgerechnet).toInt(), Alt);
    // An item that does not exist, no items, no patient: refused as well.
    EXPECT_EQ(Rechnungsbuchung::RechnungErstellen(*Daten, P, {987654}, Tag(), Fehler), 0);
    EXPECT_EQ(Rechnungsbuchung::RechnungErstellen(*Daten, P, {}, Tag(), Fehler), 0);
    EXPECT_EQ(Rechnungsbuchung::RechnungErstellen(*Daten, 0, {Frei}, Tag(), Fehler), 0);
    EXPECT_EQ(Anzahl(QStringLiteral("Rechnungen")), Rechnungen);
}

// --- the window ------------------------------------------------------------------------------------

// Any other window: records the notifications it is sent.
class TMithoerer : public TKeloForm
{
public:
    TMithoerer() : TKeloForm(nullptr, QStringLiteral("Mithoerer")) { FinishCreation(); }
    std::vector<WPARAM> Nachrichten;
    int RechnungsID = 0;

protected:
    // Records the WParam of every inserted or deleted notice. For invoice data that carries a
    // record, it also keeps the invoice ID from that record.
    void Merke(TMessage &M)
    {
        Nachrichten.push_back(M.WParam);
        if (MessageKey(M.WParam) == MK_RECHNUNGSDATA && M.LParam)
            RechnungsID = ParamRecord<TRechnungsData>(M.LParam)->RechnungsID;
    }
    void DoInserted(TMessage &M) override { Merke(M); }
    void DoDeleted(TMessage &M) override { Merke(M); }
};

class RechnungswesenFenster : public RechnungswesenFixture
{
protected:
    // Placement settings go to a file in the fixture's Dir. The data is a selected patient; an
    // appointment on 3 May with item A (2 × 50 at 19 % = 119,00) and, through an interview, item B
    // (20 without VAT); and invoice R1 of 1 June, whose stored sums of 100 + 19 show as 119,00
    // EUR.
    void SetUp() override
    {
        RechnungswesenFixture::SetUp();
        SetPlacementSettingsFile(Dir.filePath(QStringLiteral("Platzierung.ini")));
        P = Patient(QStringLiteral("Berger"), QStringLiteral("Anna"));
        Auswaehlen(P);
        T = Termin(P, QDate(2026, 5, 3));
        I1 = Posten(QStringLiteral("EinzelterminID"), T, QStringLiteral("A"), 2, 50, 19);
        I2 = Posten(QStringLiteral("BefragungsID"), Befragung(T), QStringLiteral("B"), 1, 20, 0);
        R = Rechnung(P, QStringLiteral("R1"), QDate(2026, 6, 1));
        Exec(QStringLiteral("UPDATE Rechnungen SET Betrag=100, MwSt=19 WHERE RechnungsID=:R"), {R});
    }
    void TearDown() override
    {
        // The window is destroyed first, while the placement file and the fixture's data are still
        // in place.
        Fenster.reset();
        SetPlacementSettingsFile(QString());
        RechnungswesenFixture::TearDown();
    }
    TfmRechnungswesen &Oeffnen()
    {
        // Each call replaces the window opened before, so a reference to an earlier window must
        // not be used after a later call.
        Fenster = std::make_unique<TfmRechnungswesen>();
        return *Fenster;
    }
    void Senden(int Key, int Action, LPARAM LParam)
    {
        // Packs key and action into WParam the way other windows notify this one; the tests check
        // the effect right after the call.
        SendMessage(Fenster.get(), WM_DATAMESSAGE, MakeWParam(Key, Action), LParam);
    }

    int P = 0, T = 0, I1 = 0, I2 = 0, R = 0;
    std::unique_ptr<TfmRechnungswesen> Fenster;
};

TEST_F(RechnungswesenFenster, OpensOnTheSelectedPatientsWithInvoicesAndItems)
{
    // The window opens on Ausgewaehlte because the patient is selected. The patient node hangs
    // under its letter and reads "last name, first name". Item A and invoice R1 both show 119,00
    // EUR, and the invoice window is docked in the management panel.
    TfmRechnungswesen &F = Oeffnen();
    EXPECT_EQ(F.Auswahl(), TAuswahl::Ausgewaehlte);
    ASSERT_NE(F.Knoten().PatientKnoten(P), nullptr);
    EXPECT_EQ(F.Knoten().PatientKnoten(P)->text(0), QStringLiteral("Berger, Anna"));
    EXPECT_EQ(F.Knoten().PatientKnoten(P)->parent(), F.Knoten().Buchstabe(QStringLiteral("B")));
    EXPECT_EQ(F.Knoten().RechnungsKnoten(R)->text(0), QStringLiteral("01.06.2026, R1, 119,00 EUR"));
    EXPECT_EQ(F.Knoten().PositionsKnoten(I1)->text(0), QStringLiteral("A, 119,00 EUR"));
    EXPECT_EQ(F.Knoten().PositionsKnoten(I1)->parent(), F.Knoten().TerminKnoten(T));
    // The first node is selected: a letter, so nothing can be created or removed.
    EXPECT_EQ(F.Baum()->currentItem(), F.Knoten().Buchstabe(QStringLiteral("B")));
    EXPECT_FALSE(F.ErstellenAction()->isEnabled());
    EXPECT_FALSE(F.EntfernenAction()->isEnabled());
    EXPECT_EQ(F.Rechnungen()->DockHost(), F.Verwaltung());
}

struct TKnotenFall
{
    const char *Name;
    int Knoten;  // 0 letter, 1 patient, 2 invoice, 3 group, 4 item
    bool Einzel, Sammel, Entfernen;
    TfmRechnungswesen::TErstellen Modus;
};

void PrintTo(const TKnotenFall &F, std::ostream *Os) { *Os << F.Name; }

class KnotenTest : public RechnungswesenFenster, public ::testing::WithParamInterface<TKnotenFall>
{
};

TEST_P(KnotenTest, TheSelectedNodeSetsThePopupAndTheCreateButton)
{
    const TKnotenFall &C = GetParam();
    TfmRechnungswesen &F = Oeffnen();
    // The array follows the 0–4 numbering of TKnotenFall::Knoten.
    QTreeWidgetItem *Knoten[] = {F.Knoten().Buchstabe(QStringLiteral("B")), F.Knoten().PatientKnoten(P),
                                 F.Knoten().RechnungsKnoten(R), F.Knoten().TerminKnoten(T),
                                 F.Knoten().PositionsKnoten(I1)};
    F.SelectTreeNode(Knoten[C.Knoten]);
    // The popup handler is called so that the actions are read in the state the selected node
    // gives them.
    F.popmnuRechnungswesenPopup();
    EXPECT_EQ(F.EinzelrechnungAction()->isEnabled(), C.Einzel);
    EXPECT_EQ(F.SammelrechnungAction()->isEnabled(), C.Sammel);
    EXPECT_EQ(F.EntfernenAction()->isEnabled(), C.Entfernen);
    EXPECT_EQ(F.Erstellmodus(), C.Modus);
    EXPECT_EQ(F.ErstellenAction()->isEnabled(), C.Modus != TfmRechnungswesen::TErstellen::Keine);
    // Only an invoice node sets the window's RechnungsID.
    EXPECT_EQ(F.RechnungsID(), C.Knoten == 2 ? R : 0);
    // The invoice window follows the node's patient.
    EXPECT_EQ(F.Rechnungen()->PatientenID(), C.Knoten == 0 ? 0 : P);
}

using TE = TfmRechnungswesen::TErstellen;
// An item offers a single invoice, a patient or a group offers a collective one, an invoice offers
// only removal, and a letter offers nothing.
INSTANTIATE_TEST_SUITE_P(Rechnungswesen, KnotenTest,
                         ::testing::Values(TKnotenFall{"Letter", 0, false, false, false, TE::Keine},
                                           TKnotenFall{"Patient", 1, false, true, true, TE::Sammelrechnung},
                                           TKnotenFall{"Invoice", 2, false, false, true, TE::Keine},
                                           TKnotenFall{"AppointmentGroup", 3, false, true, true, TE::Sammelrechnung},
                                           TKnotenFall{"Item", 4, true, false, true, TE::Einzelrechnung}),
                         KeloTest::PrintedName());

// Both items of the appointment group go onto one new invoice for 119 + 20 = 139,00. The group and
// its items leave the tree, and the new invoice node is selected and shown in the invoice window.
// The other window hears of the invoice but gets no item-inserted notice.
TEST_F(RechnungswesenFenster, ACollectiveInvoiceFromTheGroupIsCreatedShownAndBroadcast)
{
    TfmRechnungswesen &F = Oeffnen();
    TMithoerer Andere;
    F.SelectTreeNode(F.Knoten().TerminKnoten(T));
    ASSERT_TRUE(F.Sammelrechnung());
    const int Neu = RechnungDerPosition(I1).toInt();
    ASSERT_GT(Neu, R);
    EXPECT_EQ(RechnungDerPosition(I2).toInt(), Neu);
    // The branch was rebuilt: the items left the tree, the new invoice is selected.
    EXPECT_EQ(F.Knoten().PositionsKnoten(I1), nullptr);
    EXPECT_EQ(F.Knoten().TerminKnoten(T), nullptr);
    ASSERT_NE(F.Knoten().RechnungsKnoten(Neu), nullptr);
    EXPECT_EQ(F.Baum()->currentItem(), F.Knoten().RechnungsKnoten(Neu));
    EXPECT_TRUE(F.Knoten().RechnungsKnoten(Neu)->text(0).endsWith(QStringLiteral("139,00 EUR")))
        << F.Knoten().RechnungsKnoten(Neu)->text(0).toStdString();
    EXPECT_EQ(F.Rechnungen()->RechnungsID(), Neu);
    EXPECT_EQ(Andere.RechnungsID, Neu);
    EXPECT_EQ(std::count(Andere.Nachrichten.begin(), Andere.Nachrichten.end(),
                         MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED)),
              0);
}

// The patient chosen before its branch was ever opened: the collective
// invoice still takes every item of the patient.
TEST_F(RechnungswesenFenster, ACollectiveInvoiceOfAPatientNotOpenedYetTakesAllItems)
{
    // The patient is selected while its branch still waits to be built, so its items are not in
    // the tree yet. Sammelrechnung must still put both of them on the new invoice.
    TfmRechnungswesen &F = Oeffnen();
    QTreeWidgetItem *Patient = F.Knoten().PatientKnoten(P);
    ASSERT_NE(Patient, nullptr);
    F.SelectTreeNode(Patient);
    ASSERT_TRUE(F.Knoten().Wartet(Patient));
    EXPECT_TRUE(F.SammelrechnungAction()->isEnabled() || F.ErstellenAction()->isEnabled());
    EXPECT_EQ(F.Erstellmodus(), TfmRechnungswesen::TErstellen::Sammelrechnung);
    ASSERT_TRUE(F.Sammelrechnung());
    const int Neu = RechnungDerPosition(I1).toInt();
    ASSERT_GT(Neu, R);
    EXPECT_EQ(RechnungDerPosition(I2).toInt(), Neu);
}

// Opening every node with the view button and typing into the search field
// both need every branch: the ones not built yet are built first.
TEST_F(RechnungswesenFenster, TheViewButtonAndTheSearchFieldBuildEveryBranch)
{
    // Each pass opens a fresh window with its branches unbuilt. The search types R1, and the view
    // button must also expand the groups, which is checked on the 3 May appointment.
    for (const bool Suche : {false, true}) {
        SCOPED_TRACE(Suche ? "Suchfeld" : "Ansicht");
        TfmRechnungswesen &F = Oeffnen();
        F.show();
        ASSERT_FALSE(F.Knoten().AllesGebaut());
        if (Suche) {
            auto *Feld = F.findChild<QLineEdit *>(QStringLiteral("SrchRechnungen"));
            ASSERT_NE(Feld, nullptr);
            Feld->setFocus();
            KeloTest::TypeText(Feld, QStringLiteral("R1"));
        } else {
            auto *Knopf = F.findChild<QToolButton *>(QStringLiteral("tbtnAnsichtRechnungswesen"));
            ASSERT_NE(Knopf, nullptr);
            QTest::mouseClick(Knopf, Qt::LeftButton);
            EXPECT_TRUE(F.Knoten().TerminKnoten(T)->isExpanded());
        }
        EXPECT_TRUE(F.Knoten().AllesGebaut());
        QTreeWidgetItem *Patient = F.Knoten().PatientKnoten(P);
        ASSERT_NE(Patient, nullptr);
        // The invoice and the appointment group.
        EXPECT_EQ(Patient->childCount(), 2);
    }
}

// Item B alone goes onto a new invoice, while A stays unbilled and keeps its node. Unlike the
// collective path, this path sends the other window an item-inserted notice.
TEST_F(RechnungswesenFenster, ASingleInvoiceTakesOnlyTheSelectedItem)
{
    TfmRechnungswesen &F = Oeffnen();
    TMithoerer Andere;
    F.SelectTreeNode(F.Knoten().PositionsKnoten(I2));
    ASSERT_TRUE(F.Einzelrechnung());
    EXPECT_GT(RechnungDerPosition(I2).toInt(), R);
    EXPECT_TRUE(RechnungDerPosition(I1).isNull());
    EXPECT_NE(F.Knoten().PositionsKnoten(I1), nullptr);
    EXPECT_EQ(F.Knoten().PositionsKnoten(I2), nullptr);
    EXPECT_NE(std::count(Andere.Nachrichten.begin(), Andere.Nachrichten.end(),
                         MakeWParam(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED)),
              0);
}

TEST_F(RechnungswesenFenster, PayingInOffeneRemovesTheInvoiceAndThePatientWithoutAnyLeft)
{
    // Offene filters on an empty Zahlungsdatum and holds no items. After R is paid in the
    // database, the changed-invoice notice removes the invoice, then the patient left without
    // nodes, then its letter.
    TfmRechnungswesen &F = Oeffnen();
    F.SetAuswahl(TAuswahl::Offene);
    EXPECT_EQ(F.Filter(), QStringLiteral("Zahlungsdatum=NULL"));
    ASSERT_NE(F.Knoten().RechnungsKnoten(R), nullptr);
    EXPECT_EQ(F.Knoten().PositionsKnoten(I1), nullptr) << "Offene shows no items";
    Bezahlen(R, Tag());
    TRechnungsData Data;
    Data.RechnungsID = R;
    Data.PatientenID = P;
    Data.Rechnungsnummer = QStringLiteral("R1");
    Data.Rechnungsdatum = QDate(2026, 6, 1);
    Data.Zahlungsdatum = Tag();
    Data.ImageIndex = 8;
    Senden(MK_RECHNUNGSDATA, MA_CHANGED, RecordParam(&Data));
    EXPECT_EQ(F.Knoten().RechnungsKnoten(R), nullptr);
    EXPECT_EQ(F.Knoten().PatientKnoten(P), nullptr);
    EXPECT_EQ(F.Knoten().Buchstabe(QStringLiteral("B")), nullptr);
}

TEST_F(RechnungswesenFenster, AusstehendeShowsTheItemsAndTheInvoicesCreatedFromNowOn)
{
    // The second patient's item is added after the window opened, and switching the selection
    // reads it in. The filter's bound is R, the last invoice ID at the switch, so a single invoice
    // made afterwards shows up in the same selection.
    TfmRechnungswesen &F = Oeffnen();
    const int Fremd = Patient(QStringLiteral("Zorn"));
    const int FremdPosten = Posten(QStringLiteral("PatientenID"), Fremd, QStringLiteral("Z"), 1, 5, 0);
    F.SetAuswahl(TAuswahl::Ausstehende);
    EXPECT_EQ(F.Filter(), QStringLiteral("RechnungsID>%1").arg(R));
    EXPECT_EQ(F.Knoten().RechnungsKnoten(R), nullptr);
    EXPECT_NE(F.Knoten().PositionsKnoten(FremdPosten), nullptr) << "every patient's unbilled items";
    EXPECT_FALSE(F.HinzufuegenAction()->isEnabled());
    EXPECT_FALSE(F.Lesezeichen()->isVisibleTo(&F));
    F.SelectTreeNode(F.Knoten().PositionsKnoten(FremdPosten));
    ASSERT_TRUE(F.Einzelrechnung());
    const int Neu = RechnungDerPosition(FremdPosten).toInt();
    EXPECT_NE(F.Knoten().RechnungsKnoten(Neu), nullptr);
}

TEST_F(RechnungswesenFenster, TheDropDownButtonCyclesTheSelections)
{
    // Starting from Ausgewaehlte, each step moves on and wraps round after Offene. MA_NOTIFY
    // notices carry the selection in LParam.
    TfmRechnungswesen &F = Oeffnen();
    std::vector<TAuswahl> Folge;
    for (int I = 0; I < 3; ++I) {
        F.NaechsteAuswahl();
        Folge.push_back(F.Auswahl());
    }
    EXPECT_EQ(Folge, (std::vector<TAuswahl>{TAuswahl::Ausstehende, TAuswahl::Offene, TAuswahl::Ausgewaehlte}));
    // The navigator's notices choose directly.
    Senden(MK_NONE, MA_NOTIFY, 3);
    EXPECT_EQ(F.Auswahl(), TAuswahl::Offene);
    Senden(MK_NONE, MA_NOTIFY, 2);
    EXPECT_EQ(F.Auswahl(), TAuswahl::Ausstehende);
}

TEST_F(RechnungswesenFenster, AChangedItemShowsItsNewAmountAndANewOneAppears)
{
    // The new amount comes from the notice's record: 2 × 60 plus 19 % is 142,80. An inserted item
    // linked only to the patient hangs directly under the patient node.
    TfmRechnungswesen &F = Oeffnen();
    Exec(QStringLiteral("UPDATE Rechnungspositionen SET Betrag=60 WHERE PositionsID=:P"), {I1});
    TRechnungspositionsData Data;
    Data.PositionsID = I1;
    Data.EinzelterminID = T;
    Data.Verweis = QStringLiteral("A");
    Data.Faktor = 2;
    Data.Betrag = 60.0;
    Data.MWSt = 19;
    Senden(MK_RECHNUNGSPOSITIONSDATA, MA_CHANGED, RecordParam(&Data));
    EXPECT_EQ(F.Knoten().PositionsKnoten(I1)->text(0), QStringLiteral("A, 142,80 EUR"));

    const int Neu = Posten(QStringLiteral("PatientenID"), P, QStringLiteral("N"), 1, 10, 0);
    TRechnungspositionsData NeuData;
    NeuData.PositionsID = Neu;
    NeuData.PatientenID = P;
    Senden(MK_RECHNUNGSPOSITIONSDATA, MA_INSERTED, RecordParam(&NeuData));
    ASSERT_NE(F.Knoten().PositionsKnoten(Neu), nullptr);
    EXPECT_EQ(F.Knoten().PositionsKnoten(Neu)->parent(), F.Knoten().PatientKnoten(P));
    // Deleted elsewhere: the node goes.
    Senden(MK_RECHNUNGSPOSITIONSDATA, MA_DELETED, RecordParam(&NeuData));
    EXPECT_EQ(F.Knoten().PositionsKnoten(Neu), nullptr);
}

TEST_F(RechnungswesenFenster, AShowRequestAddsThePatientToTheSelectionAndRemovingTakesItOut)
{
    // The new patient is not in the selection until the show request. The request switches the
    // window to Ausgewaehlte, stores one selection row and selects the node. Removing the patient
    // takes the row out, drops letter A along with its last patient, and sends exactly one
    // selection-deleted notice.
    const int Neu = Patient(QStringLiteral("Adler"), QStringLiteral("Eva"));
    Posten(QStringLiteral("PatientenID"), Neu, QStringLiteral("X"), 1, 10, 0);
    TfmRechnungswesen &F = Oeffnen();
    F.SetAuswahl(TAuswahl::Offene);
    Senden(MK_PATIENT, MA_SHOW, Neu);
    EXPECT_EQ(F.Auswahl(), TAuswahl::Ausgewaehlte);
    ASSERT_NE(F.Knoten().PatientKnoten(Neu), nullptr);
    EXPECT_EQ(F.Baum()->currentItem(), F.Knoten().PatientKnoten(Neu));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Patientenauswahlen WHERE Auswahl=2 AND PatientenID=:P"), {Neu})
                  .toInt(),
              1);
    TMithoerer Andere;
    F.PatientEntfernen();
    EXPECT_EQ(F.Knoten().PatientKnoten(Neu), nullptr);
    EXPECT_EQ(F.Knoten().Buchstabe(QStringLiteral("A")), nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Patientenauswahlen WHERE Auswahl=2 AND PatientenID=:P"), {Neu})
                  .toInt(),
              0);
    EXPECT_EQ(Andere.Nachrichten, (std::vector<WPARAM>{MakeWParam(MK_PATIENTENAUSWAHL, MA_DELETED)}));
}

TEST_F(RechnungswesenFenster, TheChooserAddsAPatientOnceAndBroadcastsIt)
{
    const int Neu = Patient(QStringLiteral("Adler"), QStringLiteral("Eva"));
    // The chooser hook is set on the class, so it is cleared right after use, before any assertion
    // could end the test early. Both triggers pick the same patient, which must give one selection
    // row and one inserted notice.
    TfmRechnungswesen::SetPatientenwahl([Neu](QWidget *, int &ID) {
        ID = Neu;
        return int(mrOk);
    });
    TfmRechnungswesen &F = Oeffnen();
    TMithoerer Andere;
    F.HinzufuegenAction()->trigger();
    F.HinzufuegenAction()->trigger();
    TfmRechnungswesen::SetPatientenwahl({});
    // A patient without invoices or items still has a node in "Ausgewählte".
    ASSERT_NE(F.Knoten().PatientKnoten(Neu), nullptr);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Patientenauswahlen WHERE Auswahl=2 AND PatientenID=:P"), {Neu})
                  .toInt(),
              1);
    EXPECT_EQ(Andere.Nachrichten, (std::vector<WPARAM>{MakeWParam(MK_PATIENTENAUSWAHL, MA_INSERTED)}));
}

TEST_F(RechnungswesenFenster, TheFullDisplayIsStoredAndShowsOlderInvoices)
{
    // An invoice 400 days old lies beyond the default 180 days. The full display reads it without
    // a limit, and the popup then shows its action checked.
    const int Alt = Rechnung(P, QStringLiteral("R0"), Tag().addDays(-400));
    TfmRechnungswesen &F = Oeffnen();
    EXPECT_EQ(F.Knoten().RechnungsKnoten(Alt), nullptr) << "older than the 180 delivered days";
    F.VollstaendigeAnzeigeUmschalten();
    EXPECT_TRUE(F.VollstaendigeAnzeige());
    EXPECT_NE(F.Knoten().RechnungsKnoten(Alt), nullptr);
    F.popmnuRechnungswesenPopup();
    EXPECT_TRUE(F.VollstaendigeAnzeigeAction()->isChecked());
}

TEST_F(RechnungswesenFenster, TheBookmarkButtonTogglesTheInvoicesBookmark)
{
    // A bookmark is offered only for invoice nodes. Toggling twice adds and then removes it, and
    // its text joins the patient and the invoice text with " - ".
    TfmRechnungswesen &F = Oeffnen();
    F.SelectTreeNode(F.Knoten().RechnungsKnoten(R));
    EXPECT_TRUE(F.LesezeichenAction()->isEnabled());
    F.LesezeichenUmschalten();
    ASSERT_EQ(F.Lesezeichen()->count(), 1);
    EXPECT_EQ(F.Lesezeichen()->Text(0), QStringLiteral("Berger, Anna - 01.06.2026, R1, 119,00 EUR"));
    F.LesezeichenUmschalten();
    EXPECT_EQ(F.Lesezeichen()->count(), 0);
    F.SelectTreeNode(F.Knoten().PatientKnoten(P));
    EXPECT_FALSE(F.LesezeichenAction()->isEnabled());
}

} // namespace

namespace {

TEST_F(RechnungswesenFenster, ACurrencyChangeRewritesEveryAmount)
{
    // The display settings are global, so they are restored before the checks. The node texts keep
    // what the notice wrote: 100 + 19 and 20 without VAT now read 119,00 and 20,00 in the new
    // currency.
    TfmRechnungswesen &F = Oeffnen();
    const TAnzeigeEinstellungen Vorher = AnzeigeEinstellungen();
    AnzeigeEinstellungen().Waehrung = QStringLiteral("CHF");
    AnzeigeEinstellungen().Waehrungsformat = QStringLiteral("0.00");
    Senden(MK_NONE, MA_NOTIFY, NC_CURRENCYCHANGED);
    AnzeigeEinstellungen() = Vorher;
    EXPECT_EQ(F.Knoten().RechnungsKnoten(R)->text(0), QStringLiteral("01.06.2026, R1, 119,00 CHF"));
    EXPECT_EQ(F.Knoten().PositionsKnoten(I2)->text(0), QStringLiteral("B, 20,00 CHF"));
}

} // namespace

namespace {

TEST_F(RechnungswesenFenster, TheItemPageOfTheInvoiceWindowHidesTheManagementPanel)
{
    // The item-page and invoice-page notices hide and show the management panel and set its Tag
    // property to 0 and 1.
    TfmRechnungswesen &F = Oeffnen();
    Senden(MK_NONE, MA_NOTIFY, NC_INVOICEITEMPAGE);
    EXPECT_TRUE(F.Verwaltungsfeld()->isHidden());
    EXPECT_EQ(F.Verwaltungsfeld()->property("Tag").toInt(), 0);
    Senden(MK_NONE, MA_NOTIFY, NC_INVOICEPAGE);
    EXPECT_FALSE(F.Verwaltungsfeld()->isHidden());
    EXPECT_EQ(F.Verwaltungsfeld()->property("Tag").toInt(), 1);
}

TEST_F(RechnungswesenFenster, TheAssistantIsAskedForAPatientWhenTheSelectionIsEmpty)
{
    // Removing the only selected patient empties the tree and sets assistance 3. Switching to
    // Offene, which still holds R, sets it back to 0.
    TfmRechnungswesen &F = Oeffnen();
    EXPECT_EQ(F.AssistanceID(), 0);
    F.SelectTreeNode(F.Knoten().PatientKnoten(P));
    F.PatientEntfernen();
    EXPECT_EQ(F.Baum()->topLevelItemCount(), 0);
    EXPECT_EQ(F.AssistanceID(), 3);
    F.SetAuswahl(TAuswahl::Offene);
    EXPECT_EQ(F.AssistanceID(), 0);
}

} // namespace

// Summing every invoice of the practice waits until the page is chosen:
// the window opens on the management page.
TEST_F(RechnungswesenFenster, TheReceivablesPageIsReadOnlyWhenChosen)
{
    // Until the page is chosen, its figures stay at zero and the age table holds 6 empty rows.
    // Choosing the page reads R as the one open invoice.
    TfmRechnungswesen &F = Oeffnen();
    auto *Seite = F.Seiten()->findChild<TForderungsuebersicht *>(QStringLiteral("tabsForderungen"));
    ASSERT_NE(Seite, nullptr);
    EXPECT_NE(F.Seiten()->currentWidget(), Seite);
    EXPECT_EQ(Seite->Werte().Gesamt.Anzahl, 0);
    EXPECT_EQ(Seite->Alter()->rowCount(), 6);  // the empty table stands ready
    F.Seiten()->setCurrentWidget(Seite);
    EXPECT_EQ(Seite->Werte().Gesamt.Anzahl, 1);
}

TEST_F(RechnungswesenFenster, TheReceivablesPageShowsTheOpenAmountAsItIsWhenChosen)
{
    // The open amount is R's stored 100 + 19 = 11900 cents. A payment made while page 0 is shown
    // only counts once the page is chosen again, and then nothing is left open.
    TfmRechnungswesen &F = Oeffnen();
    auto *Seite = F.Seiten()->findChild<TForderungsuebersicht *>(QStringLiteral("tabsForderungen"));
    ASSERT_NE(Seite, nullptr);
    EXPECT_NE(F.findChild<QAction *>(QStringLiteral("tbtnMahnlauf")), nullptr);
    EXPECT_NE(F.findChild<QAction *>(QStringLiteral("tbtnRechnungsExport")), nullptr);
    F.Seiten()->setCurrentWidget(Seite);
    EXPECT_EQ(Seite->Werte().Gesamt.Anzahl, 1);
    EXPECT_EQ(Seite->Werte().Gesamt.OffenCent, 11900);
    // Paid elsewhere while the management page is shown: choosing the page
    // again reads it anew.
    F.Seiten()->setCurrentIndex(0);
    Bezahlen(R, Tag());
    F.Seiten()->setCurrentWidget(Seite);
    EXPECT_EQ(Seite->Werte().Gesamt.Anzahl, 0);
    EXPECT_EQ(Seite->Werte().Gesamt.OffenCent, 0);
}

namespace {

// The cancellation made in the docked invoice window settles both invoices in
// the tree at once and after the window was opened again: neither is red,
// neither is in "Offene", both say how they are linked.
TEST_F(RechnungswesenFenster, ACancelledInvoiceAndItsCancellationShowSettledAndLeaveOffene)
{
    KeloTest::FixedToday Heute;
    // A real 100,00 item at 19 % is stored on R, so the cancellation has an item to negate; the
    // invoice window docked in the accounting window makes it.
    Position(R, 1, 100.0, 19);
    RechnungsbetragSpeichern(*Daten, R);
    TfmRechnungswesen &F = Oeffnen();
    auto *Rechnungen = F.findChild<TfmRechnungen *>();
    ASSERT_NE(Rechnungen, nullptr);
    Rechnungen->SetPatient(P);
    Rechnungen->SelectRechnung(R);
    ASSERT_EQ(Rechnungen->RechnungsID(), R);
    Answer = mrYes;
    const int S = Rechnungen->Stornieren();
    ASSERT_GT(S, 0);
    const QString Nummer = Scalar(QStringLiteral("SELECT Rechnungsnummer FROM Rechnungen WHERE RechnungsID=:S"), {S}).toString();

    for (int Runde = 0; Runde < 2; ++Runde) {
        SCOPED_TRACE(Runde == 0 ? "nach dem Storno" : "neu geöffnet");
        // Round 0 checks the window that made the cancellation. Round 1 checks a freshly opened
        // one, which replaces F.
        TfmRechnungswesen &W = Runde == 0 ? F : Oeffnen();
        W.SetAuswahl(TAuswahl::Ausgewaehlte);
        QTreeWidgetItem *Alt = W.Knoten().RechnungsKnoten(R);
        QTreeWidgetItem *Storno = W.Knoten().RechnungsKnoten(S);
        ASSERT_TRUE(Alt && Storno);
        EXPECT_TRUE(Alt->text(0).endsWith(QStringLiteral("storniert durch %1").arg(Nummer))) << Alt->text(0).toStdString();
        EXPECT_TRUE(Storno->text(0).endsWith(QStringLiteral("Storno zu R1"))) << Storno->text(0).toStdString();
        for (QTreeWidgetItem *K : {Alt, Storno})
            EXPECT_NE(K->foreground(0).color(), QColor(Qt::red)) << K->text(0).toStdString();
        W.SetAuswahl(TAuswahl::Offene);
        EXPECT_EQ(W.Knoten().RechnungsKnoten(R), nullptr);
        EXPECT_EQ(W.Knoten().RechnungsKnoten(S), nullptr);
    }
}

// A click into the tree shows the node's patient in the invoice window, which
// stores a pending item first; in "Offene" the stored invoice has the
// patient's branch read again, the clicked node with it. The program ended
// here once, reading the freed node.
TEST_F(RechnungswesenFenster, AClickIntoTheTreeThatStoresAPendingItemReloadsTheBranchWithoutEnding)
{
    // An item on R and a second invoice R2 of the same patient; both invoices are unpaid, so both
    // stand in Offene.
    const int Posten = Position(R, 1.0, 10.0, 19.0, 1, P);
    const int R2 = Rechnung(P, QStringLiteral("R2"), QDate(2026, 6, 2));
    TfmRechnungswesen &F = Oeffnen();
    F.SetAuswahl(TAuswahl::Offene);
    F.resize(1000, 700);
    F.show();
    QApplication::setActiveWindow(&F);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    // Clicks as a user would: it opens every ancestor, scrolls the node into view and clicks the
    // centre of its rect in the viewport. An ASSERT inside only leaves the lambda.
    const auto Klicke = [&F](QTreeWidgetItem *Knoten) {
        ASSERT_TRUE(Knoten);
        for (QTreeWidgetItem *Oben = Knoten->parent(); Oben; Oben = Oben->parent())
            Oben->setExpanded(true);
        F.Baum()->scrollToItem(Knoten);
        QTest::mouseClick(F.Baum()->viewport(), Qt::LeftButton, {}, F.Baum()->visualItemRect(Knoten).center());
        QCoreApplication::processEvents();
    };
    Klicke(F.Knoten().RechnungsKnoten(R));
    ASSERT_EQ(F.Rechnungen()->RechnungsID(), R);

    // The item's number typed on the item page and left there unsaved.
    auto *Seiten = F.Rechnungen()->findChild<QTabWidget *>(QStringLiteral("tabsRechnungen"));
    ASSERT_TRUE(Seiten);
    // Tab 1 is the item page. Typing 3 into the factor and pressing Tab leaves the item in edit
    // state, unsaved.
    QTest::mouseClick(Seiten->tabBar(), Qt::LeftButton, {}, Seiten->tabBar()->tabRect(1).center());
    TPositionengitter *Gitter = F.Rechnungen()->Positionengitter();
    ASSERT_EQ(Gitter->model()->rowCount(), 1);
    KeloTest::ClickCell(Gitter, 0, psFaktor);
    KeloTest::TypeText(Gitter, QStringLiteral("3"));
    KeloTest::PressKey(Gitter, Qt::Key_Tab);
    ASSERT_EQ(F.Rechnungen()->Rechnungspositionen()->State(), TDataSetState::dsEdit);
    // Back on page 0 the management panel and its tree show again, since the item page hides them.
    QTest::mouseClick(Seiten->tabBar(), Qt::LeftButton, {}, Seiten->tabBar()->tabRect(0).center());
    ASSERT_TRUE(F.Baum()->isVisible());

    // The patient's other invoice.
    Klicke(F.Knoten().RechnungsKnoten(R2));
    // The click stored the pending factor 3. R2 is still current after the reload, and no message
    // was raised.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Faktor FROM Rechnungspositionen WHERE PositionsID=:P"), {Posten})
                         .toDouble(),
                     3.0);
    ASSERT_NE(F.Knoten().RechnungsKnoten(R2), nullptr);
    EXPECT_EQ(F.Baum()->currentItem(), F.Knoten().RechnungsKnoten(R2));
    EXPECT_EQ(F.RechnungsID(), R2);
    EXPECT_EQ(F.Rechnungen()->RechnungsID(), R2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// The invoice window docked in the accounting window, in every display size:
// each label of the invoice form is as wide as its text.
struct TGroesse
{
    int Komponenten;
};

void PrintTo(const TGroesse &Fall, std::ostream *Out)
{
    // Komponenten runs from 1 to 3 and indexes Namen directly.
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten];
}

class RechnungsformularGroesse : public RechnungswesenFenster, public ::testing::WithParamInterface<TGroesse>
{
protected:
    void TearDown() override
    {
        // The base teardown destroys the window before the display size is set back.
        RechnungswesenFenster::TearDown();
        Anzeige.Zurueck();
    }

    // The tests make the module themselves and note the font they began with;
    // the display size gives back its own.
    QTemporaryDir BilderDir;
    QFont Vorher;
    KeloTest::Anzeigegroesse Anzeige;
    // A reference to Anzeige's module pointer, so assigning Bilder replaces the module that
    // Anzeige holds.
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(RechnungsformularGroesse, EveryLabelOfTheInvoiceFormShowsItsWholeText)
{
    Vorher = QApplication::font();
    {
        // The settings file lies in the temporary directory and only lives while the module is
        // constructed.
        TStdRegistry Settings(BilderDir.filePath(QStringLiteral("Kelo.ini")));
        Bilder = std::make_unique<TBilderModule>(nullptr, Settings);
    }
    // Komponenten 1 to 3 maps to TDimension 0 to 2.
    Bilder->SetDimension(static_cast<TDimension>(GetParam().Komponenten - 1));
    KeloAnzeige::Anwenden(*Bilder);
    TfmRechnungswesen &F = Oeffnen();
    // The room of a 1280-pixel main window beside the docked navigator.
    F.resize(1280 - 385, 650);
    F.show();
    QApplication::processEvents();
    auto *Rechnungen = F.findChild<TfmRechnungen *>();
    ASSERT_NE(Rechnungen, nullptr);
    Rechnungen->SetPatient(P);
    Rechnungen->SelectRechnung(R);
    QApplication::processEvents();
    auto *Seite = Rechnungen->findChild<QWidget *>(QStringLiteral("tbsRechnung"));
    ASSERT_NE(Seite, nullptr);
    ASSERT_TRUE(Seite->isVisible());
    int Geprueft = 0;
    // Each visible label with text must fit: its content width must be at least the text's
    // advance, with the mnemonic & removed, plus the margin on both sides. At least ten labels
    // must be checked, so a page that shows none cannot pass.
    for (QLabel *Label : Seite->findChildren<QLabel *>()) {
        if (!Label->isVisible() || Label->text().isEmpty())
            continue;
        QString Text = Label->text();
        Text.remove(QLatin1Char('&'));
        const int Rand = 2 * Label->margin();
        EXPECT_GE(Label->contentsRect().width(), QFontMetrics(Label->font()).horizontalAdvance(Text) + Rand)
            << Label->objectName().toStdString() << " \"" << Text.toStdString() << "\" is cut at "
            << Label->font().pointSize() << " pt; the page is " << Seite->width() << " px, its layout asks "
            << Seite->minimumSizeHint().width() << " px";
        ++Geprueft;
    }
    EXPECT_GE(Geprueft, 10);
}

// Maximised in the document area a 1280-pixel main window leaves beside the
// docked navigator (880 pixels), the window fits on each of its pages: it
// asks no more room than that, the area shows no horizontal scroll bar,
// nothing of the invoice form or the chart lies beyond its right edge.
TEST_P(RechnungsformularGroesse, FitsTheDocumentAreaOfA1280PixelWindowOnEveryPage)
{
    Vorher = QApplication::font();
    {
        TStdRegistry Settings(BilderDir.filePath(QStringLiteral("Kelo.ini")));
        Bilder = std::make_unique<TBilderModule>(nullptr, Settings);
    }
    TfmRechnungswesen &F = Oeffnen();
    QMdiArea Bereich;
    // 880 × 650 stands for the document area. The frame is maximised in it before the display size
    // is applied.
    Bereich.resize(880, 650);
    QMdiSubWindow *Rahmen = Bereich.addSubWindow(&F);
    Bereich.show();
    Rahmen->showMaximized();
    // The size is chosen while the window is open, as from the menu.
    Bilder->SetDimension(static_cast<TDimension>(GetParam().Komponenten - 1));
    KeloAnzeige::Anwenden(*Bilder);
    F.Rechnungen()->SetPatient(P);
    F.Rechnungen()->SelectRechnung(R);
    // Every page is made current in turn, since each one can ask for a different minimum width.
    for (int Seite = 0; Seite < F.Seiten()->count(); ++Seite) {
        F.Seiten()->setCurrentIndex(Seite);
        QApplication::processEvents();
        EXPECT_FALSE(Bereich.horizontalScrollBar()->isVisible())
            << F.Seiten()->tabText(Seite).toStdString() << ": the window asks " << F.minimumSizeHint().width()
            << " px of " << Bereich.viewport()->width();
        EXPECT_LE(Rahmen->width(), Bereich.viewport()->width()) << F.Seiten()->tabText(Seite).toStdString();
        // What the window asks is what the program gives it when it places
        // the frame: asking more would push it past the area's edge.
        EXPECT_LE(Rahmen->minimumSizeHint().width(), Bereich.viewport()->width())
            << F.Seiten()->tabText(Seite).toStdString() << ": the window asks " << F.minimumSizeHint().width() << " px";
    }
    // The area gives the window back before it goes: the fixture owns it.
    Bereich.removeSubWindow(&F);
}

// One case for each of the three display sizes.
INSTANTIATE_TEST_SUITE_P(Groessen, RechnungsformularGroesse, ::testing::Values(TGroesse{1}, TGroesse{2}, TGroesse{3}),
                         KeloTest::PrintedName());

} // namespace
