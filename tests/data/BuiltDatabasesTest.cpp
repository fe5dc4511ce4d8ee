// Opens the databases the build produced for the program (app/Standarddaten)
// and checks the rules and the minimum content a new practice relies on.

#include "core/KeloMessages.h"
#include "data/tool/BuiltDatabaseCheck.h"
#include "data/tool/FeeRange.h"
#include "tests/support/DatabaseRows.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace {

// Checks the databases the build produced by querying them directly and never writing to them. The
// fixture opens the data, language and picture files once per test suite and attaches the language
// file to the data connection under an alias, and every test shares these static connections. The
// helper onBoth rewrites "L." to that alias, so one statement can join tables from both files on
// the data connection; statements about the language file alone go straight to lng. The TEST_F
// cases check structural rules, and each parameterized suite derived from the fixture runs one
// test body over a table of cases. StandardData is the folder that the compile-time macro
// KELO_STANDARDDATEN_DIR names.
const QString StandardData = QStringLiteral(KELO_STANDARDDATEN_DIR);

// Shared fixture: all three connections and the alias are static, so they outlive each test and
// belong to the whole suite; the derived parameterized fixtures inherit the same set-up and
// helpers.
class BuiltDatabases : public ::testing::Test
{
protected:
    // gtest calls this once before the first test of each suite, including each parameterized
    // suite derived from this fixture, so the files are opened again for every suite; the attach
    // has to follow lng->Open because it takes its path from lng.
    static void SetUpTestSuite()
    {
        data = new TADOConnection;
        lng = new TADOConnection;
        pictures = new TADOConnection;
        data->Open(StandardData + QStringLiteral("/KeloData.db"));
        lng->Open(StandardData + QStringLiteral("/DEU/KeloLng.db"));
        pictures->Open(StandardData + QStringLiteral("/KeloPicture.db"));
        // AttachDatabase returns the schema name under which data now sees the language file, and
        // onBoth splices that name in.
        lngAlias = data->AttachDatabase(lng->FileName());
    }
    // Runs after the last test of a suite; the next suite's SetUpTestSuite assigns fresh
    // connections before any of its tests run.
    static void TearDownTestSuite()
    {
        delete data;
        delete lng;
        delete pictures;
    }

    // "L." in a statement on the data file stands for the attached language file.
    static QString onBoth(QString sql) { return sql.replace(QStringLiteral("L."), lngAlias + QLatin1Char('.')); }
    // Used both for count(*) statements and for statements that select one integer, such as
    // min(...) or a BildID, which the tests then read as a key.
    static int count(const QString &sql) { return queryCount(*data, onBoth(sql)); }

    // Connection to KeloData.db, the file the outline, relation and option tables are read from;
    // lng and pictures follow the same pattern for the language and picture files.
    static inline TADOConnection *data = nullptr;
    static inline TADOConnection *lng = nullptr;
    static inline TADOConnection *pictures = nullptr;
    // Filled by SetUpTestSuite and read only by onBoth.
    static inline QString lngAlias;
};

TEST_F(BuiltDatabases, EveryFileIdentifiesItself)
{
    // The whole row list is compared, so a second row in EboSysDB fails as surely as a wrong
    // version or name.
    EXPECT_EQ(queryRows(*data, "SELECT Version, Bezeichnung FROM EboSysDB"),
              (std::vector<QVariantList>{{QStringLiteral("3.1"), QStringLiteral("KELODATA.DB")}}));
    EXPECT_EQ(queryRows(*pictures, "SELECT Version, Bezeichnung FROM EboSysDB"),
              (std::vector<QVariantList>{{QStringLiteral("3.1"), QStringLiteral("KELOPICTURE.DB")}}));
    EXPECT_EQ(queryRows(*lng, "SELECT Version, Bezeichnung, LangID, Sprache FROM EboSysDB"),
              (std::vector<QVariantList>{{QStringLiteral("3.1"), QStringLiteral("KELOLNG.DB"), 1031, QStringLiteral("Deutsch")}}));
}

TEST_F(BuiltDatabases, ReadBackCheckOfTheBuildPasses)
{
    // The check reports a broken build by throwing, so the test passes only if run returns
    // normally.
    EXPECT_NO_THROW(TBuiltDatabaseCheck(*data, *lng).run());
}

TEST_F(BuiltDatabases, OutlinesHaveParentsWithSmallerKeysThatExist)
{
    // Each pair is an outline table and its key column; the cost-type outline lives in the
    // language file, so its "L." prefix is rewritten by count.
    const std::vector<std::pair<QString, QString>> outlines = {
        {"TCMBegriffsgliederung", "TCMBegriffsgliederungsID"}, {"Symptomgliederung", "SymptomgliederungsID"},
        {"Akupunkturpunkte", "PunktID"},                       {"Optionsgliederung", "OptionsgliederungsID"},
        {"Hilfegliederung", "HilfegliederungsID"},             {"TCMTheoriegliederung", "TCMTheoriegliederungsID"},
        {"L.Kostenartengliederung", "KostenartengliederungsID"}};
    for (const auto &[table, key] : outlines) {
        SCOPED_TRACE(table.toStdString());
        // A row fails if its parent key is not smaller than its own key or names no row; for
        // example key 20 with ParentID 25 fails, and key 20 with ParentID 7 passes only if row 7
        // exists. Root rows with no parent are skipped.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 c WHERE c.ParentID IS NOT NULL AND (c.ParentID >= c.%2 "
                                       "OR NOT EXISTS (SELECT 1 FROM %1 p WHERE p.%2 = c.ParentID))")
                            .arg(table, key)),
                  0);
    }
}

