// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/clock.h"

namespace tankrel {
namespace {

struct DayCase {
    int year, month, day;
    double expected;
};

// The same calendar arithmetic as on Linux, compiled by MinGW.
TEST(DayNumberOnWindows, KnownDates) {
    const DayCase cases[] = {
        {1899, 12, 30, 0},   {1900, 1, 1, 2},      {1900, 3, 1, 61},
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2026, 12, 17, 46373},
    };
    for (const DayCase& c : cases) {
        EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

// today() is the date of GetLocalTime: read the system's date on both sides
// of the call, so that a run across midnight still has one answer to match.
TEST(SystemClockOnWindows, TodayIsTheLocalDateOfTheSystem) {
    SYSTEMTIME before{}, after{};
    ::GetLocalTime(&before);
    const double today = SystemClock().today();
    ::GetLocalTime(&after);
    const double a = dayNumber(before.wYear, before.wMonth, before.wDay);
    const double b = dayNumber(after.wYear, after.wMonth, after.wDay);
    EXPECT_TRUE(today == a || today == b) << today << " not " << a << " or " << b;
    // A whole day number, well after 2020.
    EXPECT_EQ(today, static_cast<double>(static_cast<long long>(today)));
    EXPECT_GT(today, dayNumber(2020, 1, 1));
}

// The C runtime's local time of an instant gives the same day as Windows'
// own conversion of it.
TEST(SystemClockOnWindows, LocalDayNumberOfAnInstantFollowsWindowsTimeZone) {
    const std::time_t instants[] = {0, 86399, 951782400, 1798675200};
    for (std::time_t t : instants) {
        // FILETIME counts 100 ns from 1601-01-01 (UTC).
        ULARGE_INTEGER ticks;
        ticks.QuadPart = (static_cast<unsigned long long>(t) + 11644473600ULL) * 10000000ULL;
        FILETIME utc{ticks.LowPart, ticks.HighPart};
        SYSTEMTIME utcTime{}, local{};
        ASSERT_TRUE(::FileTimeToSystemTime(&utc, &utcTime));
        ASSERT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local));
        EXPECT_EQ(localDayNumber(t), dayNumber(local.wYear, local.wMonth, local.wDay)) << t;
    }
}

}  // namespace
}  // namespace tankrel
