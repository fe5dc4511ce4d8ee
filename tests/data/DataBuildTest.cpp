// The build tool on small fixtures: what a good build writes, and how each
// broken input is refused with its file, line and reason.

#include "core/DatabaseError.h"
#include "data/tsv/BuildError.h"
#include "data/tool/BuiltDatabaseCheck.h"
#include "data/tool/DataBuilder.h"
#include "tests/support/DatabaseRows.h"
#include "tests/data/ReferenceDataFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

// Runs one build with the given options and returns why it was refused. An EDataBuildError gives
// its message unchanged, an EDatabaseError gives its message after an "EDatabaseError: " prefix,
// and a finished build gives an empty string. Any other exception passes out of this function and
// fails the calling test.
QString buildError(const TDataBuildOptions &options)
{
    try {
        TDataBuilder(options).run();
    } catch (const EDataBuildError &error) {
        return error.message();
    } catch (const EDatabaseError &error) {
        return QStringLiteral("EDatabaseError: ") + error.message();
    }
    return QString();
}

// Fixture giving each test a fresh temporary directory, with the source files under "data" and the
// build output under "out". Both are removed when the fixture ends, so no test sees another test's
// files.
class DataBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a usable temporary directory the paths below would point nowhere, so the test
        // stops before it builds anything.
        ASSERT_TRUE(dir.isValid());
        dataDir = dir.filePath("data");
        outputDir = dir.filePath("out");
    }

    // The third option is the picture folder; it stays empty here, and only the chart test passes
    // one.
    TDataBuildOptions options() const { return {dataDir, outputDir, QString()}; }
    // Writes the fixture files into the source folder and builds from them. A refused build throws
    // out of here, so tests that expect a refusal call buildError instead.
    void build(const TReferenceData &files)
    {
        files.writeTo(dataDir);
        TDataBuilder(options()).run();
    }
    // Opens the catalog database and the German language database of the last build; the picture
    // database is opened only by the tests that read it.
    void open()
    {
        data.Open(outputDir + "/KeloData.db");
        lng.Open(outputDir + "/DEU/KeloLng.db");
    }

    QTemporaryDir dir;
    QString dataDir, outputDir;
    // data reads KeloData.db and lng reads DEU/KeloLng.db after open().
    TADOConnection data, lng;
};

TEST_F(DataBuild, WritesTheCatalogWithResolvedKeysAndDerivedLists)
{
    build(TReferenceData::minimal());
    open();
    // Key lists are stored as text with every key followed by a carriage return, the last one
    // included, so a list of symptoms 2 and 3 reads "2\r3\r".
    const QString cr(QChar(0x0D));
    // The WHERE keeps only rows whose TCMBegriff is nonzero, so the organ group 70 drops out. Term
    // 100 lists symptoms 2 and 3 and term 101 only symptom 3, each list in ascending order.
    EXPECT_EQ(queryRows(data, "SELECT TCMBegriffsgliederungsID, SymptomIDList FROM TCMBegriffsgliederung WHERE TCMBegriff ORDER BY 1"),
              (std::vector<QVariantList>{{100, "2" + cr + "3" + cr}, {101, "3" + cr}}));
    // The reverse lists come from the same links: symptom 3 belongs to terms 100 and 101, and
    // symptom 2 to term 100. Symptom 1 has no link and keeps Null rather than an empty string.
    EXPECT_EQ(queryRows(data, "SELECT SymptomgliederungsID, TCMIDList FROM Symptomgliederung ORDER BY 1"),
              (std::vector<QVariantList>{{1, QVariant()}, {2, "100" + cr}, {3, "100" + cr + "101" + cr}}));
    // One link row per symptom and term, in the same order as the lists above.
    EXPECT_EQ(queryRows(data, "SELECT SymptomID, TCMBegriffsID FROM SymptomTCMBegriffe ORDER BY rowid"),
              (std::vector<QVariantList>{{2, 100}, {3, 100}, {3, 101}}));
    // The relation is stored by key, with child 100 under parent 101, although the relation file
    // names its terms by text, as the UnknownTermInRelation case shows.
    EXPECT_EQ(queryRows(data, "SELECT TCMBegriffsgliederungsID, ParentID FROM TCMBegriffsrelationen"),
              (std::vector<QVariantList>{{100, 101}}));
    // The treatment point file names points by code, and the build stores their keys, here points
    // 21 and 22 for term 101.
    EXPECT_EQ(queryRows(data, "SELECT TCMBegriffsID, PunktID FROM TCMBegriffsbehandlungspunkte ORDER BY rowid"),
              (std::vector<QVariantList>{{101, 21}, {101, 22}}));
    // Lu 1 and He 7 get the organ of their channel; KS 6 (pericardium) has none.
    EXPECT_EQ(queryRows(data, "SELECT PunktID, TCMBegriffsID FROM AkupunkturpunktTCMBegriffe ORDER BY rowid"),
              (std::vector<QVariantList>{{20, 47}, {21, 30}, {21, 101}, {22, 101}}));
    // Booleans as Jet stores them, Null kept, escapes decoded.
    EXPECT_EQ(queryRows(data, "SELECT TCMBegriff, Bedeutung FROM TCMBegriffsgliederung WHERE TCMBegriffsgliederungsID IN (70, 101) ORDER BY 1"),
              (std::vector<QVariantList>{{-1, QVariant()}, {0, 0}}));
    // The "\n" escape in the source becomes a real line break in the language file.
    EXPECT_EQ(queryValue(lng, "SELECT Ursachen FROM TCMBegriffsgliederungsangaben WHERE TCMBegriffsgliederungsID = 100"),
              QVariant(QStringLiteral("Alter\nKälte")));
    // The expected text keeps a backslash followed by the letter t, not a tab character.
    EXPECT_EQ(queryValue(lng, "SELECT Component FROM Komponenten"), QVariant(QStringLiteral("fmAnwendung\\tbtnBeenden")));
    // The amount is stored as a number; 20.5 is the rate that the fee range cases below compare
    // with 20,50.
    EXPECT_EQ(queryValue(lng, "SELECT Betrag FROM Kostenarten"), QVariant(20.5));
    // A fresh build must pass the read-back check that each tampered case below makes fail.
    EXPECT_NO_THROW(TBuiltDatabaseCheck(data, lng).run());
}

