/*
 * Checks three pieces of the knowledge module: how a link in a page is classified and routed to a
 * window, how words are folded for comparison, and how the full-text index ranks pages and builds
 * snippets. For links, VerweisArt classifies a URL against the page shown, and VerweisZiel turns
 * the result into a factory key, message key, ID and context using the two lookup functions of a
 * TKatalogNachschlag. VolltextFaltung is tested only by comparing the folded forms of word pairs.
 * TVolltextIndex takes pages through Hinzufuegen, and Suchen returns hits in rank order with
 * title, book, word, position, length and snippet.
 */
#include "core/KeloWindowMessages.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Seitenverweise.h"
#include "knowledge/Volltextsuche.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// --- where a link leads ---------------------------------------------------------------------

struct TLinkCase
{
    // The link as a page would contain it, read as UTF-8; percent escapes such as %C3%A4 or %20
    // are left in for VerweisArt to decode.
    const char *Link;
    TVerweisArt Art;
    // A nonzero key also makes the test require MK_INFORMATIONENDATA as message key, and zero
    // requires message key 0.
    int FactoryKey;   // 0: no window
    int ID;           // what the lookup answers
    // Compared with what the lookup wrote back; empty for every miss, because the lookups leave
    // Context untouched when they answer 0.
    const char *Context;
    const char *Ziel; // for pages and external links: the resolved target
};

// gtest prints a failing case by its link alone.
void PrintTo(const TLinkCase &Case, std::ostream *Out) { *Out << Case.Link; }

// The base for relative links: "Qi.html" resolves into the same Grundlagen folder, and
// "../Zunge/Belag.html" one folder up.
const char *const Page = "file:///praxis/DEU/TCM-Theorie/Grundlagen/YinYang.html";

// A catalog of two terms and two points, as the language database would answer.
TKatalogNachschlag TestNachschlag()
{
    TKatalogNachschlag N;
    // Only two exact texts are known; any other text, including one that merely contains "mdb",
    // answers 0.
    N.Begriff = [](const QString &Text, QString &Context) {
        const int ID = Text == QStringLiteral("Leber-Qi-Stagnation") ? 101
                       : Text == QStringLiteral("Nieren-Yang-Schwäche") ? 102
                                                                          : 0;
        // Context is set only on a hit, so a miss leaves the caller's empty string.
        if (ID)
            Context = Text;
        return ID;
    };
    N.Punkt = [](const QString &Kodierung, QString &Context) {
        // The codes contain a blank, so the %20 of a "punkt:" link must be decoded before this
        // lookup can match "Ma 36".
        const int ID = Kodierung == QStringLiteral("Ma 36") ? 36 : Kodierung == QStringLiteral("Le 3") ? 203 : 0;
        if (ID)
            Context = Kodierung;
        return ID;
    };
    return N;
}

// Empty fixture; gtest runs the test once per TLinkCase.
class LinkRouting : public ::testing::TestWithParam<TLinkCase>
{
};

