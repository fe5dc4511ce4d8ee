// The patient list reads its order from stored keys. The order must stay the
// one the list always had: the German collation (QCollator for de_DE, case
// ignored) of last name, first name and postcode, then the older patient.
// Every test here compares with that collation itself.

#include "clinical/Patienten.h"
#include "clinical/PatientenAbfragen.h"
#include "clinical/Patientendaten.h"
#include "core/ADOQuery.h"
#include "core/Patientenordnung.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/ServerPraxis.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"

#include <QAction>
#include <QLabel>
#include <QCollator>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// The comparison the list made before it had stored keys.
bool AlteOrdnung(const TPatientenZeile &A, const TPatientenZeile &B)
{
    QCollator C{QLocale(QLocale::German, QLocale::Germany)};
    C.setCaseSensitivity(Qt::CaseInsensitive);
    if (const int R = C.compare(A.Nachname, B.Nachname))
        return R < 0;
    if (const int R = C.compare(A.Vorname, B.Vorname))
        return R < 0;
    if (const int R = C.compare(A.Postleitzahl, B.Postleitzahl))
        return R < 0;
    return A.PatientenID < B.PatientenID;
}

TPatientenZeile Zeile(int ID, const char *Nachname, const char *Vorname, const char *Postleitzahl)
{
    TPatientenZeile Z;
    Z.PatientenID = ID;
    Z.Nachname = QString::fromUtf8(Nachname);
    Z.Vorname = QString::fromUtf8(Vorname);
    Z.Postleitzahl = QString::fromUtf8(Postleitzahl);
    Z.Schluessel = Patientenordnung::Schluessel(Z.Nachname, Z.Vorname, Z.Postleitzahl);
    return Z;
}

// --- two patients: which stands first ----------------------------------------------------------

struct TPaarFall
{
    const char *Name;
    const char *Nachname[2];
    const char *Vorname[2];
    const char *Postleitzahl[2];
    bool ErsterVorn;  // patient 1 (the older) before patient 2
};

