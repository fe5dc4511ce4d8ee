// The small pieces of the demo generator: invoice numbering, the stored form
// of a symptom selection and the command line.

#include "tools/demodata/DemoCommandLine.h"
#include "tools/demodata/InvoiceNumber.h"
#include "tools/demodata/StoredSelection.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>
#include <string>

namespace {

// One case of the invoice-number step: the number before it and the number expected after it, both
// given as UTF-8 literals.
struct TNumberCase
{
    const char *last;
    const char *next;
};

// Prints a case as "last then next" so that gtest can show which parameter failed.
void PrintTo(const TNumberCase &c, std::ostream *out) { *out << c.last << " then " << c.next; }

class InvoiceNumbering : public ::testing::TestWithParam<TNumberCase>
{
};

// The cases expect only the last run of digits to grow. It keeps its width while it can ("0099"
// gives "0100") and widens on carry ("RE-999999" gives "RE-1000000"). Text after the digits stays
// ("A99B" gives "A100B", "12-ab" gives "13-ab"). An empty or digitless number starts at "1". A
// twenty-digit run still counts up by one.
TEST_P(InvoiceNumbering, CountsUpTheLastRunOfDigits)
{
    EXPECT_EQ(InvoiceNumber::next(QString::fromUtf8(GetParam().last)), QString::fromUtf8(GetParam().next));
}

INSTANTIATE_TEST_SUITE_P(Cases, InvoiceNumbering,
                         ::testing::Values(TNumberCase{"R2012-0041", "R2012-0042"}, TNumberCase{"2012/9", "2012/10"},
                                           TNumberCase{"A99B", "A100B"}, TNumberCase{"", "1"}, TNumberCase{"X", "1"},
                                           TNumberCase{"0099", "0100"}, TNumberCase{"9", "10"},
                                           TNumberCase{"RE-000000", "RE-000001"}, TNumberCase{"RE-999999", "RE-1000000"},
                                           TNumberCase{"12-ab", "13-ab"}, TNumberCase{"99999999999999999999", "100000000000000000000"}), KeloTest::PrintedName());

// {12, 7} is expected as five UTF-16 LE code units: '1', '2', CR, '7', NUL. An empty list formats
// to no bytes at all, not to a lone terminator, and empty bytes parse to no keys.
TEST(StoredSelection, KeysSeparatedByCarriageReturnAndClosedByNulInUtf16)
{
    const QByteArray stored = StoredSelection::format({12, 7});
    // The length must be passed because the literal contains NUL bytes, and QByteArray(const
    // char*) alone would stop at the first one.
    EXPECT_EQ(stored, QByteArray("1\0" "2\0" "\r\0" "7\0" "\0\0", 10));
    EXPECT_EQ(StoredSelection::parse(stored), (std::vector<int>{12, 7}));
    EXPECT_TRUE(StoredSelection::format({}).isEmpty());
    EXPECT_TRUE(StoredSelection::parse(QByteArray()).empty());
}

// One command line and the start of the error message expected for it.
struct TCallCase
{
    QStringList arguments;
    const char *error;  // beginning of the message, empty when valid
};

void PrintTo(const TCallCase &c, std::ostream *out)
{
    *out << c.arguments.join(QLatin1Char(' ')).toStdString() << (*c.error ? " refused" : " valid");
}

class DemoCall : public ::testing::TestWithParam<TCallCase>
{
};

// Every parse gets the same day, so defaults derived from it do not depend on when the suite runs.
TEST_P(DemoCall, IsReadOrRefusedWithAReason)
{
    const TDemoCommandLine call = TDemoCommandLine::parse(GetParam().arguments, QDate(2026, 12, 12));
    // An empty expected error means the call must be accepted with no message. Otherwise only the
    // message's beginning is compared.
    if (*GetParam().error == '\0')
        EXPECT_TRUE(call.error.isEmpty()) << call.error.toStdString();
    else
        EXPECT_TRUE(call.error.startsWith(QString::fromUtf8(GetParam().error))) << call.error.toStdString();
}

// The cases mark the limits. A count of 9 patients is refused, and so is 100001. Years from 1 to
// 30 are accepted; 0 and 31 are refused. A negative seed or a dotted date is refused with the
// value quoted. A second file, a missing option value and an unknown option are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoCall,
    ::testing::Values(TCallCase{{"/x/KeloData.db"}, ""}, TCallCase{{"--patients", "10", "--seed", "3", "a.db"}, ""},
                      TCallCase{{}, "Die Praxisdatenbank"}, TCallCase{{"a.db", "b.db"}, "Nur eine"},
                      TCallCase{{"--patients", "9", "a.db"}, "Die Zahl der Patienten"},
                      TCallCase{{"--patients", "100001", "a.db"}, "Die Zahl der Patienten"},
                      TCallCase{{"--patients", "viele", "a.db"}, "Die Zahl der Patienten"},
                      TCallCase{{"--seed", "-1", "a.db"}, "\u201E-1\u201C ist kein"},
                      TCallCase{{"--start", "31.12.2025", "a.db"}, "\u201E31.12.2025\u201C ist kein"},
                      TCallCase{{"a.db", "--lng"}, "Nach \u201E--lng\u201C fehlt"}, TCallCase{{"--schnell", "a.db"}, "Unbekannte Option"},
                      // The length of the practice's past.
                      TCallCase{{"--jahre", "1", "a.db"}, ""}, TCallCase{{"--jahre", "30", "a.db"}, ""},
                      TCallCase{{"--jahre", "0", "a.db"}, "Die Zahl der Jahre"},
                      TCallCase{{"--jahre", "31", "a.db"}, "Die Zahl der Jahre"},
                      TCallCase{{"--jahre", "zwanzig", "a.db"}, "Die Zahl der Jahre"}), KeloTest::PrintedName());

