// SPDX-License-Identifier: MIT
// Today's local date on POSIX systems: the C library's local time.
#include <ctime>

#include "platform/clock.h"

namespace tankrel {

double localDayNumber(std::time_t instant) {
    std::tm local{};
    localtime_r(&instant, &local);
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

double SystemClock::today() const { return localDayNumber(std::time(nullptr)); }

}  // namespace tankrel
