/*
 * Tests a search engine that matches a pattern over a text through a searcher object, for the
 * like, equal and starting-with conditions. Each position case lists its matches as zero-based
 * start and exclusive end, and the matches found going backward must be the forward ones in
 * reverse. The bookmark tests walk the one-based bookmark through Bof and Eof, pick up a bookmark
 * that was set from outside and shrink the text while a search is under way. The last tests check
 * the error messages for operations a class does not provide and for a searcher made for an object
 * of another class.
 */
#include "SearchTestData.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

// Forward lists the matches in ascending order as "start-end", for example "1-3" for "ab" at index
// 1 of "xabyab".
struct PositionCase {
    const char16_t *Pattern;
    TSearchCondition Condition;
    const char16_t *Text;
    QStringList Forward;
};

void PrintTo(const PositionCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.Pattern).toStdString() << "\" (" << int(c.Condition) << ") in \""
        << QString::fromUtf16(c.Text).toStdString() << '"';
}

class StringSearchPositions : public ::testing::TestWithParam<PositionCase>
{
protected:
    void SetUp() override
    {
        const PositionCase &c = GetParam();
        Engine.SetSearchPattern(QString::fromUtf16(c.Pattern));
        Engine.SetSearchCondition(c.Condition);
        Text.Text = QString::fromUtf16(c.Text);
    }

    TCustomSearchEngine Engine;
    TestText Text;
};

TEST_P(StringSearchPositions, ForwardFromFirstVisitsEveryMatch)
{
    TestTextSearch searcher(&Engine, &Text);
    // Positions walks the searcher in the given direction and returns each match as "start-end".
    EXPECT_EQ(Positions(searcher, sdAscending), GetParam().Forward);
}

TEST_P(StringSearchPositions, BackwardFromLastVisitsTheSameMatchesInReverse)
{
    TestTextSearch searcher(&Engine, &Text);
    QStringList reversed = GetParam().Forward;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Positions(searcher, sdDescending), reversed);
}

// Worked example: "*b" in "ab" gives "0-2" and "1-2", because each start position yields a match
// that runs up to the b. The "AB" and "ä" rows show that matching ignores case, umlauts included.
INSTANTIATE_TEST_SUITE_P(
    Conditions, StringSearchPositions,
    ::testing::Values(PositionCase{u"ab", scLike, u"xabyab", {"1-3", "4-6"}},
                      PositionCase{u"AB", scLike, u"abAB", {"0-2", "2-4"}},
                      // matches overlap: the next one may start one character later
                      PositionCase{u"aa", scLike, u"aaaa", {"0-2", "1-3", "2-4"}},
                      PositionCase{u"?", scLike, u"ab", {"0-1", "1-2"}},
                      PositionCase{u"*b", scLike, u"ab", {"0-2", "1-2"}},
                      PositionCase{u"\u00e4", scLike, u"\u00c4x\u00e4", {"2-3"}},
                      PositionCase{u"q", scLike, u"xabyab", {}},
                      // an empty pattern matches at every position, the empty text included
                      PositionCase{u"", scLike, u"abc", {"0-0", "1-1", "2-2", "3-3"}},
                      PositionCase{u"", scLike, u"", {"0-0"}},
                      PositionCase{u"abc", scEqual, u"aBc", {"0-3"}},
                      PositionCase{u"abc", scEqual, u"abcd", {}},
                      PositionCase{u"*c", scEqual, u"cc", {"0-2"}},
                      PositionCase{u"", scEqual, u"", {"0-0"}},
                      // a text starts with the pattern once, however often it repeats
                      PositionCase{u"b", scStartingWith, u"bb", {"0-1"}},
                      PositionCase{u"ab", scStartingWith, u"Abc", {"0-2"}},
                      PositionCase{u"ab", scStartingWith, u"cab", {}}), KeloTest::PrintedName());

class StringSearchBookmark : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine.SetSearchPattern(QStringLiteral("ab"));
        Text.Text = QStringLiteral("xabyab");
    }

    TCustomSearchEngine Engine;
    TestText Text;
};

// The first match starts at index 1, so its bookmark is 2. At Eof the bookmark is 7, one past the
// six characters, and at Bof it is 0.
TEST_F(StringSearchBookmark, BookmarkIsTheOneBasedStartOfTheMatchAndMarksBothEnds)
{
    TestTextSearch searcher(&Engine, &Text);
    searcher.First();
    EXPECT_EQ(searcher.Bookmark(), 2);
    EXPECT_FALSE(searcher.Bof());
    searcher.Next();
    EXPECT_EQ(searcher.Bookmark(), 5);
    searcher.Next();
    EXPECT_TRUE(searcher.Eof());
    EXPECT_EQ(searcher.Bookmark(), 7);
    searcher.Prior();
    EXPECT_EQ(searcher.Bookmark(), 5);
    searcher.Prior();
    searcher.Prior();
    EXPECT_TRUE(searcher.Bof());
    EXPECT_EQ(searcher.Bookmark(), 0);
}

// Bookmark 3 points inside the first match, which runs from 1 to 3, so Next continues with the
// match at 4-6.
TEST_F(StringSearchBookmark, NextContinuesAfterABookmarkSetByADescendant)
{
    TestTextSearch searcher(&Engine, &Text);
    searcher.SetBookmark(3);
    searcher.Next();
    EXPECT_EQ(searcher.FirstMatch(), 4);
    EXPECT_EQ(searcher.LastMatch(), 6);
}

// After Last the text shrinks to "ab". Next then reports Eof instead of failing, and Prior finds
// the only match left, at 0.
TEST_F(StringSearchBookmark, TextThatShrankUnderTheSearcherEndsItInsteadOfFailing)
{
    TestTextSearch searcher(&Engine, &Text);
    searcher.Last();
    Text.Text = QStringLiteral("ab");
    searcher.Next();
    EXPECT_TRUE(searcher.Eof());
    searcher.Prior();
    EXPECT_EQ(searcher.FirstMatch(), 0);
}

class TextWithoutSearchText : public TStringSearch
{
public:
    using TStringSearch::TStringSearch;
    // Returns an empty search item, so First must raise the error naming this class.
    TSearchItem Target() const override { return {}; }
};

// Overrides nothing, so Eof must raise the missing-call error.
class ListWithoutCount : public TArraySearch
{
public:
    using TArraySearch::TArraySearch;
};

TEST(SearchObject, OperationsAClassDoesNotProvideRaiseTheMissingCallError)
{
    TCustomSearchEngine engine;
    TextWithoutSearchText text(&engine, {});
    ListWithoutCount list(&engine, {});
    TSearchObject bare(&engine, {});
    try {
        text.First();
        FAIL() << "no error";
    } catch (const ESearchError &error) {
        EXPECT_TRUE(error.message().endsWith(QStringLiteral("TextWithoutSearchText: Funktion oder Prozedur nicht implementiert")))
            << error.message().toStdString();
    }
    EXPECT_THROW(list.Eof(), ESearchError);
    EXPECT_THROW(bare.Target(), ESearchError);
    EXPECT_THROW(bare.Next(), ESearchError);
}

// The error must name both the searcher class and the class of the object it was given.
TEST(SearchObject, SearcherForAnObjectOfAnotherClassNamesBothClasses)
{
    TCustomSearchEngine engine;
    TestList list;
    try {
        TestTextSearch searcher(&engine, &list);
        FAIL() << "no error";
    } catch (const ESearchError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("TestTextSearch.Create: Die Klasse TestList ist nicht bekannt"));
    }
}

} // namespace
