#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Aenderungsverlauf.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"
#include "core/Zugriffsprotokoll.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DatenModulFixture.h"
#include "tests/support/CaseNames.h"

namespace {

qint64 Sql(TADOConnection &Verbindung, const QString &Text, const QVariantList &Werte = {})
{
    TADOQuery Abfrage(&Verbindung);
    Abfrage.SetSQL(Text);
    for (int i = 0; i < Werte.size(); ++i)
        Abfrage.Parameters()[i].SetValue(Werte.at(i));
    return Abfrage.ExecSQL();
}

class Verlauf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Ordner.isValid());
        Pfad = Ordner.filePath(QStringLiteral("KeloData.db"));
        KeloSchema::createDataDatabase(Pfad);
        Daten.Open(Pfad);
        Sql(Daten, QStringLiteral("INSERT INTO Patienten (PatientenID, Nachname, Wohnort) VALUES (7, 'Weiß', 'Freiburg')"));
        Sql(Daten, QStringLiteral("INSERT INTO Einzeltermine (EinzelterminID, PatientenID) VALUES (3, 7)"));
        Sql(Daten, QStringLiteral("INSERT INTO Befragungen (BefragungsID, EinzelterminID, Beschreibung) VALUES (11, 3, 'Erstbefragung')"));
        Sql(Daten, QStringLiteral("INSERT INTO Behandlungen (BehandlungsID, EinzelterminID, Beschreibung) VALUES (21, 3, 'Akupunktur')"));
    }

    void TearDown() override { Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Praxisinhaber")); }

    QTemporaryDir Ordner;
    QString Pfad;
    TADOConnection Daten;
};

// One kind of clinical entry: how it is made, changed and deleted, and the
// content column its versions keep.
struct TEintragsart
{
    const char *Name;
    const char *Tabelle;
    QVariantList Schluessel;
    const char *Spalte;
    const char *Anlegen;   // :Wert
    const char *Aendern;   // :Wert
    const char *Loeschen;
};

void PrintTo(const TEintragsart &Art, std::ostream *Out)
{
    *Out << Art.Name;
}

class Eintragsart : public Verlauf, public ::testing::WithParamInterface<TEintragsart>
{
};

