// Textbook symptom pictures ranked over the delivered catalog: each picture
// is a handful of signs, tongue and pulse as a textbook describes the pattern,
// written with the symptom texts of the delivered catalog. The expected
// pattern should lead the list by frequency, or come second.
//
// The table may grow; a picture whose pattern is missed points at the
// catalog's links, not at the ranking.
#include "clinical/ranking/TCMRanking.h"

#include "tests/support/CaseNames.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct TextbookPicture
{
    const char *Pattern;
    std::vector<const char *> Symptoms;
};

void PrintTo(const TextbookPicture &Picture, std::ostream *Out)
{
    *Out << Picture.Pattern;
}

const TextbookPicture Pictures[] = {
    {"Milz-Qi-Mangel",
     {"Kraftlosigkeit mit Appetitlosigkeit und weichem Stuhl", "Müdigkeit nach dem Essen",
      "Blähungen, Aufgetriebenheit des Bauches", "Zunge geschwollen, mit Zahneindrücken", "Puls leer (Xu)"}},
    {"Leber-Qi-Stagnation",
     {"Häufiges Seufzen", "Wandernder Schmerz in den Flanken", "Reizbarkeit", "Schlafstörung nach Ärger",
      "Puls drahtig (Xian)"}},
    {"Nieren-Yang-Mangel",
     {"Lendenschmerz mit Kälte, besser durch Wärme", "Schwäche der Lenden und Knie",
      "Durchfall am frühen Morgen (Hahnenschrei-Durchfall)", "Kälte der Lenden und der Beine",
      "Zunge blass und feucht", "Puls tief (Chen)"}},
    {"Nieren-Yin-Mangel",
     {"Schwäche der Lenden und Knie", "Nachtschweiß", "Schwindel mit Ohrgeräuschen", "Trockener Mund in der Nacht",
      "Zunge rot ohne Belag", "Puls dünn und schnell"}},
    {"Herz-Blut-Mangel",
     {"Herzklopfen mit Schwindel und Gesichtsblässe", "Schlafstörung mit Herzklopfen und Vergesslichkeit",
      "Blasse Lippen", "Zunge dünn und blass", "Puls dünn (Xi)"}},
    {"Herz-Qi-Mangel",
     {"Herzklopfen bei Anstrengung", "Kurzatmigkeit bei Anstrengung", "Spontanes Schwitzen am Tag",
      "Blasses, glanzloses Gesicht", "Puls leer (Xu)"}},
    {"Lungen-Qi-Mangel",
     {"Schwacher Husten", "Kurzatmigkeit und Müdigkeit beim Sprechen", "Spontanes Schwitzen am Tag",
      "Auswurf weiß und dünnflüssig", "Puls in der Lungenposition schwach"}},
    {"Wind-Kälte befällt die Lunge",
     {"Husten, akut mit Frösteln", "Auswurf weiß und dünnflüssig", "Kein Schwitzen trotz Fieber",
      "Nackensteifigkeit mit Kopfschmerz und Frösteln", "Puls oberflächlich und gespannt"}},
    {"Magen-Feuer",
     {"Oberbauchschmerz mit Durst und Verlangen nach Kaltem", "Starker Durst auf kalte Getränke", "Sodbrennen",
      "Verstopfung mit Mundgeruch und Durst", "Zunge rot mit gelbem Belag", "Puls schnell und voll"}},
    {"Aufsteigendes Leber-Yang",
     {"Kopfschmerz an den Schläfen", "Pochender, pulsierender Kopfschmerz", "Schwindel mit Gesichtsröte und Reizbarkeit",
      "Tinnitus, laut und plötzlich (wie ein Pfeifton)", "Puls drahtig (Xian)"}},
    {"Schleim-Hitze in der Lunge",
     {"Husten mit gelbem Auswurf", "Auswurf gelb und zäh", "Zunge rot mit gelbem Belag",
      "Puls schlüpfrig und schnell"}},
    {"Feuchte Hitze in der Blase",
     {"Unterbauchschmerz mit Harndrang und Brennen", "Trübes Wasserlassen wie Reiswasser",
      "Zunge rot mit gelbem Belag", "Puls schlüpfrig und schnell"}},
};

// The delivered catalog, read once; the ranking only reads it.
TRankingDatabase &Delivered()
{
    static std::unique_ptr<TRankingDatabase> Database =
        std::make_unique<TRankingDatabase>(QDir(QStringLiteral(KELO_STANDARDDATEN_DIR)).filePath(QStringLiteral("KeloData.db")));
    return *Database;
}

// The place of the expected pattern in the ranking (1 = first), 0 when absent.
int PlaceOf(const TextbookPicture &Picture, QStringList *Missing = nullptr, std::string *Leaders = nullptr)
{
    TRankingDatabase &Database = Delivered();
    QList<int> IDs;
    for (const char *Text : Picture.Symptoms) {
        const int ID = Database.SymptomID(QString::fromUtf8(Text));
        if (ID == 0 && Missing)
            *Missing << QString::fromUtf8(Text);
        IDs << ID;
    }
    const std::vector<TRankedDiagnosis> Rows = Database.Rank(IDs, soHaeufigkeit);
    if (Leaders)
        for (size_t i = 0; i < Rows.size() && i < 3; ++i)
            *Leaders += (i ? ", " : "") + std::to_string(Rows[i].Haeufigkeit) + "x " + Rows[i].Text.toStdString();
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Text == QString::fromUtf8(Picture.Pattern))
            return int(i) + 1;
    return 0;
}

class TextbookPictures : public ::testing::TestWithParam<TextbookPicture>
{
};

// Every picture names symptoms and a pattern the catalog holds, and its
// pattern is ranked at all; where it stands is reported.
TEST_P(TextbookPictures, NameCatalogEntriesAndRankThePattern)
{
    const TextbookPicture &Picture = GetParam();
    ASSERT_NE(Delivered().TermID(QString::fromUtf8(Picture.Pattern)), 0) << Picture.Pattern << " is no catalog term";
    QStringList Missing;
    std::string Leaders;
    const int Place = PlaceOf(Picture, &Missing, &Leaders);
    EXPECT_TRUE(Missing.isEmpty()) << "not in the symptom catalog: " << Missing.join(QStringLiteral("; ")).toStdString();
    EXPECT_GT(Place, 0) << Picture.Pattern << " is not indicated at all; leading: " << Leaders;
    RecordProperty("Place", Place);
    std::cout << "[ place " << Place << " ] " << Picture.Pattern << " — leading: " << Leaders << "\n";
}

INSTANTIATE_TEST_SUITE_P(Delivered, TextbookPictures, ::testing::ValuesIn(Pictures), KeloTest::PrintedName());

TEST(TextbookRanking, TheExpectedPatternIsFirstOrSecondInEightOfTenPictures)
{
    int Hits = 0;
    std::string Misses;
    for (const TextbookPicture &Picture : Pictures) {
        std::string Leaders;
        const int Place = PlaceOf(Picture, nullptr, &Leaders);
        if (Place == 1 || Place == 2)
            ++Hits;
        else
            Misses += std::string("\n  ") + Picture.Pattern + " at place " + std::to_string(Place) + "; leading: " + Leaders;
    }
    const int Count = int(std::size(Pictures));
    EXPECT_GE(Hits * 10, Count * 8) << Hits << " of " << Count << " pictures lead with their pattern; missed:" << Misses;
}

} // namespace