// The ear points lie above the body points; the largest key the point
// research can hold is a point like any other.
TEST_F(DataBuild, TheLargestKeyOfThePointResearchIsAccepted)
{
    TReferenceData files = TReferenceData::minimal();
    // Point 22 gets key 512, the upper bound; key 513 is refused in the PointKeyTooLarge case.
    files.replace("points/Akupunkturpunkte.tsv", QStringLiteral("22\t9\t"), QStringLiteral("512\t9\t"));
    build(files);
    open();
    EXPECT_EQ(queryRows(lng, "SELECT Kodierung FROM Akupunkturpunktangaben WHERE PunktID = 512"),
              (std::vector<QVariantList>{{QStringLiteral("KS 6")}}));
    // The treatment point file names KS 6 by code, so its link follows the point to its new key
    // without any change to that file.
    EXPECT_EQ(queryRows(data, "SELECT TCMBegriffsID FROM TCMBegriffsbehandlungspunkte WHERE PunktID = 512"),
              (std::vector<QVariantList>{{101}}));
}

TEST_F(DataBuild, SameInputGivesTheSameRows)
{
    const TReferenceData files = TReferenceData::minimal();
    build(files);
    // Reads all three output files into one list, skipping SQLite's own sqlite_ tables. Tables
    // come in name order, each as a row holding its name followed by its rows in rowid order.
    const auto dump = [this] {
        std::vector<QVariantList> all;
        TADOConnection connection;
        for (const QString &file : {QStringLiteral("/KeloData.db"), QStringLiteral("/DEU/KeloLng.db"), QStringLiteral("/KeloPicture.db")}) {
            connection.Open(outputDir + file);
            for (const QVariantList &table : queryRows(connection, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY 1")) {
                if (table[0].toString().startsWith("sqlite_"))
                    continue;
                // The name row keeps the rows of two tables apart, so rows that moved from one
                // table to the next would not compare equal by chance.
                all.push_back({table[0]});
                for (const QVariantList &row : queryRows(connection, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table[0].toString())))
                    all.push_back(row);
            }
            // Closed before the next file, so the one connection can open each file in turn.
            connection.Close();
        }
        return all;
    };
    const auto first = dump();
    // The second build writes over the output of the first; every row, in the same rowid order,
    // must come out the same.
    TDataBuilder(options()).run();
    EXPECT_EQ(dump(), first);
    // Keeps the comparison from passing only because both dumps are nearly empty.
    EXPECT_GT(first.size(), 60u);
}

