// The accounting tree of a whole selection builds its branches when they are
// opened or asked for. On a generated practice (with umlauts in the names)
// every selection must give the tree the plain way gives: every row added,
// then every level sorted.

#include "billing/Rechnungsbaum.h"
#include "billing/Rechnungswesen.h"

#include "core/ADOConnection.h"
#include "core/DatenHelfer.h"
#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Rechnungsbaum;

namespace {

// One line per node: depth, text, kind, key, patient, image and colour.
void Beschreiben(const QTreeWidgetItem *Knoten, int Tiefe, std::vector<std::string> &Zeilen)
{
    Zeilen.push_back((QString(Tiefe * 2, u' ') + Knoten->text(0) +
                      QStringLiteral(" | Art %1 | Schlüssel %2 | Patient %3 | Bild %4 | %5")
                          .arg(Art(Knoten))
                          .arg(Schluessel(Knoten))
                          .arg(PatientenID(Knoten))
                          .arg(Bild(Knoten))
                          .arg(Knoten->foreground(0).color().name()))
                         .toStdString());
    for (int I = 0; I < Knoten->childCount(); ++I)
        Beschreiben(Knoten->child(I), Tiefe + 1, Zeilen);
}

std::vector<std::string> Beschreibung(const QTreeWidget &Tree)
{
    std::vector<std::string> Zeilen;
    for (int I = 0; I < Tree.topLevelItemCount(); ++I)
        Beschreiben(Tree.topLevelItem(I), 0, Zeilen);
    return Zeilen;
}

// The first line where two descriptions part (or the longer one's end).
std::string ErsterUnterschied(const std::vector<std::string> &Ist, const std::vector<std::string> &Soll)
{
    for (size_t I = 0; I < std::min(Ist.size(), Soll.size()); ++I)
        if (Ist[I] != Soll[I])
            return "Zeile " + std::to_string(I) + ":\n  ist  " + Ist[I] + "\n  soll " + Soll[I];
    return Ist.size() == Soll.size() ? std::string() : "Länge " + std::to_string(Ist.size()) + " statt " +
                                                           std::to_string(Soll.size());
}

// Opens every node through the view, as a user clicking each "+" would.
void AllesAufklappen(QTreeWidgetItem *Knoten)
{
    Knoten->setExpanded(true);
    for (int I = 0; I < Knoten->childCount(); ++I)
        AllesAufklappen(Knoten->child(I));
}

// A practice made by the demo generator (a year of appointments, items and
// invoices, most of them paid), and patients whose names sort by the German
// collation: umlauts beside their base letter, case ignored, numbers by value.
class Generiertepraxis : public RechnungenFixture
{
protected:
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        {
            TADOConnection Data, Lng;
            Data.Open(Dir.filePath(QStringLiteral("Daten/KeloData.db")));
            Lng.Open(Dir.filePath(QStringLiteral("Daten/DEU/KeloLng.db")));
            TDemoPracticeGenerator(Data, TDemoCatalog::read(Data, Lng), {7, 400, QDate(2025, 7, 15)}).run();
        }
        const QStringList Namen{QStringLiteral("Müller"), QStringLiteral("Mueller"), QStringLiteral("Muller"),
                                QStringLiteral("müller"), QStringLiteral("Ärger"),   QStringLiteral("Arger"),
                                QStringLiteral("Öztürk"), QStringLiteral("Oz"),      QStringLiteral("Zoe 10"),
                                QStringLiteral("Zoe 9"),  QStringLiteral("Überall"), QStringLiteral("ßler")};
        for (const QString &Name : Namen) {
            const int P = Patient(Name, QStringLiteral("Jördis"));
            const int R = Rechnung(P, Name.left(2) + QStringLiteral("-1"), QDate(2026, 5, 2));
            Position(R, 1.0, 80.0, 19.0);
            Exec(QStringLiteral("UPDATE Rechnungen SET Betrag=80, MwSt=15.2 WHERE RechnungsID=:R"), {R});
            Exec(QStringLiteral("INSERT INTO Rechnungspositionen (KostenartengliederungsID, PatientenID, Verweis, "
                                "Beschreibung, Faktor, Betrag, MwSt) VALUES (1, :P, '10.1', 'Leistung', 1, 20, 19)"),
                 {P});
        }
        // Every third patient in "Ausgewählte", some of them without any invoice.
        Exec(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) SELECT 2, PatientenID FROM Patienten "
                            "WHERE PatientenID % 3 = 0"));
    }

    KeloTest::FixedToday Heute;  // 15 June 2026
};