void PrintTo(const TPaarFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class PaarOrdnungTest : public ::testing::TestWithParam<TPaarFall>
{
};

TEST_P(PaarOrdnungTest, KeysOrderTwoPatientsAsTheGermanCollationDoes)
{
    const TPaarFall &F = GetParam();
    const TPatientenZeile A = Zeile(1, F.Nachname[0], F.Vorname[0], F.Postleitzahl[0]);
    const TPatientenZeile B = Zeile(2, F.Nachname[1], F.Vorname[1], F.Postleitzahl[1]);
    EXPECT_EQ(SchluesselVor(A, B), F.ErsterVorn);
    EXPECT_EQ(SchluesselVor(B, A), !F.ErsterVorn);
    EXPECT_EQ(AlteOrdnung(A, B), F.ErsterVorn) << "the case itself is wrong";
    EXPECT_EQ(PatientVor(A, B), F.ErsterVorn);
    // A name typed into the record keeps the postcode's part of the key.
    EXPECT_EQ(Patientenordnung::MitNamen(Patientenordnung::Schluessel(QStringLiteral("X"), QStringLiteral("Y"), B.Postleitzahl),
                                         B.Nachname, B.Vorname),
              B.Schluessel);
}

INSTANTIATE_TEST_SUITE_P(
    Patienten, PaarOrdnungTest,
    ::testing::Values(
        // Umlauts stand beside their letter, not behind "z".
        TPaarFall{"UmlautBeforeTheNextLetter", {"Ärger", "Berger"}, {"", ""}, {"", ""}, true},
        TPaarFall{"UmlautAfterItsPlainLetter", {"Abel", "Ärger"}, {"", ""}, {"", ""}, true},
        TPaarFall{"OUmlautInsideTheName", {"Mözl", "Moser"}, {"", ""}, {"", ""}, false},
        TPaarFall{"UUmlautBesideUe", {"Müller", "Mueller"}, {"", ""}, {"", ""}, false},
        // "ß" sorts as "ss", the plain spelling first.
        TPaarFall{"SharpSAfterDoubleS", {"Weiß", "Weiss"}, {"", ""}, {"", ""}, false},
        TPaarFall{"SharpSBeforeT", {"Groß", "Grot"}, {"", ""}, {"", ""}, true},
        // Case does not count; equal names go on to the next field.
        TPaarFall{"CaseIgnoredFirstNameDecides", {"müller", "Müller"}, {"Zora", "Anna"}, {"", ""}, false},
        TPaarFall{"LowerCaseAmongUpperCase", {"bauer", "Vogel"}, {"", ""}, {"", ""}, true},
        // A prefix is part of the name: "von Berg" under "v".
        TPaarFall{"PrefixIsPartOfTheName", {"von Berg", "Vogel"}, {"", ""}, {"", ""}, false},
        TPaarFall{"SpaceBeforeLetters", {"van Dijk", "vanDijk"}, {"", ""}, {"", ""}, true},
        TPaarFall{"HyphenatedAfterShorter", {"Meyer", "Meyer-Lansky"}, {"", ""}, {"", ""}, true},
        // Accents count only after the letters.
        TPaarFall{"AccentAfterPlainLetter", {"Eric", "Éric"}, {"", ""}, {"", ""}, true},
        TPaarFall{"AccentBeforeNextLetter", {"Éric", "Erik"}, {"", ""}, {"", ""}, true},
        // An empty last name stands first.
        TPaarFall{"EmptyLastNameFirst", {"", "Abel"}, {"Zora", ""}, {"", ""}, true},
        // Equal names: the first name, then the postcode, then the older patient.
        TPaarFall{"FirstNameDecides", {"Schmidt", "Schmidt"}, {"Jürgen", "Jurgen"}, {"", ""}, false},
        TPaarFall{"PostcodeDecides", {"Schmidt", "Schmidt"}, {"Anna", "Anna"}, {"80331", "10115"}, false},
        TPaarFall{"PostcodeAsTextNotNumber", {"Schmidt", "Schmidt"}, {"Anna", "Anna"}, {"9", "10115"}, false},
        TPaarFall{"ShorterFirstNameFirst", {"Schmidt", "Schmidt"}, {"Ann", "Anna"}, {"99999", "00000"}, true},
        TPaarFall{"AllEqualOlderFirst", {"Schmidt", "SCHMIDT"}, {"Anna", "anna"}, {"10115", "10115"}, true},
        // The last name decides before the first name, however long.
        TPaarFall{"LastNameBeforeFirstName", {"Schmid", "Schmidt"}, {"Zora", "Anna"}, {"", ""}, true}),
    [](const ::testing::TestParamInfo<TPaarFall> &Info) { return std::string(Info.param.Name); });

// --- a generated practice ----------------------------------------------------------------------

// On the local files and on the practice server: the same order from the
// same keys, kept by triggers on either.
class PatientenordnungPraxisTest : public DatenModulFixture, public ::testing::WithParamInterface<TBackend>
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        // A practice made by the generator on the delivered data, as an
        // older program left it: no stored order yet. Names that test the
        // order are added.
        for (const char *Name : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"}) {
            QFile::remove(dataFolder + QLatin1String(Name));
            ASSERT_TRUE(QFile::copy(QStringLiteral(KELO_STANDARDDATEN_DIR "/") + QLatin1String(Name),
                                    dataFolder + QLatin1String(Name)));
            QFile::setPermissions(dataFolder + QLatin1String(Name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        {
            TADOConnection Daten;
            Daten.Open(dataFolder + QStringLiteral("KeloData.db"));
            TADOConnection Sprache;
            Sprache.Open(dataFolder + QStringLiteral("DEU/KeloLng.db"));
            TDemoPracticeGenerator(Daten, TDemoCatalog::read(Daten, Sprache), {7, 400, QDate(2026, 1, 1)}).run();
            TADOQuery Neu(&Daten);
            Neu.SetSQL(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Postleitzahl) VALUES (:N, :V, :P)"));
            const char *const Namen[][3] = {
                {"Müller", "Anna", "80331"}, {"müller", "anna", "10115"}, {"Mueller", "Anna", ""},
                {"MÜLLER", "Änne", ""},      {"Weiß", "Jörg", ""},        {"Weiss", "Jorg", ""},
                {"von Berg", "Eva", ""},     {"Özdemir", "Ali", ""},      {"", "Namenlos", ""},
                {"Éclair", "Zoé", ""},       {"Müller", "Anna", "80331"}, {"Abel", "", ""}};
            for (const auto &Name : Namen) {
                Neu.Parameters()[0].SetValue(QString::fromUtf8(Name[0]));
                Neu.Parameters()[1].SetValue(QString::fromUtf8(Name[1]));
                Neu.Parameters()[2].SetValue(QString::fromUtf8(Name[2]));
                Neu.ExecSQL();
            }
        }
        if (GetParam() == TBackend::PostgreSQL) {
            QString Skip;
            if (!ServerPraxis::AusDatenordner(dataFolder, settingsFile, Skip))
                GTEST_SKIP() << Skip.toStdString();
        }
        openModule();
        ASSERT_EQ(module->OnServer(), GetParam() == TBackend::PostgreSQL) << messages.join(QLatin1Char('\n')).toStdString();
    }

    // Every patient sorted as the list sorted them before.
    std::vector<TPatientenZeile> Erwartet()
    {
        std::vector<TPatientenZeile> Alle;
        TADOQuery Q(&module->ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT PatientenID, Nachname, Vorname, Postleitzahl FROM Patienten"));
        Q.Open();
        for (; !Q.Eof(); Q.Next()) {
            TPatientenZeile Z;
            Z.PatientenID = Q.Fields(0)->AsInteger();
            Z.Nachname = Q.Fields(1)->AsString();
            Z.Vorname = Q.Fields(2)->AsString();
            Z.Postleitzahl = Q.Fields(3)->AsString();
            Alle.push_back(Z);
        }
        std::stable_sort(Alle.begin(), Alle.end(), AlteOrdnung);
        return Alle;
    }

    static std::vector<int> IDs(const std::vector<TPatientenZeile> &Zeilen)
    {
        std::vector<int> Result;
        for (const TPatientenZeile &Z : Zeilen)
            Result.push_back(Z.PatientenID);
        return Result;
    }

    std::vector<int> Gelesen()
    {
        TPatientenAbfragen Abfragen(&module->ADOCKeloDaten());
        return IDs(Abfragen.Patienten());
    }

    // The patients of the tree, group after group.
    static std::vector<int> Baum(TfmPatienten &Fenster)
    {
        std::vector<int> Result;
        QTreeWidget *Tree = Fenster.PatientenTree();
        for (int G = 0; G < Tree->topLevelItemCount(); ++G)
            for (int P = 0; P < Tree->topLevelItem(G)->childCount(); ++P)
                Result.push_back(Tree->topLevelItem(G)->child(P)->data(0, Qt::UserRole + 1).toInt());
        return Result;
    }

    // The old order regrouped by letter groups as the tree shows them.
    static std::vector<int> InGruppen(const std::vector<TPatientenZeile> &Zeilen)
    {
        std::vector<TPatientenZeile> Sortiert = Zeilen;
        std::stable_sort(Sortiert.begin(), Sortiert.end(), [](const TPatientenZeile &A, const TPatientenZeile &B) {
            const QString GA = PatientenGruppe(A.Nachname), GB = PatientenGruppe(B.Nachname);
            return GA != GB && GruppeVor(GA, GB);
        });
        return IDs(Sortiert);
    }

    qint64 Anzahl(const char *Sql)
    {
        return scalarData(QString::fromLatin1(Sql)).toLongLong();
    }
};

TEST_P(PatientenordnungPraxisTest, ConnectingAnOlderFileFillsEveryKeyInTheOldOrder)
{
    EXPECT_EQ(Anzahl("SELECT Count(*) FROM Patientenordnung"), Anzahl("SELECT Count(*) FROM Patienten"));
    EXPECT_EQ(Anzahl("SELECT Count(*) FROM Patientenordnung WHERE Schluessel IS NULL"), 0);
    EXPECT_EQ(Gelesen(), IDs(Erwartet()));
}

TEST_P(PatientenordnungPraxisTest, TheTreeShowsTheOldOrderWithinItsGroups)
{
    TfmPatienten Fenster(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    EXPECT_EQ(Baum(Fenster), InGruppen(Erwartet()));
}

TEST_P(PatientenordnungPraxisTest, PatientsStoredOrRenamedElsewhereTakeTheirPlace)
{
    // Another program writes Patienten directly: a new patient, a renamed
    // one, a changed postcode, a deleted one.
    execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Ärmel', 'Ida')"));
    execData(QStringLiteral("UPDATE Patienten SET Nachname='Zwick' WHERE Nachname='Abel'"));
    execData(QStringLiteral("UPDATE Patienten SET Postleitzahl='00001' WHERE Nachname='Mueller'"));
    execData(QStringLiteral("UPDATE Patienten SET Nachname='weiss' WHERE Nachname='Weiss'"));
    execData(QStringLiteral("DELETE FROM Patienten WHERE Nachname='Özdemir'"));
    EXPECT_EQ(Anzahl("SELECT Count(*) FROM Patientenordnung WHERE Schluessel IS NULL"), 4);
    EXPECT_EQ(Gelesen(), IDs(Erwartet()));
    EXPECT_EQ(Anzahl("SELECT Count(*) FROM Patientenordnung"), Anzahl("SELECT Count(*) FROM Patienten"));
    EXPECT_EQ(Anzahl("SELECT Count(*) FROM Patientenordnung WHERE Schluessel IS NULL"), 0);
}

TEST_P(PatientenordnungPraxisTest, KeysOfAnotherCollatorVersionAreMadeAnew)
{
    // A file last used with another ICU: its keys are not comparable with
    // the ones this program makes.
    execData(QStringLiteral("UPDATE Patientenordnung SET Schluessel=:Schluessel"), {QByteArray("\x01", 1)});
    execData(QStringLiteral("UPDATE Patientenordnungsstand SET Version='de_DE/0.0/1'"));
    openModule();
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Version FROM Patientenordnungsstand")).toString(),
              Patientenordnung::Version());
    EXPECT_EQ(Gelesen(), IDs(Erwartet()));
}

TEST_P(PatientenordnungPraxisTest, AFileWithoutStoredOrderIsSortedInTheSameOrder)
{
    // A file that could not be set up (e.g. write-protected) reads unsorted
    // rows and sorts them itself.
    if (GetParam() == TBackend::PostgreSQL)
        GTEST_SKIP() << "the server sets up the order with the practice's first connection";
    module->ADOCKeloDaten().ExecuteScript(QStringLiteral(
        "DROP TRIGGER Patientenordnung_Neu; DROP TRIGGER Patientenordnung_Name; DROP TRIGGER Patientenordnung_Weg; "
        "DROP TABLE Patientenordnung;"));
    EXPECT_EQ(Gelesen(), IDs(Erwartet()));
}

TEST_P(PatientenordnungPraxisTest, TheNavigatorStepsThroughTheListsOrder)
{
    const std::vector<int> Ordnung = IDs(Erwartet());
    TPatientenAbfragen Abfragen(&module->ADOCKeloDaten());
    EXPECT_EQ(Abfragen.Nachbar(0, TPatientenSchritt::Erster), Ordnung.front());
    EXPECT_EQ(Abfragen.Nachbar(0, TPatientenSchritt::Letzter), Ordnung.back());
    for (size_t I = 0; I < Ordnung.size(); ++I) {
        EXPECT_EQ(Abfragen.Nachbar(Ordnung[I], TPatientenSchritt::Naechster), I + 1 < Ordnung.size() ? Ordnung[I + 1] : 0)
            << "after the " << I << ". patient";
        EXPECT_EQ(Abfragen.Nachbar(Ordnung[I], TPatientenSchritt::Vorheriger), I > 0 ? Ordnung[I - 1] : 0)
            << "before the " << I << ". patient";
    }
    EXPECT_EQ(Abfragen.Anzahl(), static_cast<int>(Ordnung.size()));
}

TEST_P(PatientenordnungPraxisTest, ARenameInTheWindowMovesThePatientToItsPlace)
{
    TfmPatienten Fenster(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    const int Weiss = scalarData(QStringLiteral("SELECT PatientenID FROM Patienten WHERE Nachname='Weiss'")).toInt();
    ASSERT_TRUE(Fenster.SelectPatient(Weiss));
    TfmPatientendaten *Daten = Fenster.GetPatientendaten();
    Daten->Patienten()->Edit();
    Daten->Patienten()->FieldByName(QStringLiteral("Nachname"))->SetAsString(QStringLiteral("Mühlberg"));
    // While typing: among the other names already, before it is stored.
    std::vector<TPatientenZeile> Getippt = Erwartet();
    for (TPatientenZeile &Z : Getippt)
        if (Z.PatientenID == Weiss)
            Z.Nachname = QStringLiteral("Mühlberg");
    std::stable_sort(Getippt.begin(), Getippt.end(), AlteOrdnung);
    EXPECT_EQ(Baum(Fenster), InGruppen(Getippt));
    ASSERT_TRUE(Daten->Speichern());
    EXPECT_EQ(Baum(Fenster), InGruppen(Erwartet()));
    // And a window opened afterwards reads the same order.
    TfmPatienten Neu(nullptr, dir.filePath(QStringLiteral("Lesezeichen2.ini")));
    EXPECT_EQ(Baum(Neu), InGruppen(Erwartet()));
}

} // namespace

namespace {

// The record window holds one patient, yet counts and steps through all.
TEST_P(PatientenordnungPraxisTest, TheRecordWindowCountsAllAndStepsInTheListsOrder)
{
    TfmPatienten Fenster(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    TfmPatientendaten *Daten = Fenster.GetPatientendaten();
    const std::vector<int> Ordnung = IDs(Erwartet());
    EXPECT_EQ(Daten->PatientenID(), Ordnung.front());
    EXPECT_EQ(Daten->Patienten()->RecordCount(), 1) << "only the patient shown is held";
    EXPECT_EQ(Daten->RecordCountLabel()->text(), QString::number(Ordnung.size()));
    QAction *Naechster = Daten->findChild<QAction *>(QStringLiteral("btnNaechster"));
    QAction *Letzter = Daten->findChild<QAction *>(QStringLiteral("btnLetzter"));
    QAction *Vorheriger = Daten->findChild<QAction *>(QStringLiteral("btnVorheriger"));
    ASSERT_TRUE(Naechster && Letzter && Vorheriger);
    Naechster->trigger();
    EXPECT_EQ(Daten->PatientenID(), Ordnung[1]);
    EXPECT_EQ(Fenster.PatientenID(), Ordnung[1]) << "the tree follows";
    Letzter->trigger();
    EXPECT_EQ(Daten->PatientenID(), Ordnung.back());
    Naechster->trigger();
    EXPECT_EQ(Daten->PatientenID(), Ordnung.back()) << "no step past the last";
    Vorheriger->trigger();
    EXPECT_EQ(Daten->PatientenID(), Ordnung[Ordnung.size() - 2]);
    // Deleting the shown patient counts one less and shows the first.
    ASSERT_TRUE(Daten->Loeschen());
    EXPECT_EQ(Daten->RecordCountLabel()->text(), QString::number(Ordnung.size() - 1));
    EXPECT_EQ(Daten->PatientenID(), Ordnung.front());
}

} // namespace

namespace {

INSTANTIATE_TEST_SUITE_P(Backends, PatientenordnungPraxisTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

} // namespace
