// The checks of the delivered content as a whole, each on a small fixture
// broken in one place: the message must name the file, the line and why.

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloSchema.h"
#include "data/tsv/BuildError.h"
#include "data/tool/CatalogNames.h"
#include "data/tool/ChartCoverageCheck.h"
#include "data/tool/ChartLayerCheck.h"
#include "data/tool/DataBuilder.h"
#include "data/tool/HelpContextCheck.h"
#include "data/tool/PageLinkCheck.h"
#include "data/tool/SymptomLinkCheck.h"
#include "tests/data/ReferenceDataFixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The message of the refusal, or an empty text when `check` passes.
QString refusal(const std::function<void()> &check)
{
    // Only EDataBuildError is caught. Any other exception leaves the lambda and the test, so a
    // check that fails in some other way is never taken for a refusal.
    try {
        check();
    } catch (const EDataBuildError &error) {
        return error.message();
    }
    return QString();
}

// Each test gets a fresh temporary folder. SetUp fixes the data folder path and creates an empty
// pictures folder, and the data folder itself is filled only when a test calls write.
class ContentCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dataDir = dir.filePath("data");
        picturesDir = dir.filePath("pictures");
        // Created up front, so the checks that read picturesDir find an existing folder even in
        // tests that store no pictures.
        QDir().mkpath(picturesDir);
    }
    // writeTo writes only the files in the set, so a second call overwrites those files and leaves
    // any file from an earlier call that this set lacks.
    QString write(const TReferenceData &files)
    {
        files.writeTo(dataDir);
        return dataDir;
    }
    // The file name pads the chart number to two digits: chart 1 with layer "knochen" gives
    // chart-01-knochen.jpg. Because of the format argument, a test can store PNG bytes under the
    // .jpg name.
    void writeLayer(int chart, const QString &layer, const QSize &size, const char *format = "JPG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(250, 240, 230));
        ASSERT_TRUE(image.save(picturesDir + QStringLiteral("/chart-%1-%2.jpg").arg(chart, 2, 10, QLatin1Char('0')).arg(layer), format));
    }
    // Writes all four layers of one chart at one size. The default of 800 × 1100 is the smallest
    // size the ChartTooSmall case expects the check to accept.
    void writeChart(int chart, const QSize &size = {800, 1100})
    {
        for (const char *layer : {"haut", "muskeln", "knochen", "organe"})
            writeLayer(chart, QLatin1String(layer), size);
    }

    QTemporaryDir dir;
    QString dataDir, picturesDir;
};

// Adds one chart with key 1 to the minimal fixture. The point rows give the chart ID, the point
// coding, the point position and the text position.
TReferenceData withCharts(const char *pointRows)
{
    TReferenceData files = TReferenceData::minimal();
    files.set("charts/Akupunkturtafeln.tsv", "AkupunkturtafelID\tText\n1\tKopf\n");
    files.set("charts/Akupunkturtafelpunkte.tsv", QByteArray("AkupunkturtafelID\tKodierung\tPunktX\tPunktY\tTextX\tTextY\n") + pointRows);
    return files;
}

TEST_F(ContentCheck, EveryCatalogPointMustStandOnAChart)
{
    // The minimal point catalog holds exactly Lu 1, He 7 and KS 6, so placing all three on chart 1
    // must pass.
    write(withCharts("1\tLu 1\t10\t20\t30\t40\n1\tHe 7\t10\t20\t30\t40\n1\tKS 6\t10\t20\t30\t40\n"));
    EXPECT_EQ(refusal([&] { TChartCoverageCheck(dataDir, TCatalogNames::read(dataDir)).run(); }), QString());

    // With only Lu 1 left, both He 7 and KS 6 are missing. The message names the first gap and
    // gives the total of 2.
    write(withCharts("1\tLu 1\t10\t20\t30\t40\n"));
    // He 7 is line 17 of the fixture's point catalog, KS 6 the second gap.
    EXPECT_EQ(refusal([&] { TChartCoverageCheck(dataDir, TCatalogNames::read(dataDir)).run(); }),
              QStringLiteral("points/Akupunkturpunkte.tsv:17: Der Punkt \u201EHe 7\u201C steht auf keiner Akupunkturtafel "
                             "(charts/Akupunkturtafelpunkte.tsv); 2 Punkte fehlen dort insgesamt."));
}