// With 12 Dec 2026 as the day of the call, the history starts on 1 Jan 2026 and the reference day
// is 1 Dec 2026, the first of that month. The language file is DEU/KeloLng.db beside the practice
// file, and force is off unless --force is given.
TEST(DemoCall, DefaultsPutTheReferenceDayIntoTheCurrentMonthAndTheLanguageFileBesideThePracticeFile)
{
    const TDemoCommandLine call = TDemoCommandLine::parse({"/praxis/KeloData.db"}, QDate(2026, 12, 12));
    EXPECT_EQ(call.options.start, QDate(2026, 1, 1));
    EXPECT_EQ(call.options.today(), QDate(2026, 12, 1));
    EXPECT_EQ(call.languageFile, QStringLiteral("/praxis/DEU/KeloLng.db"));
    EXPECT_FALSE(call.force);
    EXPECT_TRUE(TDemoCommandLine::parse({"--force", "a.db"}, QDate(2026, 12, 12)).force);
}

// Twelve years that end in 2026 begin on 1 Jan 2015, since 2026 - 12 + 1 = 2015. The reference day
// stays at 1 Dec 2026.
TEST(DemoCall, YearsAreReadAndTheLastYearStillEndsWithTheCurrentMonth)
{
    const TDemoCommandLine call = TDemoCommandLine::parse({"--jahre", "12", "a.db"}, QDate(2026, 12, 12));
    EXPECT_EQ(call.options.historyYears(), 12);
    EXPECT_EQ(call.options.first(), QDate(2015, 1, 1));
    EXPECT_EQ(call.options.today(), QDate(2026, 12, 1));
}

// Patients, years asked for (0 when none are asked) and the number of years expected.
struct TYearsCase
{
    int patients, years, expected;
};

void PrintTo(const TYearsCase &c, std::ostream *out)
{
    *out << c.patients << " patients" << (c.years ? " asked for " + std::to_string(c.years) : std::string()) << " give "
         << c.expected;
}

class DemoHistoryYears : public ::testing::TestWithParam<TYearsCase>
{
};

// The start lies in 2026, which counts as the last year of the history, so the first day is 1 Jan
// of (2027 - years). Two years give 1 Jan 2025.
TEST_P(DemoHistoryYears, GrowWithThePracticeUnlessAsked)
{
    TDemoOptions options{1, GetParam().patients, QDate(2026, 1, 1), GetParam().years};
    EXPECT_EQ(options.historyYears(), GetParam().expected);
    EXPECT_EQ(options.first(), QDate(2027 - GetParam().expected, 1, 1));
}

// By these cases, 10 and 5000 patients give 1 year, 5001 gives 2, and 99999 and 100000 both give
// 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoHistoryYears,
    ::testing::Values(
        // One year for each 5,000 patients begun, at most twenty.
        TYearsCase{10, 0, 1}, TYearsCase{1000, 0, 1}, TYearsCase{5000, 0, 1}, TYearsCase{5001, 0, 2}, TYearsCase{10000, 0, 2},
        TYearsCase{99999, 0, 20}, TYearsCase{100000, 0, 20},
        // Asked for, the years win either way.
        TYearsCase{10, 7, 7}, TYearsCase{100000, 3, 3}, TYearsCase{100000, 30, 30}), KeloTest::PrintedName());

} // namespace