TEST_F(BuiltDatabases, OrganGroupsKeepTheirKeysAsGroupingNodes)
{
    // Keys of the organ grouping nodes with the German text each must carry in the language file.
    const std::map<int, QString> organs = {{14, "Blase"},       {18, "Dickdarm"}, {23, "Dünndarm"}, {27, "Gallenblase"},
                                           {30, "Herz"},        {39, "Leber"},    {47, "Lunge"},    {55, "Magen"},
                                           {63, "Milz"},        {70, "Niere"}};
    for (const auto &[key, text] : organs) {
        const auto rows = queryRows(*data, onBoth(QStringLiteral("SELECT g.TCMBegriff, a.Text FROM TCMBegriffsgliederung g JOIN "
                                                                 "L.TCMBegriffsgliederungsangaben a USING (TCMBegriffsgliederungsID) "
                                                                 "WHERE g.TCMBegriffsgliederungsID = %1")
                                                      .arg(key)));
        // ASSERT ends the test at a missing or duplicated key, because rows[0] below would
        // otherwise be read from an empty list.
        ASSERT_EQ(rows.size(), 1u) << key;
        // TCMBegriff 0 keeps the node a grouping node rather than a selectable term.
        EXPECT_EQ(rows[0][0].toInt(), 0) << key;
        EXPECT_EQ(rows[0][1].toString(), text) << key;
    }
}

TEST_F(BuiltDatabases, PointKeysAndCodesFitTheProgram)
{
    // Point keys lie in 1 to 512 and codes are at most 8 characters long.
    EXPECT_EQ(count("SELECT count(*) FROM Akupunkturpunkte WHERE PunktID < 1 OR PunktID > 512"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM L.Akupunkturpunktangaben WHERE length(Kodierung) > 8"), 0);
    // Counts the codes that occur more than once; in SQLite all rows without a code fall into one
    // group, so two such rows would count here too.
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT Kodierung FROM L.Akupunkturpunktangaben GROUP BY Kodierung HAVING count(*) > 1)"), 0);
    // Only rows with Punkt set are selectable points, and each needs a code; coalesce makes an
    // empty string and NULL fail alike.
    EXPECT_EQ(count("SELECT count(*) FROM Akupunkturpunkte p JOIN L.Akupunkturpunktangaben a USING (PunktID) "
                    "WHERE p.Punkt AND coalesce(a.Kodierung, '') = ''"),
              0);
}

// The ear points: one group, at least 40 points with their texts, all of them
// on the ear chart and on no body chart, the five of the NADA protocol among them.
TEST_F(BuiltDatabases, EarPointsStandOnTheEarChartAndNowhereElse)
{
    // Subquery yielding the key of the ear group: a top-level row that is not a point and is coded
    // 'Ohr'.
    const QString group = QStringLiteral("(SELECT p.PunktID FROM Akupunkturpunkte p JOIN L.Akupunkturpunktangaben a "
                                         "USING (PunktID) WHERE a.Kodierung = 'Ohr' AND NOT p.Punkt AND p.ParentID IS NULL)");
    // Exactly one such group, because the ear subquery below selects by ParentID IN this group.
    ASSERT_EQ(count("SELECT count(*) FROM " + group + " g"), 1);
    // The selectable points directly under the ear group.
    const QString ear = "(SELECT PunktID FROM Akupunkturpunkte WHERE Punkt AND ParentID IN " + group + ")";
    EXPECT_GE(count("SELECT count(*) FROM " + ear + " e"), 40);
    EXPECT_EQ(count("SELECT count(*) FROM L.Akupunkturpunktangaben WHERE PunktID IN " + ear +
                    " AND (coalesce(Name, '') = '' OR coalesce(Lage, '') = '' OR coalesce(Funktion, '') = '' OR "
                    "coalesce(Indikation, '') = '')"),
              0);
    // The ear chart is the one that carries Shen Men.
    const int chart = count("SELECT min(t.AkupunkturtafelID) FROM Akupunkturtafelpunkte t JOIN L.Akupunkturpunktangaben a "
                            "USING (PunktID) WHERE a.Kodierung = 'TF4'");
    // The chart is found as the smallest chart id carrying the point coded TF4, and it has to be a
    // positive key before the checks below use it.
    ASSERT_GT(chart, 0) << "Shen Men (TF4) stands on no chart";
    EXPECT_EQ(count("SELECT count(*) FROM Akupunkturtafeln WHERE AkupunkturtafelID = " + QString::number(chart)), 1);
    // Together with the next two checks this makes the ear points and the points of that chart the
    // same set: every ear point is on the chart, no ear point is on another chart, and the chart
    // holds no other point.
    EXPECT_EQ(count("SELECT count(*) FROM " + ear + " e WHERE e.PunktID NOT IN (SELECT PunktID FROM "
                    "Akupunkturtafelpunkte WHERE AkupunkturtafelID = " + QString::number(chart) + ")"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM Akupunkturtafelpunkte WHERE PunktID IN " + ear +
                    " AND AkupunkturtafelID <> " + QString::number(chart)),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM Akupunkturtafelpunkte WHERE AkupunkturtafelID = " + QString::number(chart) +
                    " AND PunktID NOT IN " + ear),
              0);
    // Each of the five NADA codes appears exactly once among the ear points.
    for (const char *nada : {"AH6a", "TF4", "CO10", "CO12", "CO14"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM L.Akupunkturpunktangaben WHERE Kodierung = '%1' AND PunktID IN ")
                            .arg(QString::fromLatin1(nada)) + ear),
                  1)
            << nada;
}