struct TAufbauFall
{
    const char *Name;
    TAuswahl Auswahl;
    bool Vollstaendig;   // the full display, or the last 180 days
    bool Aufklappen;     // opened node by node through the view, or all at once
};

void PrintTo(const TAufbauFall &F, std::ostream *Os) { *Os << F.Name; }

class Aufbau : public Generiertepraxis, public ::testing::WithParamInterface<TAufbauFall>
{
};

TEST_P(Aufbau, GivesTheTreeOfEveryRowAddedAndSorted)
{
    const TAufbauFall &F = GetParam();
    TAbfrage Abfrage;
    Abfrage.Auswahl = F.Auswahl;
    Abfrage.Datum = Datumsgrenze(F.Vollstaendig, 180, KeloTest::FixedDay());
    // "Ausstehende": the invoices after the middle one count as made since.
    Abfrage.RechnungsID = Scalar(QStringLiteral("SELECT Max(RechnungsID) / 2 FROM Rechnungen")).toInt();
    const std::vector<TZeile> Zeilen = Lesen(Daten->ADOCKeloDaten(), Abfrage);
    ASSERT_GT(Zeilen.size(), 50u);

    QTreeWidget Soll;
    TBaum Referenz(&Soll);
    for (const TZeile &Z : Zeilen)
        Referenz.Hinzufuegen(Z);
    Referenz.Sortieren();

    QTreeWidget Ist;
    TBaum Baum(&Ist);
    Baum.Laden(Zeilen, true);
    // Collapsed and not built: the letters only, each with its "+".
    ASSERT_GT(Ist.topLevelItemCount(), 5);
    for (int I = 0; I < Ist.topLevelItemCount(); ++I) {
        EXPECT_EQ(Ist.topLevelItem(I)->childCount(), 0);
        EXPECT_EQ(Ist.topLevelItem(I)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }
    if (F.Aufklappen) {
        for (int I = 0; I < Ist.topLevelItemCount(); ++I)
            AllesAufklappen(Ist.topLevelItem(I));
    } else {
        Baum.AllesAufbauen();
    }
    EXPECT_TRUE(Baum.AllesGebaut());
    const std::vector<std::string> A = Beschreibung(Ist), B = Beschreibung(Soll);
    EXPECT_EQ(ErsterUnterschied(A, B), std::string());
    EXPECT_EQ(A.size(), B.size());
}

INSTANTIATE_TEST_SUITE_P(
    Auswahlen, Aufbau,
    ::testing::Values(TAufbauFall{"Ausgewaehlte vollstaendig alles", TAuswahl::Ausgewaehlte, true, false},
                      TAufbauFall{"Ausgewaehlte 180 Tage aufgeklappt", TAuswahl::Ausgewaehlte, false, true},
                      TAufbauFall{"Ausstehende vollstaendig alles", TAuswahl::Ausstehende, true, false},
                      TAufbauFall{"Ausstehende vollstaendig aufgeklappt", TAuswahl::Ausstehende, true, true},
                      TAufbauFall{"Ausstehende 180 Tage alles", TAuswahl::Ausstehende, false, false},
                      TAufbauFall{"Offene vollstaendig alles", TAuswahl::Offene, true, false},
                      TAufbauFall{"Offene 180 Tage aufgeklappt", TAuswahl::Offene, false, true}),
    KeloTest::PrintedName());

TEST_F(Generiertepraxis, PatientsOfALetterFollowTheGermanCollation)
{
    TAbfrage Abfrage;
    Abfrage.Auswahl = TAuswahl::Ausstehende;
    QTreeWidget Tree;
    TBaum Baum(&Tree);
    Baum.Laden(Lesen(Daten->ADOCKeloDaten(), Abfrage), true);
    const auto Namen = [&Baum](const QString &Zeichen) {
        QStringList Texte;
        QTreeWidgetItem *Buchstabe = Baum.Buchstabe(Zeichen);
        Baum.Aufbauen(Buchstabe);
        for (int I = 0; Buchstabe && I < Buchstabe->childCount(); ++I)
            if (Buchstabe->child(I)->text(0).endsWith(QStringLiteral("Jördis")))
                Texte << Buchstabe->child(I)->text(0).toLower();
        return Texte;
    };
    // The umlaut beside its base letter (after it), "ue" as two letters,
    // case ignored; numbers by their value.
    EXPECT_EQ(Namen(QStringLiteral("M")), (QStringList{QStringLiteral("mueller, jördis"), QStringLiteral("muller, jördis"),
                                                       QStringLiteral("müller, jördis"), QStringLiteral("müller, jördis")}));
    EXPECT_EQ(Namen(QStringLiteral("Z")), (QStringList{QStringLiteral("zoe 9, jördis"), QStringLiteral("zoe 10, jördis")}));
    EXPECT_EQ(Namen(QStringLiteral("Ö")), QStringList{QStringLiteral("öztürk, jördis")});
}

// Asking for a node builds the branches on its way and no others.
struct TSuchFall
{
    const char *Name;
    int Art;  // the kind of node asked for
};

void PrintTo(const TSuchFall &F, std::ostream *Os) { *Os << F.Name; }

class Nachfrage : public Generiertepraxis, public ::testing::WithParamInterface<TSuchFall>
{
};

TEST_P(Nachfrage, BuildsTheBranchOfTheNodeAskedFor)
{
    TAbfrage Abfrage;
    Abfrage.Auswahl = TAuswahl::Ausstehende;
    const std::vector<TZeile> Zeilen = Lesen(Daten->ADOCKeloDaten(), Abfrage);
    // A patient item of a patient under "Ö", and his invoice.
    const int Oeztuerk = Scalar(QStringLiteral("SELECT PatientenID FROM Patienten WHERE Nachname='Öztürk' AND Vorname='Jördis'")).toInt();
    const int Gruppe = [&Zeilen] {
        for (const TZeile &Z : Zeilen)
            if (Z.EinzelterminID > 0 && JoinNames(Z.Nachname, Z.Vorname).startsWith(u'S'))
                return Z.EinzelterminID;
        return 0;
    }();
    ASSERT_GT(Gruppe, 0) << "keine Terminposition unter S";
    QTreeWidget Tree;
    TBaum Baum(&Tree);
    Baum.Laden(Zeilen, true);
    QTreeWidgetItem *Knoten = nullptr;
    switch (GetParam().Art) {
    case TArt::Patient: Knoten = Baum.PatientKnoten(Oeztuerk); break;
    case TArt::Rechnung:
        Knoten = Baum.RechnungsKnoten(
            Scalar(QStringLiteral("SELECT RechnungsID FROM Rechnungen WHERE PatientenID=:P"), {Oeztuerk}).toInt());
        break;
    case Termingruppe: Knoten = Baum.TerminKnoten(Gruppe); break;
    default:
        Knoten = Baum.PositionsKnoten(
            Scalar(QStringLiteral("SELECT PositionsID FROM Rechnungspositionen WHERE PatientenID=:P"), {Oeztuerk}).toInt());
        break;
    }
    ASSERT_NE(Knoten, nullptr);
    EXPECT_EQ(Art(Knoten), GetParam().Art);
    for (QTreeWidgetItem *Oben = Knoten->parent(); Oben; Oben = Oben->parent())
        EXPECT_FALSE(Baum.Wartet(Oben)) << Oben->text(0).toStdString();
    // The patient's siblings are built, their own branches still wait.
    QTreeWidgetItem *Patient = Baum.PatientKnoten(PatientenID(Knoten));
    ASSERT_NE(Patient, nullptr);
    EXPECT_EQ(Baum.Wartet(Patient), GetParam().Art == TArt::Patient);
    int Wartende = 0;
    for (int I = 0; I < Patient->parent()->childCount(); ++I)
        Wartende += Baum.Wartet(Patient->parent()->child(I)) ? 1 : 0;
    EXPECT_GE(Wartende, Patient->parent()->childCount() - 1);
    EXPECT_FALSE(Baum.AllesGebaut());
    EXPECT_TRUE(Baum.Wartet(Baum.Buchstabe(QStringLiteral("Ü"))));
}

INSTANTIATE_TEST_SUITE_P(Knoten, Nachfrage,
                         ::testing::Values(TSuchFall{"Patient", TArt::Patient}, TSuchFall{"Rechnung", TArt::Rechnung},
                                           TSuchFall{"Termingruppe", Termingruppe},
                                           TSuchFall{"Patientenposition", Patientenposition}),
                         KeloTest::PrintedName());

// What a collapsed patient tells before its branch is built is what the
// built branch tells: whether there is an unbilled item to invoice.
TEST_F(Generiertepraxis, AWaitingPatientKnowsWhetherItHasItems)
{
    TAbfrage Abfrage;
    Abfrage.Auswahl = TAuswahl::Ausgewaehlte;
    Abfrage.Datum = QDate();
    QTreeWidget Tree;
    TBaum Baum(&Tree);
    Baum.Laden(Lesen(Daten->ADOCKeloDaten(), Abfrage), true);
    int Mit = 0, Ohne = 0;
    for (int I = 0; I < Tree.topLevelItemCount(); ++I) {
        QTreeWidgetItem *Buchstabe = Tree.topLevelItem(I);
        Baum.Aufbauen(Buchstabe);
        for (int J = 0; J < Buchstabe->childCount(); ++J) {
            QTreeWidgetItem *Patient = Buchstabe->child(J);
            const bool Vorher = HatPosition(Patient);
            Baum.Aufbauen(Patient);
            EXPECT_FALSE(Baum.Wartet(Patient));
            EXPECT_EQ(Vorher, HatPosition(Patient)) << Patient->text(0).toStdString();
            (Vorher ? Mit : Ohne) += 1;
        }
    }
    EXPECT_GT(Mit, 0);
    EXPECT_GT(Ohne, 0);
}

// A branch loaded again (after a change) while it still waited holds each
// row once: the waiting rows are forgotten with the branch.
TEST_F(Generiertepraxis, AWaitingBranchLoadedAgainHoldsEachRowOnce)
{
    TAbfrage Abfrage;
    Abfrage.Auswahl = TAuswahl::Ausstehende;
    const int P = Scalar(QStringLiteral("SELECT PatientenID FROM Patienten WHERE Nachname='Müller' AND Vorname='Jördis'")).toInt();
    QTreeWidget Tree;
    TBaum Baum(&Tree);
    Baum.Laden(Lesen(Daten->ADOCKeloDaten(), Abfrage), true);
    QTreeWidgetItem *Patient = Baum.PatientKnoten(P);
    ASSERT_TRUE(Baum.Wartet(Patient));
    // Billed elsewhere meanwhile: the item is gone from the branch.
    Exec(QStringLiteral("DELETE FROM Rechnungspositionen WHERE PatientenID=:P AND RechnungsID IS NULL"), {P});
    Baum.KinderEntfernen(Patient);
    Abfrage.PatientenID = P;
    Baum.Laden(Lesen(Daten->ADOCKeloDaten(), Abfrage), false);
    Baum.AllesAufbauen();
    ASSERT_EQ(Patient->childCount(), 1);
    EXPECT_EQ(Art(Patient->child(0)), TArt::Rechnung);
    EXPECT_FALSE(Baum.Wartet(Patient));
}

// The rows of a selection come in one order whichever index the engine
// walks: an older file without the accounting's indexes and a file with an
// index that walks the unbilled items by patient give the rows (and so the
// tree) of the file as delivered. The practice holds the ties that order
// decides: patients of equal name, items of equal code and amount in one
// appointment and without a date, invoices of one day, a cancelled invoice
// and its cancellation.
struct TIndexFall
{
    const char *Name;
    TAuswahl Auswahl;
    const char *Indizes;  // what is done to the file's indexes before reading again
};

void PrintTo(const TIndexFall &F, std::ostream *Os) { *Os << F.Name; }

const char *const OhneNeueIndizes =
    "DROP INDEX IF EXISTS Rechnungen_Zahlungsdatum; DROP INDEX IF EXISTS Rechnungen_Notiz";
const char *const PositionenNachPatient =
    "CREATE INDEX Test_PositionenNachPatient ON Rechnungspositionen (RechnungsID, PatientenID DESC, BefragungsID, "
    "BehandlungsID, EinzelterminID, Verweis, Faktor, Betrag, MwSt, PositionsID DESC)";

class Zeilenordnung : public Generiertepraxis, public ::testing::WithParamInterface<TIndexFall>
{
protected:
    void SetUp() override
    {
        Generiertepraxis::SetUp();
        // Two patients of one name, each with two equal items without a date
        // and an appointment with two equal items; the appointment of the
        // second has no date at all.
        for (const QDate &Tag : {QDate(2026, 5, 2), QDate()}) {
            const int P = Patient(QStringLiteral("Krause"), QStringLiteral("Jördis"));
            const int Termin = int(Exec(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum) VALUES (:P, :D)"),
                                        {P, Tag.isValid() ? QVariant(Tag) : QVariant()}));
            for (int I = 0; I < 2; ++I) {
                Exec(QStringLiteral("INSERT INTO Rechnungspositionen (KostenartengliederungsID, PatientenID, Verweis, "
                                    "Beschreibung, Faktor, Betrag, MwSt) VALUES (1, :P, '7', 'Gespräch', 1, 30, 19)"),
                     {P});
                Exec(QStringLiteral("INSERT INTO Rechnungspositionen (KostenartengliederungsID, EinzelterminID, Verweis, "
                                    "Beschreibung, Faktor, Betrag, MwSt) VALUES (1, :T, '3', 'Nadeln', 1, 12, 19)"),
                     {Termin});
            }
            // An unpaid invoice of the day the others were written, and its
            // cancellation on the same day.
            const int R = Rechnung(P, QStringLiteral("Kr-%1").arg(P), QDate(2026, 5, 2));
            Position(R, 1.0, 80.0, 19.0);
            const int S = Rechnung(P, QStringLiteral("St-%1").arg(P), QDate(2026, 5, 2));
            Exec(QStringLiteral("UPDATE Rechnungen SET Notiz=:N WHERE RechnungsID=:S"),
                 {QStringLiteral("Storno der Rechnung Kr-%1 vom 02.05.2026").arg(P), S});
            Exec(QStringLiteral("INSERT INTO Patientenauswahlen (Auswahl, PatientenID) VALUES (2, :P)"), {P});
        }
    }
};

