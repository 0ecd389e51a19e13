// SPDX-License-Identifier: MIT
#pragma once
// Today's local calendar date as a day number (days since 30 December 1899).

#include <ctime>

namespace tankrel {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double today() const = 0;
};

// Reads the local calendar date of this computer.
class SystemClock : public Clock {
public:
    double today() const override;
};

// Day number of a Gregorian calendar date; 1899-12-30 is day 0, 1900-01-01 day 2.
double dayNumber(int year, int month, int day);

// Day number of the local calendar date at an instant, in the C library's
// time zone (TZ); SystemClock reads it for the current instant.
double localDayNumber(std::time_t instant);

}  // namespace tankrel