// Every ear point stands inside the zone its code names: its place on the
// zone layer of the ear chart (the second picture) has the colour of that zone.
TEST_F(BuiltDatabases, EarPointsLieInTheZoneTheirCodeNames)
{
    // Finds the ear chart again the same way, so this test does not depend on the one before it.
    const int chart = count("SELECT min(t.AkupunkturtafelID) FROM Akupunkturtafelpunkte t JOIN L.Akupunkturpunktangaben a "
                            "USING (PunktID) WHERE a.Kodierung = 'TF4'");
    ASSERT_GT(chart, 0);
    // BildID of the chart's own picture, read through count as a plain integer.
    const int skin = count("SELECT BildID FROM Akupunkturtafeln WHERE AkupunkturtafelID = " + QString::number(chart));
    // The zone layer is the child picture of that image with the smallest BildID in the picture
    // file.
    const QVariant zoneLayer = queryValue(*pictures, QStringLiteral("SELECT Bild FROM Bilder WHERE ParentID = %1 "
                                                                    "ORDER BY BildID LIMIT 1").arg(skin));
    QImage zones;
    // The layer must decode as a JPEG, since the colour checks below sample its pixels.
    ASSERT_TRUE(zones.loadFromData(zoneLayer.toByteArray(), "JPG"));

    // The zone colours of the layer (drawn at 0.9 over the pale silhouette) and the zone of each code prefix;
    // the concha has two shades (cymba, cavum), the crus of the helix is helix.
    struct Zone
    {
        const char *name;
        QRgb colour;
    };
    // Mixes a zone colour at 0.9 with the silhouette colour at 0.1 and rounds each channel by
    // adding 0.5; for 0xE8B4A0 the red channel is 232 * 0.9 + 241 * 0.1 + 0.5 = 233.4, giving 233.
    const auto blend = [](QRgb c) {
        const QRgb under = qRgb(0xF1, 0xE4, 0xDA);
        return qRgb(int(qRed(c) * 0.9 + qRed(under) * 0.1 + 0.5), int(qGreen(c) * 0.9 + qGreen(under) * 0.1 + 0.5),
                    int(qBlue(c) * 0.9 + qBlue(under) * 0.1 + 0.5));
    };
    // Code prefix and expected colour per zone; CO appears twice for its two shades, and on equal
    // distance the earlier entry wins because the comparison below is strict.
    const std::vector<Zone> palette = {{"HX", blend(0xE8B4A0)}, {"SF", blend(0xF2D49B)}, {"TF", blend(0xC9B3E0)},
                                       {"AH", blend(0xA9CFA4)}, {"CO", blend(0x9CC3E6)}, {"CO", blend(0x86B0DA)},
                                       {"TG", blend(0xF0A8B8)}, {"AT", blend(0xE7C07E)}, {"LO", blend(0xF3C9D2)}};
    // Code and pixel position of every point placed on the ear chart.
    const auto rows = queryRows(*data, onBoth("SELECT a.Kodierung, t.PunktX, t.PunktY FROM Akupunkturtafelpunkte t "
                                              "JOIN L.Akupunkturpunktangaben a USING (PunktID) WHERE t.AkupunkturtafelID = " +
                                              QString::number(chart)));
    ASSERT_GE(rows.size(), 40u);
    for (const QVariantList &row : rows) {
        const QString code = row[0].toString();
        const int x = row[1].toInt(), y = row[2].toInt();
        // The mean of the 3 x 3 pixels around the point, to ride over the JPEG noise.
        int r = 0, g = 0, b = 0;
        // Sums the nine pixels from (x-1, y-1) to (x+1, y+1).
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb c = zones.pixel(x + dx, y + dy);
                r += qRed(c), g += qGreen(c), b += qBlue(c);
            }
        // Integer division truncates the means toward zero.
        r /= 9, g /= 9, b /= 9;
        // Picks the palette entry with the smallest squared RGB distance to the mean; the first
        // entry is always taken, and later ones replace it only when strictly closer.
        const Zone *nearest = nullptr;
        int best = 0;
        for (const Zone &zone : palette) {
            const int d = (qRed(zone.colour) - r) * (qRed(zone.colour) - r) + (qGreen(zone.colour) - g) * (qGreen(zone.colour) - g) +
                          (qBlue(zone.colour) - b) * (qBlue(zone.colour) - b);
            if (!nearest || d < best)
                nearest = &zone, best = d;
        }
        // The code must begin with the prefix of the nearest zone; a point coded CO10 passes on
        // either CO shade.
        EXPECT_TRUE(code.startsWith(QString::fromLatin1(nearest->name)))
            << code.toStdString() << " at " << x << "," << y << " lies in zone " << nearest->name;
        // A squared distance under 1600 keeps the mean within 40 of the zone colour; a mean off by
        // 23 in every channel gives 3 * 529 = 1587 and still passes.
        EXPECT_LT(best, 40 * 40) << code.toStdString() << ": no zone colour near the point";
    }
}

TEST_F(BuiltDatabases, EveryRelationNamesExistingSelectableRows)
{
    // Subqueries of the selectable terms, points and symptoms, the only rows a relation may name.
    const QString term = QStringLiteral("(SELECT TCMBegriffsgliederungsID FROM TCMBegriffsgliederung WHERE TCMBegriff)");
    const QString point = QStringLiteral("(SELECT PunktID FROM Akupunkturpunkte WHERE Punkt)");
    const QString symptom = QStringLiteral("(SELECT SymptomgliederungsID FROM Symptomgliederung WHERE Symptom)");
    // The organ grouping nodes, allowed only as term targets of the point-term links.
    const QString organ = QStringLiteral("(14, 18, 23, 27, 30, 39, 47, 55, 63, 70)");
    // Each statement counts broken rows of one relation table, so every one must return 0; chart
    // points also need PunktCol set.
    const QStringList broken = {
        "SELECT count(*) FROM TCMBegriffsrelationen WHERE TCMBegriffsgliederungsID NOT IN " + term + " OR ParentID NOT IN " + term,
        "SELECT count(*) FROM TCMBegriffsbehandlungspunkte WHERE TCMBegriffsID NOT IN " + term + " OR PunktID NOT IN " + point,
        "SELECT count(*) FROM SymptomTCMBegriffe WHERE SymptomID NOT IN " + symptom + " OR TCMBegriffsID NOT IN " + term,
        "SELECT count(*) FROM AkupunkturpunktTCMBegriffe WHERE PunktID NOT IN " + point + " OR (TCMBegriffsID NOT IN " + term
            + " AND TCMBegriffsID NOT IN " + organ + ")",
        "SELECT count(*) FROM Akupunkturtafelpunkte WHERE PunktID NOT IN " + point,
        "SELECT count(*) FROM Akupunkturtafelpunkte WHERE PunktCol IS NULL",
    };
    // On failure the statement itself is printed, naming the table at fault.
    for (const QString &sql : broken)
        EXPECT_EQ(count(sql), 0) << sql.toStdString();
}