// The minimal fixture has no chart files and no help outline, and all three checks must then pass
// without a refusal.
TEST_F(ContentCheck, ChartsWithoutTheirFilesAreNotCheckedYet)
{
    write(TReferenceData::minimal());
    EXPECT_EQ(refusal([&] {
                  TChartCoverageCheck(dataDir, TCatalogNames::read(dataDir)).run();
                  TChartLayerCheck(dataDir, picturesDir).checkPictures();
                  THelpContextCheck(dataDir).run();
              }),
              QString());
}

// One chart whose layers are broken in one way, and the reason that must be given.
struct TBrokenLayers
{
    const char *name;
    // Changes the files of chart 1 after the test has written a valid chart and seen it pass.
    std::function<void(ContentCheck &)> spoil;
    const char *reason;
};

// gtest prints a parameter through this overload, so failures show the case name instead of the
// struct's raw bytes.
void PrintTo(const TBrokenLayers &broken, std::ostream *os) { *os << broken.name; }

// Makes the protected helpers and picturesDir reachable from the lambdas in the case table. The
// lambdas receive a ContentCheck reference and cast it to this class.
class ChartLayers : public ContentCheck, public ::testing::WithParamInterface<TBrokenLayers>
{
public:
    using ContentCheck::writeChart;
    using ContentCheck::writeLayer;
    QString pictures() const { return picturesDir; }
};

