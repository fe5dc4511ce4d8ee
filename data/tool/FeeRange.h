#pragma once

#include <QString>

#include <optional>

// The fee range a delivered cost type names at the end of its description:
// "(12,30–20,50 €)", or "(bis 4,50 €)" where the fee list gives only the upper
// amount. Amounts are kept in cents so that comparing them never depends on how
// a decimal fraction rounds.
struct TFeeRange
{
    std::optional<qint64> lowerCents; // empty: the list names no lower amount
    qint64 upperCents = 0;
};

// The range at the end of `description`; empty when the description names none
// or ends in a range that cannot be read (CheckFeeRange tells the two apart).
std::optional<TFeeRange> FeeRangeOf(const QString &description);

// Empty when the description's range (if any) is sound and `amount` (the
// cost type's Betrag as written in the file, e.g. "20.50") lies within it;
// otherwise the German reason for refusing the row.
QString CheckFeeRange(const QString &description, const QString &amount);
