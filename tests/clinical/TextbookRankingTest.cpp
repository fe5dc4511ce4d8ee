// Textbook symptom pictures ranked over the delivered catalog: each picture
// is a handful of signs, tongue and pulse as a textbook describes the pattern,
// written with the symptom texts of the delivered catalog as a practitioner
// would pick them, before looking at what those symptoms link. The table is
// the evaluation of the catalog in both orders that rank by indications,
// frequency and specificity.
//
// A picture whose pattern is missed points at the catalog's links, never at
// the ranking: a miss is mended by linking. Where the textbook picture is
// unambiguous the pattern must come first; where the picture also fits a
// general pattern or a neighbouring one of another differentiation (Wei
// level and Upper Burner, Yangming and Middle Burner) the first three will
// do; exRanked marks the few pictures the catalog still ranks lower.
#include "clinical/ranking/TCMRanking.h"

#include "tests/support/CaseNames.h"

#include <QDir>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a picture must reach in an order.
enum TExpected { exFirst, exTopThree, exRanked };

// One row of the evaluation: the pattern the picture should point to, the symptom texts that make
// up the picture, and the place the pattern must reach in each of the two orders. PlaceOf reads
// the first two members; Meets reads the other two.
struct TextbookPicture
{
    // Used twice, both by exact text. TermID checks that it is a catalog term, and PlaceOf
    // compares it with each ranked row's Text. A spelling that differs from the catalog by one
    // character fails the term check and leaves the place at 0.
    const char *Pattern;
    // Each text is turned into a symptom ID by the catalog's SymptomID. A text the catalog does
    // not know still goes into the ranking as ID 0, so such a picture is ranked on fewer real
    // symptoms. NameCatalogEntriesAndRankThePattern reports it as missing.
    std::vector<const char *> Symptoms;
    // The expectation for the frequency order (soHaeufigkeit). It is the first of the two trailing
    // values in each table row. The default applies only to a row that leaves it out.
    TExpected ByHaeufigkeit = exTopThree;
    // The expectation for the specificity order (soSpezifitaet), the second trailing value of a
    // row. A few rows ask more of one order than the other. For example, "Yin-Kollaps" must be
    // first by specificity but only among the first three by frequency.
    TExpected BySpezifitaet = exTopThree;
};

// googletest finds this overload by argument-dependent lookup, because it sits in the same
// namespace as the struct. Failure messages and parameter listings therefore show the pattern name
// instead of a dump of the struct's bytes.
void PrintTo(const TextbookPicture &Picture, std::ostream *Out)
{
    *Out << Picture.Pattern;
}

