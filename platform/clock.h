#pragma once
// Today's local calendar date as a day number (days since 30 December 1899).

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

}  // namespace tankrel
