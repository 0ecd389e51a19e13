// SPDX-License-Identifier: MIT
#pragma once
// The one record of the fuel log. Numbers are 80-bit extended; dates are
// double day numbers counted from 30 December 1899 (day 0), always whole days.

#include <array>
#include <cstdint>

#include "engine/extended.h"

namespace tankrel {

struct LogState {
    // Window position as last read from the log file (screen pixels).
    int32_t SavedTop = 10;
    int32_t SavedLeft = 10;
    // 0: not set up; 1: start reading only; n >= 2: start reading and n-1 fill-ups.
    int32_t EntryCount = 0;

    double StartDate = 0;
    double FillDate0 = 0;  // entry before the one in FillDate1
    double FillDate1 = 0;  // entry before the latest
    double FillDate2 = 0;  // latest entry
    double FillDate3 = 0;  // entry being made

    // The twenty numbers, in file order.
    Extended Fuel0 = 0;  // volume of the fill-up before the latest
    Extended Fuel1 = 0;  // volume of the latest fill-up
    Extended Fuel2 = 0;  // volume being entered
    Extended TotalFuel = 0;
    Extended Cost0 = 0;
    Extended Cost1 = 0;
    Extended Cost2 = 0;
    Extended TotalCost = 0;
    Extended AvgMpg = 0;
    Extended StartOdo = 0;
    Extended Odo0 = 0;
    Extended Odo1 = 0;
    Extended Odo2 = 0;  // latest reading
    Extended Odo3 = 0;  // reading being entered
    Extended CurMpg = 0;
    Extended LastFillDays = 0;  // whole days, held as extended
    Extended TotalDist = 0;
    Extended AvgCostPerGal = 0;
    Extended AvgCostPerDay = 0;
    Extended EstCostPerYear = 0;
};

// The five dates and the twenty numbers in the order the log file stores them.
inline constexpr std::array<double LogState::*, 5> kDateSlots = {
    &LogState::StartDate, &LogState::FillDate0, &LogState::FillDate1, &LogState::FillDate2,
    &LogState::FillDate3};

inline constexpr std::array<Extended LogState::*, 20> kNumberSlots = {
    &LogState::Fuel0,         &LogState::Fuel1,         &LogState::Fuel2,
    &LogState::TotalFuel,     &LogState::Cost0,         &LogState::Cost1,
    &LogState::Cost2,         &LogState::TotalCost,     &LogState::AvgMpg,
    &LogState::StartOdo,      &LogState::Odo0,          &LogState::Odo1,
    &LogState::Odo2,          &LogState::Odo3,          &LogState::CurMpg,
    &LogState::LastFillDays,  &LogState::TotalDist,     &LogState::AvgCostPerGal,
    &LogState::AvgCostPerDay, &LogState::EstCostPerYear};

// The state taken when there is no log file: count 0, the five dates today,
// the twenty numbers +0. The saved window position is left as it is.
void SetEmptyLog(LogState& s, double today);

// Register moves of Enter and of Undo; each copies the stored bits unchanged.
void ShiftRegistersForward(LogState& s);
void ShiftRegistersBack(LogState& s);

// Truncates a day difference toward zero, as Enter and Undo count days.
// Throws "Invalid floating point operation" when the value does not fit 64 bits.
int64_t truncateDays(Extended days);

}  // namespace tankrel
