#pragma once

// Wildcard matching of search patterns: "*" stands for any run of characters,
// "?" for exactly one. The letters a-z are compared without case; every other
// character, umlauts and accented letters included, must be equal exactly.

#include "search/SearchTypes.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// One match in a text: characters First to Last - 1 (0-based), so it has
// length Last - First (0 for an empty pattern).
struct TTextMatch {
    int First = 0;
    int Last = 0;
    friend bool operator==(const TTextMatch &, const TTextMatch &) = default;
};

// A pattern prepared for one search condition:
// - scLike: the pattern anywhere in the text; every start position of a match is
//   a match of its own, so matches may overlap;
// - scStartingWith: the text begins with the pattern (at most one match, at 0);
// - scEqual: the whole text fits the pattern (at most one match, at 0).
// Within a match every "*" takes as few characters as it can.
class TSearchPatternMatcher
{
public:
    TSearchPatternMatcher();
    TSearchPatternMatcher(const QString &pattern, TSearchCondition condition);

    const QString &Pattern() const { return FPattern; }
    TSearchCondition Condition() const { return FCondition; }

    // The match with the lowest start >= from.
    std::optional<TTextMatch> FindFrom(QStringView text, int from) const;
    // The match with the highest start <= upTo.
    std::optional<TTextMatch> FindBackFrom(QStringView text, int upTo) const;
    bool Matches(QStringView text) const { return FindFrom(text, 0).has_value(); }

private:
    enum class TAnchoredResult { Match, NoMatchHere, NoMatchFromHereOn };
    TAnchoredResult MatchAt(QStringView text, int start, int &end) const;
    bool CanStartAt(QStringView text, int start) const;

    QString FPattern;
    TSearchCondition FCondition = scLike;
    // The pattern as matched from a start position: split at "*", letters a-z
    // already in upper case. The first piece is anchored at the start; the last
    // one at the end of the text unless FOpenEnd.
    QList<QString> FPieces;
    bool FOpenEnd = true;
};

// Whether the whole text, from its first character, fits the wildcard pattern
// (as scEqual).
bool WholeMatch(const QString &pattern, QStringView text);