std::vector<std::string> Zeilentexte(const std::vector<TZeile> &Zeilen)
{
    std::vector<std::string> Texte;
    for (const TZeile &Z : Zeilen)
        Texte.push_back(QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9")
                            .arg(Z.PatientenID)
                            .arg(Z.ID.isNull() ? QStringLiteral("null") : Z.ID.toString(), Z.Datum.toString(Qt::ISODate))
                            .arg(Z.PositionsID)
                            .arg(Z.EinzelterminID)
                            .arg(Z.Typ)
                            .arg(Z.Verweis, JoinNames(Z.Nachname, Z.Vorname), Z.Stornostand)
                            .toStdString());
    return Texte;
}

std::vector<std::string> Baumtexte(const std::vector<TZeile> &Zeilen)
{
    QTreeWidget Tree;
    TBaum Baum(&Tree);
    Baum.Laden(Zeilen, true);
    Baum.AllesAufbauen();
    return Beschreibung(Tree);
}

TEST_P(Zeilenordnung, GivesTheRowsInOneOrderWhicheverIndexIsWalked)
{
    const TIndexFall &F = GetParam();
    TAbfrage Abfrage;
    Abfrage.Auswahl = F.Auswahl;
    const std::vector<TZeile> Geliefert = Lesen(Daten->ADOCKeloDaten(), Abfrage);
    ASSERT_GT(Geliefert.size(), 50u);
    Daten->ADOCKeloDaten().ExecuteScript(QString::fromUtf8(F.Indizes));
    const std::vector<TZeile> Anders = Lesen(Daten->ADOCKeloDaten(), Abfrage);
    EXPECT_EQ(ErsterUnterschied(Zeilentexte(Anders), Zeilentexte(Geliefert)), std::string());
    EXPECT_EQ(ErsterUnterschied(Baumtexte(Anders), Baumtexte(Geliefert)), std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Indizes, Zeilenordnung,
    ::testing::Values(TIndexFall{"Ausgewaehlte ohne neue Indizes", TAuswahl::Ausgewaehlte, OhneNeueIndizes},
                      TIndexFall{"Ausgewaehlte Positionen nach Patient", TAuswahl::Ausgewaehlte, PositionenNachPatient},
                      TIndexFall{"Ausstehende ohne neue Indizes", TAuswahl::Ausstehende, OhneNeueIndizes},
                      TIndexFall{"Ausstehende Positionen nach Patient", TAuswahl::Ausstehende, PositionenNachPatient},
                      TIndexFall{"Offene ohne neue Indizes", TAuswahl::Offene, OhneNeueIndizes},
                      TIndexFall{"Offene Positionen nach Patient", TAuswahl::Offene, PositionenNachPatient}),
    KeloTest::PrintedName());

// A cancelled invoice and its cancellation show each other wherever they
// are rows ("Ausgewählte", "Ausstehende" when made since the window opened)
// and stay out of "Offene", with the indexes over the payment dates and the
// notes or without them.
TEST_F(Zeilenordnung, CancelledInvoicesShowSoInEverySelectionAndStayOutOfOffene)
{
    const int Ab = Scalar(QStringLiteral("SELECT Min(RechnungsID) - 1 FROM Rechnungen WHERE Rechnungsnummer LIKE 'Kr-%'")).toInt();
    for (const char *Indizes : {"", OhneNeueIndizes}) {
        SCOPED_TRACE(Indizes);
        if (*Indizes)
            Daten->ADOCKeloDaten().ExecuteScript(QString::fromUtf8(Indizes));
        for (TAuswahl Auswahl : {TAuswahl::Ausgewaehlte, TAuswahl::Ausstehende}) {
            TAbfrage Abfrage;
            Abfrage.Auswahl = Auswahl;
            Abfrage.RechnungsID = Ab;
            int Storniert = 0, Stornos = 0;
            for (const TZeile &Z : Lesen(Daten->ADOCKeloDaten(), Abfrage)) {
                if (Z.Verweis.startsWith(QStringLiteral("Kr-")))
                    Storniert += Z.Stornostand.contains(QStringLiteral("St-")) ? 1 : 0;
                if (Z.Verweis.startsWith(QStringLiteral("St-")))
                    Stornos += Z.Stornostand.contains(QStringLiteral("Kr-")) ? 1 : 0;
            }
            EXPECT_EQ(Storniert, 2) << int(Auswahl);
            EXPECT_EQ(Stornos, 2) << int(Auswahl);
        }
        TAbfrage Abfrage;
        Abfrage.Auswahl = TAuswahl::Offene;
        for (const TZeile &Z : Lesen(Daten->ADOCKeloDaten(), Abfrage))
            EXPECT_FALSE(Z.Verweis.startsWith(QStringLiteral("Kr-")) || Z.Verweis.startsWith(QStringLiteral("St-")))
                << Z.Verweis.toStdString();
    }
}

} // namespace
