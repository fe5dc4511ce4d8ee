/*
 * Reads a trailing euro range from a cost type's description with two end-anchored patterns, and
 * checks the file's amount against it in whole cents.
 */
#include "data/tool/FeeRange.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// One to four euro digits, a comma and exactly two cent digits, each captured, so the two-amount
// pattern has four groups.
const QString Amount = QStringLiteral("(\\d{1,4}),(\\d{2})");

qint64 centsOf(const QRegularExpressionMatch &match, int first)
{
    // Captures "12" and "30" give 1230 cents.
    return match.captured(first).toLongLong() * 100 + match.captured(first + 1).toLongLong();
}

QString euros(qint64 cents)
{
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<TFeeRange> FeeRangeOf(const QString &description)
{
    static const QRegularExpression both(QStringLiteral("\\(%1\u2013%1 \u20AC\\)$").arg(Amount));
    static const QRegularExpression upperOnly(QStringLiteral("\\(bis %1 \u20AC\\)$").arg(Amount));
    // The two-amount form is tried first: groups 1 and 2 are the lower amount, groups 3 and 4 the
    // upper.
    if (const QRegularExpressionMatch match = both.match(description); match.hasMatch())
        return TFeeRange{centsOf(match, 1), centsOf(match, 3)};
    if (const QRegularExpressionMatch match = upperOnly.match(description); match.hasMatch())
        return TFeeRange{std::nullopt, centsOf(match, 1)};
    return std::nullopt;
}

QString CheckFeeRange(const QString &description, const QString &amount)
{
    const std::optional<TFeeRange> range = FeeRangeOf(description);
    if (!range) {
        // Other brackets ("(Eilbesuch)") are part of the wording; only a euro
        // sign before the closing bracket announces a range.
        if (description.endsWith(QStringLiteral("\u20AC)")))
            return QStringLiteral("Die Geb\u00FChrenspanne am Ende von \u201E%1\u201C ist nicht lesbar "
                                  "(erwartet wie \u201E(12,30\u201320,50 \u20AC)\u201C oder \u201E(bis 4,50 \u20AC)\u201C).")
                .arg(description);
        return {};
    }
    if (range->lowerCents && *range->lowerCents > range->upperCents)
        return QStringLiteral("Die Geb\u00FChrenspanne von \u201E%1\u201C beginnt \u00FCber ihrem H\u00F6chstbetrag.").arg(description);
    bool ok = false;
    const double value = amount.toDouble(&ok);
    if (!ok)
        return QStringLiteral("Der Betrag \u201E%1\u201C ist keine Zahl.").arg(amount);
    // Rounding to the nearest cent absorbs binary error, so "20.50" gives 2050 even if value * 100
    // lands just below it.
    const qint64 cents = std::llround(value * 100.0);
    // The bounds are inclusive: with "(12,30–20,50 €)", 1230 and 2050 pass and 2051 fails.
    if (cents > range->upperCents || (range->lowerCents && cents < *range->lowerCents))
        return QStringLiteral("Der Betrag %1 liegt au\u00DFerhalb der Geb\u00FChrenspanne von \u201E%2\u201C.").arg(euros(cents), description);
    return {};
}
