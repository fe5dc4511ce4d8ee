#include "search/SearchPattern.h"

#include <algorithm>

namespace {

constexpr QChar AnyRun = u'*';
constexpr QChar AnyOne = u'?';

// Only a-z are folded: the practice's texts compare umlauts and other letters
// exactly, as the search has always done.
inline char16_t Fold(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// Whether piece (folded, with "?") fits the text at position at.
bool FitsAt(QStringView text, qsizetype at, const QString &piece)
{
    if (at < 0 || at + piece.size() > text.size())
        return false;
    const QChar *t = text.data() + at;
    const QChar *p = piece.constData();
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (p[i] != AnyOne && Fold(t[i].unicode()) != p[i].unicode())
            return false;
    }
    return true;
}

// The lowest position >= from where piece fits, or -1.
qsizetype FindPiece(QStringView text, qsizetype from, const QString &piece)
{
    for (qsizetype at = from; at + piece.size() <= text.size(); ++at) {
        if (FitsAt(text, at, piece))
            return at;
    }
    return -1;
}

} // namespace

TSearchPatternMatcher::TSearchPatternMatcher()
    : TSearchPatternMatcher(QString(), scLike)
{
}

TSearchPatternMatcher::TSearchPatternMatcher(const QString &pattern, TSearchCondition condition)
    : FPattern(pattern)
    , FCondition(condition)
{
    // scLike scans the start positions itself, so its pattern needs no leading "*".
    QString anchored = condition == scEqual ? pattern : pattern + AnyRun;
    for (QChar &c : anchored)
        c = QChar(Fold(c.unicode()));
    FPieces = anchored.split(AnyRun, Qt::KeepEmptyParts);
    FOpenEnd = anchored.endsWith(AnyRun);
}

bool TSearchPatternMatcher::CanStartAt(QStringView text, int start) const
{
    const QString &head = FPieces.first();
    if (head.isEmpty())
        return true;
    if (start + head.size() > text.size())
        return false;
    return head.front() == AnyOne || Fold(text[start].unicode()) == head.front().unicode();
}

TSearchPatternMatcher::TAnchoredResult TSearchPatternMatcher::MatchAt(QStringView text, int start, int &end) const
{
    qsizetype pos = start;
    if (!FitsAt(text, pos, FPieces.first()))
        return TAnchoredResult::NoMatchHere;
    pos += FPieces.first().size();

    const qsizetype pieceCount = FPieces.size();
    if (pieceCount == 1) {
        // No "*" at all: the pattern must cover the text up to its end.
        if (pos != text.size())
            return TAnchoredResult::NoMatchHere;
        end = int(pos);
        return TAnchoredResult::Match;
    }

    // The pieces between two "*" go to their first fit; placing them as early
    // as possible leaves the most room to the rest. A piece that does not fit
    // any more will not fit for a later start either.
    for (qsizetype k = 1; k < pieceCount - 1; ++k) {
        const qsizetype at = FindPiece(text, pos, FPieces[k]);
        if (at < 0)
            return TAnchoredResult::NoMatchFromHereOn;
        pos = at + FPieces[k].size();
    }

    if (FOpenEnd) {
        end = int(pos);
        return TAnchoredResult::Match;
    }
    const QString &tail = FPieces.last();
    const qsizetype tailStart = text.size() - tail.size();
    if (tailStart < pos || !FitsAt(text, tailStart, tail))
        return TAnchoredResult::NoMatchFromHereOn;
    end = int(text.size());
    return TAnchoredResult::Match;
}

std::optional<TTextMatch> TSearchPatternMatcher::FindFrom(QStringView text, int from) const
{
    int end = 0;
    if (FCondition != scLike) {
        if (from > 0 || MatchAt(text, 0, end) != TAnchoredResult::Match)
            return std::nullopt;
        return TTextMatch{0, end};
    }
    const int length = int(text.size());
    for (int start = std::max(from, 0); start <= length; ++start) {
        if (!CanStartAt(text, start))
            continue;
        switch (MatchAt(text, start, end)) {
        case TAnchoredResult::Match:
            return TTextMatch{start, end};
        case TAnchoredResult::NoMatchFromHereOn:
            return std::nullopt;
        case TAnchoredResult::NoMatchHere:
            break;
        }
    }
    return std::nullopt;
}

std::optional<TTextMatch> TSearchPatternMatcher::FindBackFrom(QStringView text, int upTo) const
{
    int end = 0;
    if (FCondition != scLike) {
        if (upTo < 0 || MatchAt(text, 0, end) != TAnchoredResult::Match)
            return std::nullopt;
        return TTextMatch{0, end};
    }
    for (int start = std::min(upTo, int(text.size())); start >= 0; --start) {
        if (CanStartAt(text, start) && MatchAt(text, start, end) == TAnchoredResult::Match)
            return TTextMatch{start, end};
    }
    return std::nullopt;
}

bool WholeMatch(const QString &pattern, QStringView text)
{
    return TSearchPatternMatcher(pattern, scEqual).Matches(text);
}
