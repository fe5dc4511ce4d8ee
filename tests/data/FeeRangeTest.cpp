// The fee range at the end of a delivered cost type's description and the
// rule that the delivered rate lies within it.

#include "data/tool/FeeRange.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

// One description and rate. lower stays nullopt when the range gives only an upper amount, as in
// "bis 3,60 €".
struct FeeCase
{
    const char *name;
    const char *description;
    const char *amount;
    std::optional<qint64> lower; // expected range; upper < 0: no range read
    qint64 upper;
    const char *reason; // empty: accepted
};

void PrintTo(const FeeCase &c, std::ostream *os) { *os << c.name; }

class FeeRangeRule : public ::testing::TestWithParam<FeeCase>
{
};

TEST_P(FeeRangeRule, ReadsTheRangeAndChecksTheRate)
{
    const FeeCase &c = GetParam();
    const QString description = QString::fromUtf8(c.description);
    // The amounts are read in cents from the bracket at the end of the description: "(10,30–26,00
    // €)" gives 1030 and 2600.
    const std::optional<TFeeRange> range = FeeRangeOf(description);
    // A negative upper means the description is expected to hold no range at all.
    if (c.upper < 0) {
        EXPECT_FALSE(range.has_value());
    } else {
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->lowerCents, c.lower);
        EXPECT_EQ(range->upperCents, c.upper);
    }
    // An empty text means accepted. The rate uses a decimal point and the range uses commas, which
    // is why the rate "18,00" is refused as no number.
    const QString reason = CheckFeeRange(description, QString::fromUtf8(c.amount));
    if (*c.reason == '\0')
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    else
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
}

// These cases expect both ends of the range to be inclusive, a rate from 0 up to the only amount
// to pass, and any rate to pass when there is no range. Brackets without an amount are plain
// wording. A bracket written with points or without cents is refused as unreadable. A range whose
// lower amount is higher than its upper is refused even when the rate equals the upper amount.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeeRangeRule,
    ::testing::Values(
        FeeCase{"RateAtTheUpperAmount", "Akupunktur einschließlich Pulsdiagnose (10,30–26,00 €)", "26.00", 1030, 2600, ""},
        FeeCase{"RateAtTheLowerAmount", "Akupunktur einschließlich Pulsdiagnose (10,30–26,00 €)", "10.30", 1030, 2600, ""},
        FeeCase{"RateWithinTheRange", "Großmassage (10,50–18,00 €)", "14", 1050, 1800, ""},
        FeeCase{"OneCentAboveTheUpperAmount", "Großmassage (10,50–18,00 €)", "18.01", 1050, 1800,
                "Der Betrag 18,01 liegt außerhalb der Gebührenspanne von „Großmassage (10,50–18,00 €)“"},
        FeeCase{"OneCentBelowTheLowerAmount", "Großmassage (10,50–18,00 €)", "10.49", 1050, 1800, "Der Betrag 10,49 liegt außerhalb"},
        FeeCase{"OnlyAnUpperAmount", "Blutentnahme (bis 3,60 €)", "3.60", std::nullopt, 360, ""},
        FeeCase{"AnyRateUpToTheOnlyAmount", "Blutentnahme (bis 3,60 €)", "0.00", std::nullopt, 360, ""},
        FeeCase{"AboveTheOnlyAmount", "Blutentnahme (bis 3,60 €)", "3.70", std::nullopt, 360, "Der Betrag 3,70 liegt außerhalb"},
        FeeCase{"EqualAmounts", "Injektion (5,20–5,20 €)", "5.20", 520, 520, ""},
        FeeCase{"TheWrongWayRound", "Aderlass (12,80–3,60 €)", "3.60", 1280, 360, "beginnt über ihrem Höchstbetrag"},
        FeeCase{"NoRangeAtAll", "Wegegeld (2 bis 25 km): Auslagen für öffentliche Verkehrsmittel", "0.00", std::nullopt, -1, ""},
        FeeCase{"OtherBracketsAreWording", "Hausbesuch, dringend und sofort ausgeführt (Eilbesuch)", "32.00", std::nullopt, -1, ""},
        FeeCase{"PointsInsteadOfCommas", "Großmassage (10.50-18.00 €)", "18.00", std::nullopt, -1, "ist nicht lesbar"},
        FeeCase{"RangeWithoutCents", "Großmassage (10–18 €)", "18.00", std::nullopt, -1, "ist nicht lesbar"},
        FeeCase{"RateThatIsNoNumber", "Großmassage (10,50–18,00 €)", "18,00", 1050, 1800, "ist keine Zahl"}),
    KeloTest::PrintedName());

} // namespace
