#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace tankrel {
namespace {

struct DateCase {
    int year, month, day;
    double number;
};

TEST(DayNumber, CountsFromTheThirtiethOfDecember1899) {
    const DateCase cases[] = {
        {1899, 12, 30, 0},     {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1900, 3, 1, 61},
        {2023, 7, 16, 45123},  {2000, 2, 29, 36585}, {2000, 3, 1, 36586}, {1800, 1, 1, -36522},
        {2026, 12, 17, 46373}, {9999, 12, 31, 2958465},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.number)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(SystemClock, TodayIsTheLocalCalendarDateAsAWholeDay) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double today = SystemClock().today();
    EXPECT_EQ(today, std::floor(today));
    // Allow for the date turning over between the two readings.
    const double expected = dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    EXPECT_TRUE(today == expected || today == expected + 1) << today << " vs " << expected;
}

}  // namespace
}  // namespace tankrel
