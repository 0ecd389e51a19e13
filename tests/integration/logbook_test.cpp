// SPDX-License-Identifier: MIT
#include "engine/logbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "tests/integration/fakelogwindow.h"
#include "tests/support/extendedvalues.h"
#include "tests/support/testnames.h"

namespace tankrel {
namespace {

using test::FakeLogWindow;
using Events = std::vector<std::string>;

using test::nameOf;
using test::nearest;

class Logbook : public ::testing::Test {
protected:
    LogState log;
    // Declared after log so that log is already constructed when the window binds its reference to
    // it; swapping the two members would hand the window an unconstructed object.
    FakeLogWindow w{log};

    // Only the odometer is typed. The fuel and cost fields keep whatever they held, and
    // setupOrEnter treats the click as a Setup only while the log count is 0.
    void setup(const std::string& odometer) {
        w.fields[InputField::Odometer] = odometer;
        setupOrEnter(log, w);
    }
    // The same entry point serves both buttons, so this is an Enter only once a Setup has raised
    // the count above 0.
    void enter(const std::string& fuel, const std::string& cost, const std::string& odometer) {
        w.type(fuel, cost, odometer);
        setupOrEnter(log, w);
    }
    // A log on file: Setup 1000, then one fill-up of 10 for 30 at 1300.
    void startedLog() {
        // Leaves the count at 2 and the file holding that state. Events are then cleared so each
        // test compares only what its own click does.
        setup("1000");
        enter("10", "30", "1300");
        w.clearEvents();
    }
    // Returns only the warning event. The tests list the separate "beep" event after it
    // themselves.
    std::string warningThenBeep(const char* text) { return std::string("warn:") + text; }
};

// ---- Setup ----

TEST_F(Logbook, SetupWithAnEmptyFieldAsksForAPositiveReading) {
    // An empty reading is handled like a zero. The field is rewritten to "0" and selected, the
    // zero-reading warning is shown, and nothing is written. Setup reloads the file first, and
    // with no file that gives an empty log.
    w.fields[InputField::Odometer] = "";
    setupOrEnter(log, w);
    EXPECT_EQ(w.fields[InputField::Odometer], "0");
    EXPECT_TRUE(w.selected[InputField::Odometer]);
    EXPECT_EQ(w.events, (Events{"read", warningThenBeep(kSetupZeroText), "beep"}));
    EXPECT_EQ(log.EntryCount, 0);
    EXPECT_FALSE(w.file.has_value());
}

struct SetupCase {
    const char* odometer;
    const char* message;
};

// Lets a failing test print the parameter as its odometer text rather than as raw bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << '"' << c.odometer << '"'; }

class SetupRejects : public Logbook, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupRejects, EverythingButAPositiveReading) {
    const SetupCase& c = GetParam();
    setup(c.odometer);
    // The file is always reloaded before the reading is checked, and a rejection never refreshes
    // the display or writes.
    EXPECT_EQ(w.events, (Events{"read", warningThenBeep(c.message), "beep"}));
    EXPECT_EQ(log.EntryCount, 0);
    // Unlike the empty case, a rejected non-empty text is left in the field as typed.
    EXPECT_EQ(w.fields[InputField::Odometer], c.odometer) << "the field keeps its text";
    // Even an out-of-range text such as "1e99999" must not leave an infinity in Odo3.
    EXPECT_TRUE(std::isfinite(log.Odo3));
    EXPECT_FALSE(w.file.has_value());
}

// A leading space is accepted (see " 35123" below), but a tab, a trailing space or only spaces are
// rejected. "-0" and "0.0e7" count as zero, and a value out of range gets the odometer warning.
INSTANTIATE_TEST_SUITE_P(
    Readings, SetupRejects,
    ::testing::Values(SetupCase{"-5", kSetupOdometerText}, SetupCase{"12a", kSetupOdometerText},
                      SetupCase{"35123 ", kSetupOdometerText}, SetupCase{"0", kSetupZeroText},
                      SetupCase{"-0", kSetupZeroText}, SetupCase{"0.0e7", kSetupZeroText},
                      SetupCase{"1e99999", kSetupOdometerText},
                      SetupCase{"\t100", kSetupOdometerText}, SetupCase{"   ", kSetupOdometerText}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return nameOf(info.param.odometer); });

TEST_F(Logbook, RejectedSetupLeavesTheParsedDigitsInOdo3) {
    setup("12a");
    // The reading is stored before it is judged, so Odo3 keeps the 12 parsed from "12a" even
    // though Setup refuses it.
    EXPECT_EQ(log.Odo3, 12);
}

TEST_F(Logbook, SetupRecordsTheStartReadingWritesAndReadsBack) {
    w.day = 45123;
    setup(" 35123");
    // Setup writes the new log and then reads it back, so the values in memory pass through the
    // file's rounding before the caption changes and the display refreshes.
    EXPECT_EQ(w.events, (Events{"read", "write", "read", "caption:Enter", "display"}));
    EXPECT_EQ(log.EntryCount, 1);
    // Every reading slot starts at the Setup reading and every date slot at today's day number.
    for (Extended v : {log.StartOdo, log.Odo0, log.Odo1, log.Odo2, log.Odo3}) EXPECT_EQ(v, 35123);
    for (double LogState::*date : kDateSlots) EXPECT_EQ(log.*date, 45123);
    EXPECT_EQ(w.button3, "Enter");
    EXPECT_EQ(w.counter, "#1");
    // The display rewrites the field from the stored reading, so the leading space is gone.
    EXPECT_EQ(w.fields[InputField::Odometer], "35123");
    // The file is the one a new log's Setup writes: 28 lines, 636 bytes.
    ASSERT_TRUE(w.file.has_value());
    EXPECT_EQ(w.file->size(), 636u);
}

// The file is written first so that Setup's own reload brings back the slot-0 fuel and cost it
// must leave alone.
TEST_F(Logbook, SetupChangesNothingButTheCountDatesAndReadings) {
    // A log file reset earlier still holds the old fuel and cost slot 0.
    log.Fuel0 = 7, log.Cost0 = 21;
    w.writecfg();
    setup("500");
    EXPECT_EQ(log.Fuel0, 7);
    EXPECT_EQ(log.Cost0, 21);
    EXPECT_EQ(log.TotalFuel, 0);
}

// ---- Enter: rejections ----

struct EntryCase {
    const char* fuel;
    const char* cost;
    const char* odometer;
    const char* message;
};

// Prints the three typed texts in quotes for failure messages.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << '"' << c.fuel << "\" \"" << c.cost << "\" \"" << c.odometer << '"';
}

