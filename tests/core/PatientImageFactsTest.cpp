#include "core/ADOConnection.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The facts of the patient icon rule read from a practice database: billing
// items are counted per kind of object only, and the sex is read as stored.
class PatientImageFactsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        connection.Open(dir.filePath("KeloData.db"), true);
        connection.ExecuteScript(
            "CREATE TABLE Patienten (PatientenID INTEGER PRIMARY KEY, Nachname VARCHAR(30), Geschlecht SMALLINT);"
            "CREATE TABLE Rechnungspositionen (PositionsID INTEGER PRIMARY KEY, RechnungsID INTEGER,"
            " BefragungsID INTEGER, BehandlungsID INTEGER, EinzelterminID INTEGER, PatientenID INTEGER);"
            "INSERT INTO Patienten VALUES (1, 'Ohne', NULL), (2, 'Mann', 0), (3, 'Frau', 1);"
            // Key 5 occurs as questionnaire twice, as treatment once, never as appointment.
            "INSERT INTO Rechnungspositionen VALUES (1, NULL, 5, NULL, NULL, NULL), (2, NULL, 5, NULL, NULL, NULL),"
            " (3, NULL, NULL, 5, NULL, NULL), (4, NULL, NULL, NULL, NULL, 1);");
    }

    QTemporaryDir dir;
    TADOConnection connection;
};

TEST_F(PatientImageFactsTest, ReferencesCountOnlyTheKindAsked)
{
    TDatabasePatientImageFacts facts(&connection);
    EXPECT_EQ(facts.References(5, 1), 2);
    EXPECT_EQ(facts.References(5, 2), 1);
    EXPECT_EQ(facts.References(5, 3), 0);
    EXPECT_EQ(facts.References(5, 4), 0);
    EXPECT_EQ(facts.References(1, 4), 1);
    EXPECT_EQ(facts.References(1, 1), 0);
    EXPECT_EQ(facts.References(5, 0), 0);
}

TEST_F(PatientImageFactsTest, GeschlechtAsStored)
{
    TDatabasePatientImageFacts facts(&connection);
    EXPECT_EQ(facts.PatientGeschlecht(1), std::nullopt);
    EXPECT_EQ(facts.PatientGeschlecht(2), 0);
    EXPECT_EQ(facts.PatientGeschlecht(3), 1);
    EXPECT_EQ(facts.PatientGeschlecht(99), std::nullopt);
}

TEST_F(PatientImageFactsTest, PatientWithoutSexGetsTheUnknownIconAndItsBilledForm)
{
    TDatabasePatientImageFacts facts(&connection);
    TStdRegistry settings(dir.filePath("Kelo.ini"));
    TBilderModule bilder(&facts, settings);
    // Patient 1 has a billing item, patient 3 none.
    EXPECT_EQ(bilder.PatientImageIndex(-1, 1, 4), 18);
    EXPECT_EQ(bilder.PatientImageIndex(-1, 3, 4), 4);
    connection.ExecuteScript("DELETE FROM Rechnungspositionen WHERE PatientenID=1;");
    EXPECT_EQ(bilder.PatientImageIndex(-1, 1, 4), 2);
}