// The test data. Every entry becomes one instance of each TEST_P, and the three TextbookRanking
// tests loop over all entries. Adding a picture raises Count in the aggregate thresholds, and so
// does the count of hits needed. CoversAHundredPicturesOfSixtyPatterns requires at least 100 rows
// and 60 distinct pattern names. exRanked appears only on "Yang-Mangel", which must merely be
// listed.
const TextbookPicture Pictures[] = {
    {"Milz-Qi-Mangel",
     {"Kraftlosigkeit mit Appetitlosigkeit und weichem Stuhl", "Müdigkeit nach dem Essen", "Blähungen, Aufgetriebenheit des Bauches", "Zunge geschwollen, mit Zahneindrücken", "Puls leer (Xu)"},
     exFirst, exFirst},
    {"Leber-Qi-Stagnation",
     {"Häufiges Seufzen", "Wandernder Schmerz in den Flanken", "Reizbarkeit", "Schlafstörung nach Ärger", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Nieren-Yang-Mangel",
     {"Lendenschmerz mit Kälte, besser durch Wärme", "Schwäche der Lenden und Knie", "Durchfall am frühen Morgen (Hahnenschrei-Durchfall)", "Kälte der Lenden und der Beine", "Zunge blass und feucht", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Nieren-Yin-Mangel",
     {"Schwäche der Lenden und Knie", "Nachtschweiß", "Schwindel mit Ohrgeräuschen", "Trockener Mund in der Nacht", "Zunge rot ohne Belag", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Herz-Blut-Mangel",
     {"Herzklopfen mit Schwindel und Gesichtsblässe", "Schlafstörung mit Herzklopfen und Vergesslichkeit", "Blasse Lippen", "Zunge dünn und blass", "Puls dünn (Xi)"},
     exFirst, exFirst},
    {"Herz-Qi-Mangel",
     {"Herzklopfen bei Anstrengung", "Kurzatmigkeit bei Anstrengung", "Spontanes Schwitzen am Tag", "Blasses, glanzloses Gesicht", "Puls leer (Xu)"},
     exFirst, exFirst},
    {"Lungen-Qi-Mangel",
     {"Schwacher Husten", "Kurzatmigkeit und Müdigkeit beim Sprechen", "Spontanes Schwitzen am Tag", "Auswurf weiß und dünnflüssig", "Puls in der Lungenposition schwach"},
     exFirst, exFirst},
    {"Wind-Kälte befällt die Lunge",
     {"Husten, akut mit Frösteln", "Auswurf weiß und dünnflüssig", "Kein Schwitzen trotz Fieber", "Nackensteifigkeit mit Kopfschmerz und Frösteln", "Puls oberflächlich und gespannt"},
     exFirst, exFirst},
    {"Magen-Feuer",
     {"Oberbauchschmerz mit Durst und Verlangen nach Kaltem", "Starker Durst auf kalte Getränke", "Sodbrennen", "Verstopfung mit Mundgeruch und Durst", "Zunge rot mit gelbem Belag", "Puls schnell und voll"},
     exFirst, exFirst},
    {"Aufsteigendes Leber-Yang",
     {"Kopfschmerz an den Schläfen", "Pochender, pulsierender Kopfschmerz", "Schwindel mit Gesichtsröte und Reizbarkeit", "Tinnitus, laut und plötzlich (wie ein Pfeifton)", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Schleim-Hitze in der Lunge",
     {"Husten mit gelbem Auswurf", "Auswurf gelb und zäh", "Zunge rot mit gelbem Belag", "Puls schlüpfrig und schnell"},
     exTopThree, exTopThree},
    {"Feuchte Hitze in der Blase",
     {"Unterbauchschmerz mit Harndrang und Brennen", "Trübes Wasserlassen wie Reiswasser", "Zunge rot mit gelbem Belag", "Puls schlüpfrig und schnell"},
     exFirst, exFirst},
    {"Herz-Yang-Mangel",
     {"Herzklopfen mit Atemnot und kalten Gliedern", "Kalte Hände", "Spontanes Schwitzen am Tag", "Beklemmungsgefühl in der Herzgegend", "Strahlend weißes (bleiches) Gesicht", "Zunge blass und feucht", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Kollaps des Herz-Yang",
     {"Kalter, perlender Schweiß", "Kalte Extremitäten", "Bläulich-violette Lippen", "Flache, schwache Atmung", "Ohnmacht, mit kaltem Schweiß", "Puls zart und kaum tastbar (Wei)"},
     exFirst, exFirst},
    {"Herz-Yin-Mangel",
     {"Herzklopfen mit Nachtschweiß", "Schlafstörung mit Nachtschweiß und Hitzegefühl", "Innere Unruhe, Rastlosigkeit", "Trockener Mund und Rachen", "Zungenspitze rot", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Herz-Feuer",
     {"Herzrasen mit Hitzegefühl", "Zungengeschwüre", "Bitterer Mundgeschmack", "Durst", "Spärlicher, dunkler Urin", "Zungenspitze rot", "Puls schnell und voll"},
     exFirst, exFirst},
    {"Schleim-Feuer stört das Herz",
     {"Manisches Verhalten, Toben", "Geistige Verwirrung", "Herzklopfen mit bitterem Geschmack und Unruhe", "Schlaflosigkeit, kann überhaupt nicht schlafen", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"},
     exTopThree, exTopThree},
    {"Herz-Blut-Stase",
     {"Stechender Schmerz in der Herzgegend", "Herzschmerz, ausstrahlend in den linken Arm", "Herzklopfen (Palpitationen)", "Bläuliche Fingernägel", "Zunge violett", "Puls geknotet (Jie), langsam mit unregelmäßigen Aussetzern"},
     exFirst, exFirst},
    {"Schleim verschleiert das Herz",
     {"Verwirrtheit mit Schleimrasseln", "Murmeln vor sich hin", "Teilnahmslosigkeit, Rückzug", "Rasselnde Atmung, Schleim im Hals", "Belag klebrig weiß", "Puls schlüpfrig (Hua)"},
     exFirst, exFirst},
    {"Herz-Qi-Stagnation",
     {"Druckgefühl in der Brust bei Kummer, mit Seufzen", "Herzklopfen (Palpitationen)", "Oberflächliche Atmung mit Seufzen", "Niedergeschlagenheit, depressive Verstimmung", "Kalte Hände"},
     exTopThree, exTopThree},
    {"Leber-Blut-Stase",
     {"Tastbare Bauchmassen, fix", "Stechender Schmerz im Hypochondrium", "Menstruationsblut dunkel mit Klumpen", "Stechender Menstruationsschmerz mit Klumpen, besser nach deren Abgang", "Violette Zungenränder", "Puls rau (Se)"},
     exTopThree, exTopThree},
    {"Leber-Feuer",
     {"Kopfschmerz an den Schläfen", "Rote, brennende Augen", "Zornausbrüche", "Bitterer Mundgeschmack", "Tinnitus, laut und plötzlich (wie ein Pfeifton)", "Zungenränder rot", "Puls drahtig und schnell"},
     exFirst, exFirst},
    {"Leber-Blut-Mangel",
     {"Verschwommenes Sehen", "Nachtblindheit", "Taubheit der Hände", "Brüchige Fingernägel", "Schwache Menstruationsblutung", "Zunge blass", "Puls dünn (Xi)"},
     exTopThree, exTopThree},
    {"Leber-Yin-Mangel",
     {"Trockene Augen", "Verschwommenes Sehen", "Schwindel", "Hitzegefühl der fünf Zentren (Handflächen, Fußsohlen, Brust)", "Zunge rot ohne Belag", "Puls drahtig und dünn"},
     exFirst, exFirst},
    {"Feuchte Hitze in Leber und Gallenblase",
     {"Gelbe Skleren", "Brennender Schmerz im rechten Hypochondrium", "Bitterer Mundgeschmack", "Juckreiz im Genitalbereich", "Ausfluss gelb, übelriechend", "Belag gelb und klebrig", "Puls drahtig und schlüpfrig"},
     exFirst, exFirst},
    {"Leber-Yang wandelt sich in Wind",
     {"Tremor (Zittern)", "Schwindel, plötzlich, mit Taubheit der Glieder", "Kopfschmerz an den Schläfen", "Verwaschene Sprache", "Zunge weicht zu einer Seite ab", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Extreme Hitze erzeugt Wind",
     {"Hohes Fieber ohne Frösteln", "Fieber mit Krämpfen der Extremitäten", "Opisthotonus (Überstreckung des Rückens)", "Starrer Blick, Augen nach oben gedreht", "Zunge dunkelrot (karmesinrot)", "Puls drahtig und schnell"},
     exFirst, exFirst},
    {"Leber-Blut-Mangel erzeugt Wind",
     {"Tremor (Zittern)", "Taubheit und Kribbeln der Glieder", "Zucken der Augenlider", "Verschwommenes Sehen", "Zunge blass", "Puls dünn (Xi)"},
     exFirst, exFirst},
    {"Kälte stagniert in der Leber-Leitbahn",
     {"Kälte und Zusammenziehen des Skrotums", "Ziehender Schmerz im Unterbauch, ausstrahlend in die Hoden", "Kolikartiger Bauchschmerz durch Kälte", "Zunge blass und feucht", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Gestautes Leber-Qi wandelt sich in Hitze",
     {"Spannungsgefühl im Hypochondrium", "Reizbarkeit", "Bitterer Mundgeschmack", "Hitzegefühl im Gesicht und Kopf", "Verkürzter Zyklus (Periode zu früh)", "Zungenränder rot", "Puls drahtig und schnell"},
     exFirst, exFirst},
    {"Lungen-Yin-Mangel",
     {"Trockener Husten ohne Auswurf", "Trockener Hals, schlimmer am Abend", "Heiserkeit, chronisch", "Nachtschweiß", "Gerötete Wangenknochen", "Zunge rot ohne Belag", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Trockenheit der Lunge",
     {"Trockener Husten ohne Auswurf", "Trockene Nase", "Trockener Mund und Rachen", "Trockene Haut", "Belag trocken"},
     exTopThree, exTopThree},
    {"Wind-Hitze befällt die Lunge",
     {"Fieber mit leichter Kälteaversion (Fieber überwiegt)", "Husten, akut mit Fieber und Halsschmerzen", "Halsschmerzen, akut mit Rötung", "Verstopfte Nase mit gelbem Sekret", "Durst", "Puls oberflächlich und schnell"},
     exTopThree, exTopThree},
    {"Schleim-Feuchtigkeit in der Lunge",
     {"Husten mit reichlich Auswurf", "Auswurf weiß, reichlich und leicht abzuhusten", "Engegefühl in der Brust", "Husten, morgens schlimmer", "Belag klebrig weiß", "Puls schlüpfrig (Hua)"},
     exTopThree, exTopThree},
    {"Wind-Wasser befällt die Lunge",
     {"Ödeme, die plötzlich am Kopf beginnen", "Ödeme im Gesicht und an den Augenlidern", "Kälteaversion mit Fieber (Frösteln überwiegt)", "Husten, akut mit Frösteln", "Spärlicher Urin", "Puls oberflächlich (Fu)"},
     exFirst, exFirst},
    {"Fülle-Hitze in der Lunge",
     {"Husten mit Hitzegefühl und rotem Gesicht", "Keuchende Atmung mit Nasenflügelatmung", "Hohes Fieber ohne Frösteln", "Starker Durst auf kalte Getränke", "Brustschmerz beim Husten", "Zunge rot mit gelbem Belag", "Puls schnell und voll"},
     exFirst, exFirst},
    {"Kälte-Schleim in der Lunge",
     {"Auswurf weiß und dünnflüssig", "Husten, schlimmer bei Kälte, besser durch Wärme", "Asthmaanfall durch Kälte", "Kalte Hände", "Belag klebrig weiß", "Puls schlüpfrig (Hua)"},
     exFirst, exFirst},
    {"Schleim-Flüssigkeit verlegt die Lunge",
     {"Auswurf schaumig", "Auswurf, klar, wässrig und schaumig", "Atemnot, im Liegen schlimmer", "Plätschergeräusche im Magen", "Belag sehr feucht, nass", "Puls schlüpfrig (Hua)"},
     exFirst, exFirst},
    {"Wind-Trockenheit befällt die Lunge",
     {"Trockener Husten ohne Auswurf", "Trockenheit von Haut, Mund und Nase im Herbst", "Husten, trocken, im Herbst", "Kratzen im Hals bei Erkältung", "Puls oberflächlich (Fu)"},
     exFirst, exFirst},
    {"Magen-Qi-Mangel",
     {"Dumpfer Oberbauchschmerz, besser nach dem Essen", "Appetitlosigkeit", "Müdigkeit morgens beim Aufstehen", "Fader Geschmack, Geschmacksverlust", "Zunge blass", "Puls leer (Xu)"},
     exFirst, exFirst},
    {"Magen-Yin-Mangel",
     {"Hunger ohne Lust zu essen", "Oberbauchschmerz, nachts schlimmer", "Durst mit Wunsch, in kleinen Schlucken zu trinken", "Trockener Mund und Rachen", "Belag fehlend oder abgeschält", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Kälte befällt den Magen",
     {"Plötzlicher, heftiger Oberbauchschmerz durch Kälte", "Erbrechen von klarem Wasser", "Verlangen nach warmen Speisen", "Kein Durst, Vorliebe für warme Getränke", "Dicker weißer Belag", "Puls gespannt (Jin)"},
     exFirst, exFirst},
    {"Nahrungsretention im Magen",
     {"Völlegefühl im Oberbauch nach dem Essen", "Aufstoßen mit fauligem Geruch", "Saures Erbrechen", "Abneigung gegen Essen", "Belag schmierig, faulig", "Puls schlüpfrig (Hua)"},
     exFirst, exFirst},
    {"Rebellierendes Magen-Qi",
     {"Übelkeit", "Erbrechen kurz nach dem Essen", "Aufstoßen", "Schluckauf, laut und kräftig", "Völlegefühl, besser nach Aufstoßen"},
     exFirst, exFirst},
    {"Leere-Kälte im Magen",
     {"Epigastrischer Schmerz, besser durch Druck und Wärme", "Erbrechen von klarem Wasser", "Kalte Extremitäten", "Verlangen nach warmen Speisen", "Zunge blass und feucht", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Blut-Stase im Magen",
     {"Stechender, fixer Oberbauchschmerz", "Epigastrischer Schmerz, schlimmer bei Druck", "Erbrechen von Blut", "Schwarzer, teerartiger Stuhl", "Zunge violett", "Puls rau (Se)"},
     exFirst, exFirst},
    {"Schleim-Feuer im Magen",
     {"Brennender Schmerz im Oberbauch", "Oberbauchschmerz mit Erbrechen von Schleim", "Mundgeruch", "Verstopfung mit Mundgeruch und Durst", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"},
     exFirst, exFirst},
    {"Feuchte Hitze im Magen",
     {"Brennen und Druck im Oberbauch mit klebrigem Geschmack", "Völlegefühl im Oberbauch", "Übelkeit", "Durst ohne Verlangen zu trinken", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"},
     exTopThree, exTopThree},
    {"Milz-Yang-Mangel",
     {"Chronischer Durchfall mit Kälte der Glieder", "Dumpfer Bauchschmerz, besser durch Wärme und Druck", "Kalte Extremitäten", "Ödeme der Beine, eindrückbar", "Zunge blass und feucht", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Absinken des Milz-Qi",
     {"Senkungsgefühl im Unterbauch", "Analprolaps", "Senkung der Gebärmutter", "Durchfall mit Erschöpfung und Senkungsgefühl", "Puls schwach (Ruo)"},
     exFirst, exFirst},
    {"Milz hält das Blut nicht",
     {"Neigung zu blauen Flecken", "Purpura, blass und wiederkehrend", "Blutungen mit Müdigkeit und Blässe", "Starke Menstruationsblutung", "Zunge blass", "Puls dünn (Xi)"},
     exFirst, exFirst},
    {"Kälte-Feuchtigkeit befällt die Milz",
     {"Bauchfülle mit Erbrechen und Durchfall ohne Durst", "Kälte- und Schweregefühl des ganzen Körpers", "Klebriges Gefühl im Mund", "Dumpfer Kopfschmerz mit Schweregefühl (wie eingewickelt)", "Belag klebrig weiß", "Puls weich (Ru)"},
     exFirst, exFirst},
    {"Feuchte Hitze befällt die Milz",
     {"Völlegefühl im Oberbauch", "Durchfall mit Brennen am After", "Gelblicher, klebriger Schweiß", "Gelbes Gesicht (Gelbsucht), leuchtend", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"},
     exFirst, exFirst},
    {"Milz-Yin-Mangel",
     {"Appetitlosigkeit mit trockenem Mund und wenig Durst", "Magerkeit", "Trockene, rissige Lippen", "Verstopfung mit trockenem, hartem Stuhl", "Belag fehlend oder abgeschält", "Puls dünn (Xi)"},
     exTopThree, exTopThree},
    {"Nieren-Qi nicht gefestigt",
     {"Nachträufeln nach dem Wasserlassen", "Harninkontinenz", "Samenverlust ohne Träume", "Schwäche der Lenden und Knie", "Häufiges, reichliches, klares Wasserlassen", "Puls in der Nierenposition schwach"},
     exFirst, exFirst},
    {"Nieren-Jing-Mangel",
     {"Verzögerte Entwicklung bei Kindern", "Verspätetes Laufen und Sprechen", "Vorzeitiges Ergrauen der Haare", "Gedächtnisschwäche im Alter", "Dumpfer Zahnschmerz, lockere Zähne", "Unfruchtbarkeit des Mannes"},
     exFirst, exFirst},
    {"Niere empfängt das Qi nicht",
     {"Atemnot, Einatmen fällt schwer", "Husten mit Harninkontinenz", "Husten mit Atemnot, schlimmer bei Anstrengung", "Kalte Extremitäten", "Puls in der Nierenposition schwach"},
     exFirst, exFirst},
    {"Nieren-Yang-Mangel mit Überfließen von Wasser",
     {"Ödeme der Beine, eindrückbar", "Spärlicher Urin mit Ödemen", "Kälte der Lenden und der Beine", "Herzklopfen mit Ödemen", "Zunge geschwollen und blass", "Puls tief (Chen)"},
     exTopThree, exTopThree},
    {"Nieren-Yin-Mangel mit Leere-Feuer",
     {"Gerötete Wangenknochen", "Hitzegefühl am Nachmittag", "Nachtschweiß", "Gesteigerte Libido", "Samenverlust im Schlaf mit Träumen", "Zunge rot ohne Belag", "Puls dünn und schnell"},
     exTopThree, exTopThree},
    {"Feuchte Kälte in der Blase",
     {"Wasserlassen erschwert, Schweregefühl im Unterbauch", "Trüber Urin", "Häufiger Harndrang mit wenig Urin", "Belag klebrig weiß", "Puls schlüpfrig (Hua)"},
     exFirst, exFirst},
    {"Leere-Kälte der Blase",
     {"Häufiges, reichliches, klares Wasserlassen", "Bettnässen", "Urin blass und reichlich bei Kälte", "Kälte der Lenden und der Beine", "Zunge blass und feucht", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Feuchte Hitze im Dickdarm",
     {"Durchfall mit Schleim und Blut", "Durchfall mit Tenesmus", "Durchfall mit Brennen am After", "Durchfall mit übelriechendem Stuhl", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"},
     exTopThree, exTopThree},
    {"Hitze im Dickdarm",
     {"Verstopfung mit trockenem, hartem Stuhl", "Brennen am After", "Trockener Mund und Rachen", "Spärlicher, dunkler Urin", "Belag gelb, trocken und dick", "Puls schnell und voll"},
     exFirst, exFirst},
    {"Trockenheit des Dickdarms",
     {"Stuhl wie Ziegenkot, trocken und kleine Kugeln", "Verstopfung im Alter", "Verstopfung nach der Geburt", "Magerkeit", "Zunge blass und trocken", "Puls dünn (Xi)"},
     exTopThree, exTopThree},
    {"Kälte befällt den Dickdarm",
     {"Kolikartiger Bauchschmerz durch Kälte", "Bauchschmerz nach Unterkühlung oder kaltem Essen", "Wässriger Durchfall", "Kälte im Unterbauch", "Dicker weißer Belag", "Puls gespannt (Jin)"},
     exFirst, exFirst},
    {"Volle Hitze im Dünndarm",
     {"Brennen beim Wasserlassen", "Blut im Urin", "Zungengeschwüre", "Unruhegefühl in der Brust", "Zungenspitze rot", "Puls schnell und voll"},
     exTopThree, exTopThree},
    {"Qi-Schmerz im Dünndarm",
     {"Ziehender Schmerz im Unterbauch, ausstrahlend in die Hoden", "Darmgeräusche (Borborygmen)", "Viele Blähungen (Flatulenz)", "Bauchschmerz, besser nach Stuhlgang", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Leere-Kälte des Dünndarms",
     {"Dumpfer Bauchschmerz, besser durch Wärme und Druck", "Darmgeräusche (Borborygmen)", "Urin blass und reichlich bei Kälte", "Durchfall mit unverdauten Nahrungsresten", "Zunge blass", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Qi-Blockade im Dünndarm",
     {"Bauchschmerz mit Erbrechen und fehlendem Windabgang", "Blähungen, Aufgetriebenheit des Bauches", "Verstopfung ohne Stuhldrang über mehrere Tage", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Feuchte Hitze in der Gallenblase",
     {"Kolikartiger Schmerz im rechten Oberbauch", "Gelbe Skleren", "Abneigung gegen fettes Essen", "Übelkeit nach fettem Essen mit Völlegefühl", "Bitterer Mundgeschmack", "Puls drahtig und schlüpfrig"},
     exFirst, exFirst},
    {"Gallenblasen-Qi-Mangel",
     {"Entscheidungsschwäche, Zaghaftigkeit", "Schreckhaftigkeit", "Schüchternheit, fehlendes Selbstvertrauen", "Erwachen mit Schreck", "Puls schwach (Ruo)"},
     exFirst, exFirst},
    {"Schleim-Hitze stört die Gallenblase",
     {"Schlafstörung mit Unruhe, bitterem Geschmack und Übelkeit", "Schreckhaftigkeit", "Bitterer Mundgeschmack", "Schwindel mit Übelkeit und Schweregefühl im Kopf", "Belag gelb und klebrig", "Puls drahtig und schlüpfrig"},
     exFirst, exFirst},
    {"Yin-Mangel",
     {"Nachtschweiß", "Hitzegefühl der fünf Zentren (Handflächen, Fußsohlen, Brust)", "Hitzegefühl am Nachmittag", "Trockener Mund in der Nacht", "Zunge rot ohne Belag", "Puls dünn und schnell"},
     exTopThree, exTopThree},
    {"Yang-Mangel",
     {"Kälteempfindlichkeit, bessert sich durch Wärme", "Ständig kalte Hände und Füße", "Müdigkeit mit Kälteempfindlichkeit", "Kein Durst, Vorliebe für warme Getränke", "Häufiges, reichliches, klares Wasserlassen", "Zunge blass und feucht", "Puls tief (Chen)"},
     exRanked, exRanked},
    {"Yang-Kollaps",
     {"Kalter, perlender Schweiß", "Kalte Extremitäten", "Flache, schwache Atmung", "Plötzlicher Bewusstseinsverlust", "Puls zart und kaum tastbar (Wei)"},
     exTopThree, exTopThree},
    {"Yin-Kollaps",
     {"Öliger Schweiß bei Erschöpfung", "Starker Schweißausbruch beim Kollaps", "Durst", "Rote, trockene Lippen", "Puls beschleunigt (Ji)"},
     exTopThree, exFirst},
    {"Außen-Kälte-Syndrom",
     {"Kälteaversion mit Fieber (Frösteln überwiegt)", "Kein Schwitzen trotz Fieber", "Muskelschmerzen am ganzen Körper", "Kopfschmerz im Nacken und Hinterkopf", "Dünner weißer Belag", "Puls oberflächlich und gespannt"},
     exTopThree, exTopThree},
    {"Blut-Mangel",
     {"Blasses, glanzloses Gesicht", "Blasse Lippen", "Leichter Schwindel beim Aufstehen", "Taubheit der Hände", "Zunge blass", "Puls dünn (Xi)"},
     exTopThree, exTopThree},
    {"Blut-Stase",
     {"Dunkle, violette Hautflecken", "Stechender Gelenkschmerz, nachts schlimmer", "Tastbare Bauchmassen, fix", "Violette Flecken auf der Zunge", "Puls rau (Se)"},
     exFirst, exFirst},
    {"Blut-Hitze",
     {"Blutflecken unter der Haut (Petechien)", "Nasenbluten", "Blutungen mit dunkelrotem, reichlichem Blut", "Rote, heiße Hautausschläge", "Zunge dunkelrot (karmesinrot)", "Puls schnell (Shu)"},
     exFirst, exFirst},
    {"Qi-Mangel",
     {"Müdigkeit, Erschöpfung", "Schwache, leise Stimme", "Spontanes Schwitzen am Tag", "Schwitzen bei geringster Anstrengung", "Puls leer (Xu)"},
     exTopThree, exTopThree},
    {"Qi-Stagnation",
     {"Völlegefühl, besser nach Aufstoßen", "Wandernder Schmerz in den Flanken", "Stimmungsschwankungen", "Häufiges Seufzen", "Puls drahtig (Xian)"},
     exTopThree, exTopThree},
    {"Innerer Wind",
     {"Tremor (Zittern)", "Krampfanfälle", "Schwindel mit Drehgefühl", "Tics, unwillkürliche Bewegungen", "Zunge zittert", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Sommerhitze",
     {"Fieber durch Sommerhitze", "Erschöpfung bei Hitze im Sommer", "Starkes Schwitzen mit Hitze und Durst", "Fieber und Erschöpfung nach Aufenthalt in der Hitze", "Puls groß und kraftlos"},
     exFirst, exFirst},
    {"Sommerhitze-Feuchtigkeit",
     {"Fieber mit Schweregefühl und Übelkeit im Sommer", "Wässriger Durchfall im Sommer", "Schweregefühl des Körpers", "Belag gelb und klebrig", "Puls weich (Ru)"},
     exFirst, exFirst},
    {"Wind-Feuchtigkeit",
     {"Gelenkschmerz, schlimmer bei feuchtem Wetter", "Wandernde Gelenkschmerzen", "Schweregefühl des Körpers", "Steife Gelenke am Morgen", "Puls weich (Ru)"},
     exTopThree, exTopThree},
    {"Hitze-Toxin",
     {"Furunkel und Abszesse", "Eiter auf den Mandeln", "Fieber mit Halsschwellung und Eiterbildung", "Entzündete, eitrige Wunden", "Zunge rot mit gelbem Belag", "Puls schnell und voll"},
     exTopThree, exFirst},
    {"Schleim-Qi-Knoten",
     {"Kloßgefühl im Hals (Pflaumenkerngefühl)", "Schwellung am Hals (Kropf)", "Geschwollene Lymphknoten, weich und verschieblich", "Knoten in der Brust", "Häufiges Seufzen", "Puls drahtig und schlüpfrig"},
     exFirst, exFirst},
    {"Wind-Schleim",
     {"Schwindel mit Übelkeit und Schweregefühl im Kopf", "Taubheit und Kribbeln der Glieder", "Verwaschene Sprache", "Rasselnde Atmung, Schleim im Hals", "Zunge weicht zu einer Seite ab", "Puls drahtig und schlüpfrig"},
     exTopThree, exTopThree},
    {"Wind-Bi (wanderndes Bi)",
     {"Wandernde Gelenkschmerzen", "Armschmerzen, wandernd, wechselnd in der Lage", "Puls oberflächlich (Fu)"},
     exFirst, exFirst},
    {"Kälte-Bi (schmerzhaftes Bi)",
     {"Heftiger, fixer Gelenkschmerz, besser durch Wärme", "Gelenkschmerz, schlimmer bei Kälte", "Steife Gelenke, schlimmer bei Kälte, besser durch Wärme", "Puls gespannt (Jin)"},
     exTopThree, exTopThree},
    {"Feuchtigkeits-Bi (fixiertes Bi)",
     {"Gelenkschmerz mit Schwellung und Schweregefühl", "Gelenkschmerz, schlimmer bei feuchtem Wetter", "Schwellung der Gelenke, mit Schweregefühl, schlimmer bei feuchtem Wetter", "Taubheit der Haut", "Belag klebrig weiß", "Puls weich (Ru)"},
     exFirst, exFirst},
    {"Hitze-Bi",
     {"Heiße, rote, geschwollene Gelenke", "Gelenkschmerz, besser durch Kälte", "Fieber", "Durst", "Zunge rot mit gelbem Belag", "Puls schlüpfrig und schnell"},
     exTopThree, exTopThree},
    {"Wei-Syndrom",
     {"Schwäche und Lähmung der Beine ohne Schmerz", "Muskelschwund", "Schwäche der Beine mit Muskelschwund", "Kraftlosigkeit der Glieder"},
     exTopThree, exTopThree},
    {"Wind befällt die Leitbahnen des Gesichts",
     {"Einseitige Gesichtslähmung", "Zucken der Gesichtsmuskeln", "Gesichtsschmerz, plötzlich durch Kälte", "Tränenfluss im Wind", "Puls oberflächlich (Fu)"},
     exFirst, exFirst},
    {"Störung des Lenkergefäßes (Du Mai)",
     {"Steifigkeit der Wirbelsäule", "Schmerz und Steifigkeit entlang der Wirbelsäule", "Opisthotonus (Überstreckung des Rückens)", "Kopfschmerz im Nacken und Hinterkopf", "Krampfanfälle"},
     exFirst, exFirst},
    {"Störung des Chong Mai",
     {"Aufsteigendes Qi vom Unterbauch zur Brust", "Engegefühl in der Brust", "Unregelmäßiger Zyklus", "Unfruchtbarkeit der Frau", "Brustspannen vor der Menstruation"},
     exFirst, exFirst},
    {"Störung des Dai Mai",
     {"Gürtelförmiges Schweregefühl um die Taille", "Kältegefühl der Taille wie im Wasser sitzend", "Ausfluss weiß, dick und klebrig", "Lendenschmerz mit Schweregefühl, schlimmer bei feuchtem Wetter"},
     exFirst, exFirst},
    {"Störung des Konzeptionsgefäßes (Ren Mai)",
     {"Schmerz und Spannung entlang der Mittellinie von Bauch und Brust", "Tastbare Verhärtungen im Unterleib (Myome)", "Unfruchtbarkeit der Frau", "Habitueller Abort"},
     exFirst, exFirst},
    {"Taiyang-Syndrom mit Kälte-Befall",
     {"Kälteaversion mit Fieber (Frösteln überwiegt)", "Kein Schwitzen trotz Fieber", "Nackensteifigkeit mit Kopfschmerz und Frösteln", "Muskelschmerzen am ganzen Körper", "Puls oberflächlich und gespannt"},
     exTopThree, exTopThree},
    {"Taiyang-Syndrom mit Wind-Befall",
     {"Leichtes Schwitzen mit Fieber und Windempfindlichkeit", "Nackensteifigkeit mit Kopfschmerz und Frösteln", "Niesen", "Puls oberflächlich und langsam"},
     exFirst, exFirst},
    {"Yangming-Leitbahn-Syndrom",
     {"Hohes Fieber ohne Frösteln", "Starkes Schwitzen mit Hitze und Durst", "Starker Durst auf kalte Getränke", "Rotes Gesicht", "Puls flutend (Hong)"},
     exTopThree, exTopThree},
    {"Yangming-Organ-Syndrom",
     {"Fieber, das am Nachmittag ansteigt (Gezeitenfieber)", "Hartes, druckschmerzhaftes Abdomen mit Verstopfung", "Delirium mit hohem Fieber und heißem Körper", "Belag gelb, trocken und dick", "Puls voll (Shi)"},
     exTopThree, exTopThree},
    {"Shaoyang-Syndrom",
     {"Wechsel von Frösteln und Fieber", "Bitterer Mundgeschmack", "Trockener Mund und Rachen", "Spannungsgefühl im Hypochondrium", "Übelkeit", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Taiyin-Syndrom",
     {"Bauchfülle mit Erbrechen und Durchfall ohne Durst", "Dumpfer Bauchschmerz, besser durch Wärme und Druck", "Kein Durst, Vorliebe für warme Getränke", "Appetitlosigkeit", "Puls tief (Chen)"},
     exTopThree, exTopThree},
    {"Shaoyin-Syndrom mit Kälte",
     {"Kälte der Glieder mit Verlangen, sich zusammenzurollen", "Verlangen, sich hinzulegen", "Durchfall mit unverdauten Nahrungsresten", "Frösteln, das sich durch Zudecken nicht bessert", "Puls zart und kaum tastbar (Wei)"},
     exFirst, exFirst},
    {"Shaoyin-Syndrom mit Hitze",
     {"Trockener Mund und Rachen mit Unruhe und Schlaflosigkeit", "Innere Unruhe, Rastlosigkeit", "Zungenspitze rot", "Puls dünn und schnell"},
     exTopThree, exTopThree},
    {"Jueyin-Syndrom",
     {"Hunger ohne Lust zu essen, mit zum Herzen aufsteigendem Hitzegefühl", "Wechsel von kalten Gliedern und Hitzegefühl bei fieberhafter Erkrankung", "Kalte Extremitäten", "Erbrechen kurz nach dem Essen"},
     exFirst, exFirst},
    {"Wei-Schicht-Syndrom",
     {"Fieber mit leichter Kälteaversion (Fieber überwiegt)", "Kratzen im Hals bei Erkältung", "Leichtes Schwitzen mit Fieber und Windempfindlichkeit", "Puls oberflächlich und schnell"},
     exTopThree, exTopThree},
    {"Qi-Schicht-Syndrom",
     {"Hohes Fieber ohne Frösteln", "Starker Durst auf kalte Getränke", "Starkes Schwitzen mit Hitze und Durst", "Belag gelb", "Puls flutend (Hong)"},
     exTopThree, exTopThree},
    {"Ying-Schicht-Syndrom",
     {"Fieber, in der Nacht stärker", "Fieber mit Unruhe und Durst, Zunge dunkelrot", "Fieber mit Fleckenausschlag der Haut", "Zunge dunkelrot (karmesinrot)", "Puls dünn und schnell"},
     exTopThree, exTopThree},
    {"Hitze dringt in das Perikard",
     {"Fieber mit Bewusstseinstrübung", "Delirium mit hohem Fieber und heißem Körper", "Kalte Extremitäten mit Hitze im Rumpf und Durst", "Zunge dunkelrot (karmesinrot)", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Hitze in der Xue-Schicht bewegt das Blut",
     {"Fieber mit Bluterbrechen oder Nasenbluten", "Blutflecken unter der Haut (Petechien)", "Fieber, in der Nacht stärker", "Zunge dunkelrot (karmesinrot)", "Puls schnell (Shu)"},
     exTopThree, exTopThree},
    {"Leere-Wind in der Xue-Schicht",
     {"Zuckende Finger und Zehen nach langem Fieber", "Restfieber nach langer Erkrankung", "Zunge dunkelrot (karmesinrot)", "Belag fehlend oder abgeschält", "Puls dünn und schnell"},
     exTopThree, exTopThree},
    {"Leber-Qi attackiert die Milz",
     {"Bauchschmerz mit Durchfall, ausgelöst durch Stress", "Wechsel von Durchfall und Verstopfung", "Reizbarkeit", "Blähungen, Aufgetriebenheit des Bauches", "Puls drahtig (Xian)"},
     exTopThree, exTopThree},
    {"Leber-Qi attackiert den Magen",
     {"Oberbauchschmerz, ausstrahlend in die Rippen", "Saures Aufstoßen", "Übelkeit", "Reizbarkeit", "Puls drahtig (Xian)"},
     exFirst, exTopThree},
    {"Leber-Feuer attackiert die Lunge",
     {"Husten mit Schmerz in den Flanken", "Husten, schlimmer bei Ärger", "Auswurf mit Blutspuren", "Reizbarkeit", "Puls drahtig und schnell"},
     exFirst, exFirst},
    {"Herz und Niere nicht in Harmonie",
     {"Schlafstörung mit Schwindel und Ohrensausen", "Herzklopfen mit Unruhe und Schlafstörung", "Samenverlust im Schlaf mit Träumen", "Schwäche der Lenden und Knie", "Nachtschweiß", "Zungenspitze rot", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Herz-Blut- und Milz-Qi-Mangel",
     {"Schlafstörung nach Sorgen und Grübeln", "Herzklopfen mit Schwindel und Gesichtsblässe", "Appetitlosigkeit", "Müdigkeit, Erschöpfung", "Weiche, breiige Stühle", "Zunge blass", "Puls dünn (Xi)"},
     exFirst, exFirst},
    {"Lungen- und Nieren-Yin-Mangel",
     {"Trockener Husten, schlimmer abends", "Auswurf mit Blutspuren", "Nachtschweiß", "Schwäche der Lenden und Knie", "Zunge rot ohne Belag", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Milz- und Nieren-Yang-Mangel",
     {"Durchfall am frühen Morgen (Hahnenschrei-Durchfall)", "Kälte der Lenden und der Beine", "Ödeme der Beine, eindrückbar", "Appetitlosigkeit", "Kalte Extremitäten", "Zunge blass und feucht", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Leber- und Nieren-Yin-Mangel",
     {"Trockene Augen", "Schwindel mit Ohrgeräuschen", "Schwäche der Lenden und Knie", "Nachtschweiß", "Zunge rot ohne Belag", "Puls drahtig und dünn"},
     exFirst, exFirst},
    {"Lungen- und Milz-Qi-Mangel",
     {"Schwacher Husten", "Auswurf weiß und dünnflüssig", "Kraftlosigkeit mit Appetitlosigkeit und weichem Stuhl", "Kurzatmigkeit und Müdigkeit beim Sprechen", "Puls leer (Xu)"},
     exTopThree, exFirst},
    {"Herz- und Lungen-Qi-Mangel",
     {"Herzklopfen mit Kurzatmigkeit und schwacher Stimme", "Schwacher Husten", "Spontanes Schwitzen am Tag", "Kurzatmigkeit bei Anstrengung", "Puls schwach (Ruo)"},
     exFirst, exFirst},
    {"Herz- und Nieren-Yang-Mangel",
     {"Herzklopfen mit Ödemen", "Ödeme der Beine, eindrückbar", "Kalte Extremitäten", "Spärlicher Urin mit Ödemen", "Bläulich-violette Lippen", "Puls tief (Chen)"},
     exFirst, exFirst},
    {"Herz- und Leber-Blut-Mangel",
     {"Herzklopfen mit Schwindel und Gesichtsblässe", "Verschwommenes Sehen", "Taubheit der Hände", "Unruhiger Schlaf mit vielen Träumen", "Schwache Menstruationsblutung", "Puls dünn (Xi)"},
     exFirst, exFirst},
    {"Perikard-Qi-Stagnation",
     {"Druckgefühl in der Brust bei Kummer, mit Seufzen", "Engegefühl in der Brust", "Herzklopfen (Palpitationen)", "Niedergeschlagenheit, depressive Verstimmung", "Schwellung in der Achsel"},
     exFirst, exFirst},
    {"Perikard-Blut-Stase",
     {"Stechender Schmerz in der Herzgegend", "Brustschmerzen, nachts schlimmer", "Herzschmerz, ausstrahlend in den linken Arm", "Bläulich-violette Lippen", "Puls rau (Se)"},
     exTopThree, exTopThree},
    {"Schleim-Hitze im Perikard",
     {"Unruhegefühl in der Brust", "Herzklopfen mit bitterem Geschmack und Unruhe", "Rasselnde Atmung, Schleim im Hals", "Belag gelb und klebrig", "Puls schlüpfrig und schnell"},
     exFirst, exFirst},
    {"Qi-Stagnation im Dreifachen Erwärmer",
     {"Völlegefühl in Brust, Oberbauch und Unterbauch zugleich", "Wandernder Schmerz in den Flanken", "Spannungsschmerz im Unterbauch", "Wasserlassen erschwert, Schweregefühl im Unterbauch", "Puls drahtig (Xian)"},
     exFirst, exFirst},
    {"Gestörte Wasserwege des Dreifachen Erwärmers",
     {"Ödeme am ganzen Körper", "Spärlicher Urin mit Ödemen", "Harnverhalt", "Kurzatmigkeit, mit Ödemen", "Belag sehr feucht, nass"},
     exFirst, exFirst},
    {"Hitze im Oberen Erwärmer",
     {"Fieber mit leichter Kälteaversion (Fieber überwiegt)", "Husten, akut mit Fieber und Halsschmerzen", "Fieber mit Bewusstseinstrübung", "Zungenspitze rot", "Puls oberflächlich und schnell"},
     exFirst, exFirst},
    {"Hitze im Mittleren Erwärmer (Yangming)",
     {"Hohes Fieber ohne Frösteln", "Fieber, das am Nachmittag ansteigt (Gezeitenfieber)", "Hartes, druckschmerzhaftes Abdomen mit Verstopfung", "Belag gelb, trocken und dick", "Puls flutend (Hong)"},
     exFirst, exFirst},
    {"Feuchte Hitze im Mittleren Erwärmer",
     {"Anhaltendes Fieber, das durch Schwitzen nicht sinkt", "Niedriges Fieber am Nachmittag", "Schweregefühl des Körpers", "Hautausschläge mit Bläschen", "Durst ohne Verlangen zu trinken", "Belag gelb und klebrig", "Puls weich (Ru)"},
     exFirst, exFirst},
    {"Hitze im Unteren Erwärmer schädigt das Yin",
     {"Restfieber nach langer Erkrankung", "Hitzegefühl der fünf Zentren (Handflächen, Fußsohlen, Brust)", "Zuckende Finger und Zehen nach langem Fieber", "Allmählich zunehmende Schwerhörigkeit", "Zunge dunkelrot (karmesinrot)", "Puls dünn und schnell"},
     exFirst, exFirst},
    {"Störung des Yin Qiao Mai",
     {"Schläfrigkeit am Tag", "Augen fallen ständig zu, Lider wie Blei", "Beininnenseite verkrampft, außen schlaff", "Krampfanfälle vorwiegend in der Nacht"},
     exFirst, exFirst},
    {"Störung des Yang Qiao Mai",
     {"Schlaflosigkeit, kann überhaupt nicht schlafen", "Augen lassen sich nachts nicht schließen", "Beinaußenseite verkrampft, innen schlaff", "Krampfanfälle vorwiegend am Tag"},
     exFirst, exFirst},
    {"Störung des Yin Wei Mai",
     {"Herzschmerz mit Angst und Schwermut", "Beklemmungsgefühl in der Herzgegend", "Ängstlichkeit", "Mangel an Willenskraft", "Albträume"},
     exFirst, exFirst},
    {"Störung des Yang Wei Mai",
     {"Wechsel von Frösteln und Fieber", "Schmerzen an der Außenseite von Armen und Beinen mit Frösteln und Fieber", "Kopfschmerz an einer Kopfseite", "Schmerz und Steifigkeit von Nacken und Schultern"},
     exFirst, exFirst},
};

// The delivered catalog, read once; the ranking only reads it.
TRankingDatabase &Delivered()
{
    // A function-local static is built on the first call only, and C++ makes that first
    // initialization thread-safe. All tests in the process then share one database object, opened
    // from KeloData.db in the directory given by KELO_STANDARDDATEN_DIR. The unique_ptr destroys
    // it at program exit.
    static std::unique_ptr<TRankingDatabase> Database =
        std::make_unique<TRankingDatabase>(QDir(QStringLiteral(KELO_STANDARDDATEN_DIR)).filePath(QStringLiteral("KeloData.db")));
    // Callers get a reference and never own the database; it outlives every test.
    return *Database;
}

// The place of the expected pattern in the ranking (1 = first), 0 when absent.
int PlaceOf(const TextbookPicture &Picture, TSortOrder Order = soHaeufigkeit, QStringList *Missing = nullptr,
            std::string *Leaders = nullptr)
{
    // Collects the symptom IDs, ranks them in the requested order, optionally records the three
    // leading rows, then searches for the picture's pattern. Missing and Leaders are appended to,
    // never cleared, so callers pass fresh containers.
    TRankingDatabase &Database = Delivered();
    // The IDs stay in the same order as the texts in the picture. An unknown text contributes a 0
    // here rather than being dropped.
    QList<int> IDs;
    for (const char *Text : Picture.Symptoms) {
        // The lookup is by exact UTF-8 text. The table's umlauts and punctuation must match the
        // catalog as stored.
        const int ID = Database.SymptomID(QString::fromUtf8(Text));
        // Only a lookup that returns 0 counts as missing, and only when the caller asked for the
        // list. The ranking runs either way, so a test can report both the missing text and the
        // resulting place in one pass.
        if (ID == 0 && Missing)
            *Missing << QString::fromUtf8(Text);
        // The zero is appended as well, so Rank receives exactly as many IDs as the picture has
        // texts.
        IDs << ID;
    }
    // The order argument is the only thing that differs between the frequency and the specificity
    // evaluation. Both use the same IDs.
    const std::vector<TRankedDiagnosis> Rows = Database.Rank(IDs, Order);
    // Leaders becomes at most three entries of the form count, "x", space, row text, separated by
    // ", ". The count is always the row's Haeufigkeit, even when the rows are ordered by
    // specificity. Two rows with 4 and 3 give "4x <first>, 3x <second>". No rows give an empty
    // string.
    if (Leaders)
        for (size_t i = 0; i < Rows.size() && i < 3; ++i)
            *Leaders += (i ? ", " : "") + std::to_string(Rows[i].Haeufigkeit) + "x " + Rows[i].Text.toStdString();
    // A linear scan; the first row whose text equals the pattern decides the place. The place is
    // the row index plus one, so a pattern in the third row (index 2) yields 3: enough for
    // exTopThree, not for exFirst.
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Text == QString::fromUtf8(Picture.Pattern))
            return int(i) + 1;
    // 0 means the pattern is not among the ranked rows at all. Meets fails every expectation for
    // it.
    return 0;
}

// Turns an expectation and a place into pass or fail. Place 0 (not ranked) fails all three
// expectations, because each case requires at least place 1.
bool Meets(TExpected Expected, int Place)
{
    switch (Expected) {
    // Only the very first place passes; a tie that puts another pattern's row first makes this
    // fail.
    case exFirst: return Place == 1;
    // Places 1, 2 and 3 pass; 0 and anything from 4 on fail.
    case exTopThree: return Place >= 1 && Place <= 3;
    // Any place at all passes, however low the pattern ranks.
    case exRanked: return Place >= 1;
    }
    // Reached only for a value outside the three enumerators. Such a value fails rather than
    // passing silently.
    return false;
}

// Supplies the wording of HoldTheirPlaceInBothOrders' failure message, which reads as "<pattern>
// must be <text> by frequency, is at place N".
const char *ExpectedText(TExpected Expected)
{
    switch (Expected) {
    case exFirst: return "first";
    case exTopThree: return "among the first three";
    case exRanked: return "listed";
    }
    // Paired with the fallback in Meets; an out-of-range expectation shows up as "?" in the
    // message.
    return "?";
}

// An empty fixture. It only fixes the parameter type, so that TEST_P can call GetParam() for the
// current table row and INSTANTIATE_TEST_SUITE_P can feed it the Pictures array.
class TextbookPictures : public ::testing::TestWithParam<TextbookPicture>
{
};

// Every picture names symptoms and a pattern the catalog holds, and its
// pattern is ranked at all; where it stands is reported.
TEST_P(TextbookPictures, NameCatalogEntriesAndRankThePattern)
{
    const TextbookPicture &Picture = GetParam();
    // ASSERT stops this test instance at once when the pattern is not a catalog term. Ranking a
    // picture whose pattern can never match would only add a second, less telling failure.
    ASSERT_NE(Delivered().TermID(QString::fromUtf8(Picture.Pattern)), 0) << Picture.Pattern << " is no catalog term";
    QStringList Missing;
    std::string Leaders;
    // The frequency order is used for the reported place. Missing and Leaders are filled in the
    // same call, so the messages below describe exactly the ranking that produced Place.
    const int Place = PlaceOf(Picture, soHaeufigkeit, &Missing, &Leaders);
    // This is an EXPECT, not an ASSERT. A picture with unknown symptom texts still goes on to the
    // place check, and both problems are reported together.
    EXPECT_TRUE(Missing.isEmpty()) << "not in the symptom catalog: " << Missing.join(QStringLiteral("; ")).toStdString();
    // Only "ranked at all" is required here. The stricter per-order expectations are checked in
    // HoldTheirPlaceInBothOrders.
    EXPECT_GT(Place, 0) << Picture.Pattern << " is not indicated at all; leading: " << Leaders;
    // RecordProperty writes the place into googletest's XML or JSON report for this test instance,
    // so the place of every picture can be read from the report without parsing console output.
    RecordProperty("Place", Place);
    // Printed for every picture that passed the term check, including those that failed an EXPECT
    // above. A place of 0 appears here as "[ place 0 ]".
    std::cout << "[ place " << Place << " ] " << Picture.Pattern << " — leading: " << Leaders << "\n";
}

// The place each picture holds by frequency and by specificity.
TEST_P(TextbookPictures, HoldTheirPlaceInBothOrders)
{
    const TextbookPicture &Picture = GetParam();
    // Two pairs, deduced by class template argument deduction, fed through a braced initializer
    // list and unpacked with structured bindings. The frequency order is checked first, then
    // specificity, each against its own expectation from the row.
    for (const auto &[Order, Expected] : {std::pair{soHaeufigkeit, Picture.ByHaeufigkeit},
                                          std::pair{soSpezifitaet, Picture.BySpezifitaet}}) {
        // A new Leaders string for each order, because PlaceOf appends to it. Reusing one would
        // mix the leaders of both orders in the second message.
        std::string Leaders;
        // No missing list is requested here; unknown symptom texts are already reported by
        // NameCatalogEntriesAndRankThePattern.
        const int Place = PlaceOf(Picture, Order, nullptr, &Leaders);
        // An EXPECT, so a miss in the frequency order still lets the specificity order be checked
        // and reported in the same run.
        EXPECT_TRUE(Meets(Expected, Place))
            << Picture.Pattern << " must be " << ExpectedText(Expected) << " by "
            << (Order == soHaeufigkeit ? "frequency" : "specificity") << ", is at place " << Place
            << "; leading: " << Leaders;
    }
}

// Creates one instance of each TEST_P for every element of Pictures under the prefix Delivered,
// with test names produced by KeloTest::PrintedName().
INSTANTIATE_TEST_SUITE_P(Delivered, TextbookPictures, ::testing::ValuesIn(Pictures), KeloTest::PrintedName());

// An aggregate over all pictures in the frequency order only. Places 1 and 2 count as hits;
// everything else is a miss, including place 0, which is reported as "at place 0". This tolerates
// the individual misses that the per-picture tests flag.
TEST(TextbookRanking, TheExpectedPatternIsFirstOrSecondInEightOfTenPictures)
{
    // Counted across the whole table; each picture adds at most one hit.
    int Hits = 0;
    // Every miss adds one indented line, so the failure message lists every picture that fell
    // below second place together with its leaders.
    std::string Misses;
    for (const TextbookPicture &Picture : Pictures) {
        std::string Leaders;
        // Leaders is recreated per picture inside the loop, because PlaceOf appends to it.
        const int Place = PlaceOf(Picture, soHaeufigkeit, nullptr, &Leaders);
        if (Place == 1 || Place == 2)
            ++Hits;
        else
            Misses += std::string("\n  ") + Picture.Pattern + " at place " + std::to_string(Place) + "; leading: " + Leaders;
    }
    // std::size on the array gives its element count. It is cast to int so the integer arithmetic
    // below stays signed.
    const int Count = int(std::size(Pictures));
    // Checks Hits / Count ≥ 0.8 without division: with 120 pictures, Count * 8 is 960, so at least
    // 96 hits are needed, since 96 * 10 = 960.
    EXPECT_GE(Hits * 10, Count * 8) << Hits << " of " << Count << " pictures lead with their pattern; missed:" << Misses;
}

// The evaluation is only worth its figures with enough pictures of enough
// different patterns.
TEST(TextbookRanking, CoversAHundredPicturesOfSixtyPatterns)
{
    // The set drops repeated pattern names, so a pattern appearing in two pictures adds two rows
    // but only one distinct pattern.
    QSet<QString> Patterns;
    for (const TextbookPicture &Picture : Pictures)
        Patterns.insert(QString::fromUtf8(Picture.Pattern));
    // std::size returns an unsigned size, and 100u keeps both sides of the comparison unsigned.
    EXPECT_GE(std::size(Pictures), 100u);
    // Compares the number of distinct pattern names, not pictures; more rows of the same patterns
    // do not help meet this bound.
    EXPECT_GE(Patterns.size(), 60);
}

// The table of the evaluation: first place and first three for both orders,
// printed for the reader and recorded for the test report.
TEST(TextbookRanking, ReportsFirstAndFirstThreeForBothOrders)
{
    // A local aggregate holding one order's label, its sort order, and its two counters. The
    // default member initializers start both counters at zero, since the initializers below give
    // only the name and the order.
    struct TRates
    {
        // The label printed in the table. It is kept apart from the report property keys, which
        // are written without umlauts.
        const char *Name;
        TSortOrder Order;
        // Pictures whose pattern is ranked first in this order.
        int First = 0;
        // Pictures whose pattern is ranked at places 1 to 3 in this order; it always includes the
        // pictures counted in First.
        int FirstThree = 0;
    } Rates[] = {{"Häufigkeit", soHaeufigkeit}, {"Spezifität", soSpezifitaet}};
    // The same count is used for both orders, as every picture is ranked once per order.
    const int Count = int(std::size(Pictures));
    // Each order ranks the whole table again over the one shared database. After the table line is
    // printed, the order must keep its pattern among the first three for at least 95 percent of
    // pictures: with 100 pictures, 95 * 100 ≥ 100 * 95 passes and 94 fails.
    for (TRates &Rate : Rates) {
        for (const TextbookPicture &Picture : Pictures) {
            // No missing list and no leaders; only the place counts here.
            const int Place = PlaceOf(Picture, Rate.Order);
            // The comparison is a bool, which adds 1 for a first place and 0 otherwise.
            Rate.First += Place == 1;
            // Place 0 is excluded by the lower bound, so an unranked pattern never counts toward
            // the first three.
            Rate.FirstThree += Place >= 1 && Place <= 3;
        }
        // One line per order. The counts are shown with their share computed in floating point, so
        // 57 of 60 prints as 95.0 %. The name is left-justified in an 11-character field to line
        // up the two rows.
        std::printf("[ textbook ] %-11s first %3d of %d (%5.1f %%), first three %3d of %d (%5.1f %%)\n", Rate.Name,
                    Rate.First, Count, 100.0 * Rate.First / Count, Rate.FirstThree, Count,
                    100.0 * Rate.FirstThree / Count);
        // The keys "Haeufigkeit_top1" and "Spezifitaet_top1" name the first-place counts in the
        // test report, alongside the per-picture "Place" properties.
        RecordProperty(std::string(Rate.Order == soHaeufigkeit ? "Haeufigkeit" : "Spezifitaet") + "_top1", Rate.First);
        // The matching "_top3" keys carry the first-three counts, one pair per order.
        RecordProperty(std::string(Rate.Order == soHaeufigkeit ? "Haeufigkeit" : "Spezifitaet") + "_top3",
                       Rate.FirstThree);
        // Nearly every picture has its pattern among the first three.
        EXPECT_GE(Rate.FirstThree * 100, Count * 95) << Rate.Name;
    }
}

} // namespace
