#include "core/KeloDateTime.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace {

struct Conversion
{
    double jet;
    QDate date;
    QTime time;
};

void PrintTo(const Conversion &c, std::ostream *os)
{
    *os << c.jet << " = " << c.date.toString(Qt::ISODate).toStdString() << ' ' << c.time.toString(Qt::ISODateWithMs).toStdString();
}

class JetDateTimeConversion : public ::testing::TestWithParam<Conversion>
{
};

TEST_P(JetDateTimeConversion, ConvertsBothWays)
{
    const Conversion &c = GetParam();
    EXPECT_EQ(KeloDateTime::toDate(c.jet), c.date);
    EXPECT_EQ(KeloDateTime::toTime(c.jet), c.time);
    EXPECT_EQ(KeloDateTime::toDateTime(c.jet), QDateTime(c.date, c.time));
    EXPECT_NEAR(KeloDateTime::fromDateTime(QDateTime(c.date, c.time)), c.jet, 1e-9);
    EXPECT_NEAR(KeloDateTime::fromDateAndTime(c.date, c.time), c.jet, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    JetConvention, JetDateTimeConversion,
    ::testing::Values(Conversion{0.0, QDate(1899, 12, 30), QTime(0, 0)},
                      Conversion{0.25, QDate(1899, 12, 30), QTime(6, 0)},
                      Conversion{1.0, QDate(1899, 12, 31), QTime(0, 0)},
                      Conversion{2.5, QDate(1900, 1, 1), QTime(12, 0)},
                      // Before the epoch the fraction is still the time of day.
                      Conversion{-1.0, QDate(1899, 12, 29), QTime(0, 0)},
                      Conversion{-1.25, QDate(1899, 12, 29), QTime(6, 0)},
                      Conversion{-2.75, QDate(1899, 12, 28), QTime(18, 0)},
                      Conversion{36526.0, QDate(2000, 1, 1), QTime(0, 0)},
                      Conversion{45292.5, QDate(2024, 1, 1), QTime(12, 0)},
                      Conversion{45657.0 + (23 * 3600 + 59 * 60 + 59) / 86400.0, QDate(2024, 12, 31), QTime(23, 59, 59)},
                      Conversion{-693593.0, QDate(1, 1, 1), QTime(0, 0)}), KeloTest::PrintedName());

TEST(KeloDateTime, DateAndTimeAloneFollowTheColumnConvention)
{
    // A "Datum" column holds the day with time 0, an "Uhrzeit" column the time with day 0.
    EXPECT_DOUBLE_EQ(KeloDateTime::fromDate(QDate(2024, 3, 15)), 45366.0);
    EXPECT_DOUBLE_EQ(KeloDateTime::fromTime(QTime(9, 30)), 9.5 / 24.0);
    EXPECT_EQ(KeloDateTime::toTime(KeloDateTime::fromTime(QTime(9, 30))), QTime(9, 30));
    EXPECT_EQ(KeloDateTime::toDate(KeloDateTime::fromTime(QTime(9, 30))), QDate(1899, 12, 30));
}

TEST(KeloDateTime, AFractionJustShortOfMidnightRoundsToTheNextDay)
{
    EXPECT_EQ(KeloDateTime::toDateTime(1.0 - 1e-12), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(KeloDateTime::toDateTime(-1.0 - (1.0 - 1e-12)), QDateTime(QDate(1899, 12, 28), QTime(0, 0)));
}

} // namespace
