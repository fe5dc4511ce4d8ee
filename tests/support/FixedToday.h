#pragma once

// A fixed "today" for tests that enter or compare with today's date, so that
// they give the same result whenever they run (across midnight, too).

#include "core/KeloDateTime.h"

#include <QDate>

namespace KeloTest {

// The day the tests call today: a Monday in the middle of a year.
inline QDate FixedDay() { return QDate(2026, 6, 15); }

// Sets today to FixedDay() for its lifetime.
class FixedToday
{
public:
    FixedToday() { KeloDateTime::SetTodayFunction(&FixedDay); }
    ~FixedToday() { KeloDateTime::SetTodayFunction(nullptr); }
    FixedToday(const FixedToday &) = delete;
    FixedToday &operator=(const FixedToday &) = delete;
};

} // namespace KeloTest
