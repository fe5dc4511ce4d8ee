/*
 * Checks, for each role, how much of one patient's clinical data the patient window, the
 * data-access export and the clinical sheet printing give out. SetUp stores a patient with one
 * appointment, an interview "Kopfschmerz" and a treatment, and only then signs in the case's user
 * and protects the data connection. Each test compares what it sees with the case's Klinisch flag.
 * TearDown first restores the implicit owner and clears the SQLite authorizer, and only then tears
 * down the module.
 */
#include "clinical/Befundinformationen.h"
#include "clinical/Berichte.h"
#include "clinical/Patienten.h"
#include "clinical/Patientendaten.h"
#include "clinical/Symptomverlauf.h"
#include "clinical/Therapieinformationen.h"
#include "core/ADODaten.h"
#include "core/Benutzer.h"
#include "core/KeloOptions.h"
#include "core/Zugriffsprotokoll.h"
#include "tests/core/DatenModulFixture.h"

#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using Benutzer::TRolle;

// What each role reaches of a patient's clinical data through the windows.
// Without sign-in the program knows the implicit owner, who keeps every page.
struct TRollenfall
{
    const char *Name;
    int BenutzerID;  // 0: the practice does not sign in
    TRolle Rolle;
    // Whether the role may read clinical data. Every check in the tests expects this value or its
    // opposite.
    bool Klinisch;
    friend void PrintTo(const TRollenfall &F, std::ostream *Aus) { *Aus << F.Name; }
};

class Rollen : public DatenModulFixture, public ::testing::WithParamInterface<TRollenfall>
{
protected:
    // All rows are written before the case's user is signed in and Schuetzen runs, so the setup
    // itself is never limited by the role.
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        // TdmBerichte in the print test needs these options.
        Optionen = std::make_unique<TdmKeloOptions>(*module);
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Meier', 'Anna')"));
        // Max(PatientenID) picks the row that was just inserted. The same pattern follows for the
        // appointment, the interview and the treatment.
        Anna = scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
        // The date fields hold the day at midnight. The time fields hold 9:00 and 9:30 on a fixed
        // base date.
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, "
                                "Flag, Referenziert) VALUES (:P, :BD, :BU, :BD2, :EU, 3, 3)"),
                 {Anna, QDateTime(QDate(2026, 3, 12), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0)),
                  QDateTime(QDate(2026, 3, 12), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 30))});
        const int Termin = scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
        // "Kopfschmerz" is the text the diagnosis tree test searches for.
        execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, 'Kopfschmerz')"), {Termin});
        Befragung = scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();
        execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, 'Akupunktur')"), {Termin});
        Behandlung = scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt();
        const TRollenfall &F = GetParam();
        Benutzer::SetzeAngemeldet({F.BenutzerID, QStringLiteral("Test"), F.Rolle});
        // TearDown undoes this by clearing the connection's SQLite authorizer.
        Benutzer::Schuetzen(module->ADOCKeloDaten());
    }

    void TearDown() override
    {
        // The owner is restored first, so later teardown steps and the next test do not run under
        // a limited role.
        Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), TRolle::Praxisinhaber});
        if (module)
            sqlite3_set_authorizer(module->ADOCKeloDaten().Handle(), nullptr, nullptr);
        Optionen.reset();
        DatenModulFixture::TearDown();
    }

    // Reads the access log as the owner, then signs the case's user back in. For example, the
    // Empfang case must count 0 entries with action Geoeffnet.
    int Geoeffnet()
    {
        Benutzer::SetzeAngemeldet({0, QStringLiteral("Praxisinhaber"), TRolle::Praxisinhaber});
        const int N = scalarData(QStringLiteral("SELECT Count(*) FROM Zugriffsprotokoll WHERE Aktion=:A"),
                                 {Zugriffsprotokoll::Geoeffnet})
                          .toInt();
        const TRollenfall &F = GetParam();
        Benutzer::SetzeAngemeldet({F.BenutzerID, QStringLiteral("Test"), F.Rolle});
        return N;
    }

    std::unique_ptr<TdmKeloOptions> Optionen;
    int Anna = 0, Befragung = 0, Behandlung = 0;
};

