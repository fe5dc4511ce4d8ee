/*
 * Checks TSearchPatternMatcher and WholeMatch against tables of cases. "?" stands for one
 * character and "*" for any run of characters. The letters a-z are compared without case, while
 * every other character must be equal. The condition decides whether the pattern has to cover the
 * whole text (scEqual), its start (scStartingWith) or any part of it (scLike). Each WildcardCase
 * row builds a matcher from its pattern and condition and checks Matches on its text; each
 * FindCase row checks FindFrom, which gives the start and exclusive end of the first match
 * beginning at or after a position.
 */
#include "search/SearchPattern.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <string>
#include <vector>

namespace {

// One row of the WholeText and EveryLetter suites: pattern and text are null-terminated UTF-16
// strings held by pointer only, and Matches is the answer the matcher must give.
struct WildcardCase {
    const char16_t *Pattern;
    TSearchCondition Condition;
    const char16_t *Text;
    bool Matches;
};

// Lets gtest print a failing row readably; the strings pass through QString to reach UTF-8 for the
// stream.
void PrintTo(const WildcardCase &c, std::ostream *os)
{
    // Indexed by the condition's numeric value, so the names must stay in the order of the
    // enumeration's values.
    static const char *conditions[] = {"scLike", "scEqual", "scStartingWith"};
    *os << conditions[c.Condition] << " \"" << QString::fromUtf16(c.Pattern).toStdString() << "\" on \""
        << QString::fromUtf16(c.Text).toStdString() << '"';
}

class WildcardMatching : public ::testing::TestWithParam<WildcardCase>
{
};

TEST_P(WildcardMatching, DecidesWhetherTheTextFitsThePattern)
{
    const WildcardCase &c = GetParam();
    // A fresh matcher is built for every row, so nothing carries over from one case to the next.
    const TSearchPatternMatcher matcher(QString::fromUtf16(c.Pattern), c.Condition);
    EXPECT_EQ(matcher.Matches(QString::fromUtf16(c.Text)), c.Matches);
}

// Cases worth tracing: "*aa" on "aaa" holds because the star takes only the first "a", while
// "a*a*a" on "aa" fails because the pattern needs three letters. "?*" on "" fails because "?"
// needs one character even when "*" takes none. The lower-case umlaut spelling finds the
// capitalised text under scLike only because G and g fold; the all-capital spelling with SS does
// not.
INSTANTIATE_TEST_SUITE_P(
    WholeText, WildcardMatching,
    ::testing::Values(
        // a-z without case, in both directions
        WildcardCase{u"abc", scEqual, u"ABC", true}, WildcardCase{u"abc", scEqual, u"aBc", true},
        WildcardCase{u"ABC", scEqual, u"abc", true}, WildcardCase{u"abc", scEqual, u"abcd", false},
        WildcardCase{u"abcd", scEqual, u"abc", false},
        // "?" is exactly one character
        WildcardCase{u"a?c", scEqual, u"abc", true}, WildcardCase{u"a?c", scEqual, u"a-c", true},
        WildcardCase{u"a?c", scEqual, u"ac", false}, WildcardCase{u"?", scEqual, u"\u00e4", true},
        WildcardCase{u"?*", scEqual, u"", false},
        // "*" is any run, the empty one included, at either end and inside
        WildcardCase{u"a*c", scEqual, u"ac", true}, WildcardCase{u"a*c", scEqual, u"abbbc", true},
        WildcardCase{u"a*c", scEqual, u"abbbd", false}, WildcardCase{u"*ab", scEqual, u"cab", true},
        WildcardCase{u"*ab", scEqual, u"abc", false}, WildcardCase{u"ab*", scEqual, u"abc", true},
        WildcardCase{u"ab*", scEqual, u"cab", false}, WildcardCase{u"*b*", scEqual, u"abc", true},
        WildcardCase{u"*", scEqual, u"", true}, WildcardCase{u"**", scEqual, u"", true},
        WildcardCase{u"a**b", scEqual, u"ab", true}, WildcardCase{u"*a*b*c*", scEqual, u"xaybzc", true},
        WildcardCase{u"*a*b*c*", scEqual, u"xcybza", false}, WildcardCase{u"*aa", scEqual, u"aaa", true},
        WildcardCase{u"a*a*a", scEqual, u"aa", false},
        WildcardCase{u"Akupunktur*", scEqual, u"akupunkturpunkt", true},
        // the empty pattern
        WildcardCase{u"", scEqual, u"", true}, WildcardCase{u"", scEqual, u"x", false},
        WildcardCase{u"", scLike, u"", true}, WildcardCase{u"", scLike, u"abc", true},
        WildcardCase{u"", scStartingWith, u"", true},
        // umlauts and other letters outside a-z are compared exactly
        WildcardCase{u"\u00e4", scEqual, u"\u00c4", false}, WildcardCase{u"\u00c4", scEqual, u"\u00e4", false},
        WildcardCase{u"\u00e4", scEqual, u"\u00e4", true}, WildcardCase{u"a", scEqual, u"A", true},
        WildcardCase{u"\u00df", scEqual, u"SS", false}, WildcardCase{u"\u00e9", scEqual, u"\u00c9", false},
        WildcardCase{u"gr\u00f6\u00dfe", scLike, u"Relative Gr\u00f6\u00dfe", true},
        WildcardCase{u"GR\u00d6SSE", scLike, u"Relative Gr\u00f6\u00dfe", false},
        // other characters: no folding beyond a-z ("{" is "[" + 0x20, "`" is "@" + 0x20)
        WildcardCase{u"{", scEqual, u"[", false}, WildcardCase{u"`", scEqual, u"@", false},
        WildcardCase{u"[a]", scEqual, u"[A]", true}, WildcardCase{u"x.y", scEqual, u"xzy", false},
        WildcardCase{u"1-2", scEqual, u"1-2", true}, WildcardCase{u"ab", scLike, u"a b", false},
        // the three conditions
        WildcardCase{u"ab", scLike, u"xabyab", true}, WildcardCase{u"AB", scLike, u"xaby", true},
        WildcardCase{u"ab", scLike, u"ba", false}, WildcardCase{u"ab", scStartingWith, u"Abc", true},
        WildcardCase{u"ab", scStartingWith, u"cab", false}, WildcardCase{u"b?d", scLike, u"abcde", true},
        WildcardCase{u"b*e", scLike, u"abcde", true}, WildcardCase{u"e*b", scLike, u"abcde", false},
        // the last letter folds too
        WildcardCase{u"zunge", scLike, u"Zungenbelag", true}, WildcardCase{u"ZUNGE", scStartingWith, u"zungenbelag", true}), KeloTest::PrintedName());

// Every letter a-z matches its capital in both directions; the umlauts keep
// their case.
std::vector<WildcardCase> EveryLetterCases()
{
    // Static, so the one-letter strings stay alive after the function returns, since each row
    // keeps only pointers to them. Zero-initialised, so each string ends at its second element.
    // The slots from 26 on take the umlauts.
    static char16_t Single[2][26 + 6][2] = {};
    static const char16_t Umlauts[2][3] = {{u'\u00e4', u'\u00f6', u'\u00fc'}, {u'\u00c4', u'\u00d6', u'\u00dc'}};
    std::vector<WildcardCase> cases;
    // Each letter gives two rows, lower on upper and upper on lower, both expected to match: 52
    // rows.
    for (int i = 0; i < 26; ++i) {
        Single[0][i][0] = char16_t(u'a' + i);
        Single[1][i][0] = char16_t(u'A' + i);
        cases.push_back(WildcardCase{Single[0][i], scEqual, Single[1][i], true});
        cases.push_back(WildcardCase{Single[1][i], scEqual, Single[0][i], true});
    }
    // Each umlaut gives three rows: both case directions expected to fail and the letter against
    // itself expected to match, which adds 9 rows for 61 in all.
    for (int i = 0; i < 3; ++i) {
        Single[0][26 + i][0] = Umlauts[0][i];
        Single[1][26 + i][0] = Umlauts[1][i];
        cases.push_back(WildcardCase{Single[0][26 + i], scEqual, Single[1][26 + i], false});
        cases.push_back(WildcardCase{Single[1][26 + i], scEqual, Single[0][26 + i], false});
        cases.push_back(WildcardCase{Single[0][26 + i], scEqual, Single[0][26 + i], true});
    }
    return cases;
}

// gtest names may hold only ASCII letters, digits and underscores, so umlauts are spelt out;
// lower-case a-umlaut against its capital is named ae_on_Ae, and the two directions stay distinct.
std::string LetterCaseName(const ::testing::TestParamInfo<WildcardCase> &info)
{
    auto ascii = [](char16_t c) {
        switch (c) {
        case u'\u00e4': return std::string("ae");
        case u'\u00f6': return std::string("oe");
        case u'\u00fc': return std::string("ue");
        case u'\u00c4': return std::string("Ae");
        case u'\u00d6': return std::string("Oe");
        case u'\u00dc': return std::string("Ue");
        // Reached here only by a-z and A-Z, which fit in one char unchanged.
        default: return std::string(1, char(c));
        }
    };
    return ascii(info.param.Pattern[0]) + "_on_" + ascii(info.param.Text[0]);
}

INSTANTIATE_TEST_SUITE_P(EveryLetter, WildcardMatching, ::testing::ValuesIn(EveryLetterCases()), LetterCaseName);

struct FindCase {
    const char16_t *Pattern;
    TSearchCondition Condition;
    const char16_t *Text;
    int From;
    std::optional<TTextMatch> Expected;
};

void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.Pattern).toStdString() << "\" (" << int(c.Condition) << ") in \""
        << QString::fromUtf16(c.Text).toStdString() << "\" from " << c.From;
}

