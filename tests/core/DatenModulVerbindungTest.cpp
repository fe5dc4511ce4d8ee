/*
 * Checks how the data module connects the data folder's practice, picture and language databases,
 * using the fixture's temporary data folder, settings file and recorded messages. Each test
 * prepares or spoils files with the static execOn or with plain file writes before openModule(),
 * then checks which connections came up, which file names they hold, and the exact text and type
 * of each recorded message. Parameterised suites cover defective, damaged and foreign files.
 * Further groups cover settings paths, language choice, numbered texts, WAL-mode files and write
 * checks. Global switches (full check, write check) are set back by a scope guard or in TearDown
 * so later tests see their defaults.
 */
#include "DatenModulFixture.h"

#include "core/Absturzbericht.h"
#include "core/KeloMessages.h"
#include "core/KeloSchema.h"
#include "core/StdRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <unistd.h>

namespace {

using Verbindung = DatenModulFixture;

// The fixture's fresh folder must connect all three files without a message, and the practice and
// picture connections use the files directly in the data folder because the settings name no other
// paths.
TEST_F(Verbindung, ACompleteDataFolderConnectsWithoutAnyMessage)
{
    TADODatenModule &daten = openModule();
    EXPECT_TRUE(daten.Connected());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(daten.ADOCKeloDaten().FileName(), dataPath(QStringLiteral("KeloData.db")));
    EXPECT_EQ(daten.ADOCKeloBilder().FileName(), dataPath(QStringLiteral("KeloPicture.db")));
    EXPECT_TRUE(daten.ADOCKeloLng().Connected());
    // The free function ADODatenModule() must point at this module while it lives; the next test
    // checks that it is cleared again.
    EXPECT_EQ(ADODatenModule(), &daten);
    // No language chosen yet: the settings hold none. The language folder is
    // the connected language's, so that its templates and help are found
    // from the first start on.
    EXPECT_EQ(daten.Language(), 0);
    // GetLanguagePath() ends with a separator, so it is compared with "DEU/" and not with "DEU".
    EXPECT_EQ(daten.GetLanguagePath(), dataPath(QStringLiteral("DEU/")));
}

TEST_F(Verbindung, TheGlobalInstanceIsClearedWithTheModule)
{
    openModule();
    // The module is destroyed here rather than in TearDown, so the global pointer can be checked
    // while the test still runs.
    module.reset();
    EXPECT_EQ(ADODatenModule(), nullptr);
}

// How a database file of the data folder is spoiled, and what the user is told.
struct DefectCase
{
    // Used by the instantiation's name generator, so each case shows up as DefectDatabase/<Name>.
    const char *Name;
    // File name relative to the data folder; dataPath() turns it into the full path.
    const char *File;
    // Changes the file on disk before openModule() sees it.
    void (*Spoil)(const QString &path);
    // Expected text; where it holds %1, arg() puts in the file's path with native separators, and
    // for "Missing" there is nothing to replace.
    const char *Message;
};

// The result of remove is ignored: a file that is already absent counts as missing too.
void Remove(const QString &path) { QFile::remove(path); }

// Leaves a file of 4096 'x' bytes with no database header; ASSERT_TRUE here only returns from this
// helper, not from the test.
void Garble(const QString &path)
{
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
}

// Changes only the version in the identification table, so the file is still one of the program's
// but fails the version check; the SQL uses Jet-style double-quoted strings, as execOn takes Jet
// statements.
void OldVersion(const QString &path)
{
    DatenModulFixture::execOn(path, QStringLiteral("UPDATE EboSysDB SET EboSysDB.Version=\"3.0\""));
}

// The version stays as it was, so this case shows that a wrong name and a wrong version lead to
// the same message.
void OtherFile(const QString &path)
{
    // The identification names another file.
    DatenModulFixture::execOn(path, QStringLiteral("UPDATE EboSysDB SET EboSysDB.Bezeichnung=\"KELODATA.DB\""));
}

// Without the EboSysDB table the file cannot be identified at all, which yields the same "invalid
// file" text as a garbled file.
void NoIdentification(const QString &path)
{
    DatenModulFixture::execOn(path, QStringLiteral("DROP TABLE EboSysDB"));
}

// Joins the fixture with a DefectCase parameter and adds no members of its own.
class DefectDatabase : public DatenModulFixture, public ::testing::WithParamInterface<DefectCase>
{
};

// Every case spoils only KeloPicture.db: the module as a whole reports not connected, while the
// practice and language connections must still be up.
TEST_P(DefectDatabase, IsReportedAndTheOtherFilesAreStillConnected)
{
    const DefectCase &c = GetParam();
    c.Spoil(dataPath(QString::fromUtf8(c.File)));
    TADODatenModule &daten = openModule();

    EXPECT_FALSE(daten.Connected());
    // ASSERT rather than EXPECT, so messages.first() is never reached on an empty list.
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    // "%1" stands for the file's full path.
    EXPECT_EQ(messages.first(), QString::fromUtf8(c.Message).arg(QDir::toNativeSeparators(dataPath(QString::fromUtf8(c.File)))));
    EXPECT_EQ(types.first(), mtError);
    EXPECT_FALSE(daten.ADOCKeloBilder().Connected());
    EXPECT_TRUE(daten.ADOCKeloDaten().Connected());
    EXPECT_TRUE(daten.ADOCKeloLng().Connected());
}

// Both "NoDatabase" and "NoIdentification" expect the same invalid-file advice; "WrongVersion" and
// "WrongDatabase" share the shorter text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefectDatabase,
    ::testing::Values(
        DefectCase{"Missing", "KeloPicture.db", Remove, "KeloPicture.db nicht gefunden."},
        DefectCase{"NoDatabase", "KeloPicture.db", Garble,
                   "KeloPicture.db kann nicht verbunden werden.\nUng\u00FCltige Datei: \u201E%1\u201C ist keine Datenbank von "
                   "KeloProfessional.\nBitte geben Sie in den Optionen unter \u201EDatenbanken\u201C die richtige Datei an "
                   "oder spielen Sie eine Datensicherung zur\u00FCck (\u201EDatei \u203A Wiederherstellen \u2026\u201C)."},
        DefectCase{"NoIdentification", "KeloPicture.db", NoIdentification,
                   "KeloPicture.db kann nicht verbunden werden.\nUng\u00FCltige Datei: \u201E%1\u201C ist keine Datenbank von "
                   "KeloProfessional.\nBitte geben Sie in den Optionen unter \u201EDatenbanken\u201C die richtige Datei an "
                   "oder spielen Sie eine Datensicherung zur\u00FCck (\u201EDatei \u203A Wiederherstellen \u2026\u201C)."},
        DefectCase{"WrongVersion", "KeloPicture.db", OldVersion,
                   "KeloPicture.db kann nicht verbunden werden.\nFalsche Datenbank oder falsche Version."},
        DefectCase{"WrongDatabase", "KeloPicture.db", OtherFile,
                   "KeloPicture.db kann nicht verbunden werden.\nFalsche Datenbank oder falsche Version."}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(Verbindung, AnInvalidLanguageFileIsNamedWithWhatToDoAboutIt)
{
    // Only the language file is spoiled; the practice connection must still come up while the
    // module reports not connected.
    Garble(languagePath());
    TADODatenModule &daten = openModule();
    EXPECT_FALSE(daten.Connected());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    // The options cannot choose a language file: the advice is another one.
    EXPECT_EQ(messages.first(),
              QStringLiteral("KeloLng.db kann nicht verbunden werden.\nUng\u00FCltige Datei: \u201E%1\u201C ist keine "
                             "Datenbank von KeloProfessional.\nBitte ersetzen Sie sie durch die Sprachdatenbank aus einer "
                             "Datensicherung (\u201EDatei \u203A Wiederherstellen \u2026\u201C) oder entfernen Sie sie aus "
                             "dem Datenordner.")
                  .arg(QDir::toNativeSeparators(languagePath())));
    EXPECT_TRUE(daten.ADOCKeloDaten().Connected());
}

TEST_F(Verbindung, WithoutALanguageDatabaseTheModuleIsNotConnectedAndKeepsItsBuiltInTexts)
{
    // Removing the whole DEU folder leaves no language database anywhere in the data folder.
    QDir(dataPath(QStringLiteral("DEU"))).removeRecursively();
    TADODatenModule &daten = openModule();
    EXPECT_FALSE(daten.Connected());
    // Said as for the other two files, with where it was looked for.
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("KeloLng.db nicht gefunden.\n")))
        << messages.first().toStdString();
    // The message names the full path the language file was expected at.
    EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(dataPath(QStringLiteral("DEU/KeloLng.db")))))
        << messages.first().toStdString();
    EXPECT_EQ(types.first(), mtError);
    EXPECT_TRUE(daten.ADOCKeloDaten().Connected());
    // Numbered texts fall back to the built-in ones, while ResourceText() gives back its
    // identifier unchanged when no language database answers.
    EXPECT_EQ(LoadResourceText(40), QStringLiteral("Termin"));
    EXPECT_EQ(daten.ResourceText(QStringLiteral("40")), QStringLiteral("40"));
}

