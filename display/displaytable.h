// SPDX-License-Identifier: MIT
#pragma once
// Which field shows which log slot, at how many decimal places, in the order
// a refresh writes them. The main window, the engine tests' scripted window
// and the benchmarks all show the log through this one table.

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "engine/extended.h"
#include "engine/logstate.h"

namespace tankrel {

struct DisplayRow {
    const char* editName;  // the field's designer name
    Extended LogState::*slot;
    int places;
};

// The three input fields first, then the nine results.
inline constexpr std::array<DisplayRow, 12> kDisplayRows{{
    {"Edit1", &LogState::Fuel2, 2},
    {"Edit2", &LogState::Cost2, 2},
    {"Edit9", &LogState::Odo2, 1},
    {"Edit3", &LogState::CurMpg, 1},
    {"Edit10", &LogState::AvgMpg, 1},
    {"Edit4", &LogState::LastFillDays, 0},
    {"Edit6", &LogState::TotalFuel, 1},
    {"Edit8", &LogState::TotalCost, 2},
    {"Edit7", &LogState::TotalDist, 1},
    {"Edit11", &LogState::AvgCostPerGal, 2},
    {"Edit12", &LogState::AvgCostPerDay, 2},
    {"Edit13", &LogState::EstCostPerYear, 0},
}};

// Hands each field's text to `show` (row index into kDisplayRows, text) in
// refresh order. A value beyond RoundToPlaces' limit throws its FloatError at
// that row: the rows before it have been shown, the rows after it are not.
void forEachDisplayText(const LogState& log, char decimalSymbol,
                        const std::function<void(std::size_t row, const std::string& text)>& show);

// The counter's caption, "#" and the entry count.
std::string entryCounterText(const LogState& log);

}  // namespace tankrel