class FindingMatches : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(FindingMatches, FindsTheFirstMatchFromAPosition)
{
    const FindCase &c = GetParam();
    const TSearchPatternMatcher matcher(QString::fromUtf16(c.Pattern), c.Condition);
    EXPECT_EQ(matcher.FindFrom(QString::fromUtf16(c.Text), c.From), c.Expected);
}

// From 2 in "xabyab", the match at 1 begins too early, so the answer is {4, 6}. From 5, only "b"
// is left, so there is no match. The empty pattern from 3 gives the empty match at the very end,
// {3, 3}.
INSTANTIATE_TEST_SUITE_P(
    StartAndEnd, FindingMatches,
    ::testing::Values(FindCase{u"ab", scLike, u"xabyab", 0, TTextMatch{1, 3}},
                      FindCase{u"ab", scLike, u"xabyab", 2, TTextMatch{4, 6}},
                      FindCase{u"ab", scLike, u"xabyab", 5, std::nullopt},
                      // every "*" takes as little as it can
                      FindCase{u"a*c", scLike, u"xabcbc", 0, TTextMatch{1, 4}},
                      FindCase{u"*b", scLike, u"ab", 0, TTextMatch{0, 2}},
                      FindCase{u"", scLike, u"abc", 3, TTextMatch{3, 3}},
                      FindCase{u"ab", scStartingWith, u"abab", 0, TTextMatch{0, 2}},
                      // starting with / equal have their one match at the start only
                      FindCase{u"ab", scStartingWith, u"abab", 1, std::nullopt},
                      FindCase{u"b", scStartingWith, u"bb", 1, std::nullopt},
                      // a trailing "*" adds nothing to the shown match
                      FindCase{u"a*", scEqual, u"abc", 0, TTextMatch{0, 1}}), KeloTest::PrintedName());