TEST_F(BuiltDatabases, SymptomTermListsAgreeWithTheRelationTable)
{
    // The same links indexed both ways, so each cached list can be rebuilt from the relation
    // table.
    std::map<int, std::set<int>> termsOfSymptom, symptomsOfTerm;
    for (const QVariantList &row : queryRows(*data, "SELECT SymptomID, TCMBegriffsID FROM SymptomTCMBegriffe")) {
        termsOfSymptom[row[0].toInt()].insert(row[1].toInt());
        symptomsOfTerm[row[1].toInt()].insert(row[0].toInt());
    }
    // Builds the form a list is stored in: ascending ids, each followed by a carriage return, and
    // NULL for no ids; {3, 12} becomes "3\r12\r".
    const auto stored = [](const std::set<int> &ids) {
        QString text;
        for (int id : ids)
            text += QString::number(id) + QChar(0x0D);
        return ids.empty() ? QVariant() : QVariant(text);
    };
    // operator[] yields an empty set for a symptom without links, so its list must then be NULL.
    for (const QVariantList &row : queryRows(*data, "SELECT SymptomgliederungsID, TCMIDList FROM Symptomgliederung"))
        EXPECT_EQ(row[1], stored(termsOfSymptom[row[0].toInt()])) << "Symptom " << row[0].toInt();
    // The same check from the term side against SymptomIDList.
    for (const QVariantList &row : queryRows(*data, "SELECT TCMBegriffsgliederungsID, SymptomIDList FROM TCMBegriffsgliederung"))
        EXPECT_EQ(row[1], stored(symptomsOfTerm[row[0].toInt()])) << "TCM-Begriff " << row[0].toInt();
}

TEST_F(BuiltDatabases, TermCatalogHasTheMinimumContent)
{
    const int terms = count("SELECT count(*) FROM TCMBegriffsgliederung WHERE TCMBegriff");
    const int described = count("SELECT count(*) FROM TCMBegriffsgliederung g JOIN L.TCMBegriffsgliederungsangaben a "
                                "USING (TCMBegriffsgliederungsID) WHERE g.TCMBegriff AND coalesce(a.Ursachen, '') <> '' "
                                "AND coalesce(a.Therapiehinweise, '') <> ''");
    EXPECT_GE(described, 150);
    // The equality holds only if every selectable term has both causes and therapy notes.
    EXPECT_EQ(described, terms) << "every selectable term has causes and therapy notes";
    // At least 80 rows in the term relation table.
    EXPECT_GE(count("SELECT count(*) FROM TCMBegriffsrelationen"), 80);
    // Every term proposes a point combination of 4 to 10 points.
    EXPECT_EQ(count("SELECT count(*) FROM TCMBegriffsgliederung g WHERE g.TCMBegriff AND (SELECT count(*) FROM "
                    "TCMBegriffsbehandlungspunkte b WHERE b.TCMBegriffsID = g.TCMBegriffsgliederungsID) NOT BETWEEN 4 AND 10"),
              0);
}

TEST_F(BuiltDatabases, SymptomCatalogHasTheMinimumContent)
{
    const int symptoms = count("SELECT count(*) FROM Symptomgliederung WHERE Symptom");
    const int links = count("SELECT count(*) FROM SymptomTCMBegriffe");
    EXPECT_GE(symptoms, 2000);
    // On average at least four term links per selectable symptom.
    EXPECT_GE(links, 4 * symptoms);
    // Every term can reach the top of the ranking: five symptoms at least,
    // eight for a pattern of one organ, so that it outnumbers the generic
    // pattern beside it.
    EXPECT_EQ(count("SELECT count(*) FROM TCMBegriffsgliederung g WHERE g.TCMBegriff AND (SELECT count(*) FROM SymptomTCMBegriffe l "
                    "WHERE l.TCMBegriffsID = g.TCMBegriffsgliederungsID) < "
                    "CASE WHEN g.ParentID IN (14, 18, 23, 27, 30, 39, 47, 55, 63, 70) THEN 8 ELSE 5 END"),
              0);
    // Every selectable symptom carries its cached term list.
    EXPECT_EQ(count("SELECT count(*) FROM Symptomgliederung WHERE Symptom AND TCMIDList IS NULL"), 0);
    EXPECT_GE(count("SELECT count(*) FROM Symptomgliederung WHERE Westlich"), 60);
    // Every symptom row, selectable or not, has a text in the language file.
    EXPECT_EQ(count("SELECT count(*) FROM Symptomgliederung s JOIN L.Symptomgliederungsangaben a USING (SymptomgliederungsID) "
                    "WHERE coalesce(a.Text, '') = ''"),
              0);
}

TEST_F(BuiltDatabases, PointCatalogHasTheChannelsAndExtraPoints)
{
    // The keys 1 to 14 are the top-level group rows and each has a language row; size() counts the
    // joined rows.
    EXPECT_EQ(queryRows(*data, onBoth("SELECT p.PunktID, a.Kodierung FROM Akupunkturpunkte p JOIN L.Akupunkturpunktangaben a "
                                      "USING (PunktID) WHERE p.PunktID <= 14 AND NOT p.Punkt AND p.ParentID IS NULL ORDER BY 1"))
                  .size(),
              14u);
    // Exactly 361 points under those 14 groups; groups above 14 hold the extra points.
    EXPECT_EQ(count("SELECT count(*) FROM Akupunkturpunkte WHERE Punkt AND ParentID BETWEEN 1 AND 14"), 361);
    EXPECT_GE(count("SELECT count(*) FROM Akupunkturpunkte WHERE Punkt AND ParentID > 14"), 40);
}

