#include "platform/clock.h"

#include <ctime>

namespace tankrel {

namespace {

// Days from 0001-01-01 (proleptic Gregorian) to the given date, day 1 = 0001-01-01.
long long daysFromCivil(long long y, long long m, long long d) {
    // Howard Hinnant's algorithm, shifted so that March is the first month.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;  // days since 1970-01-01
}

}  // namespace

double dayNumber(int year, int month, int day) {
    // 1899-12-30 is 25569 days before 1970-01-01.
    return static_cast<double>(daysFromCivil(year, month, day) + 25569);
}

double SystemClock::today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace tankrel
