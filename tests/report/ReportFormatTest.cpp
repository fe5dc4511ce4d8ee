/*
 * Tests how the report formats amounts, rates, dates and single field values against fixed
 * expected texts. Parameterized suites pass NumberCase, DateCase and FieldCase values through
 * ReportFormat::money, rate and date, and through a one-field TReportContext whose text() picks
 * the format from the value and column type. One test changes the shared Waehrungsformat setting
 * and writes the old value back before it checks anything, so the tests that follow still see the
 * original format.
 */
#include "core/AnzeigeEinstellungen.h"
#include "core/KeloCurrency.h"
#include "report/ReportFormat.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <limits>
#include <ostream>
#include <string>

namespace {

// Amounts and rates go through the program's one number formatter: the
// practice's "Waehrungsformat" for amounts, one decimal for rates.
struct NumberCase
{
    const char *Name;
    double Value;
    // Expected texts are UTF-8 literals, compared through QString::fromUtf8.
    const char *Money;
    const char *Rate;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing parameter
// by name and value instead of as raw bytes.
void PrintTo(const NumberCase &c, std::ostream *out) { *out << c.Name << ' ' << c.Value; }

class ReportNumberFormat : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(ReportNumberFormat, PrintsWhatTheScreenShows)
{
    const NumberCase &c = GetParam();
    EXPECT_EQ(ReportFormat::money(c.Value), QString::fromUtf8(c.Money));
    // Compares the report text with the screen formatter's output under the default currency
    // format, so any difference between report and screen fails here.
    EXPECT_EQ(ReportFormat::money(c.Value), KeloCurrency::FormatNumber(KeloCurrency::DefaultCurrencyFormat(), c.Value));
    EXPECT_EQ(ReportFormat::rate(c.Value), QString::fromUtf8(c.Rate));
}

// Money keeps two decimals and groups thousands with dots. Rate keeps one decimal and never
// groups: 1234567.891 gives 1.234.567,89 but 1234567,9. Halves round up, so rate 7.25 gives 7,3
// and 99.95 carries to 100,0. -0.001 rounds to zero and prints without a sign. The last argument
// names each case after its Name, which gtest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportNumberFormat,
    ::testing::Values(NumberCase{"Zero", 0.0, "0,00", "0,0"},
                      NumberCase{"Whole", 19.0, "19,00", "19,0"},
                      NumberCase{"ExactHalfRoundsUp", 7.25, "7,25", "7,3"},
                      NumberCase{"Grouped", 1234567.891, "1.234.567,89", "1234567,9"},
                      NumberCase{"Negative", -12.5, "-12,50", "-12,5"},
                      NumberCase{"NoNegativeZero", -0.001, "0,00", "0,0"},
                      // rounded on the decimal digits, not on the nearest binary value
                      NumberCase{"DecimalHalf", 2.675, "2,68", "2,7"},
                      NumberCase{"FactorTimesAmount", 2.3 * 10.35, "23,81", "23,8"},
                      NumberCase{"Small", 0.05, "0,05", "0,1"},
                      NumberCase{"Thousands", 1234.5, "1.234,50", "1234,5"},
                      NumberCase{"RoundsUpToHundred", 99.95, "99,95", "100,0"}),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return std::string(info.param.Name); });

TEST(ReportNumberFormat, FollowsThePracticesCurrencyFormat)
{
    // AnzeigeEinstellungen() gives shared settings. Both results are taken first and the old
    // format is written back before any expectation runs.
    const QString previous = AnzeigeEinstellungen().Waehrungsformat;
    // With grouping and one decimal, 1234.56 rounds to 1.234,6. The plain pattern set next keeps
    // two decimals and no separator, giving 1234,56.
    AnzeigeEinstellungen().Waehrungsformat = QStringLiteral("#,##0.0");
    const QString grouped = ReportFormat::money(1234.56);
    AnzeigeEinstellungen().Waehrungsformat = QStringLiteral("0.00");
    const QString plain = ReportFormat::money(1234.56);
    AnzeigeEinstellungen().Waehrungsformat = previous;
    EXPECT_EQ(grouped, QStringLiteral("1.234,6"));
    EXPECT_EQ(plain, QStringLiteral("1234,56"));
}

TEST(ReportNumberFormat, NullAndTextValuesFromTheDatabase)
{
    // Database values can be null, empty text, text or an integer. Null and empty text print
    // nothing, and text with a dot decimal is read as a number, so 12.5 becomes 12,50. An integer
    // rate still gets its decimal, and NaN prints nothing.
    EXPECT_EQ(ReportFormat::money(QVariant()), QString());
    EXPECT_EQ(ReportFormat::money(QVariant(QString())), QString());
    EXPECT_EQ(ReportFormat::money(QVariant(QStringLiteral("12.5"))), QStringLiteral("12,50"));
    EXPECT_EQ(ReportFormat::rate(QVariant(16)), QStringLiteral("16,0"));
    EXPECT_EQ(ReportFormat::money(std::numeric_limits<double>::quiet_NaN()), QString());
}

struct DateCase
{
    const char *Locale;
    QDate Date;
    const char *Text;
};

void PrintTo(const DateCase &c, std::ostream *out)
{
    *out << c.Locale << ' ' << c.Date.toString(Qt::ISODate).toStdString();
}