// The extra points carry the codes of the WHO nomenclature of 1991, one code
// range per body region; the points outside the WHO list follow as NP 1, NP 2, ...
struct TExtraRegion
{
    // Range prefix such as "EX-HN"; the codes read "EX-HN 1", "EX-HN 2" and so on.
    const char *prefix;
    // How many numbered codes the range has, 1 to points.
    int points;
};

// Lets gtest print a case by its prefix instead of by its raw bytes.
void PrintTo(const TExtraRegion &region, std::ostream *os) { *os << region.prefix; }

class ExtraPointRegion : public BuiltDatabases, public ::testing::WithParamInterface<TExtraRegion>
{
protected:
    // Codes of the selectable points under row 15, the extra-point group, read again for every
    // case.
    static QStringList extraCodes()
    {
        QStringList codes;
        for (const QVariantList &row : queryRows(*data, onBoth("SELECT a.Kodierung FROM Akupunkturpunkte p JOIN L.Akupunkturpunktangaben a "
                                                               "USING (PunktID) WHERE p.Punkt AND p.ParentID = 15")))
            codes << row[0].toString();
        return codes;
    }
};

TEST_P(ExtraPointRegion, HoldsItsNumberedPointsEachOnce)
{
    const TExtraRegion &region = GetParam();
    // The space ends the prefix, so "EX-B" matches "EX-B 3" and not a code of another range.
    const QString prefix = QString::fromLatin1(region.prefix) + QLatin1Char(' ');
    const QStringList codes = extraCodes();
    // Every number from 1 to points appears exactly once.
    for (int n = 1; n <= region.points; ++n)
        EXPECT_EQ(codes.count(prefix + QString::number(n)), 1) << (prefix + QString::number(n)).toStdString();
    // Counts all codes of the range, so a number past the end, such as "EX-CA 2" when the range
    // has 1, makes the total too large.
    EXPECT_EQ(codes.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix) + QStringLiteral("\\d+$"))).size(),
              region.points);
}

// Cases are named by the prefix without "EX-", for example HN or CA.
INSTANTIATE_TEST_SUITE_P(Who1991, ExtraPointRegion,
                         ::testing::Values(TExtraRegion{"EX-HN", 15}, TExtraRegion{"EX-CA", 1}, TExtraRegion{"EX-B", 9},
                                           TExtraRegion{"EX-UE", 11}, TExtraRegion{"EX-LE", 12}),
                         [](const ::testing::TestParamInfo<TExtraRegion> &info) { return std::string(info.param.prefix).substr(3); });

TEST_F(BuiltDatabases, EveryExtraPointIsOfTheWhoSchemeOrMarkedAsOutsideIt)
{
    // Counts the points coded "NP n", those outside the WHO list.
    int outside = 0;
    for (const QVariantList &row : queryRows(*data, onBoth("SELECT a.Kodierung, a.Qualifikation FROM Akupunkturpunkte p JOIN "
                                                           "L.Akupunkturpunktangaben a USING (PunktID) WHERE p.Punkt AND p.ParentID = 15"))) {
        const QString code = row[0].toString();
        // An NP point has to say in its Qualifikation that it lies outside the WHO list.
        if (code.startsWith(QStringLiteral("NP "))) {
            ++outside;
            EXPECT_TRUE(row[1].toString().contains(QStringLiteral("au\u00DFerhalb der WHO-Liste"))) << code.toStdString();
        } else {
            // Any other code must lie in one of the five ranges with a number after the space.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^EX-(HN|CA|B|UE|LE) \\d+$")).match(code).hasMatch()) << code.toStdString();
        }
    }
    // At least seven points outside the WHO list.
    EXPECT_GE(outside, 7);
}

// Where the WHO writes a name or places a point differently from the German
// tradition, the WHO form leads and the other stays in the text.
struct TWhoPoint
{
    // Point code as it stands in Kodierung, for example "KG 17".
    const char *code;
    const char *field;     // Name: starts with the WHO spelling; Lage: WHO location first
    // The WHO spelling or location that has to come first.
    const char *expected;
    const char *kept;      // the other reading or location, kept in the text
};

// Names a case by its code and field in gtest's output.
void PrintTo(const TWhoPoint &point, std::ostream *os) { *os << point.code << ' ' << point.field; }

class WhoPoint : public BuiltDatabases, public ::testing::WithParamInterface<TWhoPoint>
{
};

