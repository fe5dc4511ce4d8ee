// The diagnosis ranking over the delivered catalog, fed with textbook
// pictures: the signs, tongue and pulse a practitioner would pick for a
// pattern of one organ. The catalog's links must put that pattern first;
// a miss is mended in the symptom links, never in the ranking.

#include "clinical/ranking/TCMRanking.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"

namespace {

// One textbook picture: the pattern named as the ranking lists it, and symptom texts that must
// match catalog symptoms exactly, or PlaceOf reports them.
struct TTextbookPicture
{
    const char *pattern;
    std::vector<const char *> symptoms;
};

// Lets gtest print a parameter by its pattern name in test names and failure messages.
void PrintTo(const TTextbookPicture &picture, std::ostream *os) { *os << picture.pattern; }

// A function-local static, built on first use, which both the parameter instantiation and the
// table test reach; each picture is ranked on its own, so the order of rows does not affect any
// result.
const std::vector<TTextbookPicture> &Pictures()
{
    // Several signs recur across pictures, such as "Zunge blass" or "Puls dünn (Xi)", so the
    // ranking has to separate those patterns by the other, more organ-specific signs of each row.
    static const std::vector<TTextbookPicture> List = {
    {"Herz-Qi-Mangel", {"Herzklopfen (Palpitationen)", "Herzklopfen bei Anstrengung", "Kurzatmigkeit bei Anstrengung", "Spontanes Schwitzen am Tag", "Blasses, glanzloses Gesicht", "Zunge blass", "Puls schwach (Ruo)"}},
    {"Herz-Yang-Mangel", {"Herzklopfen mit Atemnot und kalten Gliedern", "Kalte Hände", "Beklemmungsgefühl in der Herzgegend", "Strahlend weißes (bleiches) Gesicht", "Zunge blass und feucht", "Puls geknotet (Jie), langsam mit unregelmäßigen Aussetzern"}},
    {"Herz-Blut-Mangel", {"Herzklopfen mit Schwindel und Gesichtsblässe", "Schlafstörung mit Herzklopfen und Vergesslichkeit", "Vergesslichkeit", "Blasse Lippen", "Zunge dünn und blass", "Puls dünn (Xi)"}},
    {"Herz-Yin-Mangel", {"Herzklopfen mit Nachtschweiß", "Schlafstörung mit Nachtschweiß und Hitzegefühl", "Innere Unruhe, Rastlosigkeit", "Gerötete Wangenknochen", "Zungenspitze rot", "Tiefer Mittelriss bis zur Spitze", "Puls dünn und schnell"}},
    {"Herz-Feuer", {"Herzrasen mit Hitzegefühl", "Zungengeschwüre", "Schlaflosigkeit, kann überhaupt nicht schlafen", "Bitterer Mundgeschmack", "Brennen beim Wasserlassen", "Zungenspitze rot", "Puls schnell und voll"}},
    {"Herz-Blut-Stase", {"Herzklopfen (Palpitationen)", "Stechender Schmerz in der Herzgegend", "Herzschmerz, ausstrahlend in den linken Arm", "Bläulich-violette Lippen", "Bläuliche Fingernägel", "Zunge violett", "Puls geknotet (Jie), langsam mit unregelmäßigen Aussetzern"}},
    {"Leber-Qi-Stagnation", {"Spannungsgefühl im Hypochondrium", "Häufiges Seufzen", "Kloßgefühl im Hals (Pflaumenkerngefühl)", "Brustspannen vor der Menstruation", "Reizbarkeit", "Puls drahtig (Xian)"}},
    {"Leber-Blut-Mangel", {"Trockene Augen", "Verschwommenes Sehen", "Nachtblindheit", "Taubheit der Hände", "Brüchige Fingernägel", "Schwache Menstruationsblutung", "Zungenränder blass und orange", "Puls dünn (Xi)"}},
    {"Leber-Feuer", {"Schwindel mit Gesichtsröte und Reizbarkeit", "Kopfschmerz an den Schläfen", "Rote, brennende Augen", "Bitterer Mundgeschmack", "Zornausbrüche", "Zungenränder rot", "Puls drahtig und schnell"}},
    {"Aufsteigendes Leber-Yang", {"Pochender, pulsierender Kopfschmerz", "Kopfschmerz an den Schläfen", "Schwindel mit Ohrgeräuschen", "Reizbarkeit", "Zungenränder rot", "Puls drahtig und dünn"}},
    {"Leber-Yin-Mangel", {"Trockene Augen", "Verschwommenes Sehen", "Taubheit und Kribbeln der Glieder", "Nachtschweiß", "Zunge rot ohne Belag", "Puls drahtig und dünn"}},
    {"Feuchte Hitze in Leber und Gallenblase", {"Brennender Schmerz im rechten Hypochondrium", "Gelbes Gesicht (Gelbsucht), leuchtend", "Ausfluss gelb, übelriechend", "Juckreiz im Genitalbereich", "Belag gelb und klebrig", "Puls drahtig und schlüpfrig"}},
    {"Gestautes Leber-Qi wandelt sich in Hitze", {"Spannungsgefühl im Hypochondrium", "Reizbarkeit vor der Menstruation", "Verkürzter Zyklus (Periode zu früh)", "Menstruationsblut dunkelrot", "Hitzegefühl im Gesicht und Kopf", "Belag gelb und dünn", "Puls drahtig und schnell"}},
    {"Lungen-Qi-Mangel", {"Schwacher Husten", "Schwache, leise Stimme", "Gänsehaut, Frösteln bei Zugluft", "Auswurf weiß und dünnflüssig", "Spontanes Schwitzen am Tag", "Zunge blass", "Puls in der Lungenposition schwach"}},
    {"Lungen-Yin-Mangel", {"Trockener Husten ohne Auswurf", "Auswurf spärlich und klebrig", "Trockener Hals, schlimmer am Abend", "Nachtschweiß", "Gerötete Wangenknochen", "Zunge dünn und rot", "Puls dünn und schnell"}},
    {"Wind-Kälte befällt die Lunge", {"Auswurf weiß und dünnflüssig", "Kälteaversion mit Fieber (Frösteln überwiegt)", "Husten, akut mit Frösteln", "Verstopfte Nase mit wässrigem Sekret", "Kein Schwitzen trotz Fieber", "Nackensteifigkeit mit Kopfschmerz und Frösteln", "Puls oberflächlich und gespannt"}},
    {"Wind-Hitze befällt die Lunge", {"Fieber mit leichter Kälteaversion (Fieber überwiegt)", "Husten, akut mit Fieber und Halsschmerzen", "Halsschmerzen, akut mit Rötung", "Verstopfte Nase mit gelbem Sekret", "Zungenspitze rot", "Puls oberflächlich und schnell"}},
    {"Schleim-Hitze in der Lunge", {"Husten mit gelbem Auswurf", "Auswurf gelb und zäh", "Pfeifende Atmung (Giemen)", "Völlegefühl in der Brust", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"}},
    {"Schleim-Feuchtigkeit in der Lunge", {"Kurzatmigkeit bei Anstrengung", "Husten mit reichlich Auswurf", "Auswurf weiß, reichlich und leicht abzuhusten", "Husten, morgens schlimmer", "Engegefühl in der Brust", "Belag klebrig weiß", "Puls schlüpfrig (Hua)"}},
    {"Magen-Yin-Mangel", {"Hunger ohne Lust zu essen", "Oberbauchschmerz, nachts schlimmer", "Durst mit Wunsch, in kleinen Schlucken zu trinken", "Belag fehlend oder abgeschält", "Flacher Mittelriss in der Zungenmitte", "Puls dünn und schnell"}},
    {"Magen-Feuer", {"Brennender Schmerz im Oberbauch", "Heißhunger, ständiger Hunger", "Mundgeruch", "Geschwollenes, schmerzhaftes Zahnfleisch", "Belag gelb, trocken und dick", "Puls schnell und voll"}},
    {"Nahrungsretention im Magen", {"Völlegefühl im Oberbauch nach dem Essen", "Aufstoßen mit fauligem Geruch", "Saures Erbrechen", "Abneigung gegen Essen", "Belag schmierig, faulig", "Puls schlüpfrig (Hua)"}},
    {"Kälte befällt den Magen", {"Plötzlicher, heftiger Oberbauchschmerz durch Kälte", "Kälte im Oberbauch, bessert sich durch Wärme", "Erbrechen von klarem Wasser", "Verlangen nach warmen Speisen", "Dicker weißer Belag", "Puls gespannt (Jin)"}},
    {"Milz-Qi-Mangel", {"Kraftlosigkeit mit Appetitlosigkeit und weichem Stuhl", "Müdigkeit nach dem Essen", "Weiche, breiige Stühle", "Fahlgelbes Gesicht", "Zunge geschwollen, mit Zahneindrücken", "Puls leer (Xu)"}},
    {"Milz-Yang-Mangel", {"Kalte Extremitäten", "Ödeme der Beine, eindrückbar", "Durchfall mit unverdauten Nahrungsresten", "Dumpfer Bauchschmerz, besser durch Wärme und Druck", "Zunge blass und feucht", "Puls tief (Chen)"}},
    {"Absinken des Milz-Qi", {"Senkungsgefühl im Unterbauch", "Analprolaps", "Senkung der Gebärmutter", "Durchfall mit Erschöpfung und Senkungsgefühl", "Zunge blass", "Puls schwach (Ruo)"}},
    {"Milz hält das Blut nicht", {"Neigung zu blauen Flecken", "Purpura, blass und wiederkehrend", "Starke Menstruationsblutung", "Blutungen mit Müdigkeit und Blässe", "Zunge blass", "Puls dünn (Xi)"}},
    {"Kälte-Feuchtigkeit befällt die Milz", {"Bauchfülle mit Erbrechen und Durchfall ohne Durst", "Kälte- und Schweregefühl des ganzen Körpers", "Dumpfer Kopfschmerz mit Schweregefühl (wie eingewickelt)", "Klebriges Gefühl im Mund", "Ausfluss weiß, dick und klebrig", "Belag klebrig weiß", "Puls weich (Ru)"}},
    {"Feuchte Hitze befällt die Milz", {"Völlegefühl im Oberbauch", "Appetitlosigkeit", "Brennen und Druck im Oberbauch mit klebrigem Geschmack", "Durchfall mit Brennen am After", "Gelblicher, klebriger Schweiß", "Gelbes Gesicht (Gelbsucht), leuchtend", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"}},
    {"Nieren-Yang-Mangel", {"Kälte der Lenden und der Beine", "Schwäche der Lenden und Knie", "Nächtliches Wasserlassen (Nykturie)", "Impotenz (Erektionsstörung)", "Strahlend weißes (bleiches) Gesicht", "Zunge blass und feucht", "Puls in der Nierenposition schwach"}},
    {"Nieren-Yin-Mangel", {"Schwäche der Lenden und Knie", "Tinnitus, leise und allmählich (wie Rauschen)", "Nachtschweiß", "Samenverlust im Schlaf mit Träumen", "Trockener Mund und Rachen", "Zunge dünn und rot", "Puls dünn und schnell"}},
    {"Nieren-Qi nicht gefestigt", {"Nachträufeln nach dem Wasserlassen", "Harninkontinenz", "Samenverlust ohne Träume", "Habitueller Abort", "Schwäche der Lenden und Knie", "Puls in der Nierenposition schwach"}},
    {"Niere empfängt das Qi nicht", {"Atemnot, Einatmen fällt schwer", "Husten mit Harninkontinenz", "Husten mit Atemnot, schlimmer bei Anstrengung", "Spontanes Schwitzen am Tag", "Zunge blass und feucht", "Puls in der Nierenposition schwach"}},
    {"Feuchte Hitze in der Blase", {"Brennen beim Wasserlassen", "Häufiger Harndrang mit wenig Urin", "Spärlicher, dunkler Urin", "Trüber Urin", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"}},
    {"Feuchte Hitze im Dickdarm", {"Spärlicher, dunkler Urin", "Schweregefühl des Körpers", "Durchfall mit Schleim und Blut", "Durchfall mit Tenesmus", "Durchfall mit Brennen am After", "Durchfall mit übelriechendem Stuhl", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"}},
    {"Feuchte Hitze in der Gallenblase", {"Kolikartiger Schmerz im rechten Oberbauch", "Gelbe Skleren", "Abneigung gegen fettes Essen", "Stuhl hell, tonfarben", "Bitterer Mundgeschmack", "Puls drahtig und schlüpfrig"}},
    {"Gallenblasen-Qi-Mangel", {"Entscheidungsschwäche, Zaghaftigkeit", "Schreckhaftigkeit", "Schüchternheit, fehlendes Selbstvertrauen", "Erwachen mit Schreck", "Zunge blass", "Puls schwach (Ruo)"}},
    {"Leere-Kälte der Blase", {"Häufiges, reichliches, klares Wasserlassen", "Bettnässen", "Nachträufeln nach dem Wasserlassen", "Urin blass und reichlich bei Kälte", "Zunge blass und feucht", "Puls tief (Chen)"}},
    {"Trockenheit des Dickdarms", {"Stuhl wie Ziegenkot, trocken und kleine Kugeln", "Verstopfung mit trockenem, hartem Stuhl", "Verstopfung im Alter", "Magerkeit", "Zunge blass und trocken", "Puls dünn (Xi)"}},
    };
    // The same vector serves ValuesIn and TableReachesTheTargetRates, so both see exactly the same
    // table.
    return List;
}

// The delivered catalog, read once for all pictures.
class TextbookCatalog : public ::testing::Test
{
protected:
    // The parameterized suite and TextbookCatalog are separate suites, each running this setup and
    // the teardown once, so the catalog is opened once per suite rather than once per test;
    // KELO_STANDARDDATEN_DIR is a macro supplied from outside this file.
    static void SetUpTestSuite()
    {
        Catalog = new TRankingDatabase(QDir(QStringLiteral(KELO_STANDARDDATEN_DIR)).filePath(QStringLiteral("KeloData.db")));
    }
    static void TearDownTestSuite()
    {
        // Nulling the pointer after deleting it keeps the second suite from ever seeing a freed
        // catalog between the two setups.
        delete Catalog;
        Catalog = nullptr;
    }

    // The place of the pattern in the ranking of the picture (1 = first), 0
    // when it is not listed; `top` gets the first three rows for messages.
    static int PlaceOf(const TTextbookPicture &picture, std::string &top, TSortOrder order = soHaeufigkeit)
    {
        // Collects the catalog ids of the picture's symptoms in table order.
        QList<int> ids;
        for (const char *text : picture.symptoms) {
            // An unknown text yields 0; EXPECT_NE records a failure naming it, but the 0 still
            // goes into the list handed to Rank.
            const int id = Catalog->SymptomID(QString::fromUtf8(text));
            EXPECT_NE(id, 0) << "no symptom " << text;
            ids << id;
        }
        // Rows come back in ranked order for the chosen sort order, row 0 being the best, which is
        // why place is index plus one.
        const std::vector<TRankedDiagnosis> rows = Catalog->Rank(ids, order);
        int place = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Only the first three rows go into top, each as "<count>x <pattern>; ", e.g. "5x
            // Herz-Qi-Mangel; 3x Herz-Blut-Mangel; ".
            if (i < 3)
                top += QStringLiteral("%1x %2; ").arg(rows[i].Haeufigkeit).arg(rows[i].Text).toStdString();
            // The !place guard keeps the first match should a name appear twice; a match at index
            // 2 gives place 3, and no match leaves 0.
            if (!place && rows[i].Text == QString::fromUtf8(picture.pattern))
                place = int(i) + 1;
        }
        return place;
    }

    // An inline static member, so it needs no definition outside the class; it is shared by every
    // test deriving from this fixture.
    static inline TRankingDatabase *Catalog = nullptr;
};

// Deriving from the fixture lets each picture use the shared catalog and PlaceOf while taking its
// row from GetParam.
class TextbookPicture : public TextbookCatalog, public ::testing::WithParamInterface<TTextbookPicture>
{
};

TEST_P(TextbookPicture, RanksItsPatternFirst)
{
    std::string top;
    // On failure the top-three string is streamed, showing which patterns came ahead of the
    // expected one.
    EXPECT_EQ(PlaceOf(GetParam(), top), 1) << top;
}

// A picture of one organ's pattern names its specific signs, so weighing
// each sign by how few patterns it points to must not lose the pattern.
TEST_P(TextbookPicture, RanksItsPatternFirstBySpecificity)
{
    std::string top;
    // The same picture ranked by the specificity order instead of the default soHaeufigkeit; it
    // too must come first.
    EXPECT_EQ(PlaceOf(GetParam(), top, soSpezifitaet), 1) << top;
}

// Each of the 39 rows becomes one case of each TEST_P above, 78 cases in all, under the Delivered
// prefix.
INSTANTIATE_TEST_SUITE_P(Delivered, TextbookPicture, ::testing::ValuesIn(Pictures()), KeloTest::PrintedName());

// The whole table as the figures the catalog is judged by: every pattern
// among the first three, and at least 85 % of them first.
TEST_F(TextbookCatalog, TableReachesTheTargetRates)
{
    // Both counters run over the default sort order only, as PlaceOf is called here without an
    // order.
    int first = 0, firstThree = 0;
    for (const TTextbookPicture &picture : Pictures()) {
        std::string top;
        const int place = PlaceOf(picture, top);
        // The comparison is a bool and adds 1 only for a pattern in first place.
        first += place == 1;
        // A place of 0 means not listed and is kept out of the first-three count by the lower
        // bound.
        firstThree += place >= 1 && place <= 3;
    }
    const int total = int(Pictures().size());
    // RecordProperty writes each figure into the test report, so the rates can be read off even
    // when the test passes.
    RecordProperty("top1", first);
    RecordProperty("top3", firstThree);
    RecordProperty("pictures", total);
    // Keeps the rates from resting on a shrunken table; the current table has 39 rows.
    EXPECT_GE(total, 30);
    // Every pattern among the first three means no picture may be unlisted or ranked fourth or
    // lower.
    EXPECT_EQ(firstThree, total);
    // The 85 % target in whole numbers, with no floating point: with 39 pictures 85 * 39 = 3315,
    // so first must be at least 34 and at most five pictures may miss first place.
    EXPECT_GE(first * 100, 85 * total);
}

} // namespace
