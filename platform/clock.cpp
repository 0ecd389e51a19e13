// SPDX-License-Identifier: MIT
#include "platform/clock.h"

namespace tankrel {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long y, long long m, long long d) {
    // Howard Hinnant's algorithm, shifted so that March is the first month.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

double dayNumber(int year, int month, int day) {
    // 1899-12-30 is 25569 days before 1970-01-01.
    return static_cast<double>(daysFromCivil(year, month, day) + 25569);
}

}  // namespace tankrel