// The key Voreinstellungen\Datenbanken maps a file name to a path; a path whose file does not
// exist is dropped without a message and the data folder's file is used.
TEST_F(Verbindung, ASettingsPathToAMissingFileFallsBackSilentlyToTheDataFolder)
{
    {
        // The block ends the registry object's life before openModule() reads the same settings
        // file.
        TStdRegistry registry(settingsFile);
        registry.OpenKey(QStringLiteral("Voreinstellungen\\Datenbanken"), true);
        registry.WriteString(QStringLiteral("KeloData.db"), dir.filePath(QStringLiteral("weg/KeloData.db")));
    }
    TADODatenModule &daten = openModule();
    EXPECT_TRUE(daten.Connected());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(daten.ADOCKeloDaten().FileName(), dataPath(QStringLiteral("KeloData.db")));
}

TEST_F(Verbindung, ASettingsPathToAnExistingFileIsUsed)
{
    const QString elsewhere = dir.filePath(QStringLiteral("Praxis/KeloData.db"));
    // The practice file is made at a place outside the data folder, so a connection to it can only
    // come from the settings path.
    KeloSchema::createDataDatabase(elsewhere);
    {
        TStdRegistry registry(settingsFile);
        registry.OpenKey(QStringLiteral("Voreinstellungen\\Datenbanken"), true);
        registry.WriteString(QStringLiteral("KeloData.db"), elsewhere);
    }
    TADODatenModule &daten = openModule();
    EXPECT_TRUE(daten.Connected());
    EXPECT_EQ(daten.ADOCKeloDaten().FileName(), elsewhere);
}