class ReportDateFormat : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(ReportDateFormat, ThePracticesShortDateWhateverTheLocale)
{
    const DateCase &c = GetParam();
    const QLocale locale(QString::fromLatin1(c.Locale));
    EXPECT_EQ(ReportFormat::date(c.Date, locale), QString::fromUtf8(c.Text));
    // The QVariant overload must give the same text as the QDate overload.
    EXPECT_EQ(ReportFormat::date(QVariant(c.Date), locale), QString::fromUtf8(c.Text));
}

// Every locale gets day.month.year with two-digit day and month and a full year, so 7 March 2026
// prints 07.03.2026 under de_DE, en_US and nl_NL alike. The 1926 case checks that the century is
// kept, and an invalid QDate prints an empty string.
INSTANTIATE_TEST_SUITE_P(Cases, ReportDateFormat,
                         ::testing::Values(DateCase{"de_DE", QDate(2026, 3, 7), "07.03.2026"},
                                           DateCase{"de_DE", QDate(1999, 12, 31), "31.12.1999"},
                                           DateCase{"de_DE", QDate(2000, 1, 1), "01.01.2000"},
                                           DateCase{"de_DE", QDate(1926, 3, 7), "07.03.1926"},
                                           DateCase{"en_US", QDate(2026, 3, 7), "07.03.2026"},
                                           DateCase{"nl_NL", QDate(2026, 3, 7), "07.03.2026"},
                                           DateCase{"de_DE", QDate(), ""}), KeloTest::PrintedName());

TEST(ReportDateFormat, EmptyAndStoredDates)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ReportFormat::date(QVariant(), german), QString());
    EXPECT_EQ(ReportFormat::date(QVariant(QString()), german), QString());
    // A stored timestamp string keeps only its date part, and a QDateTime drops its 08:00.
    EXPECT_EQ(ReportFormat::date(QVariant(QStringLiteral("2026-12-12 15:30:00")), german), QStringLiteral("12.12.2026"));
    EXPECT_EQ(ReportFormat::date(QVariant(QDateTime(QDate(2025, 2, 3), QTime(8, 0))), german),
              QStringLiteral("03.02.2025"));
    EXPECT_EQ(ReportFormat::dateSeparator(german), QLatin1Char('.'));
}

} // namespace

#include "report/ReportLayout.h"

namespace {

// One field of one view, as a band reads it.
class OneFieldContext : public TReportContext
{
public:
    // Returns the same value and column type for every view and field, so text() formats only the
    // case's value. It has no parameters and reports page 1 of 1.
    OneFieldContext(QVariant value, TReportColumnType type) : FValue(std::move(value)), FType(type) {}
    bool hasParameter(const QString &) const override { return false; }
    QString parameter(const QString &) const override { return {}; }
    QVariant value(const QString &, const QString &) const override { return FValue; }
    TReportColumnType columnType(const QString &, const QString &) const override { return FType; }
    int pageNumber() const override { return 1; }
    int pageCount() const override { return 1; }

private:
    QVariant FValue;
    TReportColumnType FType;
};

struct FieldCase
{
    QVariant Value;
    TReportColumnType Type;
    const char *Text;
};

void PrintTo(const FieldCase &c, std::ostream *out)
{
    *out << (c.Value.isNull() ? "Null" : c.Value.typeName()) << ' ' << c.Value.toString().toStdString() << " -> " << c.Text;
}

class ReportFieldText : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(ReportFieldText, PrintsFieldsInTheDocumentFormats)
{
    const FieldCase &c = GetParam();
    EXPECT_EQ(OneFieldContext(c.Value, c.Type).text(QStringLiteral("V"), QStringLiteral("F")), QString::fromUtf8(c.Text));
}

// Null prints empty whatever the type. A Float that arrives as text stays as it is, while a real
// Float is grouped like money. Booleans print Ja or Nein. Dates and date-times print as
// day.month.year even in a String column, and a QTime prints as two-digit hours and minutes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFieldText,
    ::testing::Values(FieldCase{QVariant(), TReportColumnType::String, ""},
                      FieldCase{QVariant(), TReportColumnType::Float, ""},
                      FieldCase{QVariant(QStringLiteral("12,50")), TReportColumnType::Float, "12,50"},
                      FieldCase{QVariant(1234.5), TReportColumnType::Float, "1.234,50"},
                      FieldCase{QVariant(qlonglong(42)), TReportColumnType::Integer, "42"},
                      FieldCase{QVariant(true), TReportColumnType::Boolean, "Ja"},
                      FieldCase{QVariant(false), TReportColumnType::Boolean, "Nein"},
                      FieldCase{QVariant(QDate(2026, 1, 9)), TReportColumnType::String, "09.01.2026"},
                      FieldCase{QVariant(QDateTime(QDate(2026, 1, 9), QTime(14, 30))), TReportColumnType::String,
                                "09.01.2026"},
                      FieldCase{QVariant(QTime(8, 5)), TReportColumnType::String, "08:05"},
                      FieldCase{QVariant(QStringLiteral("Größe")), TReportColumnType::String, "Größe"}), KeloTest::PrintedName());

} // namespace
