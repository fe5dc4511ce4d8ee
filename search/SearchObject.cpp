/*
 * Provides the searchers' default behaviour. Each position call of TSearchObject, and the
 * SearchText and Count hooks, throws the missing-call error, which names the descendant's class.
 * TStringSearch keeps a place, a 1-based bookmark and the 0-based match bounds. It steps through
 * the matches that the engine's matcher finds in SearchText(), reading the text again on every
 * step. Next searches from one past the current start, and Prior from one before it. A failed
 * search in either direction lands past or before the text.
 */
#include "search/SearchObject.h"

#include "search/SearchEngine.h"
#include "search/SearchError.h"

TSearchObject::TSearchObject(TCustomSearchEngine *Sender, const TSearchItem & /*Item*/)
    : FSearchEngine(Sender)
{
}

TSearchObject::~TSearchObject() = default;

bool TSearchObject::Bof() const
{
    throw ESearchError::CreateMissingCall(this);
}

void TSearchObject::First()
{
    throw ESearchError::CreateMissingCall(this);
}

void TSearchObject::Prior()
{
    throw ESearchError::CreateMissingCall(this);
}

void TSearchObject::Next()
{
    throw ESearchError::CreateMissingCall(this);
}

void TSearchObject::Last()
{
    throw ESearchError::CreateMissingCall(this);
}

bool TSearchObject::Eof() const
{
    throw ESearchError::CreateMissingCall(this);
}

TSearchItem TSearchObject::Target() const
{
    throw ESearchError::CreateMissingCall(this);
}

QString TSearchObject::ClassName() const
{
    // typeid on *this gives the dynamic type, so the message names the actual descendant.
    return DemangledTypeName(typeid(*this));
}

QString TStringSearch::SearchText() const
{
    throw ESearchError::CreateMissingCall(this);
}

const TSearchPatternMatcher &TStringSearch::Matcher() const
{
    // Without an engine, the default matcher is an empty scLike pattern, which matches an empty
    // run at every position.
    static const TSearchPatternMatcher withoutEngine;
    return SearchEngine() ? SearchEngine()->PatternMatcher() : withoutEngine;
}

void TStringSearch::MoveBeforeText()
{
    FPlace = TPlace::BeforeText;
    FBookMark = FFirstMatch = FLastMatch = 0;
}

void TStringSearch::MovePastText(int length)
{
    FPlace = TPlace::PastText;
    FBookMark = length + 1;
    FFirstMatch = FLastMatch = 0;
}

void TStringSearch::MoveTo(const TTextMatch &match)
{
    FPlace = TPlace::AtPosition;
    FFirstMatch = match.First;
    FLastMatch = match.Last;
    FBookMark = match.First + 1;
}

void TStringSearch::SetBookmark(int bookmark)
{
    const int length = int(SearchText().size());
    // Example: with a text of length 5, bookmark 3 becomes the match {2,2}, and the next Next
    // searches from 3. Bookmark 0 moves before the text; bookmark 6 moves past it.
    if (bookmark < 1)
        MoveBeforeText();
    else if (bookmark > length)
        MovePastText(length);
    else
        MoveTo(TTextMatch{bookmark - 1, bookmark - 1});
}

void TStringSearch::First()
{
    MoveBeforeText();
    Next();
}

void TStringSearch::Last()
{
    MovePastText(int(SearchText().size()));
    Prior();
}

void TStringSearch::Next()
{
    const QString text = SearchText();
    const int length = int(text.size());
    // Once past the text, Next stays there; only First or SetBookmark leads back into it.
    if (FPlace == TPlace::PastText) {
        MovePastText(length);
        return;
    }
    // Matches may overlap: the next one may start one character after this one.
    const int from = FPlace == TPlace::BeforeText ? 0 : FFirstMatch + 1;
    if (const auto match = Matcher().FindFrom(text, from))
        MoveTo(*match);
    else
        MovePastText(length);
}

void TStringSearch::Prior()
{
    const QString text = SearchText();
    if (FPlace == TPlace::BeforeText) {
        MoveBeforeText();
        return;
    }
    // From past the text, the backward search starts at text.size(), so an empty match at the very
    // end can be found.
    const int upTo = FPlace == TPlace::PastText ? int(text.size()) : FFirstMatch - 1;
    // A match at 0 gives upTo -1; there is nothing earlier, so the searcher moves before the text.
    const auto match = upTo >= 0 ? Matcher().FindBackFrom(text, upTo) : std::nullopt;
    if (match)
        MoveTo(*match);
    else
        MoveBeforeText();
}

int TArraySearch::Count() const
{
    throw ESearchError::CreateMissingCall(this);
}
