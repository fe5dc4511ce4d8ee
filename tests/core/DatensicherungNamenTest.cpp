// A backup file names the files it restores. A plain file can be written by
// anybody, checksums and all, so its names are outside input: a name that
// would leave its folder, or hit the restore's own markers, is refused
// before anything is written, wherever it points.
#include "tests/core/DatensicherungTestHilfen.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

using namespace Datensicherung;
using namespace SicherungTest;

namespace {

struct TNamensFall
{
    const char *Fall;
    const char *Name;     // "@" stands for the test's folder (an absolute path)
    const char *Bereich;  // "" the data folder, "archiv", or anything else
    bool Zweimal = false; // the part appears twice
};

void PrintTo(const TNamensFall &Fall, std::ostream *Out)
{
    *Out << Fall.Fall << " \"" << Fall.Name << "\"" << (*Fall.Bereich ? " im Bereich " : "") << Fall.Bereich;
}

class DatensicherungFeindlicheNamen : public ::testing::TestWithParam<TNamensFall>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Deep enough that "../../x" still lands inside the test's folder.
        Daten = Dir.filePath("a/b/Daten");
        MachePraxis(Daten, 3);
        Vorher = Inhalt(Dir.path());
    }
    QString Name() const { return QString::fromUtf8(GetParam().Name).replace("@", Dir.path()); }

    QTemporaryDir Dir;
    QString Daten;
    QMap<QString, QByteArray> Vorher;
};

TEST_P(DatensicherungFeindlicheNamen, AreRefusedAndNothingIsWrittenAnywhere)
{
    const TNamensFall &Fall = GetParam();
    QList<TFalscherTeil> teile{{"KeloData.db", ReadFile(Daten + "/KeloData.db"), ""},
                               {Name(), "boese", QString::fromUtf8(Fall.Bereich)}};
    if (Fall.Zweimal)
        teile << TFalscherTeil{Name(), "noch einmal boese", QString::fromUtf8(Fall.Bereich)};
    // Outside the test's folder: every file of the forged backup must stay
    // below Dir, which is compared as a whole.
    const QString datei = Dir.filePath("a/b/gefaelscht.kelobak");
    WriteFile(datei, UnverschluesselteDatei(2, teile, QJsonArray{"datenordner", "archiv"}));
    const QMap<QString, QByteArray> mitDatei = Inhalt(Dir.path());

    EXPECT_THROW(Pruefen(datei, QString()), ESicherungsFehler);
    try {
        Wiederherstellen(datei, QString(), Daten);
        ADD_FAILURE() << "restored a backup naming " << Name().toStdString();
    } catch (const ESicherungsFehler &e) {
        EXPECT_TRUE(e.Meldung().contains("beschädigt oder wurde verändert")) << e.what();
    }
    EXPECT_EQ(Inhalt(Dir.path()), mitDatei);
    EXPECT_EQ(QDir(Dir.filePath("a/b")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Daten", "gefaelscht.kelobak"}));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("boese")));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("a/boese")));
}

INSTANTIATE_TEST_SUITE_P(
    , DatensicherungFeindlicheNamen,
    ::testing::Values(
        // Out of the data folder.
        TNamensFall{"EineEbeneHinaus", "../boese", ""}, TNamensFall{"ZweiEbenenHinaus", "../../boese", ""},
        TNamensFall{"NurZweiPunkte", "..", ""}, TNamensFall{"HinausUeberEinenOrdner", "DEU/../../boese", ""},
        TNamensFall{"Absolut", "@/boese", ""}, TNamensFall{"WindowsTrenner", "..\\boese", ""},
        TNamensFall{"WindowsTrennerTief", "DEU\\..\\..\\boese", ""},
        // Names that are no plain relative names.
        TNamensFall{"Leer", "", ""}, TNamensFall{"Punkt", ".", ""}, TNamensFall{"MitPunktOrdner", "./boese", ""},
        TNamensFall{"DoppelterTrenner", "DEU//boese", ""}, TNamensFall{"TrennerAmEnde", "DEU/", ""},
        // The restore's own markers and waiting folders.
        TNamensFall{"Markierung", ".kelo-wiederherstellung", ""},
        TNamensFall{"ArchivWarteordner", ".kelo-archiv-neu/boese.pdf", ""},
        TNamensFall{"VerborgenerOrdner", "DEU/.versteckt/boese", ""},
        // The archive's parts stay in the archive.
        TNamensFall{"AusDemArchivHinaus", "../Daten/KeloData.db", "archiv"},
        TNamensFall{"AusDemArchivAbsolut", "@/boese", "archiv"},
        TNamensFall{"UnbekannterBereich", "boese", "programm"},
        // Two parts of one name would overwrite each other.
        TNamensFall{"Doppelt", "DEU/boese.txt", "", true}),
    [](const auto &Info) { return std::string(Info.param.Fall); });

// The same forged files, with a harmless name, are restored: what is
// refused above is the name, not the way the file was written.
TEST(DatensicherungGefaelscht, AHarmlessNameIsRestoredWhereItBelongs)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Daten = Dir.filePath("a/b/Daten");
    MachePraxis(Daten, 3);
    const QString datei = Dir.filePath("a/b/gefaelscht.kelobak");
    WriteFile(datei, UnverschluesselteDatei(2,
                                            {{"KeloData.db", ReadFile(Daten + "/KeloData.db"), ""},
                                             {"DEU/Notiz.txt", "harmlos", ""},
                                             {"Rechnungen/2026/R-1.pdf", "Rechnung", "archiv"}},
                                            QJsonArray{"datenordner", "archiv"}));
    const TManifest m = Pruefen(datei, QString());
    EXPECT_FALSE(m.Verschluesselt);
    Wiederherstellen(datei, QString(), Daten);
    EXPECT_EQ(ReadFile(Daten + "/DEU/Notiz.txt"), "harmlos");
    EXPECT_EQ(ReadFile(Dir.filePath("a/b/Archiv/Rechnungen/2026/R-1.pdf")), "Rechnung");
}

} // namespace