// Changed, changed again, deleted: each earlier content is there, in order,
// with the user and the time of the step that replaced it.
TEST_P(Eintragsart, KeepsEveryEarlierVersionWithUserAndTimeInOrder)
{
    const TEintragsart &Art = GetParam();
    if (*Art.Anlegen)
        Sql(Daten, QString::fromUtf8(Art.Anlegen), {QStringLiteral("Fassung 1")});
    else
        Sql(Daten, QString::fromUtf8(Art.Aendern), {QStringLiteral("Fassung 1")});
    const auto Vorher = Aenderungsverlauf::Versionen(Daten, QString::fromLatin1(Art.Tabelle), Art.Schluessel);
    const QDateTime Beginn = QDateTime::currentDateTime().addSecs(-2);

    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Anna"));
    Sql(Daten, QString::fromUtf8(Art.Aendern), {QStringLiteral("Fassung 2")});
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Ben"));
    Sql(Daten, QString::fromUtf8(Art.Aendern), {QStringLiteral("Fassung 3")});
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Clara"));
    EXPECT_EQ(Sql(Daten, QString::fromUtf8(Art.Loeschen)), 1);
    const QDateTime Ende = QDateTime::currentDateTime().addSecs(2);

    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QString::fromLatin1(Art.Tabelle), Art.Schluessel);
    ASSERT_EQ(Versionen.size(), Vorher.size() + 3);
    const struct
    {
        const char *Aktion, *Benutzer, *Inhalt;
    } Erwartet[] = {{"Ge\u00E4ndert", "Anna", "Fassung 1"}, {"Ge\u00E4ndert", "Ben", "Fassung 2"},
                    {"Gel\u00F6scht", "Clara", "Fassung 3"}};
    for (size_t i = 0; i < 3; ++i) {
        const auto &V = Versionen[Vorher.size() + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(V.Aktion, QString::fromUtf8(Erwartet[i].Aktion));
        EXPECT_EQ(V.Benutzer, QString::fromUtf8(Erwartet[i].Benutzer));
        EXPECT_EQ(V.Inhalt.value(QString::fromLatin1(Art.Spalte)).toVariant().toString(),
                  QString::fromUtf8(Erwartet[i].Inhalt));
        EXPECT_GE(V.Zeitpunkt, Beginn);
        EXPECT_LE(V.Zeitpunkt, Ende);
        if (i > 0) {
            EXPECT_GT(V.VerlaufID, Versionen[Vorher.size() + i - 1].VerlaufID);
            EXPECT_GE(V.Zeitpunkt, Versionen[Vorher.size() + i - 1].Zeitpunkt);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arten, Eintragsart,
    ::testing::Values(
        TEintragsart{"Befundtext", "Befragungsbefunde", {11, 4}, "Befund",
                     "INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 4, :Wert)",
                     "UPDATE Befragungsbefunde SET Befund=:Wert WHERE BefragungsID=11 AND RubrikID=4",
                     "DELETE FROM Befragungsbefunde WHERE BefragungsID=11 AND RubrikID=4"},
        TEintragsart{"SymptomeDerBefragung", "Befragungen", {11}, "SymptomIDList", "",
                     "UPDATE Befragungen SET SymptomIDList=:Wert WHERE BefragungsID=11",
                     "DELETE FROM Befragungen WHERE BefragungsID=11"},
        TEintragsart{"Diagnose", "Befragungen", {11}, "Beschreibung", "",
                     "UPDATE Befragungen SET Beschreibung=:Wert WHERE BefragungsID=11",
                     "DELETE FROM Befragungen WHERE BefragungsID=11"},
        TEintragsart{"Therapie", "Behandlungen", {21}, "Beschreibung", "",
                     "UPDATE Behandlungen SET Beschreibung=:Wert WHERE BehandlungsID=21",
                     "DELETE FROM Behandlungen WHERE BehandlungsID=21"},
        TEintragsart{"Therapietext", "Behandlungsinformationen", {21, 2}, "Information",
                     "INSERT INTO Behandlungsinformationen (BehandlungsID, RubrikID, Information) VALUES (21, 2, :Wert)",
                     "UPDATE Behandlungsinformationen SET Information=:Wert WHERE BehandlungsID=21 AND RubrikID=2",
                     "DELETE FROM Behandlungsinformationen WHERE BehandlungsID=21 AND RubrikID=2"},
        TEintragsart{"PunktUndTechnik", "Behandlungspunkte", {21, 36}, "Status",
                     "INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (21, 36, :Wert)",
                     "UPDATE Behandlungspunkte SET Status=:Wert WHERE BehandlungsID=21 AND PunktID=36",
                     "DELETE FROM Behandlungspunkte WHERE BehandlungsID=21 AND PunktID=36"},
        TEintragsart{"Notiz", "Patienten", {7}, "SonstigesNotizen", "",
                     "UPDATE Patienten SET SonstigesNotizen=:Wert WHERE PatientenID=7",
                     "DELETE FROM Patienten WHERE PatientenID=7"}),
    KeloTest::PrintedName());

TEST_F(Verlauf, OnlyAChangeOfTheKeptContentIsAVersionEvenIfOnlyItsCaseChanges)
{
    Sql(Daten, QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (11, 1, 'zunge blass')"));
    // Saved unchanged, and the patient's address: no version.
    Sql(Daten, QStringLiteral("UPDATE Befragungsbefunde SET Befund='zunge blass' WHERE BefragungsID=11"));
    Sql(Daten, QStringLiteral("UPDATE Patienten SET Wohnort='Basel' WHERE PatientenID=7"));
    EXPECT_TRUE(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Befragungsbefunde"), {11, 1}).empty());
    EXPECT_TRUE(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Patienten"), {7}).empty());
    // The text columns compare without case, the history does not.
    Sql(Daten, QStringLiteral("UPDATE Befragungsbefunde SET Befund='Zunge blass' WHERE BefragungsID=11"));
    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QStringLiteral("Befragungsbefunde"), {11, 1});
    ASSERT_EQ(Versionen.size(), 1u);
    EXPECT_EQ(Versionen[0].Inhalt.value(QStringLiteral("Befund")).toString(), QStringLiteral("zunge blass"));
}

// An earlier version stored some ID lists as UTF-16 bytes, which JSON
// cannot hold: they are kept all the same, and read back byte for byte.
TEST_F(Verlauf, AnIDListStoredAsBytesIsKeptByteForByte)
{
    const QByteArray Utf16("1\0\r\0" "2\0\r\0", 8);
    TADOQuery Setzen(&Daten);
    Setzen.SetSQL(QStringLiteral("UPDATE Befragungen SET SymptomIDList=:L WHERE BefragungsID=11"));
    Setzen.ParamByName(QStringLiteral("L")).SetValue(Utf16);
    Setzen.ExecSQL();
    Sql(Daten, QStringLiteral("UPDATE Befragungen SET SymptomIDList='3\r' WHERE BefragungsID=11"));
    const auto Versionen = Aenderungsverlauf::Versionen(Daten, QStringLiteral("Befragungen"), {11});
    ASSERT_EQ(Versionen.size(), 2u);
    EXPECT_TRUE(Versionen[0].Inhalt.value(QStringLiteral("SymptomIDList")).isNull());
    EXPECT_EQ(Aenderungsverlauf::Bytes(Versionen[1].Inhalt.value(QStringLiteral("SymptomIDList"))), Utf16);
    EXPECT_EQ(Aenderungsverlauf::Bytes(Versionen[1].Inhalt.value(QStringLiteral("Beschreibung"))), QByteArray("Erstbefragung"));
}

TEST_F(Verlauf, AChangeRolledBackLeavesNoVersion)
{
    Daten.BeginTrans();
    Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='Moxa' WHERE BehandlungsID=21"));
    EXPECT_EQ(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {21}).size(), 1u);
    Daten.RollbackTrans();
    EXPECT_TRUE(Aenderungsverlauf::Versionen(Daten, QStringLiteral("Behandlungen"), {21}).empty());
}

TEST_F(Verlauf, TheAccessLogNamesUserTimeAndPatientAndListsOnePatientsEntries)
{
    const QDateTime Beginn = QDateTime::currentDateTime().addSecs(-2);
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Anna"));
    Zugriffsprotokoll::Eintragen(Daten, 0, Zugriffsprotokoll::Angemeldet);
    Zugriffsprotokoll::Eintragen(Daten, 7, Zugriffsprotokoll::Geoeffnet, QStringLiteral("Diagnose"));
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Ben"));
    Zugriffsprotokoll::Eintragen(Daten, 8, Zugriffsprotokoll::Gedruckt, QStringLiteral("Therapiebogen"));
    Zugriffsprotokoll::Eintragen(Daten, 7, Zugriffsprotokoll::Exportiert, QStringLiteral("Datenauskunft"));

    const auto Alle = Zugriffsprotokoll::Eintraege(Daten);
    ASSERT_EQ(Alle.size(), 4u);
    EXPECT_EQ(Alle[0].PatientenID, 0);
    EXPECT_EQ(Alle[0].Aktion, QStringLiteral("Angemeldet"));
    EXPECT_TRUE(Alle[0].Angabe.isEmpty());
    const auto Sieben = Zugriffsprotokoll::Eintraege(Daten, 7);
    ASSERT_EQ(Sieben.size(), 2u);
    EXPECT_EQ(Sieben[0].Benutzer, QStringLiteral("Anna"));
    EXPECT_EQ(Sieben[0].Angabe, QStringLiteral("Diagnose"));
    EXPECT_EQ(Sieben[1].Benutzer, QStringLiteral("Ben"));
    EXPECT_EQ(Sieben[1].Aktion, QStringLiteral("Exportiert"));
    for (const auto &E : Alle) {
        EXPECT_GE(E.Zeitpunkt, Beginn);
        EXPECT_LE(E.Zeitpunkt, QDateTime::currentDateTime().addSecs(2));
    }
}

struct TSchreibversuch
{
    const char *Name;
    const char *Sql;
    const char *Meldung;
};

void PrintTo(const TSchreibversuch &Versuch, std::ostream *Out)
{
    *Out << Versuch.Name;
}

class NurAnfuegen : public Verlauf, public ::testing::WithParamInterface<TSchreibversuch>
{
};

// Neither a window nor a hand-written statement changes what was logged.
TEST_P(NurAnfuegen, TheHistoryAndTheAccessLogRefuseEveryChange)
{
    Sql(Daten, QStringLiteral("UPDATE Behandlungen SET Beschreibung='Moxa' WHERE BehandlungsID=21"));
    Sql(Daten, QStringLiteral("INSERT INTO Zugriffsprotokoll (Zeitpunkt, Benutzer, PatientenID, Aktion) "
                              "VALUES (46000, 'Anna', 7, 'Akte ge\u00F6ffnet')"));
    auto Zeilen = [this] {
        TADOQuery Zaehlen(&Daten);
        Zaehlen.SetSQL(QStringLiteral("SELECT (SELECT count(*) FROM Aenderungsverlauf) + (SELECT count(*) FROM "
                                      "Zugriffsprotokoll) AS n, (SELECT group_concat(Inhalt) FROM Aenderungsverlauf) AS i, "
                                      "(SELECT group_concat(Benutzer) FROM Zugriffsprotokoll) AS b"),
                       TSqlDialect::SQLite);
        Zaehlen.Open();
        return Zaehlen.FieldByName(QStringLiteral("n"))->AsString() + Zaehlen.FieldByName(QStringLiteral("i"))->AsString()
               + Zaehlen.FieldByName(QStringLiteral("b"))->AsString();
    };
    const QString Vorher = Zeilen();
    try {
        Sql(Daten, QString::fromUtf8(GetParam().Sql));
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError &Fehler) {
        EXPECT_TRUE(Fehler.message().contains(QString::fromUtf8(GetParam().Meldung))) << Fehler.message().toStdString();
    }
    EXPECT_EQ(Zeilen(), Vorher);
}

INSTANTIATE_TEST_SUITE_P(
    Versuche, NurAnfuegen,
    ::testing::Values(
        TSchreibversuch{"VerlaufAendern", "UPDATE Aenderungsverlauf SET Inhalt='{}'", "\u00C4nderungsverlauf kann nur erg\u00E4nzt"},
        TSchreibversuch{"VerlaufLoeschen", "DELETE FROM Aenderungsverlauf", "\u00C4nderungsverlauf kann nur erg\u00E4nzt"},
        TSchreibversuch{"ProtokollAendern", "UPDATE Zugriffsprotokoll SET Benutzer='Ben'", "Zugriffsprotokoll kann nur erg\u00E4nzt"},
        TSchreibversuch{"ProtokollLoeschen", "DELETE FROM Zugriffsprotokoll WHERE PatientenID=7",
                        "Zugriffsprotokoll kann nur erg\u00E4nzt"}),
    KeloTest::PrintedName());

// A practice file of an earlier version gains the history when the program
// connects to it, and only once.
TEST_F(DatenModulFixture, AnOlderPracticeFileGainsTheHistoryAtConnect)
{
    const QString Pfad = dataFolder + QStringLiteral("KeloData.db");
    {
        TADOConnection Alt;
        Alt.Open(Pfad);
        TADOQuery Trigger(&Alt);
        Trigger.SetSQL(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'"), TSqlDialect::SQLite);
        Trigger.Open();
        QStringList Namen;
        for (; !Trigger.Eof(); Trigger.Next())
            Namen << Trigger.FieldByName(QStringLiteral("name"))->AsString();
        Trigger.Close();
        ASSERT_FALSE(Namen.isEmpty());
        for (const QString &Name : Namen)
            Alt.ExecuteScript(QStringLiteral("DROP TRIGGER \"%1\"").arg(Name));
        Alt.ExecuteScript(QStringLiteral("DROP TABLE Aenderungsverlauf; DROP TABLE Zugriffsprotokoll"));
        ASSERT_FALSE(Aenderungsverlauf::Eingerichtet(Alt));
    }
    for (int Start = 1; Start <= 2; ++Start) {
        SCOPED_TRACE(Start);
        TADODatenModule &Modul = openModule();
        ASSERT_TRUE(Modul.Connected());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        module.reset();
        TADOConnection Pruefen;
        Pruefen.Open(Pfad);
        EXPECT_TRUE(Aenderungsverlauf::Eingerichtet(Pruefen));
        Sql(Pruefen, QStringLiteral("INSERT INTO Behandlungen (BehandlungsID, Beschreibung) VALUES (%1, 'a')").arg(Start));
        Sql(Pruefen, QStringLiteral("UPDATE Behandlungen SET Beschreibung='b' WHERE BehandlungsID=%1").arg(Start));
        EXPECT_EQ(Aenderungsverlauf::Versionen(Pruefen, QStringLiteral("Behandlungen"), {Start}).size(), 1u);
    }
}

} // namespace