// OpenDatabase() fails on a file whose version was set to "2.0", and the connection it was asked
// to move must be back on its previous file.
TEST_F(Verbindung, AFailedOpenRestoresThePreviousConnection)
{
    TADODatenModule &daten = openModule();
    const QString wrong = dir.filePath(QStringLiteral("Fremd/KeloData.db"));
    KeloSchema::createDataDatabase(wrong);
    execOn(wrong, QStringLiteral("UPDATE EboSysDB SET EboSysDB.Version=\"2.0\""));

    EXPECT_FALSE(daten.OpenDatabase(daten.ADOCKeloDaten(), wrong, nullptr));
    EXPECT_TRUE(daten.ADOCKeloDaten().Connected());
    EXPECT_EQ(daten.ADOCKeloDaten().FileName(), dataPath(QStringLiteral("KeloData.db")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(),
              QStringLiteral("KeloData.db kann nicht verbunden werden.\nFalsche Datenbank oder falsche Version."));
    // The restored connection works.
    EXPECT_EQ(daten.PatientName(1), QString());
}

TEST_F(Verbindung, TwoLanguageFoldersWithOneLanguageRegisterTheFirstByName)
{
    // A second German file (same ID 1031 as DEU) and an English one one folder deeper, in ENG/Sub.
    KeloSchema::createLanguageDatabase(dataPath(QStringLiteral("ZZZ/KeloLng.db")), 1031, QStringLiteral("Zweit"));
    KeloSchema::createLanguageDatabase(dataPath(QStringLiteral("ENG/Sub/KeloLng.db")), 2057, QStringLiteral("English"),
                                       QStringLiteral("A. Translator"));
    TADODatenModule &daten = openModule();

    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    // IDs come back ascending and each once, although 1031 is installed twice; the nested English
    // file was found too.
    EXPECT_EQ(daten.LanguageIndex().LangIDs(), (std::vector<int>{1031, 2057}));
    const TKeloDBData *german = daten.LanguageIndex().GetKeloDB(1031);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->LanguageName, QStringLiteral("Deutsch"));
    // The entry for 1031 is DEU's file, which comes before ZZZ by folder name.
    EXPECT_EQ(german->DataFilePathName, languagePath());
    const TKeloDBData *english = daten.LanguageIndex().GetKeloDB(2057);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->Translators, QStringLiteral("A. Translator"));
    // The second German file was opened and identified last: the language
    // connection stays on it until a language is chosen.
    EXPECT_EQ(daten.ADOCKeloLng().FileName(), dataPath(QStringLiteral("ZZZ/KeloLng.db")));
}

// Gives the DEU file the primary-only ID 7 and adds French with the full ID 1036, so lookups can
// fall back from a full ID to its primary part.
class Sprache : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        // German as primary language only (7), French with country (1036).
        execOn(languagePath(), QStringLiteral("UPDATE EboSysDB SET EboSysDB.LangID=7, EboSysDB.Uebersetzer=\"Team DE\""));
        KeloSchema::createLanguageDatabase(dataPath(QStringLiteral("FRA/KeloLng.db")), 1036, QStringLiteral("Fran\u00E7ais"),
                                           QStringLiteral("Equipe FR"));
    }

    // Reads Parameter\SpracheID from the settings file, with -1 when nothing was written, so
    // "never stored" can be told from a stored ID.
    int storedLanguage() const
    {
        TStdRegistry registry(settingsFile);
        registry.OpenKey(QStringLiteral("Parameter"), false);
        return registry.ReadIntegerDef(QStringLiteral("SpracheID"), -1);
    }
};

// 1031 has no file of its own after SetUp, so SetLanguage() falls back to DEU's file (ID 7) while
// keeping and storing 1031 itself, and copies that file's translators into the settings.
TEST_F(Sprache, AFullLanguageIdThatIsNotInstalledFallsBackToThePrimaryLanguage)
{
    TADODatenModule &daten = openModule();
    daten.SetLanguage(1031);
    EXPECT_EQ(daten.Language(), 1031);
    EXPECT_EQ(daten.ADOCKeloLng().FileName(), languagePath());
    EXPECT_EQ(daten.GetLanguagePath(), dataPath(QStringLiteral("DEU/")));
    EXPECT_EQ(storedLanguage(), 1031);
    TStdRegistry registry(settingsFile);
    registry.OpenKey(QStringLiteral("Parameter"), false);
    EXPECT_EQ(registry.ReadStringDef(QStringLiteral("Uebersetzer"), QString()), QStringLiteral("Team DE"));
}