TEST_F(DataBuild, FailedBuildKeepsThePreviousOutputAndLeavesNoHalfFile)
{
    TReferenceData files = TReferenceData::minimal();
    build(files);
    // Bytes of the catalog from the good build, kept to compare with what is left after the failed
    // one.
    const QByteArray before = [&] {
        QFile file(outputDir + "/KeloData.db");
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // 41 characters is one more than the 40 a rubric text may hold, as the TextTooLongForItsColumn
    // case shows, so the next build is refused.
    files.replace("rubrics/Informationen.tsv", "Therapieprinzip", QString(41, QLatin1Char('x')));
    files.writeTo(dataDir);
    EXPECT_FALSE(buildError(options()).isEmpty());

    QFile file(outputDir + "/KeloData.db");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The catalog must be byte for byte the one from the earlier build.
    EXPECT_EQ(file.readAll(), before);
    // Hidden entries are listed too, so a temporary or dot file left by the failed build would
    // show up here.
    EXPECT_EQ(QDir(outputDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"DEU", "KeloData.db", "KeloPicture.db"}));
    EXPECT_EQ(QDir(outputDir + "/DEU").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"KeloLng.db"});
}

TEST_F(DataBuild, MissingRequiredFileIsNamed)
{
    TReferenceData::minimal().writeTo(dataDir);
    QFile::remove(dataDir + "/billing/Kostenarten.tsv");
    // A missing file is reported with its path and no line number.
    EXPECT_EQ(buildError(options()), QStringLiteral("billing/Kostenarten.tsv: Die Datei fehlt."));
    // The build stops before it writes any output.
    EXPECT_FALSE(QFileInfo::exists(outputDir + "/KeloData.db"));
}

TEST_F(DataBuild, DeliveredFilesAreReadableByEveryone)
{
    build(TReferenceData::minimal());
    // Each delivered file must carry the read permission for others.
    for (const char *file : {"/KeloData.db", "/DEU/KeloLng.db", "/KeloPicture.db"})
        EXPECT_TRUE(QFileInfo(outputDir + file).permissions() & QFileDevice::ReadOther) << file;
}

TEST_F(DataBuild, OptionalContentIsSkippedWithANote)
{
    // The minimal fixture leaves out optional content; such content is skipped with a note instead
    // of refusing the build.
    TReferenceData::minimal().writeTo(dataDir);
    TDataBuilder builder(options());
    builder.run();
    // Three notes come from the minimal fixture; two of them name the theory outline file and the
    // help outline file.
    EXPECT_EQ(builder.notes().size(), 3);
    EXPECT_TRUE(builder.notes().join("\n").contains("theory/TCMTheoriegliederung.tsv"));
    EXPECT_TRUE(builder.notes().join("\n").contains("help/Hilfegliederung.tsv"));
}

// The theory and the help outline: file, tables and page folder.
struct PageOutline
{
    // Source file of the outline, relative to the data folder.
    const char *file;
    // Table in the catalog database; its texts go to the language table whose name is this name
    // followed by "sangaben".
    const char *table;
    // Key column, shared by both tables.
    const char *key;
    // Folder under DEU that holds the pages, both in the source folder and in the output.
    const char *pageFolder;
};

// Makes gtest print the table name when it reports a failing case.
void PrintTo(const PageOutline &outline, std::ostream *os) { *os << outline.table; }

class PageOutlineBuild : public DataBuild, public ::testing::WithParamInterface<PageOutline>
{
};

