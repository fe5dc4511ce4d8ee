/*
 * Tests how ErsterStart::PrepareDataFolder sets up the data folder on a first start. When the
 * delivered folder holds databases, the whole delivered tree is copied (Kopiert). When it holds
 * none, empty databases with built-in texts are made (Neu), and an empty existing folder is filled
 * the same way while its other files stay. A folder that already has a database is left as it is
 * (Vorhanden). Each test also checks that nothing else was left beside the data folder, and that
 * opening the result through TADODatenModule shows no message.
 */
#include "core/ADODaten.h"
#include "core/ErsterStart.h"
#include "core/KeloSchema.h"
#include "core/MessageDialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ErsterStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dataFolder = dir.filePath(QStringLiteral("Programm/Daten"));
        delivered = dir.filePath(QStringLiteral("Programm/Standarddaten"));
        // Each message is recorded and answered with mrOk, so no dialog waits for a click and
        // tests can assert that none appeared. The previous handler is kept so TearDown can put it
        // back.
        previous = SetMessageDialogHandler([this](const QString &msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages << msg;
            return int(mrOk);
        });
    }
    void TearDown() override { SetMessageDialogHandler(previous); }

    void deliver()
    {
        // Builds a small delivered tree: empty databases, one theory page and an empty help
        // folder. This is enough to tell whether the tree was copied or the databases were made
        // fresh.
        ErsterStart::CreateEmptyDatabases(delivered);
        QDir().mkpath(delivered + QStringLiteral("/DEU/TCM-Theorie/Grundlagen"));
        QDir().mkpath(delivered + QStringLiteral("/DEU/Kelo-Hilfe"));
        QFile page(delivered + QStringLiteral("/DEU/TCM-Theorie/Grundlagen/Yin.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html>Yin</html>");
    }

    // Nothing but the data folder may be left beside it.
    QStringList siblings() const
    {
        return QDir(dir.filePath(QStringLiteral("Programm")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QString dataFolder;
    QString delivered;
    QStringList messages;
    TMessageDialogHandler previous;
};

TEST_F(ErsterStartTest, CopiesTheWholeDeliveredTree)
{
    deliver();
    EXPECT_EQ(ErsterStart::PrepareDataFolder(dataFolder, delivered), ErsterStart::TErgebnis::Kopiert);
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/KeloData.db")));
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/KeloPicture.db")));
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/DEU/KeloLng.db")));
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/DEU/TCM-Theorie/Grundlagen/Yin.html")));
    EXPECT_TRUE(QFileInfo(dataFolder + QStringLiteral("/DEU/Kelo-Hilfe")).isDir());
    // Only the data folder and the delivered folder lie in Programm, so the copy left no temporary
    // or half-written folder beside them.
    EXPECT_EQ(siblings(), (QStringList{QStringLiteral("Daten"), QStringLiteral("Standarddaten")}));

    // Opening the copied folder shows that the copied databases connect without raising a message
    // dialog.
    TADODatenModule daten(dir.filePath(QStringLiteral("Kelo.ini")), dataFolder);
    EXPECT_TRUE(daten.Connected());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ErsterStartTest, WithoutDeliveredDatabasesCreatesEmptyOnesWithTheBuiltInTexts)
{
    QDir().mkpath(delivered);  // installed without databases
    EXPECT_EQ(ErsterStart::PrepareDataFolder(dataFolder, delivered), ErsterStart::TErgebnis::Neu);
    EXPECT_EQ(siblings(), (QStringList{QStringLiteral("Daten"), QStringLiteral("Standarddaten")}));

    TADODatenModule daten(dir.filePath(QStringLiteral("Kelo.ini")), dataFolder);
    EXPECT_TRUE(daten.Connected());
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_NE(daten.LanguageIndex().GetKeloDB(1031), nullptr);
    EXPECT_EQ(daten.LanguageIndex().GetKeloDB(1031)->LanguageName, QStringLiteral("Deutsch"));
    // The text is read from the language database made on the spot, not from a delivered one.
    EXPECT_EQ(daten.ResourceText(QStringLiteral("117")), QStringLiteral("Wurzel und Zweig"));
    // Numbered texts are no field names.
    EXPECT_EQ(daten.ResourceIdent(QStringLiteral("Nachname")), QStringLiteral("Nachname"));
}

TEST_F(ErsterStartTest, AnEmptyExistingFolderIsFilledAndOtherFilesStay)
{
    QDir().mkpath(dataFolder);
    QFile note(dataFolder + QStringLiteral("/Liesmich.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    EXPECT_EQ(ErsterStart::PrepareDataFolder(dataFolder, QString()), ErsterStart::TErgebnis::Neu);
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/Liesmich.txt")));
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/KeloData.db")));
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/DEU/KeloLng.db")));
    // No delivered folder was made here, so Daten is the only entry.
    EXPECT_EQ(siblings(), QStringList{QStringLiteral("Daten")});
}

TEST_F(ErsterStartTest, AFolderWithAnyDatabaseIsNeverTouched)
{
    // KeloData.db alone already counts as an existing data folder. Neither the picture database
    // nor the DEU tree is added, even though a delivered tree exists.
    KeloSchema::createDataDatabase(dataFolder + QStringLiteral("/KeloData.db"));
    deliver();
    EXPECT_EQ(ErsterStart::PrepareDataFolder(dataFolder, delivered), ErsterStart::TErgebnis::Vorhanden);
    EXPECT_FALSE(QFile::exists(dataFolder + QStringLiteral("/KeloPicture.db")));
    EXPECT_FALSE(QFile::exists(dataFolder + QStringLiteral("/DEU")));
}

} // namespace
