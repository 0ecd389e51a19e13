// SPDX-License-Identifier: MIT
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace tankrel {
namespace {

struct DateCase {
    int year, month, day;
    double number;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.year << "-" << c.month << "-" << c.day;
}

class DayNumber : public ::testing::TestWithParam<DateCase> {};

TEST_P(DayNumber, CountsFromTheThirtiethOfDecember1899) {
    const DateCase& c = GetParam();
    EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DayNumber,
    ::testing::Values(DateCase{1899, 12, 30, 0}, DateCase{1899, 12, 31, 1}, DateCase{1900, 1, 1, 2},
                      DateCase{1900, 3, 1, 61}, DateCase{2023, 7, 16, 45123},
                      DateCase{2000, 2, 29, 36585}, DateCase{2000, 3, 1, 36586},
                      DateCase{1800, 1, 1, -36522}, DateCase{2026, 12, 17, 46373},
                      DateCase{9999, 12, 31, 2958465}),
    [](const ::testing::TestParamInfo<DateCase>& info) {
        const DateCase& c = info.param;
        return std::to_string(c.year) + "_" + std::to_string(c.month) + "_" + std::to_string(c.day);
    });

// Sets the C library's time zone (a POSIX TZ rule, which needs no zone
// database) for one scope and restores the one before.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* rule) {
        if (const char* old = std::getenv("TZ")) m_saved = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~TimeZoneScope() {
        if (m_saved) {
            ::setenv("TZ", m_saved->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::optional<std::string> m_saved;
};

// Central European time with summer time from the last Sunday of March to
// the last Sunday of October.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// An instant in seconds since 1970-01-01 00:00 UTC, the zone it is seen from,
// and the day number of the local date there, worked out by hand.
struct InstantCase {
    const char* name;
    const char* zone;
    std::time_t instant;
    double day;
};

void PrintTo(const InstantCase& c, std::ostream* os) { *os << c.name; }

class LocalDayNumber : public ::testing::TestWithParam<InstantCase> {};

TEST_P(LocalDayNumber, IsTheDateOnTheLocalCalendar) {
    const InstantCase& c = GetParam();
    TimeZoneScope zone(c.zone);
    EXPECT_EQ(localDayNumber(c.instant), c.day);
}

INSTANTIATE_TEST_SUITE_P(
    Instants, LocalDayNumber,
    ::testing::Values(InstantCase{"utc_1970_01_01_at_0h", "UTC0", 0, 25569},
                      InstantCase{"utc_1899_12_30_at_0h", "UTC0", -2209161600, 0},
                      InstantCase{"utc_1999_12_31_at_23h59m59s", "UTC0", 946684799, 36525},
                      InstantCase{"utc_2000_01_01_at_0h", "UTC0", 946684800, 36526},
                      InstantCase{"utc_9999_12_31_at_12h", "UTC0", 253402257600, 2958465},
                      // Five hours west: midnight comes at 05:00 UTC.
                      InstantCase{"west5_1999_12_31_at_23h59m59s", "XXX5", 946702799, 36525},
                      InstantCase{"west5_2000_01_01_at_0h", "XXX5", 946702800, 36526},
                      // Nine hours east: midnight comes at 15:00 UTC the day before.
                      InstantCase{"east9_1999_12_31_at_23h59m59s", "XXX-9", 946652399, 36525},
                      InstantCase{"east9_2000_01_01_at_0h", "XXX-9", 946652400, 36526},
                      // Summer time: midnight of 2 July 2026 is 22:00 UTC.
                      InstantCase{"cest_2026_07_01_at_23h59m59s", kCentralEurope, 1782943199,
                                  46204},
                      InstantCase{"cest_2026_07_02_at_0h", kCentralEurope, 1782943200, 46205},
                      // Winter time: midnight of 2 January 2026 is 23:00 UTC.
                      InstantCase{"cet_2026_01_01_at_23h59m59s", kCentralEurope, 1767308399, 46023},
                      InstantCase{"cet_2026_01_02_at_0h", kCentralEurope, 1767308400, 46024}),
    [](const ::testing::TestParamInfo<InstantCase>& info) { return std::string(info.param.name); });

// A zone with a fixed offset east of UTC, in seconds.
struct ZoneCase {
    const char* name;
    const char* zone;
    long offset;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class SystemClockToday : public ::testing::TestWithParam<ZoneCase> {};

// Today is the whole day number of the local date, worked out from the
// seconds since 1970 without the calendar: 86400 seconds a day, and
// 1970-01-01 is day 25569. UTC-12 and UTC+14 are never on the same date.
TEST_P(SystemClockToday, IsTheLocalDateOfTheCurrentInstant) {
    const ZoneCase& c = GetParam();
    TimeZoneScope zone(c.zone);
    const auto dayAt = [&c](std::time_t t) {
        return std::floor(static_cast<double>(t + c.offset) / 86400) + 25569;
    };
    const std::time_t before = std::time(nullptr);
    const double today = SystemClock().today();
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(today, std::floor(today));
    // The date may turn over between the readings.
    EXPECT_GE(today, dayAt(before));
    EXPECT_LE(today, dayAt(after));
}

INSTANTIATE_TEST_SUITE_P(Zones, SystemClockToday,
                         ::testing::Values(ZoneCase{"utc_minus_12", "XXX12", -12 * 3600},
                                           ZoneCase{"utc", "UTC0", 0},
                                           ZoneCase{"utc_plus_14", "XXX-14", 14 * 3600}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tankrel