TEST_P(PageOutlineBuild, EntersThePagesAndCopiesThem)
{
    const PageOutline &outline = GetParam();
    const QString table = QString::fromLatin1(outline.table);
    const QString key = QString::fromLatin1(outline.key);
    // Pages sit under DEU/<page folder>/Grundlagen/ in the source folder, and the build copies
    // them to the same path in the output.
    const QString pages = QStringLiteral("DEU/%1/Grundlagen/").arg(QString::fromUtf8(outline.pageFolder));
    TReferenceData files = TReferenceData::minimal();
    // The file holds doubled backslashes, which the build decodes to single ones. Row 1 has an
    // empty ParentID and is a root. Row 2 hangs under row 1, and its URL carries the anchor
    // "#Arten".
    files.set(outline.file, (key + "\tParentID\tURL\tText\n"
                                   "1\t\t\\\\Grundlagen\\\\Yin.htm\tYin und Yang\n"
                                   "2\t1\t\\\\Grundlagen\\\\Qi.htm#Arten\tQi\n")
                                .toUtf8());
    files.set(pages + "Yin.htm", "<html>Yin</html>");
    files.set(pages + "Qi.htm", "<html>Qi</html>");
    build(files);
    open();
    // An empty ParentID becomes Null, and the URL is stored with its anchor.
    EXPECT_EQ(queryRows(data, QStringLiteral("SELECT %1, ParentID, URL FROM %2 ORDER BY 1").arg(key, table)),
              (std::vector<QVariantList>{{1, QVariant(), QStringLiteral("\\Grundlagen\\Yin.htm")},
                                         {2, 1, QStringLiteral("\\Grundlagen\\Qi.htm#Arten")}}));
    EXPECT_EQ(queryRows(lng, QStringLiteral("SELECT %1, Text FROM %2sangaben ORDER BY 1").arg(key, table)),
              (std::vector<QVariantList>{{1, QStringLiteral("Yin und Yang")}, {2, QStringLiteral("Qi")}}));
    // The page is copied even though its URL ends in an anchor.
    EXPECT_TRUE(QFileInfo(outputDir + "/" + pages + "Qi.htm").isFile());

    files.replace(outline.file, "Qi.htm#", "Chi.htm#");
    files.writeTo(dataDir);
    EXPECT_TRUE(buildError(options()).startsWith(QString::fromLatin1(outline.file) + ":3: Die Seite")) << buildError(options()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Optional, PageOutlineBuild,
                         ::testing::Values(PageOutline{"theory/TCMTheoriegliederung.tsv", "TCMTheoriegliederung",
                                                       "TCMTheoriegliederungsID", "TCM-Theorie"},
                                           PageOutline{"help/Hilfegliederung.tsv", "Hilfegliederung", "HilfegliederungsID",
                                                       "Kelo-Hilfe"}), KeloTest::PrintedName());

// Each chart gets four layered pictures, and its points are resolved and coloured by their
// channel. A missing channel colour, a colour in the wrong form or a missing picture file refuses
// the build.
TEST_F(DataBuild, ChartPicturesBecomeLayersOfTheSkinPicture)
{
    TReferenceData files = TReferenceData::minimal();
    // The charts are listed with key 2 first, yet chart 1 still gets pictures 1 to 4 below.
    files.set("charts/Akupunkturtafeln.tsv", "AkupunkturtafelID\tText\n2\tHand\n1\tKopf\n");
    // Lu 1 resolves to point 20 of the catalog.
    files.set("charts/Akupunkturtafelpunkte.tsv", "AkupunkturtafelID\tKodierung\tPunktX\tPunktY\tTextX\tTextY\n1\tLu 1\t10\t20\t30\t40\n");
    // #A6ACAF splits into red A6, green AC and blue AF, so the expected colour below is
    // 0x00AFACA6.
    files.set("charts/Leitbahnfarben.tsv", "Leitbahn\tFarbe\nLu\t#A6ACAF\n");
    const QString pictures = dir.filePath("pictures");
    QDir().mkpath(pictures);
    for (int chart : {1, 2})
        for (const char *layer : {"haut", "muskeln", "knochen", "organe"}) {
            // The chart key is padded to two digits, so chart 1 with layer haut gives
            // chart-01-haut.jpg.
            QFile file(pictures + QStringLiteral("/chart-%1-%2.jpg").arg(chart, 2, 10, QLatin1Char('0')).arg(QLatin1String(layer)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file is four fixed bytes followed by its layer name, which substr(Bild, 5)
            // reads back below to tell the layers apart.
            file.write(QByteArray("\xFF\xD8\xFF\xE0") + layer);
        }
    files.writeTo(dataDir);
    TDataBuilder({dataDir, outputDir, pictures}).run();
    open();
    TADOConnection picture;
    picture.Open(outputDir + "/KeloPicture.db");
    // Each chart's skin picture is a root, with its muscle, bone and organ pictures under it in
    // that order. Chart 1 gives picture 1 with 2, 3 and 4 under it, and chart 2 gives picture 5
    // with 6 to 8.
    EXPECT_EQ(queryRows(picture, "SELECT BildID, ParentID, substr(Bild, 5) FROM Bilder ORDER BY 1"),
              (std::vector<QVariantList>{{1, QVariant(), QByteArray("haut")}, {2, 1, QByteArray("muskeln")},
                                         {3, 1, QByteArray("knochen")}, {4, 1, QByteArray("organe")},
                                         {5, QVariant(), QByteArray("haut")}, {6, 5, QByteArray("muskeln")},
                                         {7, 5, QByteArray("knochen")}, {8, 5, QByteArray("organe")}}));
    // Each chart points to its skin picture.
    EXPECT_EQ(queryRows(data, "SELECT AkupunkturtafelID, BildID FROM Akupunkturtafeln ORDER BY 1"),
              (std::vector<QVariantList>{{1, 1}, {2, 5}}));
    // The dot takes its channel's colour, red in the lowest byte.
    EXPECT_EQ(queryRows(data, "SELECT AkupunkturtafelID, PunktID, PunktX, PunktY, TextX, TextY, PunktCol FROM Akupunkturtafelpunkte"),
              (std::vector<QVariantList>{{1, 20, 10, 20, 30, 40, 0x00AFACA6}}));

    // A colour table without Lu refuses the build and names Lu, the channel the chart point needs.
    files.set("charts/Leitbahnfarben.tsv", "Leitbahn\tFarbe\nDi\t#A6ACAF\n");
    files.writeTo(dataDir);
    EXPECT_TRUE(buildError({dataDir, outputDir, pictures}).contains(QStringLiteral("Leitbahn \u201ELu\u201C")));
    // A colour not written as #RRGGBB is refused as well.
    files.set("charts/Leitbahnfarben.tsv", "Leitbahn\tFarbe\nLu\tblau\n");
    files.writeTo(dataDir);
    EXPECT_TRUE(buildError({dataDir, outputDir, pictures}).contains(QStringLiteral("#RRGGBB")));
    // Restores valid colours, so the last refusal below is only about the missing picture.
    files.set("charts/Leitbahnfarben.tsv", "Leitbahn\tFarbe\nLu\t#A6ACAF\n");
    files.writeTo(dataDir);

    // One missing layer of one chart is enough to refuse the build, and the message names that
    // file.
    QFile::remove(pictures + "/chart-02-knochen.jpg");
    EXPECT_TRUE(buildError({dataDir, outputDir, pictures}).contains("chart-02-knochen.jpg"));
}

// A symptom merged into another: its old key is kept in a table the loaders
// read, so a stored selection naming it finds the kept entry.
TEST_F(DataBuild, MergedSymptomKeyPointsToTheKeptEntry)
{
    TReferenceData files = TReferenceData::minimal();
    // Old key 9 is redirected to symptom 3 and old key 12 to symptom 2; neither old key is in the
    // minimal catalog.
    files.set("symptoms/Symptomzusammenfuehrungen.tsv", "AlteSymptomID\tSymptomgliederungsID\n9\t3\n12\t2\n");
    build(files);
    open();
    EXPECT_EQ(queryRows(data, "SELECT AlteSymptomID, SymptomgliederungsID FROM Symptomzusammenfuehrungen ORDER BY 1"),
              (std::vector<QVariantList>{{9, 3}, {12, 2}}));
}

// One faulty merge file: its data rows, the file and line the message must start with, and a part
// of the reason.
struct BrokenMerge
{
    const char *name;
    const char *rows;
    const char *where;
    const char *reason;
};

void PrintTo(const BrokenMerge &merge, std::ostream *os) { *os << merge.name; }

class BrokenMergeRefused : public DataBuild, public ::testing::WithParamInterface<BrokenMerge>
{
};

TEST_P(BrokenMergeRefused, WithFileLineAndReason)
{
    TReferenceData files = TReferenceData::minimal();
    files.set("symptoms/Symptomzusammenfuehrungen.tsv", QByteArray("AlteSymptomID\tSymptomgliederungsID\n") + GetParam().rows);
    files.writeTo(dataDir);
    const QString message = buildError(options());
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(GetParam().where))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().reason))) << message.toStdString();
    // A refused merge leaves no catalog behind.
    EXPECT_FALSE(QFileInfo::exists(outputDir + "/KeloData.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenMergeRefused,
    ::testing::Values(BrokenMerge{"OldKeyStillInTheCatalog", "9\t3\n2\t3\n", "symptoms/Symptomzusammenfuehrungen.tsv:3:",
                                  "Das Symptom 2 steht noch im Katalog"},
                      BrokenMerge{"KeptEntryMissing", "9\t4\n", "symptoms/Symptomzusammenfuehrungen.tsv:2:", "Unbekanntes Symptom 4"},
                      BrokenMerge{"KeptEntryIsAGroup", "9\t1\n", "symptoms/Symptomzusammenfuehrungen.tsv:2:", "Unbekanntes Symptom 1"},
                      BrokenMerge{"OldKeyTwice", "9\t3\n9\t2\n", "symptoms/Symptomzusammenfuehrungen.tsv:3:",
                                  "Das Symptom 9 ist schon in Zeile 2 umgeleitet"}),
    [](const ::testing::TestParamInfo<BrokenMerge> &info) { return std::string(info.param.name); });

// One broken input, the start of the message it must give and a part of the reason.
struct BrokenInput
{
    const char *name;
    const char *file;
    // Text in the fixture file that is replaced to break it.
    const char *from;
    // Replacement text; an empty one removes the text.
    const char *to;
    // Start of the expected message, the file path and usually a line number.
    const char *where;
    // A part of the reason that the message must contain.
    const char *reason;
};

void PrintTo(const BrokenInput &input, std::ostream *os) { *os << input.name; }

class BrokenInputRefused : public DataBuild, public ::testing::WithParamInterface<BrokenInput>
{
};

TEST_P(BrokenInputRefused, WithFileLineAndReason)
{
    const BrokenInput &input = GetParam();
    TReferenceData files = TReferenceData::minimal();
    files.replace(input.file, QString::fromUtf8(input.from), QString::fromUtf8(input.to));
    files.writeTo(dataDir);
    const QString message = buildError(options());
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(input.where))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(input.reason))) << message.toStdString();
    // A refused build leaves no catalog behind.
    EXPECT_FALSE(QFileInfo::exists(outputDir + "/KeloData.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenInputRefused,
    ::testing::Values(
        BrokenInput{"ParentKeyNotSmaller", "tcm/TCMBegriffsgliederung.tsv", "100\t70\t", "120\t1\t0\t0\tGruppe\t\t\n100\t120\t",
                    "tcm/TCMBegriffsgliederung.tsv:14:", "Der Elternknoten 120 hat keinen kleineren Schlüssel als sein Kind 100"},
        BrokenInput{"ParentMissing", "symptoms/Symptomgliederung.tsv", "3\t1\t", "3\t0\t", "symptoms/Symptomgliederung.tsv:4:",
                    "Der Elternknoten 0 von 3 fehlt"},
        BrokenInput{"DuplicateOutlineKey", "symptoms/Symptomgliederung.tsv", "3\t1\t1\t1\t1", "2\t1\t1\t1\t1",
                    "symptoms/Symptomgliederung.tsv:4:", "Der Schlüssel 2 steht schon in Zeile 3"},
        BrokenInput{"UnknownTermInRelation", "tcm/TCMBegriffsrelationen.tsv", "\tHerz-Feuer", "\tHerzfeuer",
                    "tcm/TCMBegriffsrelationen.tsv:2:", "Unbekannter TCM-Begriff „Herzfeuer“"},
        BrokenInput{"GroupingNodeIsNoTerm", "points/AkupunkturpunktTCMBegriffe.tsv", "KS 6\tHerz-Feuer", "KS 6\tHerz",
                    "points/AkupunkturpunktTCMBegriffe.tsv:3:", "Unbekannter TCM-Begriff „Herz“"},
        BrokenInput{"UnknownPointInCombination", "tcm/TCMBegriffsbehandlungspunkte.tsv", "KS 6", "KS 66",
                    "tcm/TCMBegriffsbehandlungspunkte.tsv:3:", "Unbekannter Akupunkturpunkt „KS 66“"},
        BrokenInput{"UnknownSymptom", "symptoms/SymptomTCMBegriffe.tsv", "2\tNieren", "1\tNieren", "symptoms/SymptomTCMBegriffe.tsv:3:",
                    "Unbekanntes Symptom 1"},
        BrokenInput{"DuplicateSymptomLink", "symptoms/SymptomTCMBegriffe.tsv", "3\tHerz-Feuer", "3\tNieren-Yang-Mangel",
                    "symptoms/SymptomTCMBegriffe.tsv:4:", "steht doppelt"},
        BrokenInput{"CodeTooLong", "points/Akupunkturpunkte.tsv", "\tKS 6\t", "\tKS 6 links\t", "points/Akupunkturpunkte.tsv:18:",
                    "„KS 6 links“ ist länger als 8 Zeichen"},
        BrokenInput{"DuplicateCode", "points/Akupunkturpunkte.tsv", "\tKS 6\t", "\the 7\t", "points/Akupunkturpunkte.tsv:18:",
                    "Die Kodierung „he 7“ gibt es schon (points/Akupunkturpunkte.tsv:17)"},
        BrokenInput{"PointKeyTooLarge", "points/Akupunkturpunkte.tsv", "22\t9\t", "513\t9\t", "points/Akupunkturpunkte.tsv:18:",
                    "Der Punktschlüssel 513 liegt nicht zwischen 1 und 512"},
        BrokenInput{"OrganKeyNotAGroup", "tcm/TCMBegriffsgliederung.tsv", "70\t1\t0", "70\t1\t1", "tcm/TCMBegriffsgliederung.tsv:12:",
                    "Organgruppe „Niere“"},
        BrokenInput{"OrganKeyMissing", "tcm/TCMBegriffsgliederung.tsv", "63\t1\t0\t0\tMilz\t\t\n", "", "tcm/TCMBegriffsgliederung.tsv:",
                    "Die Organgruppe 63 „Milz“ fehlt"},
        BrokenInput{"ChannelMoved", "points/Akupunkturpunkte.tsv", "\tLu\tLu-", "\tLunge\tLu-", "points/Akupunkturpunkte.tsv:2:",
                    "Leitbahn „Lu“"},
        BrokenInput{"FieldCount", "symptoms/Symptomgliederung.tsv", "\tHerzklopfen", "\tHerz\tklopfen", "symptoms/Symptomgliederung.tsv:4:",
                    "Die Zeile hat 7 Felder, die Kopfzeile aber 6"},
        BrokenInput{"BadEscape", "tcm/TCMBegriffsgliederung.tsv", "Alter\\nKälte", "Alter\\Kälte", "tcm/TCMBegriffsgliederung.tsv:13:",
                    "Ungültige Escape-Folge"},
        BrokenInput{"NotANumber", "symptoms/Symptomgliederung.tsv", "3\t1\t1\t1\t1", "3\t1\t1\teins\t1", "symptoms/Symptomgliederung.tsv:4:",
                    "„Bedeutung“ ist keine ganze Zahl"},
        BrokenInput{"TextTooLongForItsColumn", "rubrics/Befunde.tsv", "Hauptbeschwerde",
                    "Hauptbeschwerde und alles, was dazu gehört, ausführlich", "rubrics/Befunde.tsv:2:",
                    "Der Text im Feld „Rubrik“ ist zu lang (höchstens 40 Zeichen)"},
        BrokenInput{"OptionOnMissingPage", "options/Optionen.tsv", "2\t1\tRhythmus", "2\t7\tRhythmus", "options/Optionen.tsv:3:",
                    "Die Optionsseite 7 gibt es nicht"},
        BrokenInput{"DuplicateOptionName", "options/Optionen.tsv", "\tRhythmus\t", "\tWaehrung\t", "options/Optionen.tsv:3:",
                    "„Waehrung“ steht schon in Zeile 2"},
        BrokenInput{"LanguageValueOfMissingOption", "options/Optionsangaben.tsv", "2\t4", "9\t4", "options/Optionsangaben.tsv:2:",
                    "Die Option 9 gibt es nicht"},
        BrokenInput{"CostTypeCodeTooLong", "billing/Kostenarten.tsv", "1010\t1\t", "1010\tTCM-Akupunktur\t", "billing/Kostenarten.tsv:2:",
                    "länger als 10 Zeichen"},
        BrokenInput{"FeeRangeTheWrongWayRound", "billing/Kostenarten.tsv", "Untersuchung\t", "Untersuchung (20,50–12,30 €)\t",
                    "billing/Kostenarten.tsv:2:", "beginnt über ihrem Höchstbetrag"},
        BrokenInput{"RateAboveFeeRange", "billing/Kostenarten.tsv", "Untersuchung\t", "Untersuchung (12,30–20,00 €)\t",
                    "billing/Kostenarten.tsv:2:", "Der Betrag 20,50 liegt außerhalb der Gebührenspanne"},
        BrokenInput{"FeeRangeUnreadable", "billing/Kostenarten.tsv", "Untersuchung\t", "Untersuchung (12.30-20.50 €)\t",
                    "billing/Kostenarten.tsv:2:", "ist nicht lesbar"},
        BrokenInput{"MissingColumn", "rubrics/Informationen.tsv", "RubrikID\tRubrik", "RubrikID\tName", "rubrics/Informationen.tsv:1:",
                    "Die Spalte „Rubrik“ fehlt"},
        // One entry per complaint: case, punctuation and word order make no second one.
        BrokenInput{"SymptomTwiceApartFromCaseAndComma", "symptoms/Symptomgliederung.tsv", "\tHerzklopfen", "\tkälteempfindlichkeit.",
                    "symptoms/Symptomgliederung.tsv:4:", "gleicht dem Symptom 2 „Kälteempfindlichkeit“"},
        BrokenInput{"SymptomTwiceInAnotherWordOrder", "symptoms/Symptomgliederung.tsv", "\tKälteempfindlichkeit\n3\t1\t1\t1\t1\tHerzklopfen",
                    "\tKälte, mit Herzklopfen\n3\t1\t1\t1\t1\tHerzklopfen mit Kälte",
                    "symptoms/Symptomgliederung.tsv:4:", "gleicht dem Symptom 2"},
        BrokenInput{"SymptomBesideGroupOfSameText", "symptoms/Symptomgliederung.tsv", "2\t1\t1\t0\t0\tKälteempfindlichkeit",
                    "2\t1\t0\t0\t0\tHerzklopfen", "symptoms/Symptomgliederung.tsv:4:", "steht neben der gleichnamigen Gruppe 2"},
        BrokenInput{"PainQualityOnNoPain", "symptoms/Symptomgliederung.tsv", "\tHerzklopfen", "\tKinderwunsch, stechend und an fester Stelle",
                    "symptoms/Symptomgliederung.tsv:4:", "„stechend“ beschreibt die Art eines Schmerzes"},
        BrokenInput{"WishWithACourse", "symptoms/Symptomgliederung.tsv", "\tHerzklopfen", "\tKinderwunsch, schlimmer bei Ärger und Anspannung",
                    "symptoms/Symptomgliederung.tsv:4:", "ein Wunsch wird nicht schlimmer oder besser"},
        BrokenInput{"SymptomRepeatedInItsQualifier", "symptoms/Symptomgliederung.tsv", "\tHerzklopfen",
                    "\tNachtschweiß, mit Hitzegefühl am Abend und Nachtschweiß", "symptoms/Symptomgliederung.tsv:4:",
                    "nennt das Symptom „Nachtschweiß“ noch einmal"}),
    [](const ::testing::TestParamInfo<BrokenInput> &info) { return std::string(info.param.name); });

// A build read back after its files were changed: the check names what no
// longer agrees. (The build derives all three symptom/term forms and both
// tables of an outline from one file each, so only a fault of the build or a
// later change could make them differ.)
struct TamperedOutput
{
    const char *name;
    // True runs the statement on the language database, false on the catalog.
    bool languageFile;
    // SQL script that breaks one agreement between tables of the finished build.
    const char *sql;
    // A part of the reason that the check's message must contain.
    const char *reason;
};

void PrintTo(const TamperedOutput &input, std::ostream *os) { *os << input.name; }

class TamperedOutputRefused : public DataBuild, public ::testing::WithParamInterface<TamperedOutput>
{
};

TEST_P(TamperedOutputRefused, ByTheReadBackCheck)
{
    build(TReferenceData::minimal());
    open();
    TADOConnection &target = GetParam().languageFile ? lng : data;
    // The change is made through the same connection that the check reads, after a good build.
    target.ExecuteScript(QString::fromUtf8(GetParam().sql));
    // The check must throw EDataBuildError; if it returns normally the test fails, and any other
    // exception ends the test with an error.
    try {
        TBuiltDatabaseCheck(data, lng).run();
        FAIL() << "no error";
    } catch (const EDataBuildError &error) {
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(GetParam().reason))) << error.message().toStdString();
    }
}