TEST_P(Rollen, ThePatientWindowShowsTheClinicalPagesOnlyToWhoMayReadThem)
{
    const TRollenfall &F = GetParam();
    TfmPatienten Fenster(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    ASSERT_TRUE(Fenster.SelectPatient(Anna));
    QTabWidget *Seiten = Fenster.Seiten();
    for (const char *Tab : {"tabsDiagnosen", "tabsTherapien"}) {
        QWidget *Seite = Fenster.findChild<QWidget *>(QString::fromLatin1(Tab));
        ASSERT_NE(Seite, nullptr) << Tab;
        const int Index = Seiten->indexOf(Seite);
        EXPECT_EQ(Seiten->isTabVisible(Index), F.Klinisch) << Tab;
        EXPECT_EQ(Seiten->isTabEnabled(Index), F.Klinisch) << Tab;
    }
    // These sub-windows must not even be created for a non-clinical role, not merely hidden.
    EXPECT_EQ(Fenster.findChild<TfmBefundinformationen *>() != nullptr, F.Klinisch);
    EXPECT_EQ(Fenster.findChild<TfmTherapieinformationen *>() != nullptr, F.Klinisch);
    EXPECT_EQ(Fenster.findChild<TfmSymptomverlauf *>() != nullptr, F.Klinisch);
    // The trees of the pages list the interviews by their descriptions.
    auto *Baum = Fenster.findChild<QTreeWidget *>(QStringLiteral("trvDiagnosen"));
    ASSERT_NE(Baum, nullptr);
    // The search is recursive and matches part of the text, so the interview counts wherever the
    // tree nests it: 1 for clinical roles, 0 otherwise.
    EXPECT_EQ(Baum->findItems(QStringLiteral("Kopfschmerz"), Qt::MatchRecursive | Qt::MatchContains).size(),
              F.Klinisch ? 1 : 0);
    // Nothing of the clinical data was refused on the way: the windows did not ask.
    for (const QString &M : messages)
        EXPECT_FALSE(M.contains(QStringLiteral("nicht erlaubt"))) << M.toStdString();
    // Opening the clinical pages writes access-log entries, so only clinical roles leave any.
    EXPECT_EQ(Geoeffnet() > 0, F.Klinisch);
}

// The data-access export holds the findings and treatments: only a role that
// may read them writes it, from the button or otherwise.
TEST_P(Rollen, TheDataAccessExportIsWrittenOnlyByWhoMayReadTheClinicalData)
{
    const TRollenfall &F = GetParam();
    TfmPatienten Fenster(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
    ASSERT_TRUE(Fenster.SelectPatient(Anna));
    TfmPatientendaten *Daten = Fenster.GetPatientendaten();
    ASSERT_NE(Daten, nullptr);
    auto *Knopf = Daten->findChild<QAction *>(QStringLiteral("tbtnDatenauskunft"));
    ASSERT_NE(Knopf, nullptr);
    EXPECT_EQ(Knopf->isEnabled(), F.Klinisch);
    const QString Ordner = dir.filePath(QStringLiteral("Auskunft"));
    ASSERT_TRUE(QDir().mkpath(Ordner));
    // Messages from opening the window are dropped, so only what the export reports is checked.
    messages.clear();
    EXPECT_EQ(Daten->Datenauskunft(Ordner), F.Klinisch) << messages.join(QLatin1Char('|')).toStdString();
    // A refused export must leave the folder empty.
    EXPECT_EQ(QDir(Ordner).entryList(QDir::Files).isEmpty(), !F.Klinisch);
    if (!F.Klinisch) {
        // A refusal yields exactly one message, and it contains "nicht erlaubt".
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("nicht erlaubt"))) << messages[0].toStdString();
    }
}

TEST_P(Rollen, TheClinicalSheetsArePrintedOnlyForWhoMayReadThem)
{
    const TRollenfall &F = GetParam();
    TdmBerichte Berichte(*module, Optionen.get());
    for (const auto &[Name, Drucken] : std::initializer_list<std::pair<const char *, std::function<void(TdmBerichte &)>>>{
             {"Befragungsbogen", [&](TdmBerichte &B) { B.ExecuteDiagnose(Befragung); }},
             {"Therapiebogen", [&](TdmBerichte &B) { B.ExecuteTherapie(Behandlung); }}}) {
        // Cleared for each sheet, so a refusal counts only if it is that sheet's single message.
        messages.clear();
        Berichte.Render(Drucken);
        const bool Verweigert = messages.size() == 1 && messages[0].contains(QStringLiteral("nicht erlaubt"));
        EXPECT_EQ(Verweigert, !F.Klinisch) << Name << ": " << messages.join(QLatin1Char('|')).toStdString();
    }
}

// Empfang is the only case without clinical rights. OhneAnmeldung uses user ID 0 with the owner
// role.
INSTANTIATE_TEST_SUITE_P(Faelle, Rollen,
                         ::testing::Values(TRollenfall{"OhneAnmeldung", 0, TRolle::Praxisinhaber, true},
                                           TRollenfall{"Praxisinhaber", 1, TRolle::Praxisinhaber, true},
                                           TRollenfall{"Therapeut", 2, TRolle::Therapeut, true},
                                           TRollenfall{"Empfang", 3, TRolle::Empfang, false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