// French is installed and switches; the second call finds neither the full nor the primary English
// ID, so language, connection and stored setting all stay on French, without a message.
TEST_F(Sprache, ALanguageThatIsNotInstalledChangesNothing)
{
    TADODatenModule &daten = openModule();
    daten.SetLanguage(1036);
    daten.SetLanguage(2057);  // English: neither 2057 nor 9 is there
    EXPECT_EQ(daten.Language(), 1036);
    EXPECT_EQ(daten.ADOCKeloLng().FileName(), dataPath(QStringLiteral("FRA/KeloLng.db")));
    EXPECT_EQ(storedLanguage(), 1036);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Sprache, ASettingsFileThatCannotBeWrittenIsReportedAndTheLanguageStillSwitches)
{
    // A folder where the settings file should be: no file can be written there.
    settingsFile = dir.filePath(QStringLiteral("Einstellungen"));
    // mkpath makes a folder named Kelo.ini, so the settings path then points at a folder and
    // writing the language setting fails.
    ASSERT_TRUE(QDir().mkpath(settingsFile + QStringLiteral("/Kelo.ini")));
    settingsFile += QStringLiteral("/Kelo.ini");
    TADODatenModule &daten = openModule();
    daten.SetLanguage(1036);
    EXPECT_EQ(daten.Language(), 1036);
    // The failed write gives exactly one error message, yet Language() already reports the new
    // language.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(types.first(), mtError);
}

// A language stored before the module is created is applied by its constructor: folder and
// numbered texts switch to FRA.
TEST_F(Sprache, TheStoredLanguageIsChosenAtCreation)
{
    {
        TStdRegistry registry(settingsFile);
        registry.OpenKey(QStringLiteral("Parameter"), true);
        registry.WriteInteger(QStringLiteral("SpracheID"), 1036);
    }
    // The French file gets only text 40, so text 12 must come from elsewhere.
    execOn(dataPath(QStringLiteral("FRA/KeloLng.db")),
           QStringLiteral("INSERT INTO Texte (ResourceIdent, Text) VALUES (\"40\", \"Rendez-vous\")"));
    TADODatenModule &daten = openModule();
    EXPECT_EQ(daten.Language(), 1036);
    EXPECT_EQ(daten.GetLanguagePath(), dataPath(QStringLiteral("FRA/")));
    EXPECT_EQ(LoadResourceText(40), QStringLiteral("Rendez-vous"));
    // A number the language database lacks comes from the built-in texts.
    EXPECT_EQ(LoadResourceText(12), QStringLiteral("Termine"));
}

TEST_F(Verbindung, NumberedTextsComeFromTheLanguageDatabaseElseBuiltIn)
{
    // Text 40 is changed in the language file, so a different answer than the built-in "Termin"
    // proves the database is read.
    execOn(languagePath(), QStringLiteral("UPDATE Texte SET Texte.Text=\"Verabredung\" WHERE Texte.ResourceIdent=\"40\""));
    openModule();
    EXPECT_EQ(LoadResourceText(40), QStringLiteral("Verabredung"));
    EXPECT_EQ(LoadResourceText(19), QStringLiteral("Patient l\u00F6schen?"));
    // Numbers with no text in either source give an empty string.
    EXPECT_EQ(LoadResourceText(0), QString());
    EXPECT_EQ(LoadResourceText(118), QString());
    // An empty argument yields the text of number 40 here; a non-empty one comes back unchanged.
    EXPECT_EQ(module->CheckText(QString()), QStringLiteral("Verabredung"));
    EXPECT_EQ(module->CheckText(QStringLiteral("Kontrolle")), QStringLiteral("Kontrolle"));
    // Once the module is gone, numbered texts come from the built-in ones again.
    module.reset();
    EXPECT_EQ(LoadResourceText(40), QStringLiteral("Termin"));
}

TEST_F(Verbindung, ResourceIdentMapsATranslatedWordBackToItsIdentifier)
{
    // A plain text row: identifier "Nachname", translated word "Surname".
    execOn(languagePath(), QStringLiteral("INSERT INTO Texte (ResourceIdent, Text) VALUES (\"Nachname\", \"Surname\")"));
    // A row whose text is "Vorname" but which carries a ResourceString, so the reverse lookup must
    // skip it.
    execOn(languagePath(), QStringLiteral("INSERT INTO Texte (ResourceIdent, Text, ResourceString) "
                                          "VALUES (\"Anything\", \"Vorname\", \"x\")"));
    TADODatenModule &daten = openModule();
    EXPECT_EQ(daten.ResourceIdent(QStringLiteral("Surname")), QStringLiteral("Nachname"));
    EXPECT_EQ(daten.ResourceText(QStringLiteral("Nachname")), QStringLiteral("Surname"));
    // Rows with a ResourceString are not plain texts.
    EXPECT_EQ(daten.ResourceIdent(QStringLiteral("Vorname")), QStringLiteral("Vorname"));
    // A word with no row at all is returned as it is.
    EXPECT_EQ(daten.ResourceIdent(QStringLiteral("Unbekannt")), QStringLiteral("Unbekannt"));
}

