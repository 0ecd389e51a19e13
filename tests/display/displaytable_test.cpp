// SPDX-License-Identifier: MIT
// The display table: which field shows which slot at how many places, in the
// order a refresh writes them, and where a refresh stops.

#include "display/displaytable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/errors.h"

namespace tankrel {
namespace {

using Shown = std::vector<std::pair<std::string, std::string>>;  // field name, text

// Pairs each text that forEachDisplayText hands out with the edit name of its row, so the
// comparison checks the field, the text and the refresh order together.
Shown refresh(const LogState& log, char decimalSymbol) {
    Shown shown;
    forEachDisplayText(log, decimalSymbol, [&](std::size_t row, const std::string& text) {
        shown.emplace_back(kDisplayRows.at(row).editName, text);
    });
    return shown;
}

TEST(DisplayTable, EveryFieldShowsItsSlotAtItsPlacesInRefreshOrder) {
    LogState log;
    log.Fuel2 = 10.456L;
    log.Cost2 = 38.204L;
    log.Odo2 = 35423.44L;
    log.CurMpg = 28.57L;
    log.AvgMpg = 30.04L;
    log.LastFillDays = 6.6L;
    log.TotalFuel = 21.76L;
    log.TotalCost = 76.404L;
    log.TotalDist = 600.06L;
    log.AvgCostPerGal = 3.5133L;
    log.AvgCostPerDay = 5.4571L;
    log.EstCostPerYear = 1991.84L;
    // Worked numbers: Fuel2 10.456 at two places shows "10,46", Cost2 38.204 at one place shows
    // "38,2", and AvgMpg 30.04 at one place shows "30" because trailing zeros are dropped.
    // LastFillDays 6.6 at zero places shows "7", and EstCostPerYear 1991.84 shows "1992".
    const Shown expected = {{"Edit1", "10,46"}, {"Edit2", "38,2"},  {"Edit9", "35423,4"},
                            {"Edit3", "28,6"},  {"Edit10", "30"},   {"Edit4", "7"},
                            {"Edit6", "21,8"},  {"Edit8", "76,4"},  {"Edit7", "600,1"},
                            {"Edit11", "3,51"}, {"Edit12", "5,46"}, {"Edit13", "1992"}};
    EXPECT_EQ(refresh(log, ','), expected);
}

TEST(DisplayTable, RefreshStopsWithTheErrorAtTheFieldBeyondTheLimit) {
    LogState log;
    log.Fuel2 = 12.5L;
    log.Odo2 = 1e18L;  // beyond the limit at one decimal place
    Shown shown;
    EXPECT_THROW(forEachDisplayText(log, '.',
                                    [&](std::size_t row, const std::string& text) {
                                        shown.emplace_back(kDisplayRows.at(row).editName, text);
                                    }),
                 FloatError);
    // Edit1 and Edit2 are delivered before the throw, and the unset Cost2 shows "0". The third
    // row, Edit9 for Odo2, throws before its text is passed: 1e18 at one place gives a count of
    // 1e19, which is past the signed 64-bit limit.
    EXPECT_EQ(shown, (Shown{{"Edit1", "12.5"}, {"Edit2", "0"}}));
}

// The counter is '#' followed by the count in decimal, with a minus sign kept for a negative
// count.
TEST(DisplayTable, CounterIsHashAndTheEntryCount) {
    LogState log;
    log.EntryCount = 0;
    EXPECT_EQ(entryCounterText(log), "#0");
    log.EntryCount = 123456789;
    EXPECT_EQ(entryCounterText(log), "#123456789");
    log.EntryCount = -3;
    EXPECT_EQ(entryCounterText(log), "#-3");
}

}  // namespace
}  // namespace tankrel