TEST_P(WhoPoint, LeadsWithTheWhoFormAndKeepsTheOther)
{
    const TWhoPoint &point = GetParam();
    QString name, location, note;
    // Reads the language file directly and keeps the last row with the code; if no row matches,
    // all three strings stay empty.
    for (const QVariantList &row : queryRows(*lng, "SELECT Kodierung, Name, Lage, Erlaeuterung FROM Akupunkturpunktangaben"))
        if (row[0].toString() == QString::fromUtf8(point.code)) {
            name = row[1].toString();
            location = row[2].toString();
            note = row[3].toString();
        }
    const QString expected = QString::fromUtf8(point.expected);
    const QString kept = QString::fromUtf8(point.kept);
    // For Name the WHO spelling starts the name and the other reading stays in Erlaeuterung; for
    // Lage both stand in the location and the WHO one comes first.
    if (QByteArray(point.field) == "Name") {
        EXPECT_TRUE(name.startsWith(expected)) << name.toStdString();
        EXPECT_TRUE(note.contains(kept)) << note.toStdString();
    } else {
        EXPECT_TRUE(location.contains(expected)) << location.toStdString();
        // Compares positions; the WHO text at 0 and the other at 40 passes.
        EXPECT_LT(location.indexOf(expected), location.indexOf(kept)) << location.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Who2008, WhoPoint,
    ::testing::Values(TWhoPoint{"Bl 61", "Name", "Pucan", "Pushen"}, TWhoPoint{"3E 18", "Name", "Qimai", "Chimai"},
                      TWhoPoint{"KG 17", "Name", "Danzhong", "Shanzhong"},
                      TWhoPoint{"EX-B 8", "Name", "Shiqizhui \u2013", "Shiqizhuixia"},
                      TWhoPoint{"MP 11", "Lage", "oberen Drittel zu den unteren zwei Dritteln der Linie", "6 cun oberhalb von MP 10"},
                      TWhoPoint{"Le 12", "Lage", "auf H\u00F6he des Oberrands der Symphyse", "Unterrands der Symphyse"},
                      TWhoPoint{"LG 26", "Lage", "in der Mitte der Philtrumlinie", "oberen Drittel"}),
    [](const ::testing::TestParamInfo<TWhoPoint> &info) {
        // KeloTest::NameOfText receives the code with its field and the case index and returns the
        // case name.
        return KeloTest::NameOfText(std::string(info.param.code) + " " + info.param.field, info.index);
    });

TEST_F(BuiltDatabases, EveryPointCarriesItsTexts)
{
    // Qualifikation names a point's special categories (source, alarm,
    // command point ...); an ordinary point has none, so it may be empty.
    for (const char *field : {"Name", "Lage", "Funktion", "Indikation", "Erlaeuterung", "Nadelung"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Akupunkturpunkte p JOIN L.Akupunkturpunktangaben a USING (PunktID) "
                                       "WHERE p.Punkt AND coalesce(a.%1, '') = ''")
                            .arg(QLatin1String(field))),
                  0)
            << field;
    // Every row of the point table, groups included, has a row in the language file.
    EXPECT_EQ(count("SELECT count(*) FROM Akupunkturpunkte p WHERE NOT EXISTS "
                    "(SELECT 1 FROM L.Akupunkturpunktangaben a WHERE a.PunktID = p.PunktID)"),
              0);
}

TEST_F(BuiltDatabases, EveryChannelPointBelongsToTheOrganOfItsChannel)
{
    // Channel group key to its organ grouping node, for the ten channels that have an organ.
    const std::map<int, int> organOfChannel = {{1, 47}, {2, 18}, {3, 55}, {4, 63}, {5, 30}, {6, 23}, {7, 14}, {8, 70}, {11, 27}, {12, 39}};
    // Every row under the channel, whatever its Punkt flag, must link to that organ.
    for (const auto &[channel, organ] : organOfChannel)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Akupunkturpunkte p WHERE p.ParentID = %1 AND NOT EXISTS (SELECT 1 "
                                       "FROM AkupunkturpunktTCMBegriffe l WHERE l.PunktID = p.PunktID AND l.TCMBegriffsID = %2)")
                            .arg(channel)
                            .arg(organ)),
                  0)
            << "channel " << channel;
    // Pericardium, triple burner and the two vessels have no organ group.
    EXPECT_EQ(count("SELECT count(*) FROM AkupunkturpunktTCMBegriffe l JOIN Akupunkturpunkte p USING (PunktID) "
                    "WHERE p.ParentID IN (9, 10, 13, 14) AND l.TCMBegriffsID IN (14, 18, 23, 27, 30, 39, 47, 55, 63, 70)"),
              0);
}

TEST_F(BuiltDatabases, NumberedTextsEqualTheBuiltInDefaults)
{
    // The program falls back to its own texts without a language file; the
    // delivered one must say the same.
    for (int id = 1; id <= BuiltInResourceTextCount; ++id) {
        // ResourceIdent is compared with the number as a quoted string.
        const auto rows = queryRows(*lng, QStringLiteral("SELECT Text, ResourceString FROM Texte WHERE ResourceIdent = '%1'").arg(id));
        // Exactly one row per number, and both its Text and its ResourceString equal the built-in
        // text.
        ASSERT_EQ(rows.size(), 1u) << id;
        EXPECT_EQ(rows[0][0].toString(), BuiltInResourceText(id)) << id;
        EXPECT_EQ(rows[0][1].toString(), BuiltInResourceText(id)) << id;
    }
}

TEST_F(BuiltDatabases, RubricsAndCostTypesAreDelivered)
{
    EXPECT_GE(queryCount(*lng, "SELECT count(*) FROM Befunde"), 10);
    EXPECT_GE(queryCount(*lng, "SELECT count(*) FROM Informationen"), 5);
    // A rubric row has a name and no Befund value; the next line puts the same rule on
    // Informationen.
    EXPECT_EQ(queryCount(*lng, "SELECT count(*) FROM Befunde WHERE coalesce(Rubrik, '') = '' OR Befund IS NOT NULL"), 0);
    EXPECT_EQ(queryCount(*lng, "SELECT count(*) FROM Informationen WHERE coalesce(Rubrik, '') = '' OR Information IS NOT NULL"), 0);

    // Entry 1 of the cost-type outline has to exist.
    EXPECT_EQ(queryCount(*lng, "SELECT count(*) FROM Kostenartengliederung WHERE KostenartengliederungsID = 1"), 1)
        << "items without a category count as entry 1";
    EXPECT_GE(queryCount(*lng, "SELECT count(*) FROM Kostenarten"), 100);
    // Every cost type points to an existing outline entry, and the next check makes every outline
    // entry point to an existing category.
    EXPECT_EQ(queryCount(*lng, "SELECT count(*) FROM Kostenarten k WHERE NOT EXISTS (SELECT 1 FROM Kostenartengliederung g "
                               "WHERE g.KostenartengliederungsID = k.KostenartengliederungsID)"),
              0);
    EXPECT_EQ(queryCount(*lng, "SELECT count(*) FROM Kostenartengliederung g WHERE NOT EXISTS (SELECT 1 FROM "
                               "Kostenartenkategorien c WHERE c.KategorieID = g.KategorieID)"),
              0);
    // Verweis is unique across all cost types.
    EXPECT_EQ(queryCount(*lng, "SELECT count(*) FROM (SELECT Verweis FROM Kostenarten GROUP BY Verweis HAVING count(*) > 1)"), 0);
    // Verweis has at most 10 characters and KostenartTyp is exactly four characters, each 0 or 1.
    EXPECT_EQ(queryCount(*lng, "SELECT count(*) FROM Kostenarten WHERE length(Verweis) > 10 OR KostenartTyp NOT GLOB '[01][01][01][01]'"), 0);
}