TEST_P(ChartLayers, AreRefusedWithTheChartLineAndTheReason)
{
    write(withCharts("1\tLu 1\t10\t20\t30\t40\n"));
    writeChart(1);
    // A valid chart must pass first, so the refusal that follows can only come from the one
    // spoiled part.
    EXPECT_EQ(refusal([&] { TChartLayerCheck(dataDir, picturesDir).checkPictures(); }), QString());
    GetParam().spoil(*this);
    const QString message = refusal([&] { TChartLayerCheck(dataDir, picturesDir).checkPictures(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("charts/Akupunkturtafeln.tsv:2: Tafel 1: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().reason))) << message.toStdString();
}

// Each case breaks one thing. "knochen" is 900 pixels wide against a skin 800 wide. All four
// layers are 600 × 900, below the minimum. "organe" holds PNG bytes under a .jpg name. "muskeln"
// is deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartLayers,
    ::testing::Values(
        TBrokenLayers{"LayerOfAnotherSize",
                      [](ContentCheck &c) { static_cast<ChartLayers &>(c).writeLayer(1, "knochen", {900, 1100}); },
                      "die Ebene \u201Echart-01-knochen.jpg\u201C ist 900 \u00D7 1100 Pixel gro\u00DF, die Hautebene 800 \u00D7 1100"},
        TBrokenLayers{"ChartTooSmall", [](ContentCheck &c) { static_cast<ChartLayers &>(c).writeChart(1, {600, 900}); },
                      "ist 600 \u00D7 900 Pixel gro\u00DF, mindestens 800 \u00D7 1100"},
        TBrokenLayers{"LayerNotJpeg",
                      [](ContentCheck &c) { static_cast<ChartLayers &>(c).writeLayer(1, "organe", {800, 1100}, "PNG"); },
                      "\u201Echart-01-organe.jpg\u201C ist kein JPEG"},
        TBrokenLayers{"LayerMissing",
                      [](ContentCheck &c) { QFile::remove(static_cast<ChartLayers &>(c).pictures() + "/chart-01-muskeln.jpg"); },
                      "\u201Echart-01-muskeln.jpg\u201C l\u00E4sst sich nicht lesen"}),
    [](const ::testing::TestParamInfo<TBrokenLayers> &info) { return std::string(info.param.name); });

// Builds both databases straight from the schema, with no TSV files. Picture 1 has no parent, and
// pictures 2 to 4 hang under it. Picture 5 has no parent and so does not belong to the chart.
TEST_F(ContentCheck, TheStoredChartMustBeItsSkinAndThreeLayers)
{
    const QString data = dir.filePath("KeloData.db"), picture = dir.filePath("KeloPicture.db");
    KeloSchema::createDataDatabase(data);
    KeloSchema::createPictureDatabase(picture);
    TADOConnection dataConnection, pictureConnection;
    dataConnection.Open(data);
    pictureConnection.Open(picture);
    dataConnection.ExecuteScript("INSERT INTO Akupunkturtafeln VALUES (1, 1)");
    pictureConnection.ExecuteScript("INSERT INTO Bilder (BildID, ParentID) VALUES (1, NULL), (2, 1), (3, 1), (4, 1), (5, NULL)");
    const TChartLayerCheck check(dataDir, picturesDir);
    // Picture 1 and its three children make four rows, which is the skin and its three layers, so
    // this passes.
    EXPECT_EQ(refusal([&] { check.checkStoredLayers(dataConnection, pictureConnection); }), QString());

    // With picture 5 moved under picture 1 there are five rows. The message gives that count and
    // no line number, because the rows come from the database.
    pictureConnection.ExecuteScript("UPDATE Bilder SET ParentID = 1 WHERE BildID = 5");
    EXPECT_EQ(refusal([&] { check.checkStoredLayers(dataConnection, pictureConnection); }),
              QStringLiteral("charts/Akupunkturtafeln.tsv: Tafel 1: die Bilder zum Bild 1 sind 5 Zeilen statt der Haut und ihrer drei Ebenen."));
}

// Builds a header, then start page row 1, then one row per window context under parent 1, in the
// order of windowContexts, skipping left_out. With emptyUrl, context 288 gets an empty URL. The
// test expects helpOutline(0) to pass, so it treats 0 as a value outside the window contexts.
QByteArray helpOutline(int left_out, bool emptyUrl = false)
{
    QByteArray text = "HilfegliederungsID\tParentID\tURL\tText\n1\t\t\\\\Start.html\tHilfe\n";
    for (int context : THelpContextCheck::windowContexts())
        if (context != left_out)
            text += QByteArray::number(context) + "\t1\t" + (emptyUrl && context == 288 ? "" : "\\\\Start.html") + "\tFenster\n";
    return text;
}

TEST_F(ContentCheck, EveryHelpContextOfTheWindowsNeedsAPage)
{
    TReferenceData files = TReferenceData::minimal();
    files.set("help/Hilfegliederung.tsv", helpOutline(0));
    write(files);
    EXPECT_EQ(refusal([&] { THelpContextCheck(dataDir).run(); }), QString());

    // Without context 288 there is no row to point to, so the message names only the file.
    files.set("help/Hilfegliederung.tsv", helpOutline(288));
    write(files);
    EXPECT_EQ(refusal([&] { THelpContextCheck(dataDir).run(); }),
              QStringLiteral("help/Hilfegliederung.tsv: Der Hilfekontext 288 fehlt: ein Fenster des Programms ruft diese Hilfeseite auf."));

    files.set("help/Hilfegliederung.tsv", helpOutline(0, true));
    write(files);
    // The outline lists the contexts in order after its heading and the start page.
    const auto &contexts = THelpContextCheck::windowContexts();
    const int line = 2 + int(std::find(contexts.begin(), contexts.end(), 288) - contexts.begin()) + 1;
    EXPECT_EQ(refusal([&] { THelpContextCheck(dataDir).run(); }),
              QStringLiteral("help/Hilfegliederung.tsv:%1: Der Hilfekontext 288 hat keine Seite (URL ist leer).").arg(line));
}

// A link on line 3 of a help page, and the start of the reason it is refused
// for (empty: the link resolves).
struct TLinkCase
{
    const char *name;
    const char *html;
    const char *reason;
};

// Prints the case name for gtest instead of the struct's bytes.
void PrintTo(const TLinkCase &link, std::ostream *os) { *os << link.name; }

class PageLinks : public ContentCheck, public ::testing::WithParamInterface<TLinkCase>
{
};

TEST_P(PageLinks, ResolveOrAreRefusedWithPageAndLine)
{
    TReferenceData files = TReferenceData::minimal();
    files.set("DEU/Kelo-Hilfe/Start.html", QByteArray("<html><body>\n<h1 id=\"oben\">Hilfe</h1>\n") + GetParam().html + "\n</body></html>\n");
    // Link targets: a page in a subfolder with the anchor "da", and an SVG picture for the img
    // case.
    files.set("DEU/Kelo-Hilfe/Bedienung/Fenster.html", "<html><a name=\"da\">Fenster</a></html>");
    files.set("DEU/Kelo-Hilfe/Bilder/Zunge.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    write(files);
    const TCatalogNames names = TCatalogNames::read(dataDir);
    // Links are resolved against the Kelo-Hilfe page folder. The OutOfThePageFolder case shows
    // that a relative path must not climb out of it.
    const QString message = refusal([&] { TPageLinkCheck(dataDir, names).run(QStringLiteral("Kelo-Hilfe")); });
    if (*GetParam().reason == '\0') {
        EXPECT_EQ(message, QString());
    } else {
        EXPECT_TRUE(message.startsWith(QStringLiteral("DEU/Kelo-Hilfe/Start.html:3: ") + QString::fromUtf8(GetParam().reason)))
            << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageLinks,
    ::testing::Values(
        TLinkCase{"Term", "<a href=\"tcm:Herz-Feuer\">Herz-Feuer</a>", ""},
        TLinkCase{"TermEncoded", "<a href=\"tcm:Nieren-Yang-Mangel\">Nieren-Yang-Mangel</a> <a href='tcm:Herz%2DFeuer'>Herz-Feuer</a>", ""},
        TLinkCase{"TermTextWithMarkup", "<a class=\"b\" href=\"tcm:Herz-Feuer\"><b>Herz</b>&#45;Feuer</a>", ""},
        TLinkCase{"TermTextDiffers", "<a href=\"tcm:Herz-Feuer\">Herzfeuer</a>",
                  "Der Verweistext \u201EHerzfeuer\u201C ist nicht der genaue Text des TCM-Begriffs \u201EHerz-Feuer\u201C."},
        TLinkCase{"UnknownTerm", "<a href=\"tcm:Herz%20Feuer\">Herz Feuer</a>", "Der Verweis \u201Etcm:Herz%20Feuer\u201C nennt keinen TCM-Begriff"},
        TLinkCase{"GroupIsNoTerm", "<a href=\"tcm:Herz\">Herz</a>", "Der Verweis \u201Etcm:Herz\u201C nennt keinen TCM-Begriff"},
        TLinkCase{"Point", "<a href=\"punkt:Lu%201\">Lu 1</a>", ""},
        TLinkCase{"ChannelIsNoPoint", "<a href=\"punkt:Lu\">Lu</a>", "Der Verweis \u201Epunkt:Lu\u201C nennt keinen Akupunkturpunkt"},
        TLinkCase{"UnknownPoint", "<a href=\"punkt:Lu%2099\">Lu 99</a>", "Der Verweis \u201Epunkt:Lu%2099\u201C nennt keinen Akupunkturpunkt"},
        TLinkCase{"PageAndAnchor", "<a href=\"Bedienung/Fenster.html\">a</a> <a href=\"Bedienung/Fenster.html#da\">b</a>", ""},
        TLinkCase{"AnchorOnThisPage", "<a href=\"#oben\">nach oben</a>", ""},
        TLinkCase{"MissingPage", "<a href=\"Bedienung/Fehlt.html\">x</a>", "Der Verweis \u201EBedienung/Fehlt.html\u201C f\u00FChrt zu keiner vorhandenen Datei"},
        TLinkCase{"MissingAnchor", "<a href=\"Bedienung/Fenster.html#weg\">x</a>", "Der Verweis \u201EBedienung/Fenster.html#weg\u201C nennt einen Anker"},
        TLinkCase{"Picture", "<img src=\"Bilder/Zunge.svg\" alt=\"Zunge\">", ""},
        TLinkCase{"PageAsPicture", "<img src=\"Bedienung/Fenster.html\">", "Der Verweis \u201EBedienung/Fenster.html\u201C f\u00FChrt zu \u201EFenster.html\u201C, das ist kein Bild"},
        TLinkCase{"OutOfThePageFolder", "<a href=\"../../tcm/TCMBegriffsgliederung.tsv\">x</a>", "Der Verweis \u201E../../tcm/TCMBegriffsgliederung.tsv\u201C f\u00FChrt aus dem Seitenordner hinaus"},
        TLinkCase{"AnotherScheme", "<a href=\"http://example.com/\">x</a>", "Der Verweis \u201Ehttp://example.com/\u201C f\u00FChrt nicht zu einer Seite"},
        TLinkCase{"SecondLinkOfTheLineCounts", "<a href=\"#oben\">a</a> <a href=\"punkt:Xy%201\">b</a>", "Der Verweis \u201Epunkt:Xy%201\u201C"}),
    [](const ::testing::TestParamInfo<TLinkCase> &info) { return std::string(info.param.name); });

// Ten symptoms, each linked to the two organ patterns of the fixture and to
// the generic terms Yang-Mangel and Qi-Mangel; Leere-Kälte gets the first
// `otherLinks` of them and Nieren-Yang-Mangel only the first `organLinks`.
// The last `unlinked` symptoms lose all their links, and `oneLinkSymptoms`
// more symptoms with one link each pull the average down.
struct TSymptomLinkCase
{
    const char *name;
    int organLinks;
    int otherLinks;
    int unlinked;
    int oneLinkSymptoms;
    const char *where;   // start of the refusal; empty: accepted
    const char *reason;
};

void PrintTo(const TSymptomLinkCase &c, std::ostream *os) { *os << c.name; }

// Worked example, with organLinks 8 and otherLinks 5. Symptoms 2 to 11 each get Herz-Feuer,
// Yang-Mangel and Qi-Mangel. Symptoms 2 to 9 also get Nieren-Yang-Mangel, and symptoms 2 to 6 get
// Leere-Kälte. That gives 30 + 8 + 5 = 43 links.
TReferenceData withSymptomLinks(const TSymptomLinkCase &c)
{
    TReferenceData files = TReferenceData::minimal();
    files.append("tcm/TCMBegriffsgliederung.tsv", "2\t\t0\t0\tAcht Leitkriterien\t\t");
    files.append("tcm/TCMBegriffsgliederung.tsv", "120\t2\t1\t0\tLeere-K\u00E4lte\t\t");
    files.append("tcm/TCMBegriffsgliederung.tsv", "121\t2\t1\t0\tYang-Mangel\t\t");
    files.append("tcm/TCMBegriffsgliederung.tsv", "122\t2\t1\t0\tQi-Mangel\t\t");
    QByteArray symptoms("SymptomgliederungsID\tParentID\tSymptom\tBedeutung\tWestlich\tText\n1\t\t0\t0\t0\tAllgemeinsymptome\n");
    QByteArray links("SymptomgliederungsID\tBegriff\n");
    const int last = 11 + c.oneLinkSymptoms;
    for (int symptom = 2; symptom <= last; ++symptom) {
        symptoms += QStringLiteral("%1\t1\t1\t0\t0\tSymptom %1\n").arg(symptom).toUtf8();
        const auto link = [&](const char *term) { links += QStringLiteral("%1\t%2\n").arg(symptom).arg(QString::fromUtf8(term)).toUtf8(); };
        // Extra symptoms from 12 on each get only Qi-Mangel, which lowers the average without
        // changing the per-term counts of the others.
        if (symptom > 11) {
            link("Qi-Mangel");
            continue;
        }
        // unlinked takes symptoms from the top of the ten: with unlinked 1, only symptom 11 has no
        // link.
        if (symptom > 11 - c.unlinked)
            continue;
        if (symptom < 2 + c.organLinks)
            link("Nieren-Yang-Mangel");
        link("Herz-Feuer");
        if (symptom < 2 + c.otherLinks)
            link("Leere-K\u00E4lte");
        link("Yang-Mangel");
        link("Qi-Mangel");
    }
    files.set("symptoms/Symptomgliederung.tsv", symptoms);
    files.set("symptoms/SymptomTCMBegriffe.tsv", links);
    return files;
}

class SymptomLinks : public ContentCheck, public ::testing::WithParamInterface<TSymptomLinkCase>
{
};

TEST_P(SymptomLinks, MeetTheMinimumsOrAreRefusedWithTheLine)
{
    const TSymptomLinkCase &c = GetParam();
    write(withSymptomLinks(c));
    const QString message = refusal([&] { TSymptomLinkCheck(dataDir).run(); });
    // An empty `where` marks a case that must be accepted.
    if (!*c.where) {
        EXPECT_EQ(message, QString());
        return;
    }
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.where))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Minimums, SymptomLinks,
    ::testing::Values(
        TSymptomLinkCase{"AllMinimumsMet", 8, 5, 0, 0, "", ""},
        TSymptomLinkCase{"OrganPatternWithSeven", 7, 5, 0, 0, "tcm/TCMBegriffsgliederung.tsv:13:",
                         "\u201ENieren-Yang-Mangel\u201C hat 7 Symptome in symptoms/SymptomTCMBegriffe.tsv; verlangt sind mindestens 8 f\u00FCr ein Organsyndrom"},
        TSymptomLinkCase{"OtherTermWithFour", 8, 4, 0, 0, "tcm/TCMBegriffsgliederung.tsv:16:",
                         "\u201ELeere-K\u00E4lte\u201C hat 4 Symptome in symptoms/SymptomTCMBegriffe.tsv; verlangt sind mindestens 5."},
        TSymptomLinkCase{"SymptomLeadingNowhere", 8, 5, 1, 0, "symptoms/Symptomgliederung.tsv:12:",
                         "Das Symptom 11 \u201ESymptom 11\u201C f\u00FChrt zu keinem TCM-Begriff"},
        TSymptomLinkCase{"AverageBelowFour", 8, 5, 0, 3, "symptoms/SymptomTCMBegriffe.tsv: ",
                         "Die 13 Symptome haben zusammen nur 46 Zuordnungen zu TCM-Begriffen, im Mittel 3.54; verlangt sind im Mittel mindestens 4."},
        TSymptomLinkCase{"AverageOfExactlyFour", 8, 5, 0, 1, "", ""}),
    [](const ::testing::TestParamInfo<TSymptomLinkCase> &info) { return std::string(info.param.name); });

TEST_F(ContentCheck, TheBuildRunsTheChecksWhenAskedTo)
{
    TReferenceData files = TReferenceData::minimal();
    files.set("help/Hilfegliederung.tsv", helpOutline(0));
    files.set("DEU/Kelo-Hilfe/Start.html", "<html>\n<a href=\"tcm:Herzfeuer\">Herzfeuer</a></html>");
    write(files);
    TDataBuildOptions options{dataDir, dir.filePath("out"), QString()};
    EXPECT_EQ(refusal([&] { TDataBuilder(options).run(); }), QString());  // the library's callers choose
    options.checkContent = true;
    EXPECT_TRUE(refusal([&] { TDataBuilder(options).run(); }).startsWith(QStringLiteral("DEU/Kelo-Hilfe/Start.html:2: Der Verweis")));
}

} // namespace

namespace {

// Run from the folder above, with relative paths as a maintainer types them.
TEST(DataBuildPaths, PagesLandInTheirPageFolderAlsoForARelativeDataFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TReferenceData files = TReferenceData::minimal();
    // The URL leads into the Grundlagen subfolder, and the page itself lies under DEU/TCM-Theorie.
    files.set("theory/TCMTheoriegliederung.tsv", "TCMTheoriegliederungsID\tParentID\tURL\tText\n2\t\t\\\\Grundlagen\\\\Yin.htm\tYin\n");
    files.set("DEU/TCM-Theorie/Grundlagen/Yin.htm", "<html>Yin</html>");
    files.writeTo(dir.filePath("praxis/data"));
    QDir().mkpath(dir.filePath("praxis/work"));
    const QString previous = QDir::currentPath();
    // Changes the working directory of the whole process. The try below catches the build error,
    // so the restore runs before any expectation, whatever the build does.
    ASSERT_TRUE(QDir::setCurrent(dir.filePath("praxis/work")));
    QString error;
    try {
        TDataBuilder({QStringLiteral("../data"), QStringLiteral("../out"), QString()}).run();
    } catch (const EDataBuildError &e) {
        error = e.message();
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(QFileInfo(dir.filePath("praxis/out/DEU/TCM-Theorie/Grundlagen/Yin.htm")).isFile());
    // The relative data path must not turn up as a folder inside the copied pages.
    EXPECT_FALSE(QFileInfo(dir.filePath("praxis/out/DEU/TCM-Theorie/data")).exists());
}

} // namespace
