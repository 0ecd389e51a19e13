// SPDX-License-Identifier: MIT
// Today's local date on Windows: the system's local time (GetLocalTime), which
// follows the time zone and daylight saving set in Windows' own settings.
#include <windows.h>

#include <ctime>

#include "platform/clock.h"

namespace tankrel {

double localDayNumber(std::time_t instant) {
    std::tm local{};
    localtime_s(&local, &instant);
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

double SystemClock::today() const {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return dayNumber(now.wYear, now.wMonth, now.wDay);
}

}  // namespace tankrel