// The fee list's positions carry their range in the description; the amount
// field keeps the rate a new practice starts with, the upper amount, so that
// adding the ranges changed no rate.
TEST_F(BuiltDatabases, FeeListPositionsNameTheirRangeAndKeepTheUpperAmountAsRate)
{
    // Only the items of outline entry 1 are checked.
    const auto rows = queryRows(*lng, "SELECT Verweis, Beschreibung, Betrag FROM Kostenarten WHERE KostenartengliederungsID = 1");
    int withRange = 0;
    for (const QVariantList &row : rows) {
        SCOPED_TRACE(row[0].toString().toStdString());
        // Descriptions without a range are skipped and do not count toward withRange.
        const std::optional<TFeeRange> range = FeeRangeOf(row[1].toString());
        if (!range)
            continue;
        ++withRange;
        // The lower bound is checked only when one was parsed.
        if (range->lowerCents) {
            EXPECT_LE(*range->lowerCents, range->upperCents);
        }
        // Amount and upper bound compare in whole cents; llround turns 20.5 * 100 into 2050 even
        // if the product lands just below it.
        EXPECT_EQ(std::llround(row[2].toDouble() * 100.0), range->upperCents);
        EXPECT_LE(row[1].toString().size(), 100) << "the description field of a billing item";
    }
    // At least 115 items have to carry a range.
    EXPECT_GE(withRange, 115);
}

struct FeePosition
{
    const char *code;
    const char *range;
    double rate;
};

void PrintTo(const FeePosition &p, std::ostream *os) { *os << "Ziffer " << p.code; }

class DeliveredFeePosition : public BuiltDatabases, public ::testing::WithParamInterface<FeePosition>
{
};