// The match must begin at or before the position. From 3, the match at 4 is out of reach, leaving
// {1, 3}. From 0, no match begins that early.
TEST(WildcardMatching, BackwardSearchFindsTheLastMatchStartingUpToAPosition)
{
    const TSearchPatternMatcher matcher(QStringLiteral("ab"), scLike);
    EXPECT_EQ(matcher.FindBackFrom(u"xabyab", 6), (TTextMatch{4, 6}));
    EXPECT_EQ(matcher.FindBackFrom(u"xabyab", 3), (TTextMatch{1, 3}));
    EXPECT_EQ(matcher.FindBackFrom(u"xabyab", 0), std::nullopt);
}

// The pattern must cover the whole text. "lunge" alone fails on the longer text, while the stars
// around it let it sit anywhere, with its case folded.
TEST(WildcardMatching, WholeMatchComparesTheWholeTextFromItsFirstCharacter)
{
    EXPECT_TRUE(WholeMatch(QStringLiteral("*lunge*"), u"Qi-Mangel der Lunge"));
    EXPECT_TRUE(WholeMatch(QStringLiteral("qi*"), u"Qi-Mangel der Lunge"));
    EXPECT_FALSE(WholeMatch(QStringLiteral("lunge"), u"Qi-Mangel der Lunge"));
}

} // namespace
