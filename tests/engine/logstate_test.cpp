// SPDX-License-Identifier: MIT
#include "engine/logstate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tankrel {
namespace {

// Gives every register a distinct value: fuel 1 to 3, cost 4 to 6, odometer 10 to 40, dates 100 to
// 103, and the totals 7 to 14 and 99. A shift's moved, copied and cleared slots can then be told
// apart from the untouched ones.
LogState registers() {
    LogState s;
    s.Fuel0 = 1, s.Fuel1 = 2, s.Fuel2 = 3;
    s.Cost0 = 4, s.Cost1 = 5, s.Cost2 = 6;
    s.Odo0 = 10, s.Odo1 = 20, s.Odo2 = 30, s.Odo3 = 40;
    s.FillDate0 = 100, s.FillDate1 = 101, s.FillDate2 = 102, s.FillDate3 = 103;
    s.EntryCount = 7, s.TotalFuel = 11, s.TotalCost = 12, s.AvgMpg = 13, s.StartOdo = 9;
    s.StartDate = 99, s.EstCostPerYear = 14;
    return s;
}

// The shifts move only the fuel, cost, odometer and date slots, so every total set by registers()
// must still hold after either direction.
void expectUntouchedByShifts(const LogState& s) {
    EXPECT_EQ(s.EntryCount, 7);
    EXPECT_EQ(s.TotalFuel, 11);
    EXPECT_EQ(s.TotalCost, 12);
    EXPECT_EQ(s.AvgMpg, 13);
    EXPECT_EQ(s.StartOdo, 9);
    EXPECT_EQ(s.StartDate, 99);
    EXPECT_EQ(s.EstCostPerYear, 14);
}

TEST(LogState, ProgramStartValues) {
    const LogState s;
    EXPECT_EQ(s.SavedTop, 10);
    EXPECT_EQ(s.SavedLeft, 10);
    EXPECT_EQ(s.EntryCount, 0);
}

TEST(LogState, EmptyLogSetsTodayAndZerosAndKeepsThePosition) {
    LogState s = registers();
    s.SavedTop = -40, s.SavedLeft = 1280;
    // The day number passed in goes into every date slot, every number slot becomes zero, and the
    // unusual window position (-40, 1280) set just above must survive.
    SetEmptyLog(s, 45123);
    EXPECT_EQ(s.EntryCount, 0);
    for (double LogState::*date : kDateSlots) EXPECT_EQ(s.*date, 45123);
    for (Extended LogState::*number : kNumberSlots) {
        EXPECT_EQ(s.*number, 0);
        // The zeros must be positive zeros: signbit rules out -0, which compares equal to 0.
        EXPECT_FALSE(std::signbit(s.*number));
    }
    EXPECT_EQ(s.SavedTop, -40);
    EXPECT_EQ(s.SavedLeft, 1280);
}

TEST(LogState, ShiftForward) {
    LogState s = registers();
    // Three-slot registers drop slot 0 and clear the last slot (1,2,3 gives 2,3,0). Four-slot
    // odometer and date registers repeat their last slot instead (10,20,30,40 gives 20,30,40,40).
    ShiftRegistersForward(s);
    EXPECT_EQ((std::array{s.Fuel0, s.Fuel1, s.Fuel2}), (std::array<Extended, 3>{2, 3, 0}));
    EXPECT_EQ((std::array{s.Cost0, s.Cost1, s.Cost2}), (std::array<Extended, 3>{5, 6, 0}));
    EXPECT_EQ((std::array{s.Odo0, s.Odo1, s.Odo2, s.Odo3}),
              (std::array<Extended, 4>{20, 30, 40, 40}));
    EXPECT_EQ((std::array{s.FillDate0, s.FillDate1, s.FillDate2, s.FillDate3}),
              (std::array<double, 4>{101, 102, 103, 103}));
    expectUntouchedByShifts(s);
}

TEST(LogState, ShiftBack) {
    LogState s = registers();
    // This is the mirror of the forward shift. Fuel and cost get 0 in slot 0 and drop slot 2
    // (1,2,3 gives 0,1,2), while odometer and dates repeat slot 0 (10,20,30,40 gives 10,10,20,30).
    ShiftRegistersBack(s);
    EXPECT_EQ((std::array{s.Fuel0, s.Fuel1, s.Fuel2}), (std::array<Extended, 3>{0, 1, 2}));
    EXPECT_EQ((std::array{s.Cost0, s.Cost1, s.Cost2}), (std::array<Extended, 3>{0, 4, 5}));
    EXPECT_EQ((std::array{s.Odo0, s.Odo1, s.Odo2, s.Odo3}),
              (std::array<Extended, 4>{10, 10, 20, 30}));
    EXPECT_EQ((std::array{s.FillDate0, s.FillDate1, s.FillDate2, s.FillDate3}),
              (std::array<double, 4>{100, 100, 101, 102}));
    expectUntouchedByShifts(s);
}

TEST(LogState, ForwardThenBackLosesSlotZero) {
    LogState s = registers();
    ShiftRegistersForward(s);
    ShiftRegistersBack(s);
    // The forward shift leaves 2,3,0 and the back shift then gives 0,2,3, so the original Fuel0 of
    // 1 cannot be restored.
    EXPECT_EQ((std::array{s.Fuel0, s.Fuel1, s.Fuel2}), (std::array<Extended, 3>{0, 2, 3}));
}

TEST(LogState, SlotTablesFollowTheFileOrder) {
    LogState s;
    int k = 1;
    // Numbering the table entries 1, 2, 3 and so on shows each field's place: Fuel0 is first,
    // Cost0 fifth and EstCostPerYear twentieth.
    for (Extended LogState::*number : kNumberSlots) s.*number = k++;
    EXPECT_EQ(s.Fuel0, 1);
    EXPECT_EQ(s.Cost0, 5);
    EXPECT_EQ(s.AvgMpg, 9);
    EXPECT_EQ(s.StartOdo, 10);
    EXPECT_EQ(s.Odo3, 14);
    EXPECT_EQ(s.LastFillDays, 16);
    EXPECT_EQ(s.EstCostPerYear, 20);
}

}  // namespace
}  // namespace tankrel