// A sample across the list, read against the published fee list, so that a
// slip when the ranges are edited shows up here by position.
TEST_P(DeliveredFeePosition, HasItsPublishedRangeAndRate)
{
    // Searches all cost types, not only entry 1, and collects every row with the code.
    std::vector<QVariantList> found;
    for (const QVariantList &row : queryRows(*lng, "SELECT Verweis, Beschreibung, Betrag FROM Kostenarten"))
        if (row[0].toString() == QString::fromUtf8(GetParam().code))
            found.push_back(row);
    ASSERT_EQ(found.size(), 1u);
    // The description must end with the range exactly as written, with comma decimals and the euro
    // sign.
    EXPECT_TRUE(found[0][1].toString().endsWith(QString::fromUtf8(GetParam().range))) << found[0][1].toString().toStdString();
    // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place.
    EXPECT_DOUBLE_EQ(found[0][2].toDouble(), GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(Positions, DeliveredFeePosition,
                         ::testing::Values(FeePosition{"1", "(12,30–20,50 €)", 20.50}, FeePosition{"3", "(bis 4,50 €)", 4.50},
                                           FeePosition{"4", "(16,40–22,00 €)", 22.00}, FeePosition{"9.2", "(24,00–32,00 €)", 32.00},
                                           FeePosition{"12.7", "(bis 18,00 €)", 18.00}, FeePosition{"21.1", "(10,30–26,00 €)", 26.00},
                                           FeePosition{"21.2", "(5,20–15,50 €)", 15.50}, FeePosition{"27.3", "(5,20–8,00 €)", 8.00},
                                           FeePosition{"35.3", "(15,40–26,00 €)", 26.00}, FeePosition{"39.13", "(5,50–15,50 €)", 15.50}),
                         KeloTest::PrintedName());

// Options whose values depend on the language are checked across both files through the attached
// alias.
TEST_F(BuiltDatabases, LanguageDependentOptionValuesLiveInTheLanguageFile)
{
    // A value in Optionsangaben replaces the Optionen row's, which stays empty.
    EXPECT_EQ(count("SELECT count(*) FROM Optionen o JOIN L.Optionsangaben a USING (OptionsID) "
                    "WHERE o.Value IS NOT NULL OR o.Memo IS NOT NULL"),
              0);
    // The miscellaneous texts (page 14) are merge fields read from the language file.
    EXPECT_EQ(count("SELECT count(*) FROM Optionen o WHERE o.OptionsgliederungsID = 14 AND NOT EXISTS "
                    "(SELECT 1 FROM L.Optionsangaben a WHERE a.OptionsID = o.OptionsID)"),
              0);
    // The options window opens on node 1, a page with content.
    EXPECT_EQ(count("SELECT count(*) FROM Optionsgliederung WHERE OptionsgliederungsID = 1 AND Option"), 1);
}

// Each table is counted on the data connection, and any row fails with the table's name.
TEST_F(BuiltDatabases, PracticeTablesStartEmpty)
{
    for (const char *table : {"Patienten", "Patientenauswahlen", "Einzeltermine", "Befragungen", "Befragungsbefunde", "Behandlungen",
                              "Behandlungsinformationen", "Behandlungspunkte", "Rechnungen", "Rechnungspositionen",
                              "Akupunkturpunktauswahl"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

// The size of the delivered library: each count has the least a new practice
// relies on. The count itself goes into the test report (--gtest_output=xml).
struct TCountCase
{
    // Case name, used as the test name and printed on failure.
    const char *Name;
    // True routes the statement to the language file's own connection.
    bool LanguageFile;
    // Statement that returns one count.
    const char *Sql;
    // The least count the case accepts.
    int Minimum;
};

// Prints a case by its name in gtest's output.
void PrintTo(const TCountCase &Case, std::ostream *out) { *out << Case.Name; }

class DeliveredCount : public BuiltDatabases, public ::testing::WithParamInterface<TCountCase>
{
};

TEST_P(DeliveredCount, ReachesTheMinimum)
{
    const TCountCase &Case = GetParam();
    const QString sql = QString::fromLatin1(Case.Sql);
    // Statements about the language file go to lng unchanged; the others go through count and
    // onBoth.
    const int found = Case.LanguageFile ? queryCount(*lng, sql) : count(sql);
    // The count found goes into the test report as the property "count", whether or not it reaches
    // the minimum.
    RecordProperty("count", found);
    EXPECT_GE(found, Case.Minimum);
}

// Each case is named by its Name field; PointTermLinks needs at least 309 - 9 - 23 = 277 links.
INSTANTIATE_TEST_SUITE_P(
    Library, DeliveredCount,
    ::testing::Values(
        TCountCase{"SelectableTerms", false, "SELECT count(*) FROM TCMBegriffsgliederung WHERE TCMBegriff", 150},
        TCountCase{"RootBranchPairs", false, "SELECT count(*) FROM TCMBegriffsrelationen", 80},
        // every term proposes at least four points
        TCountCase{"CombinationPoints", false, "SELECT count(*) FROM TCMBegriffsbehandlungspunkte", 4 * 150},
        TCountCase{"SelectableSymptoms", false, "SELECT count(*) FROM Symptomgliederung WHERE Symptom", 2000},
        TCountCase{"SymptomLinks", false, "SELECT count(*) FROM SymptomTCMBegriffe", 4 * 2000},
        TCountCase{"WesternPictures", false, "SELECT count(*) FROM Symptomgliederung WHERE Westlich", 60},
        TCountCase{"ChannelPoints", false, "SELECT count(*) FROM Akupunkturpunkte WHERE Punkt AND ParentID BETWEEN 1 AND 14", 361},
        TCountCase{"ExtraPoints", false, "SELECT count(*) FROM Akupunkturpunkte WHERE Punkt AND ParentID > 14", 40},
        // at least the organ of every point on the ten organ channels (309
        // points on the twelve channels, less 9 of the pericardium and 23 of
        // the triple burner)
        TCountCase{"PointTermLinks", false, "SELECT count(*) FROM AkupunkturpunktTCMBegriffe", 309 - 9 - 23},
        TCountCase{"Options", false, "SELECT count(*) FROM Optionen", 40},
        TCountCase{"Texts", true, "SELECT count(*) FROM Texte", BuiltInResourceTextCount},
        TCountCase{"Components", true, "SELECT count(*) FROM Komponenten", 1},
        TCountCase{"CostTypes", true, "SELECT count(*) FROM Kostenarten", 100},
        TCountCase{"FindingRubrics", true, "SELECT count(*) FROM Befunde", 10},
        TCountCase{"InformationRubrics", true, "SELECT count(*) FROM Informationen", 5}),
    [](const ::testing::TestParamInfo<TCountCase> &info) { return std::string(info.param.Name); });

// Every option name the program reads (data/options/README.md).
class DeliveredOption : public BuiltDatabases, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(DeliveredOption, Exists)
{
    // Queries on the data connection with the name bound as a parameter rather than spliced into
    // the statement.
    TADOQuery query(data);
    query.SetSQL(QStringLiteral("SELECT count(*) FROM Optionen WHERE Name = :Name"), TSqlDialect::SQLite);
    query.ParamByName(QStringLiteral("Name")).SetValue(QString::fromLatin1(GetParam()));
    query.Open();
    // Each option name the program reads occurs exactly once in Optionen.
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1) << GetParam();
}

// The option names to check; KeloTest::PrintedName() gives the case names.
INSTANTIATE_TEST_SUITE_P(
    ProgramReads, DeliveredOption,
    ::testing::Values("Waehrung", "Waehrungsformat", "Assistenz", "Rhythmus", "Tagesanfang", "TermineEMailBetreff", "TermineEMail",
                      "PatientendatenAnrede", "Krankenkasse", "Versicherungsgruppe", "PatientendatenKrankenkasseTextfeld1",
                      "PatientendatenKrankenkasseTextfeld2", "PatientendatenSonstigesTextfeld1", "PatientendatenSonstigesTextfeld2",
                      "PatientendatenSonstigesTextfeld3", "PatientendatenSonstigesTextfeld4", "PatientendatenEMailBetreff",
                      "PatientendatenEMail", "Diagnose", "Therapie", "Name", "Lage", "Indikation", "Funktion", "Qualifikation",
                      "Erlaeuterung", "Nadelung", "Notiz", "Zahlungsart", "AngezeigteTage", "Eroeffnungssatz", "Abschlusssatz",
                      "Mahnung1", "Mahnung2", "Mahnung3", "Grussformel", "Zahlungsziel", "Zahlungsfrist", "Steuerhinweis",
                      "Mahngebuehr", "Praxisname", "Praxisinhaber", "Berufsbezeichnung", "PraxisStrasse", "PraxisPostleitzahl",
                      "PraxisOrt", "PraxisTelefon", "PraxisTelefax", "PraxisEMail", "PraxisInternet", "Sprechzeiten",
                      "Kontoinhaber", "Bankname", "IBAN", "BIC", "Steuernummer", "Finanzamt", "Briefkopf", "Kurzabsender",
                      "Absender", "Links", "Mitte", "Rechts", "PatientendatenMSWord", "Rundbrief", "TermineMSWord",
                      "RechnungMSWord", "RechnungspositionenMSWord", "Mahnung1MSWord", "Mahnung2MSWord", "Mahnung3MSWord"), KeloTest::PrintedName());

} // namespace
