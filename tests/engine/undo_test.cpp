// SPDX-License-Identifier: MIT
// Undo computes the earlier state on a copy of the log: an arithmetic error at
// any of its steps (a log file edited by hand) ends the click with the log in
// memory exactly as it was, nothing shown and nothing written. Each row makes
// one step fail; the later the step, the more an Undo working on the log
// itself would already have changed (count, registers, totals).

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/logbook.h"
#include "engine/logstate.h"
#include "tests/support/extendedvalues.h"
#include "tests/support/testnames.h"

namespace tankrel {
namespace {

// A window that answers nothing and records every call.
class RecordingWindow : public LogWindow {
public:
    std::vector<std::string> events;

    std::string fieldText(InputField) override { return record("fieldText"), std::string(); }
    void setFieldText(InputField, const std::string&) override { record("setFieldText"); }
    void selectFieldText(InputField) override { record("selectFieldText"); }
    void warn(const std::string&) override { record("warn"); }
    bool askYesNo(const std::string&) override { return record("askYesNo"), false; }
    bool askYesCancel(const std::string&) override { return record("askYesCancel"), false; }
    void beep() override { record("beep"); }
    void setButton3Caption(const std::string&) override { record("caption"); }
    void UpdateDisplay() override { record("display"); }
    void readcfg() override { record("read"); }
    void writecfg() override { record("write"); }
    double today() override { return record("today"), 45130.0; }

private:
    void record(const char* event) { events.emplace_back(event); }
};

// Setup at 1000 on day 45100, then 10 for 30 at 1300 (day 45107), 12 for 39
// at 1650 (day 45114) and 11 for 35.2 at 1980 (day 45121): a log whose latest
// fill-up Undo can take back.
LogState threeFillUps() {
    LogState s;
    s.SavedTop = 120;
    s.SavedLeft = 340;
    s.EntryCount = 4;
    s.StartDate = 45100;
    s.FillDate0 = 45107;
    s.FillDate1 = 45114;
    s.FillDate2 = 45121;
    s.FillDate3 = 45121;
    s.Fuel0 = 12, s.Fuel1 = 11, s.Fuel2 = 11;
    s.Cost0 = 39, s.Cost1 = test::nearest("35.2"), s.Cost2 = test::nearest("35.2");
    s.TotalFuel = 33;
    s.TotalCost = test::nearest("104.2");
    s.StartOdo = 1000;
    s.Odo0 = 1300, s.Odo1 = 1650, s.Odo2 = 1980, s.Odo3 = 1980;
    s.CurMpg = 30;
    s.AvgMpg = 30;
    s.LastFillDays = 7;
    s.TotalDist = 980;
    s.AvgCostPerGal = s.TotalCost / 33;
    s.AvgCostPerDay = s.TotalCost / 21;
    s.EstCostPerYear = s.AvgCostPerDay * 365;
    return s;
}

void expectSameLog(const LogState& actual, const LogState& expected) {
    EXPECT_EQ(actual.SavedTop, expected.SavedTop);
    EXPECT_EQ(actual.SavedLeft, expected.SavedLeft);
    EXPECT_EQ(actual.EntryCount, expected.EntryCount);
    for (std::size_t i = 0; i < kDateSlots.size(); ++i)
        EXPECT_EQ(actual.*kDateSlots[i], expected.*kDateSlots[i]) << "date " << i;
    for (std::size_t i = 0; i < kNumberSlots.size(); ++i)
        EXPECT_TRUE(test::sameBits(actual.*kNumberSlots[i], expected.*kNumberSlots[i]))
            << "number " << i << ": " << actual.*kNumberSlots[i] << " instead of "
            << expected.*kNumberSlots[i];
}

constexpr Extended kMax = std::numeric_limits<Extended>::max();

struct FailingUndoCase {
    const char* name;
    void (*edit)(LogState&);
    const char* error;
};

void PrintTo(const FailingUndoCase& c, std::ostream* os) { *os << c.name; }

class FailingUndo : public ::testing::TestWithParam<FailingUndoCase> {};

TEST_P(FailingUndo, LeavesTheLogAsItWasAndShowsAndWritesNothing) {
    const FailingUndoCase& c = GetParam();
    LogState log = threeFillUps();
    c.edit(log);
    const LogState before = log;
    RecordingWindow w;
    try {
        undoLastEntry(log, w);
        ADD_FAILURE() << "no error";
    } catch (const FloatError& e) {
        EXPECT_STREQ(e.what(), c.error);
    }
    expectSameLog(log, before);
    EXPECT_EQ(w.events, std::vector<std::string>{});
}

// In the order Undo takes its steps; the slot named is the one edited.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingUndo,
    ::testing::Values(
        // The days since the entry before: FillDate0 becomes FillDate1.
        FailingUndoCase{"entry before the latest far away",
                        [](LogState& s) { s.FillDate0 = -1e300; }, kInvalidOperationText},
        FailingUndoCase{"start date far away", [](LogState& s) { s.StartDate = -1e300; },
                        kInvalidOperationText},
        FailingUndoCase{"start date just beyond 64 bits of days",
                        [](LogState& s) { s.StartDate = 45114 - 0x1p63; }, kInvalidOperationText},
        // Odo1 becomes the latest reading.
        FailingUndoCase{"distance beyond the format",
                        [](LogState& s) { s.StartOdo = -kMax, s.Odo1 = kMax; }, kOverflowText},
        // Cost1 and Fuel1 are the fill-up taken back.
        FailingUndoCase{"total cost beyond the format",
                        [](LogState& s) { s.TotalCost = -kMax, s.Cost1 = kMax; }, kOverflowText},
        FailingUndoCase{"total fuel beyond the format",
                        [](LogState& s) { s.TotalFuel = -kMax, s.Fuel1 = kMax; }, kOverflowText},
        // Fuel0 becomes the volume of the latest fill-up left; the fuel left
        // in total is one smallest step above zero.
        FailingUndoCase{"current MPG beyond the format",
                        [](LogState& s) { s.Fuel0 = std::numeric_limits<Extended>::denorm_min(); },
                        kOverflowText},
        FailingUndoCase{"average MPG beyond the format",
                        [](LogState& s) {
                            s.Fuel1 = std::numeric_limits<Extended>::denorm_min();
                            s.TotalFuel = s.Fuel1 * 2;
                        },
                        kOverflowText},
        // The last step: the year's estimate of the cost per day.
        FailingUndoCase{"estimate per year beyond the format",
                        [](LogState& s) { s.TotalCost = kMax; }, kOverflowText}),
    [](const ::testing::TestParamInfo<FailingUndoCase>& info) {
        return test::nameOf(info.param.name);
    });

// The same log without an edit: Undo takes back the latest fill-up, so every
// failing row above starts from a log that Undo accepts.
TEST(Undo, TheUneditedLogIsTakenBack) {
    LogState log = threeFillUps();
    RecordingWindow w;
    undoLastEntry(log, w);
    EXPECT_EQ(w.events, (std::vector<std::string>{"display", "write"}));
    EXPECT_EQ(log.EntryCount, 3);
    EXPECT_EQ(log.TotalFuel, 22);
    EXPECT_EQ(log.TotalDist, 650);
    EXPECT_EQ(log.LastFillDays, 7);
}

}  // namespace
}  // namespace tankrel