class EnterRejects : public Logbook, public ::testing::WithParamInterface<EntryCase> {};

// After Setup 1000 and one fill-up of 10 for 30 at 1300.
TEST_P(EnterRejects, WithAWarningAndABeepAndNeitherRefreshesNorWrites) {
    const EntryCase& c = GetParam();
    startedLog();
    // A snapshot of the file, to prove that a rejected Enter writes nothing.
    const std::string before = *w.file;
    enter(c.fuel, c.cost, c.odometer);
    EXPECT_EQ(w.events, (Events{"read", warningThenBeep(c.message), "beep"}));
    EXPECT_EQ(*w.file, before);
    // The count stays at 2; the Setup and the one fill-up remain.
    EXPECT_EQ(log.EntryCount, 2);
    // No rejected text, even an overflowing one, may leave a non-finite value in any number slot.
    for (Extended LogState::*slot : kNumberSlots) EXPECT_TRUE(std::isfinite(log.*slot));
}

// Fuel must be a positive number; cost must be a positive number with the '.' decimal symbol, so
// "0", "3,5" and an underflowing "1e-99999" fail. The odometer must exceed the previous 1300. A
// fill-up equal in value to the last one (10 for 30) is a duplicate whatever its reading, so
// "10.0" and "3e1" match too.
INSTANTIATE_TEST_SUITE_P(
    Entries, EnterRejects,
    ::testing::Values(
        EntryCase{"", "30", "1400", kFuelText}, EntryCase{".", "30", "1400", kFuelText},
        EntryCase{"E5", "30", "1400", kFuelText}, EntryCase{"-1", "30", "1400", kFuelText},
        EntryCase{"12.5x", "30", "1400", kFuelText}, EntryCase{"1e5000", "30", "1400", kFuelText},
        EntryCase{"11", "", "1400", kCostText}, EntryCase{"11", "0", "1400", kCostText},
        EntryCase{"11", "3,5", "1400", kCostText}, EntryCase{"11", "1e-99999", "1400", kCostText},
        EntryCase{"11", "30", "1300", kOdometerText},
        EntryCase{"11", "30", "1299.9", kOdometerText}, EntryCase{"11", "30", "", kOdometerText},
        EntryCase{"11", "30", "1e9999", kOdometerText},
        EntryCase{"10", "30", "1400", kDuplicateText},
        EntryCase{"10.0", "3e1", "99999", kDuplicateText}),
    [](const ::testing::TestParamInfo<EntryCase>& info) {
        // Builds a readable test name from all three texts with nameOf.
        return "fuel_" + nameOf(info.param.fuel) + "_cost_" + nameOf(info.param.cost) + "_odo_" +
               nameOf(info.param.odometer);
    });

// Fields are checked in the order fuel, cost, odometer. Each is stored as it is read, and the
// first rejection stops the reading of the rest.
TEST_F(Logbook, RejectedEntryStoresOnlyTheFieldsReadBeforeIt) {
    startedLog();
    // The rejected fuel text leaves 125 in Fuel2. Cost2 and Odo3 still hold what the reload gave
    // them.
    enter("12.5x", "44", "2000");  // fuel rejected: cost and odometer not read
    EXPECT_EQ(log.Fuel2, 125);
    EXPECT_EQ(log.Cost2, 0);
    EXPECT_EQ(log.Odo3, 1300);

    // Cost2 stays 0 because the file reload cleared the earlier value and the empty text is
    // refused. Only the failing field is selected.
    enter("11", "", "2000");  // cost rejected: the empty field becomes "0", selected
    EXPECT_EQ(log.Fuel2, 11);
    EXPECT_EQ(log.Cost2, 0);
    EXPECT_EQ(w.fields[InputField::Cost], "0");
    EXPECT_TRUE(w.selected[InputField::Cost]);
    EXPECT_FALSE(w.selected[InputField::Fuel]);
    EXPECT_EQ(log.Odo3, 1300);

    enter("11", "44", "1200");  // odometer rejected
    EXPECT_EQ(log.Fuel2, 11);
    EXPECT_EQ(log.Cost2, 44);
    // An odometer below the previous reading is still stored in Odo3 before it is refused.
    EXPECT_EQ(log.Odo3, 1200);
}

TEST_F(Logbook, ARejectedTextReachesTheFileOnlyThroughAClose) {
    startedLog();
    enter("12.5x", "44", "2000");
    EXPECT_EQ(log.Fuel2, 125);
    // A new click reloads the file: the rejected value is gone.
    enter("bad", "44", "2000");
    EXPECT_EQ(log.Fuel2, 0);
    enter("12.5x", "44", "2000");
    // Closing the window writes the log held in memory...
    w.writecfg();
    // ...and the next start shows it in the fuel field.
    LogState next;
    FakeLogWindow restarted{next};
    restarted.file = w.file;
    restarted.readcfg();
    restarted.UpdateDisplay();
    // The first display row is the fuel field, so the rejected value shows up after a restart.
    EXPECT_EQ(restarted.fields[InputField::Fuel], "125");
}

// ---- Enter: the arithmetic ----

// The answer to the skipped-entry question and the fill-up it leaves.
struct AnswerCase {
    const char* answer;
    bool yes;
    Extended fuel1, cost1, totalFuel, totalCost, curMpg;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.answer; }

class SkippedEntryAnswer : public Logbook, public ::testing::WithParamInterface<AnswerCase> {};

// Readings 1000→1300→1600 on 10 each give 30 per volume, and costs 30+40 on 20 give 3.5 a volume.
// The third fill-up covers 900 on 10 (90), far above the average, so the skipped-entry question is
// asked.
TEST_P(SkippedEntryAnswer, InAnExactLog) {
    const AnswerCase& c = GetParam();
    setup("1000");

    enter("10", "30", "1300");
    EXPECT_EQ(log.CurMpg, 30);
    EXPECT_EQ(log.AvgMpg, 30);
    EXPECT_EQ(log.TotalFuel, 10);
    EXPECT_EQ(log.TotalCost, 30);
    EXPECT_EQ(log.AvgCostPerGal, 3);
    EXPECT_EQ(log.TotalDist, 300);

    enter("10", "40", "1600");
    EXPECT_EQ(log.CurMpg, 30);
    EXPECT_EQ(log.AvgMpg, 30);
    EXPECT_EQ(log.TotalFuel, 20);
    EXPECT_EQ(log.TotalCost, 70);
    EXPECT_EQ(log.AvgCostPerGal, 3.5);

    w.clearEvents();
    w.answers = {c.yes};
    enter("10", "35", "2500");
    // The question comes before the refresh and the write, and either answer leads to both.
    EXPECT_EQ(w.events,
              (Events{"read", std::string("ask:") + kSkippedEntryText, "display", "write"}));
    // The average uses the typed volume: 1500 distance over 10+10+10 = 30 gives 50.
    EXPECT_EQ(log.AvgMpg, 50);
    EXPECT_EQ(log.TotalDist, 1500);
    EXPECT_EQ(log.AvgCostPerGal, 3.5);
    EXPECT_EQ(log.EntryCount, 4);
    EXPECT_EQ(log.Fuel2, 0);
    EXPECT_EQ(log.Cost2, 0);
    // Yes makes the fill-up 900/50 = 18 at 18×3.5 = 63, so the totals become 38 and 133 and the
    // distance per volume becomes 900/18 = 50. No keeps 10 for 35, so the totals are 30 and 105
    // and the distance per volume is 90.
    EXPECT_EQ(log.Fuel1, c.fuel1);
    EXPECT_EQ(log.Cost1, c.cost1);
    EXPECT_EQ(log.TotalFuel, c.totalFuel);
    EXPECT_EQ(log.TotalCost, c.totalCost);
    EXPECT_EQ(log.CurMpg, c.curMpg);
}

INSTANTIATE_TEST_SUITE_P(Answers, SkippedEntryAnswer,
                         ::testing::Values(AnswerCase{"Yes", true, 18, 63, 38, 133, 50},
                                           AnswerCase{"No", false, 10, 35, 30, 105, 90}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             return std::string(info.param.answer);
                         });

// After 200 miles on 10 and 200 on 10, a fill-up of 20 that brings the
// distance per volume to exactly 1.6 times the average does not ask; one mile
// more does.
struct FactorCase {
    const char* odometer;
    bool asks;
    Extended avgMpg, curMpg;
};

void PrintTo(const FactorCase& c, std::ostream* os) { *os << c.odometer; }

class SkippedEntryTest : public Logbook, public ::testing::WithParamInterface<FactorCase> {};

// 200 on 10 twice, then 20 at 3000, gives 1600/20 = 80 against an average of 2000/40 = 50: exactly
// 1.6, no question. At 3001 it is 1601/20 against 2001/40, just over 1.6, so the question is asked
// and answered No.
TEST_P(SkippedEntryTest, IsStrictAtTheRoundedFactor) {
    const FactorCase& c = GetParam();
    setup("1000");
    enter("10", "31", "1200");
    enter("10", "32", "1400");
    w.clearEvents();
    // Queues an answer only when a question is expected, since an unexpected question fails the
    // test.
    if (c.asks) w.answers = {false};
    enter("20", "33", c.odometer);
    EXPECT_EQ(w.count(std::string("ask:") + kSkippedEntryText), c.asks ? 1 : 0);
    EXPECT_EQ(log.AvgMpg, c.avgMpg);
    EXPECT_EQ(log.CurMpg, c.curMpg);
}

INSTANTIATE_TEST_SUITE_P(Readings, SkippedEntryTest,
                         ::testing::Values(FactorCase{"3000", false, 50, 80},
                                           FactorCase{"3001", true, nearest("2001") / 40,
                                                      nearest("1601") / 20}),
                         [](const ::testing::TestParamInfo<FactorCase>& info) {
                             return "odo_" + nameOf(info.param.odometer);
                         });

TEST_F(Logbook, TheFirstEnterNeverAsks) {
    setup("1000");
    enter("1", "30", "900000");  // an absurd distance per volume, but the first fill-up
    // (900000 − 1000) / 1 = 899000. The count was 1, so no average exists to compare with.
    EXPECT_EQ(log.CurMpg, 899000);
    EXPECT_EQ(log.AvgMpg, 899000);
    EXPECT_EQ(log.EntryCount, 2);
}

struct DaysCase {
    const char* name;
    double daysAfterSetup;
    Extended lastFill, perDay, perYear;
};

void PrintTo(const DaysCase& c, std::ostream* os) { *os << c.name; }

class EnterDays : public Logbook, public ::testing::WithParamInterface<DaysCase> {};

// A fill-up of 10 for 30 at 1300 after Setup 1000.
TEST_P(EnterDays, CountFromTheDayOfSetup) {
    const DaysCase& c = GetParam();
    w.day = 45123;
    setup("1000");
    w.day = 45123 + c.daysAfterSetup;
    enter("10", "30", "1300");
    EXPECT_EQ(log.LastFillDays, c.lastFill);
    EXPECT_EQ(log.AvgCostPerDay, c.perDay);
    EXPECT_EQ(log.EstCostPerYear, c.perYear);
    // Both FillDate2 and FillDate3 take the day of this Enter.
    EXPECT_EQ(log.FillDate2, 45123 + c.daysAfterSetup);
    EXPECT_EQ(log.FillDate3, log.FillDate2);
}

INSTANTIATE_TEST_SUITE_P(Days, EnterDays,
                         ::testing::Values(DaysCase{"on_the_day_of_setup", 0, 0, 30, 0},
                                           DaysCase{"5_days_later", 5, 5, 6, 2190},
                                           DaysCase{"3_days_earlier", -3, -3, 30, 0}),
                         [](const ::testing::TestParamInfo<DaysCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Logbook, AcceptedEnterShiftsRefreshesThenWrites) {
    startedLog();
    enter("12", "39", "1650");
    // On success the display refreshes before the file is written.
    EXPECT_EQ(w.events, (Events{"read", "display", "write"}));
    // Slots shift down: the previous fill-up's 10 moves to slot 0 and the new one fills slot 1.
    // The typed-entry fields are cleared to "0".
    EXPECT_EQ(log.Fuel0, 10);
    EXPECT_EQ(log.Fuel1, 12);
    EXPECT_EQ(log.Cost1, 39);
    EXPECT_EQ(log.Odo1, 1300);
    EXPECT_EQ(log.Odo2, 1650);
    EXPECT_EQ(log.Odo3, 1650);
    EXPECT_EQ(w.fields[InputField::Fuel], "0");
    EXPECT_EQ(w.fields[InputField::Cost], "0");
    EXPECT_EQ(w.fields[InputField::Odometer], "1650");
}

// ---- Enter: states that only a hand-edited file can hold ----

struct EditedCase {
    const char* name;
    // Applied to the log after Setup and written to the file, so the Enter's own reload brings in
    // the edited state.
    void (*edit)(LogState&);
    const char* fuel;
    const char* cost;
    const char* odometer;
    // Queues a Yes in case the click asks the skipped-entry question.
    bool answerYes;
    const char* error;
};

void PrintTo(const EditedCase& c, std::ostream* os) { *os << c.name; }

class EditedFile : public Logbook, public ::testing::WithParamInterface<EditedCase> {};

// Each file is the log after Setup at 1000 with one slot edited by hand.
TEST_P(EditedFile, ADivisorOfZeroEndsTheClickWithoutWriting) {
    const EditedCase& c = GetParam();
    setup("1000");
    c.edit(log);
    w.writecfg();
    const std::string before = *w.file;
    w.clearEvents();
    if (c.answerYes) w.answers = {true};
    w.type(c.fuel, c.cost, c.odometer);
    try {
        setupOrEnter(log, w);
        ADD_FAILURE() << "no error";
    } catch (const FloatError& e) {
        // The FloatError's text names the kind of floating-point failure.
        EXPECT_STREQ(e.what(), c.error);
    }
    // The error ends the click before the display refresh and the file write, so the file stays as
    // it was.
    EXPECT_EQ(w.count("write"), 0);
    EXPECT_EQ(w.count("display"), 0);
    EXPECT_EQ(*w.file, before);
    EXPECT_EQ(log.EntryCount, 1) << "the log is left as the file gave it";
    for (Extended LogState::*slot : kNumberSlots) EXPECT_TRUE(std::isfinite(log.*slot));
}

// −10 plus the new 10 gives a total fuel of 0 as a divisor. A start reading equal to the new one
// leaves no distance. A total cost at the largest Extended plus 1e4932 overflows. A start date of
// −1e300 makes the day arithmetic invalid.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditedFile,
    ::testing::Values(
        EditedCase{"total fuel cancels the volume", [](LogState& s) { s.TotalFuel = -10; }, "10",
                   "30", "1300", false, kDivisionByZeroText},
        EditedCase{"start reading equals the new one", [](LogState& s) { s.StartOdo = 1300; }, "10",
                   "30", "1300", true, kDivisionByZeroText},
        EditedCase{"total cost overflows",
                   [](LogState& s) { s.TotalCost = std::numeric_limits<Extended>::max(); }, "10",
                   "1e4932", "1300", false, kOverflowText},
        EditedCase{"a date far away", [](LogState& s) { s.StartDate = -1e300; }, "10", "30", "1300",
                   false, kInvalidOperationText}),
    [](const ::testing::TestParamInfo<EditedCase>& info) { return nameOf(info.param.name); });

TEST_F(Logbook, AReadingBeyondWhatTheDisplayCanRoundIsKeptButNotWritten) {
    startedLog();
    const std::string before = *w.file;
    // A reading of 1e18 is far above the average, so the skipped-entry question is asked and
    // answered No.
    w.answers = {false};
    w.type("11", "33", "1e18");
    // The entry is accepted into memory, and the failure comes at the refresh, which runs before
    // the write.
    EXPECT_THROW(setupOrEnter(log, w), FloatError);
    EXPECT_EQ(log.Odo2, nearest("1e18"));  // the log in memory holds the entry...
    EXPECT_EQ(log.EntryCount, 3);
    EXPECT_EQ(*w.file, before);  // ...the file does not
}

// ---- Reset ----

TEST_F(Logbook, ResetAtZeroDoesNothing) {
    // With a count of 0 nothing happens: no question, no reload, no write.
    resetLog(log, w);
    EXPECT_TRUE(w.events.empty());
}

TEST_F(Logbook, ResetAtOneClearsWithoutAsking) {
    w.day = 45000;
    setup("1000");
    w.day = 45010;
    w.clearEvents();
    resetLog(log, w);
    // A single Setup is cleared without a question. Reset sets the caption before it refreshes and
    // writes.
    EXPECT_EQ(w.events, (Events{"caption:Setup", "display", "write"}));
    EXPECT_EQ(log.EntryCount, 0);
    EXPECT_EQ(w.counter, "#0");
    EXPECT_EQ(w.button3, "Setup");
    for (const std::string& text : w.results) EXPECT_EQ(text, "0");
    EXPECT_EQ(w.fields[InputField::Odometer], "0");
    // StartDate and FillDate2 take today's day, while FillDate3 and Odo3 keep the values from
    // before the reset.
    EXPECT_EQ(log.StartDate, 45010);
    EXPECT_EQ(log.FillDate2, 45010);
    EXPECT_EQ(log.FillDate3, 45000) << "FillDate3 keeps its value";
    EXPECT_EQ(log.Odo3, 1000) << "Odo3 keeps its value";
}

TEST_F(Logbook, ResetWithFillUpsAsksAndCancelChangesNothing) {
    setup("1000");
    enter("10", "30", "1300");
    enter("12", "39", "1650");
    enter("11", "35.2", "1980");
    enter("9", "30", "2250");
    ASSERT_EQ(log.EntryCount, 5);
    const std::string before = *w.file;
    // A copy of the whole state, to compare against after the Cancel.
    const LogState kept = log;

    w.clearEvents();
    // A Cancel leaves both the file and memory untouched.
    w.answers = {false};  // Cancel, Esc and the close box all answer Cancel
    resetLog(log, w);
    EXPECT_EQ(w.events, (Events{"askReset"}));
    EXPECT_EQ(*w.file, before);
    EXPECT_EQ(log.EntryCount, kept.EntryCount);
    EXPECT_EQ(log.TotalCost, kept.TotalCost);

    w.clearEvents();
    w.answers = {true};
    resetLog(log, w);
    EXPECT_EQ(w.events, (Events{"askReset", "caption:Setup", "display", "write"}));
    EXPECT_EQ(log.EntryCount, 0);
    // Slot 0 of fuel and cost, Odo3 and FillDate3 survive in the file.
    EXPECT_EQ(log.Fuel0, 11);
    EXPECT_EQ(log.Cost0, nearest("35.2"));
    EXPECT_EQ(log.Odo3, 2250);
    for (Extended LogState::*slot :
         {&LogState::Fuel1, &LogState::Fuel2, &LogState::TotalFuel, &LogState::Cost1,
          &LogState::Cost2, &LogState::TotalCost, &LogState::AvgMpg, &LogState::StartOdo,
          &LogState::Odo0, &LogState::Odo1, &LogState::Odo2, &LogState::CurMpg,
          &LogState::LastFillDays, &LogState::TotalDist, &LogState::AvgCostPerGal,
          &LogState::AvgCostPerDay, &LogState::EstCostPerYear}) {
        EXPECT_EQ(log.*slot, 0);
    }
    // The next click is a Setup.
    w.clearEvents();
    // The count is 0 again, so the same button performs a Setup from scratch.
    setup("5000");
    EXPECT_EQ(log.EntryCount, 1);
    EXPECT_EQ(log.StartOdo, 5000);
}

// ---- The clock ----

// A clock that moves on by a day at every reading, as if midnight passed
// between any two of them.
class TickingWindow : public FakeLogWindow {
public:
    using FakeLogWindow::FakeLogWindow;
    // Post-increment returns the current day and then advances it, so each reading sees a new day.
    double today() override { return day++; }
};

TEST(LogbookClock, EachDateReadsTheClockOnceInFileOrder) {
    LogState log;
    TickingWindow w{log};
    w.day = 100;
    w.fields[InputField::Odometer] = "1000";
    // Setup reads the clock once for each date slot, in the order StartDate, FillDate0 to
    // FillDate3, giving days 100 to 104.
    setupOrEnter(log, w);  // Setup
    EXPECT_EQ(
        (std::array{log.StartDate, log.FillDate0, log.FillDate1, log.FillDate2, log.FillDate3}),
        (std::array<double, 5>{100, 101, 102, 103, 104}));

    w.type("10", "30", "1300");
    setupOrEnter(log, w);  // Enter
    // Enter reads the clock once (105) and stores it in both FillDate2 and FillDate3.
    EXPECT_EQ(log.FillDate2, 105);
    EXPECT_EQ(log.FillDate3, 105);
    // 105 − 103, measured from Setup's FillDate2 rather than from StartDate.
    EXPECT_EQ(log.LastFillDays, 2) << "from Setup's FillDate2";

    w.answers = {true};
    resetLog(log, w);  // Reset: FillDate3 keeps the day of the Enter
    EXPECT_EQ(
        (std::array{log.StartDate, log.FillDate0, log.FillDate1, log.FillDate2, log.FillDate3}),
        (std::array<double, 5>{106, 107, 108, 109, 105}));
    // Ten readings in all: five by Setup, one by the Enter and four by the Reset.
    EXPECT_EQ(w.day, 110);
}

// ---- Undo ----

TEST_F(Logbook, UndoWithNothingToTakeBack) {
    undoLastEntry(log, w);  // count 0
    EXPECT_TRUE(w.events.empty());

    setup("1000");
    // The count is 2 here, and Undo does nothing: no events and no change to the count.
    enter("10", "30", "1300");  // count 2: the first fill-up cannot be taken back
    w.clearEvents();
    undoLastEntry(log, w);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(log.EntryCount, 2);
}

TEST_F(Logbook, UndoAtOneResetsWithoutAsking) {
    setup("1000");
    w.clearEvents();
    undoLastEntry(log, w);
    // At a count of 1, Undo behaves like Reset without asking.
    EXPECT_EQ(w.events, (Events{"caption:Setup", "display", "write"}));
    EXPECT_EQ(log.EntryCount, 0);
}

TEST_F(Logbook, UndoTakesBackTheLatestFillUpOnce) {
    const double d = 45100;
    w.day = d;
    setup("1000");
    w.day = d + 7;
    enter("10", "30", "1300");
    w.day = d + 14;
    enter("12", "39", "1650");
    w.day = d + 21;
    enter("11", "35.2", "1980");
    w.day = d + 30;
    w.clearEvents();
    undoLastEntry(log, w);
    // Undo works on memory without reloading the file; it refreshes, then writes.
    EXPECT_EQ(w.events, (Events{"display", "write"}));
    EXPECT_EQ(w.counter, "#3");
    // The state after the second fill-up: 350/12 ≈ 29.2, 650/22 ≈ 29.5, 14 − 7 = 7 days, totals 22
    // and 69, distance 650, 69/22 ≈ 3.14 a volume, 69 over the 14 days since Setup ≈ 4.93 a day,
    // and ×365 ≈ 1799.
    EXPECT_EQ(w.results, (std::array<std::string, 9>{"29.2", "29.5", "7", "22", "69", "650", "3.14",
                                                     "4.93", "1799"}));
    // The undone fill-up's fuel and cost are put back into the input fields, and the odometer
    // field shows 1650. Odo3 and FillDate3 still hold the undone entry's 1980 and day.
    EXPECT_EQ(w.fields[InputField::Fuel], "11");
    EXPECT_EQ(w.fields[InputField::Cost], "35.2");
    EXPECT_EQ(w.fields[InputField::Odometer], "1650");
    EXPECT_EQ(log.Odo3, 1980);
    EXPECT_EQ(log.FillDate3, d + 21);
    EXPECT_EQ(log.Fuel0, 0);
    EXPECT_EQ(log.Cost0, 0);
    // Slot 0 is emptied and its reading and date copied from slot 1, so no second Undo can reach
    // further back.
    EXPECT_EQ(log.Odo0, log.Odo1);
    EXPECT_EQ(log.FillDate0, log.FillDate1);

    // One step only.
    w.clearEvents();
    undoLastEntry(log, w);
    // A second Undo in a row finds nothing to take back.
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(log.EntryCount, 3);

    // The file holds the state after the Undo; a new Enter works from it and
    // makes Undo possible again.
    w.day = d + 22;
    // 1990 is accepted because it exceeds the 1980 still held in Odo3.
    enter("11", "35.2", "1990");
    EXPECT_EQ(log.EntryCount, 4);
    EXPECT_EQ(log.Odo1, 1650);
    w.clearEvents();
    undoLastEntry(log, w);
    EXPECT_EQ(log.EntryCount, 3);
}

TEST_F(Logbook, UndoBackToAnEntryOnTheDayOfSetup) {
    w.day = 45100;
    setup("1000");
    enter("10", "30", "1300");  // same day as Setup
    w.day = 45104;
    enter("10", "40", "1600");
    undoLastEntry(log, w);
    // The remaining fill-up falls on Setup's day, so the zero-day fallback applies again: cost 30
    // a day and 0 a year.
    EXPECT_EQ(log.AvgCostPerDay, 30);
    EXPECT_EQ(log.EstCostPerYear, 0);
    EXPECT_EQ(log.LastFillDays, 0);
    EXPECT_EQ(log.TotalFuel, 10);
    EXPECT_EQ(log.AvgMpg, 30);
}

TEST_F(Logbook, UndoGuardsEveryDivisor) {
    // A log on file whose latest fill-up is the only fuel: after taking it back
    // the totals are zero and the results fall back to 0.
    setup("1000");
    enter("10", "30", "1300");
    enter("12", "39", "1650");
    // Because Undo does not reload the file, these edits in memory are what it works from.
    log.TotalFuel = 12;  // as if the first fill-up had been edited out by hand
    log.Fuel0 = 0;
    undoLastEntry(log, w);
    // Subtracting the 12 leaves 0 fuel. Each result whose divisor is then zero is set to 0 instead
    // of being divided.
    EXPECT_EQ(log.TotalFuel, 0);
    EXPECT_EQ(log.AvgMpg, 0);
    EXPECT_EQ(log.AvgCostPerGal, 0);
    EXPECT_EQ(log.CurMpg, 0);
}

}  // namespace
}  // namespace tankrel