// TermListNotAscending gives term 100 the list "3\r2\r", which is out of order.
// ListWithoutTerminator drops the final carriage return from term 101's "3\r".
// EmptyTextInsteadOfNull gives symptom 1 an empty string where Null belongs.
// RelationNamesMissingSymptom links symptom 9, which has no catalog row.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, TamperedOutputRefused,
    ::testing::Values(
        TamperedOutput{"TextRowMissing", true, "DELETE FROM Symptomgliederungsangaben WHERE SymptomgliederungsID = 3",
                       "haben nicht dieselben Schlüssel: 3 steht nur in „Symptomgliederung“"},
        TamperedOutput{"TextRowWithoutNode", true, "INSERT INTO Optionsgliederungsangaben VALUES (9, 'Neu')",
                       "9 steht nur in „Optionsgliederungsangaben“"},
        TamperedOutput{"PointTextMissing", true, "DELETE FROM Akupunkturpunktangaben WHERE PunktID = 22",
                       "„Akupunkturpunkte“ und ihre Texte „Akupunkturpunktangaben“"},
        TamperedOutput{"SymptomListLost", false, "UPDATE Symptomgliederung SET TCMIDList = NULL WHERE SymptomgliederungsID = 3",
                       "Symptomgliederung 3: TCMIDList ist Null"},
        TamperedOutput{"TermListNotAscending", false,
                       "UPDATE TCMBegriffsgliederung SET SymptomIDList = '3' || char(13) || '2' || char(13) WHERE TCMBegriffsgliederungsID = 100",
                       "TCMBegriffsgliederung 100: SymptomIDList"},
        TamperedOutput{"ListWithoutTerminator", false,
                       "UPDATE TCMBegriffsgliederung SET SymptomIDList = '3' WHERE TCMBegriffsgliederungsID = 101",
                       "TCMBegriffsgliederung 101"},
        TamperedOutput{"EmptyTextInsteadOfNull", false, "UPDATE Symptomgliederung SET TCMIDList = '' WHERE SymptomgliederungsID = 1",
                       "Symptomgliederung 1"},
        TamperedOutput{"RelationRowLost", false, "DELETE FROM SymptomTCMBegriffe WHERE SymptomID = 2", "Symptomgliederung 2"},
        TamperedOutput{"RelationNamesMissingSymptom", false, "INSERT INTO SymptomTCMBegriffe VALUES (9, 100)",
                       "SymptomTCMBegriffe nennt Symptomgliederung 9"}),
    [](const ::testing::TestParamInfo<TamperedOutput> &info) { return std::string(info.param.name); });

} // namespace