// ---------------------------------------------------------------------------
// Damaged files and files of other programs are reported and left untouched.

QByteArray Bytes(const QString &path)
{
    // A missing or unreadable file yields an empty array, so comparisons treat it like an empty
    // file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The indexes the schema gained since a file was made are added when it is
// connected, and a file that has them all is not written at all.
TEST_F(Verbindung, AFileOfAnEarlierVersionGainsTheIndexesAddedSince)
{
    const QString data = dataPath(QStringLiteral("KeloData.db"));
    // The module is connected and released once; the file is then changed with execOn while no
    // module holds it.
    openModule();
    module.reset();
    execOn(data, QStringLiteral("DROP INDEX Rechnungen_Zahlungsdatum"));
    execOn(data, QStringLiteral("DROP INDEX Rechnungen_Notiz"));
    // An invoice without Zahlungsdatum, found again below after the indexes were rebuilt.
    execOn(data, QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer) VALUES (1, 'R1')"));
    // Counts the two named indexes in sqlite_master, SQLite's schema table, through the module's
    // own data connection; the result is 2 only when both were added again.
    const auto indexCount = [this] {
        return scalarData(QStringLiteral("SELECT Count(*) FROM sqlite_master WHERE type='index' AND "
                                         "name IN ('Rechnungen_Zahlungsdatum', 'Rechnungen_Notiz')"))
            .toInt();
    };
    openModule();
    EXPECT_EQ(indexCount(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Rechnungsnummer FROM Rechnungen WHERE Zahlungsdatum IS NULL")).toString(),
              QStringLiteral("R1"));
    // Connected again: the file's header (its change counter included) stays as it is.
    module.reset();
    // SQLite's first 100 bytes are the file header and include its change counter, so an equal
    // header after another connect shows that the module wrote nothing when no index was missing.
    const QByteArray header = Bytes(data).left(100);
    openModule();
    EXPECT_EQ(indexCount(), 2);
    module.reset();
    EXPECT_EQ(Bytes(data).left(100), header);
}

// Halving a file of more than four 4096-byte pages cuts off pages the header still counts; e.g. 20
// pages leave 10.
void Truncate(const QString &path)
{
    QFile file(path);
    ASSERT_GT(file.size(), 4 * 4096) << "the practice file should span several pages";
    ASSERT_TRUE(file.resize(file.size() / 2));
}

// Only the last pages are missing, which hold nothing the start reads: the
// header still promises them.
void CutOffTheLastPages(const QString &path)
{
    {
        TADOConnection connection;
        connection.Open(path);
        // A 40000-byte zeroblob fills about ten more 4096-byte pages, so the last page cut off
        // below belongs to it and not to the schema.
        connection.ExecuteScript(QStringLiteral("CREATE TABLE Ballast (Daten BLOB);"
                                                "INSERT INTO Ballast VALUES (zeroblob(40000))"));
    }
    QFile file(path);
    // Only the final 4096 bytes go, so the header's page count is one more than the file holds.
    ASSERT_TRUE(file.resize(file.size() - 4096));
}

void OverwritePages(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Writes 0xA5 over pages 3 to 5, bytes 8192 to 20479 of the file.
    ASSERT_TRUE(file.seek(2 * 4096));
    file.write(QByteArray(3 * 4096, char(0xA5)));
}

// Zeroes a page of the practice's data (the invoices' table), which the start
// does not read; the schema's own pages would be seen at once.
void ZeroPages(const QString &path)
{
    // The table's root page number is read through a read-only connection that the block closes
    // before the file is written.
    int page = 0;
    {
        TADOConnection probe;
        probe.OpenReadOnly(path);
        TADOQuery root(&probe);
        root.SetSQL(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type='table' AND name='Rechnungen'"),
                    TSqlDialect::SQLite);
        root.Open();
        page = root.Fields(0)->AsInteger();
    }
    // Page 1 holds the header and the schema, so the invoices' root must lie behind it.
    ASSERT_GT(page, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page p starts at byte (p - 1) * 4096; root page 5 starts at
    // 16384.
    ASSERT_TRUE(file.seek((page - 1) * 4096));
    file.write(QByteArray(4096, '\0'));
}

struct DamageCase
{
    const char *Name;
    void (*Spoil)(const QString &path);
    bool SeenAtEveryStart;  // by the header and schema alone, without reading every page
    bool FullCheck;         // the start after a run that did not end cleanly
};

// gtest prints the parameter with this overload, showing its name instead of raw bytes.
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.Name;
}

class DamagedDatabase : public DatenModulFixture, public ::testing::WithParamInterface<DamageCase>
{
};

// A damaged file is never connected when the start reads it whole (after a
// run that did not end cleanly) or when the damage shows without reading it
// whole; a broken page elsewhere waits for the full check, which the menu,
// every backup and the next unclean end run.
TEST_P(DamagedDatabase, IsReportedAsDamagedByNameAndLeftAsItIs)
{
    const DamageCase &c = GetParam();
    const QString path = dataPath(QStringLiteral("KeloData.db"));
    c.Spoil(path);
    const QByteArray before = Bytes(path);
    // The switch is static and outlives the module; the scope guard sets it back to false even
    // when an ASSERT leaves the test early.
    TADODatenModule::SetFullCheckOnConnect(c.FullCheck);
    const auto reset = qScopeGuard([] { TADODatenModule::SetFullCheckOnConnect(false); });
    TADODatenModule &daten = openModule();

    // Damage the start does not read is not caught at connect: the file connects, and
    // DatenbankenPruefen, given that connection, must report it as damaged.
    if (!c.FullCheck && !c.SeenAtEveryStart) {
        ASSERT_TRUE(daten.ADOCKeloDaten().Connected());
        const QStringList check = Absturzbericht::DatenbankenPruefen({&daten.ADOCKeloDaten()});
        ASSERT_EQ(check.size(), 1);
        EXPECT_TRUE(check.first().startsWith(QStringLiteral("KeloData.db: besch\u00E4digt"))) << check.first().toStdString();
        return;
    }
    EXPECT_FALSE(daten.Connected());
    EXPECT_FALSE(daten.ADOCKeloDaten().Connected());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    const QString message = messages.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("KeloData.db kann nicht verbunden werden.\n"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("besch\u00E4digt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << message.toStdString();
    // The message must name the damage, not the general text for a missing connection.
    EXPECT_FALSE(message.contains(QStringLiteral("Fehlende Verbindung"))) << message.toStdString();
    EXPECT_EQ(types.first(), mtError);
    // Equal bytes and no journal or log beside the file show that nothing was written into the
    // damaged file.
    EXPECT_EQ(Bytes(path), before) << "the damaged file was changed";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    // The other files are still connected.
    EXPECT_TRUE(daten.ADOCKeloBilder().Connected());
    EXPECT_TRUE(daten.ADOCKeloLng().Connected());
}

// Truncation and cut-off last pages are seen at every start; overwritten and zeroed pages only
// when FullCheck is on.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabase,
                         ::testing::Values(DamageCase{"Truncated", Truncate, true, false},
                                           DamageCase{"TruncatedAfterAnUncleanEnd", Truncate, true, true},
                                           DamageCase{"LastPagesCutOff", CutOffTheLastPages, true, false},
                                           DamageCase{"OverwrittenPages", OverwritePages, false, false},
                                           DamageCase{"OverwrittenPagesAfterAnUncleanEnd", OverwritePages, false, true},
                                           DamageCase{"ZeroedDataPage", ZeroPages, false, false},
                                           DamageCase{"ZeroedDataPageAfterAnUncleanEnd", ZeroPages, false, true}),
                         [](const auto &info) { return std::string(info.param.Name); });

// Describes a database another program made under the picture file's name.
struct ForeignCase
{
    const char *Name;
    const char *Script;  // makes the other program's file
    bool LogLeft;        // its log lies beside it without the log's index (-shm), as a crash or a copy leaves it
    const char *Reason;  // "%1": the file's full path
};

void PrintTo(const ForeignCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ForeignDatabase : public DatenModulFixture, public ::testing::WithParamInterface<ForeignCase>
{
};

// A file of another program under our name, in WAL mode: identified
// read-only and rejected without its journal mode (or anything) changed,
// and without log files left beside it.
TEST_P(ForeignDatabase, InWalModeIsRejectedWithoutBeingChanged)
{
    const ForeignCase &c = GetParam();
    const QString path = dataPath(QStringLiteral("KeloPicture.db"));
    // The fixture's own picture file is removed so the foreign file takes its place.
    QFile::remove(path);
    if (!c.LogLeft) {
        TADOConnection other;
        other.Open(path, true);
        // WAL mode is set before the script, so the tables it makes are written in WAL mode.
        other.ExecuteScript(QStringLiteral("PRAGMA journal_mode=WAL;") + QString::fromUtf8(c.Script));
    } else {
        // The other program runs and never checkpoints its last change; its
        // file and log are copied as they lie.
        const QString running = dir.filePath(QStringLiteral("Fremd/Fotos.db"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(running).path()));
        TADOConnection other;
        other.Open(running, true);
        // wal_checkpoint moves the script's tables into the main file, and with automatic
        // checkpoints off the later CREATE TABLE stays only in the log; both files are copied
        // while the connection is still open.
        other.ExecuteScript(QStringLiteral("PRAGMA journal_mode=WAL;") + QString::fromUtf8(c.Script)
                            + QStringLiteral("PRAGMA wal_checkpoint; PRAGMA wal_autocheckpoint=0;"
                                             "CREATE TABLE Spaeter (Id INTEGER);"));
        ASSERT_TRUE(QFile::copy(running, path));
        ASSERT_TRUE(QFile::copy(running + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    }
    const QByteArray before = Bytes(path);
    const QByteArray logBefore = Bytes(path + QStringLiteral("-wal"));
    // Byte 18 of an SQLite header is the write version, 2 for WAL and 1 for the rollback journal.
    ASSERT_EQ(before.at(18), 2) << "the other program's file is in WAL mode";
    TADODatenModule &daten = openModule();

    EXPECT_FALSE(daten.ADOCKeloBilder().Connected());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.first(), QStringLiteral("KeloPicture.db kann nicht verbunden werden.\n")
                                    + QString::fromUtf8(c.Reason).arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(Bytes(path), before) << "the other program's file was changed";
    // A log exists afterwards exactly when the case left one, and the next line shows it byte for
    // byte unchanged.
    EXPECT_EQ(QFileInfo::exists(path + QStringLiteral("-wal")), c.LogLeft);
    EXPECT_EQ(Bytes(path + QStringLiteral("-wal")), logBefore) << "the other program's log was changed";
    // No -shm appears, so no connection in WAL mode was opened on the file.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignDatabase,
    ::testing::Values(ForeignCase{"WithoutIdentification", "CREATE TABLE Fotos (Id INTEGER, Bild BLOB);", false,
                                  "Ung\u00FCltige Datei: \u201E%1\u201C ist keine Datenbank von KeloProfessional.\nBitte geben Sie in den "
                       "Optionen unter \u201EDatenbanken\u201C die richtige Datei an oder spielen Sie eine Datensicherung "
                       "zur\u00FCck (\u201EDatei \u203A Wiederherstellen \u2026\u201C)."},
                      ForeignCase{"WithAnotherIdentification",
                                  "CREATE TABLE EboSysDB (Bezeichnung TEXT, Version TEXT);"
                                  "INSERT INTO EboSysDB VALUES ('FOTOS.DB', '3.1');",
                                  false, "Falsche Datenbank oder falsche Version."},
                      ForeignCase{"WithoutIdentificationAndItsLogLeft", "CREATE TABLE Fotos (Id INTEGER, Bild BLOB);",
                                  true, "Ung\u00FCltige Datei: \u201E%1\u201C ist keine Datenbank von KeloProfessional.\nBitte geben Sie in den "
                       "Optionen unter \u201EDatenbanken\u201C die richtige Datei an oder spielen Sie eine Datensicherung "
                       "zur\u00FCck (\u201EDatei \u203A Wiederherstellen \u2026\u201C)."},
                      ForeignCase{"WithAnotherIdentificationAndItsLogLeft",
                                  "CREATE TABLE EboSysDB (Bezeichnung TEXT, Version TEXT);"
                                  "INSERT INTO EboSysDB VALUES ('FOTOS.DB', '3.1');",
                                  true, "Falsche Datenbank oder falsche Version."}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(Verbindung, OurOwnFileInWalModeIsConnectedAndBackInRollbackJournalMode)
{
    const QString path = dataPath(QStringLiteral("KeloPicture.db"));
    {
        TADOConnection connection;
        connection.Open(path);
        // The module's own picture file is switched to WAL mode before the module sees it.
        connection.ExecuteScript(QStringLiteral("PRAGMA journal_mode=WAL;"));
    }
    TADODatenModule &daten = openModule();
    EXPECT_TRUE(daten.Connected());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    module.reset();
    // After the module is released, byte 18 is 1 again: the file was switched back to the rollback
    // journal.
    EXPECT_EQ(Bytes(path).at(18), 1);
}

TEST_F(Verbindung, OurOwnFileInWalModeWithItsLogLeftKeepsWhatTheLogHolds)
{
    // The practice file in WAL mode with a patient still in its log, left
    // without the log's index, as a copy of a running file leaves it.
    const QString path = dataPath(QStringLiteral("KeloData.db"));
    const QString copy = dir.filePath(QStringLiteral("Kopie.db"));
    {
        TADOConnection connection;
        connection.Open(path);
        connection.ExecuteScript(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                                "INSERT INTO Patienten (Nachname, Vorname) VALUES ('Berger', 'Anna');"));
        // The copies are taken inside the block, while the connection is open and the insert lies
        // only in the log; closing the last connection would checkpoint it into the file.
        ASSERT_TRUE(QFile::copy(path, copy));
        ASSERT_TRUE(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
    }
    // The original is replaced by the copy and its log, with no -shm beside them.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(copy, path));
    ASSERT_TRUE(QFile::rename(copy + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));

    TADODatenModule &daten = openModule();
    EXPECT_TRUE(daten.Connected());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    // The patient from the log is in the data, so the log was applied and not thrown away.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Count(*) FROM Patienten WHERE Nachname='Berger'")).toInt(), 1);
    module.reset();
    EXPECT_EQ(Bytes(path).at(18), 1);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
}

// ---------------------------------------------------------------------------
// Data that cannot be written is said at the start, not at the first save.

class Schreibschutz : public DatenModulFixture
{
protected:
    void TearDown() override
    {
        // The base releases the module first, then the write check in use before this test is put
        // back.
        DatenModulFixture::TearDown();
        SetSchreibpruefung(previousCheck);
    }

    // The file system as it answers for the files named read-only: the file
    // may not be written, and with FolderToo neither may its folder.
    void writeProtect(const QStringList &files, bool folderToo)
    {
        // Replaces the write check and keeps the one it returns; each file asked about is recorded
        // in asked.
        previousCheck = SetSchreibpruefung([this, files, folderToo](const TADOConnection &connection) {
            // Made absolute so it matches the paths built with dataPath().
            const QString file = QFileInfo(connection.FileName()).absoluteFilePath();
            asked << file;
            const bool protectedFile = files.contains(file);
            // A protected file reports the file not writable, and with folderToo its folder too;
            // any other file reports both writable.
            return KeloPaths::TSchreibzugriff{file, !protectedFile, !(protectedFile && folderToo)};
        });
    }

    QString quoted(const QString &path) const
    {
        // German quotation marks around the native path, as the messages quote paths.
        return QStringLiteral("\u201E") + QDir::toNativeSeparators(path) + QStringLiteral("\u201C");
    }

    QStringList asked;
    TSchreibpruefung previousCheck;
};

TEST_F(Schreibschutz, AReadOnlyDataFolderIsSaidAtOnceAndItsDataCanStillBeRead)
{
    const QStringList all{dataPath(QStringLiteral("KeloData.db")), dataPath(QStringLiteral("KeloPicture.db")),
                          languagePath()};
    writeProtect(all, true);
    // A patient added before connecting, read back below to show reading still works.
    execOn(dataPath(QStringLiteral("KeloData.db")),
           QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Berger', 'Anna')"));
    TADODatenModule &daten = openModule();

    EXPECT_TRUE(daten.Connected());
    // Each connected file is asked about once at least, and no other file.
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()), QSet<QString>(all.begin(), all.end()));
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(types.first(), mtWarning);
    const QString message = messages.first();
    // The two files of the data folder are named together under that folder; the language file's
    // folder DEU is named on its own.
    EXPECT_TRUE(message.contains(quoted(dataFolder) + QStringLiteral(" darf Ihr Benutzer nicht schreiben (betrifft "
                                                                     "KeloData.db, KeloPicture.db)")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(quoted(dataPath(QStringLiteral("DEU/"))))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Schreibrechte"))) << message.toStdString();
    // Looking at the practice still works.
    EXPECT_EQ(daten.PatientName(1), QStringLiteral("Berger, Anna"));
}

// Only the file is protected, not its folder: the message calls the file write-protected and has
// no sentence about folders.
TEST_F(Schreibschutz, OnlyTheFileThatCannotBeWrittenIsNamed)
{
    writeProtect({dataPath(QStringLiteral("KeloPicture.db"))}, false);
    TADODatenModule &daten = openModule();

    EXPECT_TRUE(daten.Connected());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    const QString message = messages.first();
    EXPECT_TRUE(message.contains(QStringLiteral("Die Datei ") + quoted(dataPath(QStringLiteral("KeloPicture.db")))
                                 + QStringLiteral(" ist schreibgesch\u00FCtzt.")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("KeloData.db"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("In den Ordner"))) << message.toStdString();
}

TEST_F(Schreibschutz, AFileThatCouldNotBeConnectedIsNotAskedAbout)
{
    // The picture file is removed, so it fails to connect and must never reach the write check.
    writeProtect({dataPath(QStringLiteral("KeloPicture.db"))}, true);
    QFile::remove(dataPath(QStringLiteral("KeloPicture.db")));
    openModule();
    EXPECT_FALSE(asked.contains(dataPath(QStringLiteral("KeloPicture.db"))));
    EXPECT_EQ(messages, QStringList{QStringLiteral("KeloPicture.db nicht gefunden.")});
}

TEST_F(Schreibschutz, AFolderWithoutWriteRightIsSaidAtTheStart)
{
    // Root is not held back by permission bits, so the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const auto writable = readOnly | QFile::WriteOwner;
    // Both folders become read-only for the owner and get write rights back right after
    // openModule(), before any ASSERT can end the test.
    ASSERT_TRUE(QFile::setPermissions(dataPath(QStringLiteral("DEU")), readOnly));
    ASSERT_TRUE(QFile::setPermissions(dataFolder, readOnly));
    TADODatenModule &daten = openModule();
    QFile::setPermissions(dataFolder, writable);
    QFile::setPermissions(dataPath(QStringLiteral("DEU")), writable);

    EXPECT_TRUE(daten.Connected());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(types.first(), mtWarning);
    EXPECT_TRUE(messages.first().contains(quoted(dataFolder))) << messages.first().toStdString();
}

TEST_F(Schreibschutz, AWriteProtectedFileIsSaidAtTheStart)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const QString picture = dataPath(QStringLiteral("KeloPicture.db"));
    // The file itself becomes read-only for its owner, while its folder stays writable.
    ASSERT_TRUE(QFile::setPermissions(picture, QFile::ReadOwner));
    TADODatenModule &daten = openModule();

    EXPECT_TRUE(daten.Connected());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Die Datei ") + quoted(picture)
                                          + QStringLiteral(" ist schreibgesch\u00FCtzt.")))
        << messages.first().toStdString();
    // The module lets go of the file before its write right is given back.
    module.reset();
    QFile::setPermissions(picture, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace
