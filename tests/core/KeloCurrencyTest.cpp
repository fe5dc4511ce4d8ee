/*
 * Checks how KeloCurrency writes numbers in a format string, reads numbers typed with German
 * separators, and judges whether a format string is valid. FormatNumber, TryParseNumber and
 * FormatError are each driven by a table of cases. The string comparisons are exact, so every
 * separator, sign and rounded digit counts. Each generated test is named after the case's Name
 * field, so a failure points at its row.
 */
#include "core/KeloCurrency.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace KeloCurrency;

// One row of the format table: the format and value given to FormatNumber and the exact text it
// must return. Name becomes the googletest test name, so it must be unique and made of letters and
// digits only.
struct FormatCase
{
    const char *Name;
    const char *Format;
    double Value;
    const char *Expected;
};

class MoneyFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(MoneyFormat, WritesTheValueInTheFormat)
{
    const FormatCase &c = GetParam();
    // Format and expected text are read as UTF-8, so either may hold non-ASCII characters.
    EXPECT_EQ(FormatNumber(QString::fromUtf8(c.Format), c.Value), QString::fromUtf8(c.Expected));
}

// Rounding cases to trace: 999.995 with two decimals becomes 1000.00, which then gains a group
// separator ("1.000,00"), while 999.994 stays below a thousand. 2.675 must give "2,68" although
// its binary value lies just under the half, and -2.675 gives "-2,68", so rounding goes away from
// zero on both sides. -0.001 rounds to zero and must show no minus. "0.,00" must group like
// "#,##0.00". With "#.00" and 0.3 the zero integer digit is dropped, giving ",30".
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyFormat,
    ::testing::Values(
        FormatCase{"GroupedTwoDecimals", "#,##0.00", 1234.5, "1.234,50"},
        FormatCase{"GroupedMillions", "#,##0.00", 1234567.891, "1.234.567,89"},
        FormatCase{"SmallAmount", "#,##0.00", 3.5, "3,50"},
        FormatCase{"Zero", "#,##0.00", 0, "0,00"},
        FormatCase{"Negative", "#,##0.00", -1234.5, "-1.234,50"},
        FormatCase{"NoGroupBelowThousand", "#,##0.00", 999.994, "999,99"},
        FormatCase{"RoundsUpIntoNewGroup", "#,##0.00", 999.995, "1.000,00"},
        FormatCase{"HalfAwayFromZeroOnDecimalDigits", "#,##0.00", 2.675, "2,68"},
        FormatCase{"NegativeHalfAwayFromZero", "#,##0.00", -2.675, "-2,68"},
        FormatCase{"NegativeRoundingToZeroHasNoSign", "#,##0.00", -0.001, "0,00"},
        FormatCase{"InvoiceFormatGroups", "0.,00", 1234.5, "1.234,50"},
        FormatCase{"InvoiceFormatSmall", "0.,00", 7, "7,00"},
        FormatCase{"InvoiceFormatNegative", "0.,00", -1234567.5, "-1.234.567,50"},
        FormatCase{"VatRate", "#,##0.0", 19, "19,0"},
        FormatCase{"VatRateRounded", "#,##0.0", 7.25, "7,3"},
        FormatCase{"NoDecimals", "0", 2.5, "3"},
        FormatCase{"NoGroupingWithoutComma", "0.00", 1234.5, "1234,50"},
        FormatCase{"OptionalDecimals", "0.0#", 1.5, "1,5"},
        FormatCase{"OptionalDecimalsUsed", "0.0#", 1.25, "1,25"},
        FormatCase{"OptionalIntegerDigit", "#.00", 0.3, ",30"},
        FormatCase{"LeadingZeros", "000", 7, "007"},
        FormatCase{"QuotedLiteral", "#,##0.00 \"EUR\"", 12, "12,00 EUR"},
        FormatCase{"NegativeSection", "#,##0.00;(#,##0.00)", -5, "(5,00)"},
        FormatCase{"NegativeSectionNotForPositive", "#,##0.00;(#,##0.00)", 5, "5,00"},
        FormatCase{"ZeroSection", "#,##0.00;-#,##0.00;\"null\"", 0, "null"},
        FormatCase{"LargeAmount", "#,##0.00", 123456789012.34, "123.456.789.012,34"},
        FormatCase{"TinyAmount", "#,##0.00", 0.004, "0,00"},
        FormatCase{"EmptyFormatIsGeneral", "", 3.25, "3,25"}),
    [](const auto &info) { return std::string(info.param.Name); });

// A TNumberSymbols changes only the output characters. The format keeps ',' for grouping and '.'
// for the decimal point, and 1234.5 comes out as "1,234.50".
TEST(MoneyFormat, OtherSeparatorsCanBeGiven)
{
    TNumberSymbols english;
    english.DecimalSeparator = QLatin1Char('.');
    english.ThousandSeparator = QLatin1Char(',');
    EXPECT_EQ(FormatNumber(QStringLiteral("#,##0.00"), 1234.5, english), QStringLiteral("1,234.50"));
}

TEST(MoneyFormat, MoneyTextIsTheAmountABlankAndTheCurrency)
{
    // MoneyText joins the formatted amount, one blank and the currency text. A NaN value is
    // written as "NAN", not as digits.
    EXPECT_EQ(MoneyText(1234.5, DefaultCurrencyFormat(), QStringLiteral("EUR")), QStringLiteral("1.234,50 EUR"));
    EXPECT_EQ(FormatNumber(QStringLiteral("#,##0.00"), std::nan("")), QStringLiteral("NAN"));
}

// One row of the parse table: the text, whether TryParseNumber must accept it, and the value it
// must then give.
struct ParseCase
{
    const char *Name;
    const char *Text;
    bool Valid;
    double Value;
};

class NumberInput : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(NumberInput, ReadsNumbersWithTheGermanSeparators)
{
    const ParseCase &c = GetParam();
    // -99 marks an untouched output. A refused text must leave value at -99, and an accepted one
    // must overwrite it with the case's value.
    double value = -99;
    EXPECT_EQ(TryParseNumber(QString::fromUtf8(c.Text), value), c.Valid);
    EXPECT_DOUBLE_EQ(value, c.Valid ? c.Value : -99);
}

// Accepted: a decimal comma, points between groups of three, blanks around the number, and a bare
// leading comma (",5" is 0.5). Refused: a two-digit group ("1.23,5"), a second comma, trailing
// text, and a point where a decimal separator would be ("3.5").
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberInput,
    ::testing::Values(ParseCase{"DecimalComma", "3,5", true, 3.5}, ParseCase{"Integer", "12", true, 12},
                      ParseCase{"Grouped", "1.234,50", true, 1234.5}, ParseCase{"GroupedMillions", "1.234.567", true, 1234567},
                      ParseCase{"Negative", "-2,25", true, -2.25}, ParseCase{"Blanks", "  7,1 ", true, 7.1},
                      ParseCase{"OnlyDecimals", ",5", true, 0.5}, ParseCase{"Letters", "x", false, 0},
                      ParseCase{"Empty", "", false, 0}, ParseCase{"SignOnly", "-", false, 0},
                      ParseCase{"MisplacedGroup", "1.23,5", false, 0}, ParseCase{"TwoCommas", "1,2,3", false, 0},
                      ParseCase{"TrailingText", "3,5 EUR", false, 0}, ParseCase{"PointAsDecimal", "3.5", false, 0}),
    [](const auto &info) { return std::string(info.param.Name); });

// --- checking a format ----------------------------------------------------------------------

struct FormatCheckCase
{
    const char *Name;
    const char *Format;
    const char *Reason;  // part of the message; "" valid
};

class FormatCheck : public ::testing::TestWithParam<FormatCheckCase>
{
};

TEST_P(FormatCheck, AcceptsOnlyFormatsOfTheLanguage)
{
    const FormatCheckCase &c = GetParam();
    // FormatError returns an empty string for a valid format, otherwise a message that is matched
    // here only by a fragment.
    const QString error = FormatError(QString::fromUtf8(c.Format));
    // An empty Reason, tested by its first character, means the format must be accepted.
    if (*c.Reason == 0)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    else
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Reason))) << error.toStdString();
}

// Digits only inside quotes count as no placeholder. An empty negative section is accepted, but a
// negative section without any placeholder is not. An unclosed quote and a fourth section are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatCheck,
    ::testing::Values(FormatCheckCase{"Delivered", "#,##0.00", ""}, FormatCheckCase{"Empty", "", ""},
                      FormatCheckCase{"ThreeDecimals", "0.000", ""},
                      FormatCheckCase{"ThreeSections", "#,##0.00;(#,##0.00);\"null\"", ""},
                      FormatCheckCase{"QuotedText", "\"EUR \"#,##0.00", ""},
                      FormatCheckCase{"EmptyNegativeSection", "#,##0.00;;0", ""},
                      FormatCheckCase{"Letters", "abc", "Platzhalter"},
                      FormatCheckCase{"DigitsOnlyInQuotes", "\"0.00\"", "Platzhalter"},
                      FormatCheckCase{"NegativeSectionWithoutDigits", "0.00;minus", "negative"},
                      FormatCheckCase{"OpenQuote", "\"EUR 0.00", "nicht geschlossen"},
                      FormatCheckCase{"FourSections", "0;0;0;0", "drei Abschnitte"}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