TEST_P(LinkRouting, OpensTheWindowOfTheLinkWithItsRecord)
{
    const TLinkCase &Case = GetParam();
    // The page constant is pure ASCII, so reading it as Latin-1 gives the same text as UTF-8
    // would.
    const TVerweis Verweis = VerweisArt(QUrl(QString::fromUtf8(Case.Link)), QUrl(QString::fromLatin1(Page)));
    EXPECT_EQ(Verweis.Art, Case.Art);
    const TVerweisZiel Ziel = VerweisZiel(Verweis, TestNachschlag());
    EXPECT_EQ(Ziel.FactoryKey, Case.FactoryKey);
    EXPECT_EQ(Ziel.MessageKey, Case.FactoryKey ? MK_INFORMATIONENDATA : 0);
    EXPECT_EQ(Ziel.ID, Case.ID);
    EXPECT_EQ(Ziel.Context, QString::fromUtf8(Case.Context));
    // Only pages and external links give a target; the window cases pass nullptr and their
    // resolved URL is not checked.
    if (Case.Ziel) {
        EXPECT_EQ(Verweis.Ziel.toString(), QString::fromUtf8(Case.Ziel));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkRouting,
    ::testing::Values(
        // Catalog terms by their exact text, URL-encoded.
        TLinkCase{"tcm:Leber-Qi-Stagnation", TVerweisArt::vaTCMBegriff, MK_INFORMATIONENDATA, 101,
                  "Leber-Qi-Stagnation", nullptr},
        TLinkCase{"tcm:Nieren-Yang-Schw%C3%A4che", TVerweisArt::vaTCMBegriff, MK_INFORMATIONENDATA, 102,
                  "Nieren-Yang-Schwäche", nullptr},
        // A term no catalog knows opens an empty information window.
        TLinkCase{"tcm:Gibt-es-nicht", TVerweisArt::vaTCMBegriff, MK_INFORMATIONENDATA, 0, "", nullptr},
        // A term text that contains "mdb" is still a catalog link.
        TLinkCase{"tcm:Xmdb", TVerweisArt::vaTCMBegriff, MK_INFORMATIONENDATA, 0, "", nullptr},
        // Points by their code go to the point information, which answers 0x1A02 too.
        TLinkCase{"punkt:Ma%2036", TVerweisArt::vaPunkt, CW_PUNKTINFORMATIONEN, 36, "Ma 36", nullptr},
        TLinkCase{"punkt:Le%203", TVerweisArt::vaPunkt, CW_PUNKTINFORMATIONEN, 203, "Le 3", nullptr},
        TLinkCase{"punkt:XY%2099", TVerweisArt::vaPunkt, CW_PUNKTINFORMATIONEN, 0, "", nullptr},
        // The original form: "mdb" anywhere, the term after the last separator.
        TLinkCase{"file:///C:/Kelo/KeloLng.mdb/Leber-Qi-Stagnation", TVerweisArt::vaMdb, MK_INFORMATIONENDATA, 101,
                  "Leber-Qi-Stagnation", nullptr},
        TLinkCase{"kelo.mdb:Nieren-Yang-Schw%C3%A4che", TVerweisArt::vaMdb, MK_INFORMATIONENDATA, 102,
                  "Nieren-Yang-Schwäche", nullptr},
        // Pages stay in the page window, resolved against the page shown.
        TLinkCase{"Qi.html", TVerweisArt::vaSeite, 0, 0, "", "file:///praxis/DEU/TCM-Theorie/Grundlagen/Qi.html"},
        TLinkCase{"../Zunge/Belag.html#gelb", TVerweisArt::vaSeite, 0, 0, "",
                  "file:///praxis/DEU/TCM-Theorie/Zunge/Belag.html#gelb"},
        TLinkCase{"#abschnitt", TVerweisArt::vaSeite, 0, 0, "",
                  "file:///praxis/DEU/TCM-Theorie/Grundlagen/YinYang.html#abschnitt"},
        // Everything else goes to the desktop's browser (after asking).
        TLinkCase{"https://www.who.int/", TVerweisArt::vaExtern, 0, 0, "", "https://www.who.int/"},
        TLinkCase{"mailto:praxis@example.org", TVerweisArt::vaExtern, 0, 0, "", "mailto:praxis@example.org"}),
    KeloTest::PrintedName());

// --- folded words ---------------------------------------------------------------------------

struct TFoldCase
{
    // The two spellings, folded separately before comparison.
    const char *A;
    const char *B;
    // Whether the folded forms must be equal.
    bool Same;
};

// Prints a case as "A = B" or "A != B".
void PrintTo(const TFoldCase &Case, std::ostream *Out)
{
    *Out << Case.A << (Case.Same ? " = " : " != ") << Case.B;
}

class WordFolding : public ::testing::TestWithParam<TFoldCase>
{
};

TEST_P(WordFolding, FoldsUmlautsSharpSAndCase)
{
    const TFoldCase &Case = GetParam();
    // The cases require Ü, ue and plain U to fold alike (Übelkeit, uebelkeit and UBELKEIT all
    // match), ß to fold like ss, é like e, and letter case to vanish, while different words such
    // as Fuß and Fug stay apart.
    const QString A = VolltextFaltung(QString::fromUtf8(Case.A));
    const QString B = VolltextFaltung(QString::fromUtf8(Case.B));
    // On failure both folded forms are printed so the differing character can be seen.
    EXPECT_EQ(A == B, Case.Same) << A.toStdString() << " / " << B.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Words, WordFolding,
                         ::testing::Values(TFoldCase{"Übelkeit", "uebelkeit", true},
                                           TFoldCase{"Übelkeit", "UBELKEIT", true},
                                           TFoldCase{"uebelkeit", "UEBELKEIT", true},
                                           TFoldCase{"Fuß", "Fuss", true}, TFoldCase{"FUSS", "fuß", true},
                                           TFoldCase{"Ärger", "aerger", true}, TFoldCase{"Öl", "OEL", true},
                                           TFoldCase{"Café", "cafe", true}, TFoldCase{"Hitze", "HITZE", true},
                                           TFoldCase{"Hitze", "Kälte", false}, TFoldCase{"Fuß", "Fug", false},
                                           TFoldCase{"Magen", "Milz", false}),
                         KeloTest::PrintedName());

// --- ranking over a small set of pages --------------------------------------------------------

class FullTextSearch : public ::testing::Test
{
protected:
    // Each page is given as book, key (returned as Key), title and text; only book 0 is checked,
    // on the Magen page.
    FullTextSearch()
    {
        // "Übelkeit" twice in the text but not in the title.
        Index.Hinzufuegen({0, 10, QStringLiteral("Magen"),
                           QStringLiteral("Bei Rebellion des Magen-Qi kommt es zu Übelkeit und Erbrechen. "
                                          "Die Übelkeit ist morgens am stärksten.")});
        // "Übelkeit" in the title and once in the text.
        Index.Hinzufuegen({1, 20, QStringLiteral("Übelkeit"),
                           QStringLiteral("Die Übelkeit als Leitsymptom der Mitte.")});
        // "Übelkeit" once, spelled "Uebelkeit", next to "Leber", so a two-word query can match
        // here.
        Index.Hinzufuegen({0, 30, QStringLiteral("Leber"),
                           QStringLiteral("Eine Leber-Qi-Stagnation kann Uebelkeit verursachen, wenn die Leber den "
                                          "Magen angreift.")});
        // "Füße" and "Fuß" serve the sharp-s and word-beginning tests.
        Index.Hinzufuegen({0, 40, QStringLiteral("Kälte"),
                           QStringLiteral("Kalte Füße und ein kalter Fuß deuten auf Nieren-Yang-Schwäche.")});
        // Has no "Übelkeit", so "Übelkeit Navigator" matches no page.
        Index.Hinzufuegen({1, 50, QStringLiteral("Navigator"), QStringLiteral("Der Navigator öffnet die Module.")});
    }

    // Reduces hits to their keys, keeping the rank order Suchen returned.
    static std::vector<int> Keys(const std::vector<TVolltextTreffer> &Treffer)
    {
        std::vector<int> K;
        for (const TVolltextTreffer &T : Treffer)
            K.push_back(T.Key);
        return K;
    }

    TVolltextIndex Index;
};

TEST_F(FullTextSearch, RanksTitleHitsFirstThenFrequencyForEverySpelling)
{
    // 20 first for its title hit, then 10 with two text hits, then 30 with one hit spelled
    // "Uebelkeit".
    const std::vector<int> Expected{20, 10, 30};
    // Every spelling must fold to the same query and therefore give the same order.
    for (const char *Query : {"Übelkeit", "uebelkeit", "UBELKEIT", "ÜBELKEIT"})
        EXPECT_EQ(Keys(Index.Suchen(QString::fromUtf8(Query))), Expected) << Query;
}

TEST_F(FullTextSearch, NeedsEveryWordOfTheQuery)
{
    // Both words are required; only page 30 holds "Übelkeit" and "Leber".
    EXPECT_EQ(Keys(Index.Suchen(QStringLiteral("Übelkeit Leber"))), std::vector<int>{30});
    EXPECT_EQ(Keys(Index.Suchen(QStringLiteral("Übelkeit Navigator"))), std::vector<int>{});
    EXPECT_TRUE(Index.Suchen(QStringLiteral("Schwindel")).empty());
    // A query of blanks only finds nothing, not every page.
    EXPECT_TRUE(Index.Suchen(QStringLiteral("  ")).empty());
}

TEST_F(FullTextSearch, FindsSharpSAsDoubleSAndWordBeginnings)
{
    // "Fuss" meets "Fuß" (whole word) on the cold page; "Fü" begins "Füße".
    EXPECT_EQ(Keys(Index.Suchen(QStringLiteral("Fuss"))), std::vector<int>{40});
    EXPECT_EQ(Keys(Index.Suchen(QStringLiteral("FUSS"))), std::vector<int>{40});
    // "Stagnat" matches as the beginning of "Stagnation" inside "Leber-Qi-Stagnation".
    EXPECT_EQ(Keys(Index.Suchen(QStringLiteral("Stagnat"))), std::vector<int>{30});
}

TEST_F(FullTextSearch, GivesTitleSnippetAndThePlaceOfTheFirstHit)
{
    const std::vector<TVolltextTreffer> Treffer = Index.Suchen(QStringLiteral("uebelkeit"));
    // The same three hits as in the ranking test, in order 20, 10, 30, so index 1 is the Magen
    // page.
    ASSERT_EQ(Treffer.size(), 3u);
    const TVolltextTreffer &Magen = Treffer[1];
    EXPECT_EQ(Magen.Titel, QStringLiteral("Magen"));
    EXPECT_EQ(Magen.Buch, 0);
    // Wort is the spelling found in the text, not the query's "uebelkeit".
    EXPECT_EQ(Magen.Wort, QStringLiteral("Übelkeit"));
    // 39 is the first occurrence: "Bei " 4, "Rebellion " 10, "des " 4, "Magen-Qi " 9, "kommt " 6,
    // "es " 3 and "zu " 3 add up to 39; Laenge counts the 8 letters of "Übelkeit".
    EXPECT_EQ(Magen.Position, 39);
    EXPECT_EQ(Magen.Laenge, 8);
    EXPECT_TRUE(Magen.Ausschnitt.contains(QStringLiteral("zu Übelkeit und Erbrechen"))) << Magen.Ausschnitt.toStdString();
    // The snippet is cut at a word boundary before the hit, dropping "Bei Rebellion", and the
    // ellipsis marks the cut.
    EXPECT_TRUE(Magen.Ausschnitt.startsWith(QStringLiteral("… des Magen-Qi"))) << Magen.Ausschnitt.toStdString();
    // The third hit reports its own spelling "Uebelkeit".
    EXPECT_EQ(Treffer[2].Wort, QStringLiteral("Uebelkeit"));
}

TEST(FullTextSnippet, ShowsParagraphBreaksAndPicturesAsBlanks)
{
    TVolltextIndex Index;
    Index.Hinzufuegen({0, 1, QStringLiteral("Zunge"),
                       QStringLiteral("Belag\u2029Feuchte Hitze \uFFFC mit gelbem Belag")});
    const std::vector<TVolltextTreffer> Treffer = Index.Suchen(QStringLiteral("feuchte"));
    ASSERT_EQ(Treffer.size(), 1u);
    // The separator becomes one blank, and the picture with the blanks around it collapses to a
    // single blank; the short text needs no ellipsis.
    EXPECT_EQ(Treffer[0].Ausschnitt, QStringLiteral("Belag Feuchte Hitze mit gelbem Belag"));
}

TEST(FullTextSnippet, IsCutAtWordsAroundTheHitAndSaysSo)
{
    TVolltextIndex Index;
    // 40 times "Wort " is 200 characters before and after the hit.
    const QString Vorher = QStringLiteral("Wort ").repeated(40);
    Index.Hinzufuegen({0, 1, QStringLiteral("Lang"), Vorher + QStringLiteral("Herzfeuer ") + Vorher});
    const std::vector<TVolltextTreffer> Treffer = Index.Suchen(QStringLiteral("herzfeuer"));
    ASSERT_EQ(Treffer.size(), 1u);
    const QString &A = Treffer[0].Ausschnitt;
    EXPECT_TRUE(A.startsWith(QStringLiteral("… Wort"))) << A.toStdString();
    EXPECT_TRUE(A.endsWith(QStringLiteral("Wort …"))) << A.toStdString();
    EXPECT_TRUE(A.contains(QStringLiteral(" Herzfeuer "))) << A.toStdString();
    // Both ends are cut, keeping the snippet under 100 characters out of the 409 of the text.
    EXPECT_LT(A.size(), 100);
    // Position counts text characters from the start: the 200 of Vorher.
    EXPECT_EQ(Treffer[0].Position, Vorher.size());
}
} // namespace
