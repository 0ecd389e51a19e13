#include "engine/logbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/errors.h"
#include "fakelogwindow.h"
#include "tests/support/extendedvalues.h"

namespace tankrel {
namespace {

using test::FakeLogWindow;
using Events = std::vector<std::string>;

using test::nearest;

// Each test gets a fresh LogState and a fake window bound to it.
class Logbook : public ::testing::Test {
protected:
    LogState log;
    FakeLogWindow w{log};

    void setup(const std::string& odometer) {
        w.fields[InputField::Odometer] = odometer;
        Button3Click(log, w);
    }
    // type fills the fuel, cost and odometer fields, and the click then runs Enter because the
    // count is no longer 0.
    void enter(const std::string& fuel, const std::string& cost, const std::string& odometer) {
        w.type(fuel, cost, odometer);
        Button3Click(log, w);
    }
    // A log on file: Setup 1000, then one fill-up of 10 for 30 at 1300.
    void startedLog() {
        setup("1000");
        enter("10", "30", "1300");
        // Clearing the events lets a test see only what its own clicks produce.
        w.clearEvents();
    }
    // The fake records a warning as "warn:" followed by the message, and the beep as a separate
    // "beep" event.
    std::string warningThenBeep(const char* text) { return std::string("warn:") + text; }
};

// ---- Setup ----

TEST_F(Logbook, SetupWithAnEmptyFieldAsksForAPositiveReading) {
    w.fields[InputField::Odometer] = "";
    Button3Click(log, w);
    // An empty field is replaced by "0" and selected, and it gets the zero message rather than the
    // odometer message.
    EXPECT_EQ(w.fields[InputField::Odometer], "0");
    EXPECT_TRUE(w.selected[InputField::Odometer]);
    EXPECT_EQ(w.events, (Events{"read", warningThenBeep(kSetupZeroText), "beep"}));
    EXPECT_EQ(log.EntryCount, 0);
    EXPECT_FALSE(w.file.has_value());
}

TEST_F(Logbook, SetupRejectsEverythingButAPositiveReading) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Any text that parses to zero, including "-0" and "0.0e7", gets the zero message. Trailing
    // space, a tab, letters, negatives and out-of-range exponents get the odometer message. A
    // leading space is accepted (see " 35123" below).
    const Case cases[] = {
        {"-5", kSetupOdometerText},      {"12a", kSetupOdometerText},
        {"35123 ", kSetupOdometerText},  {"0", kSetupZeroText},
        {"-0", kSetupZeroText},          {"0.0e7", kSetupZeroText},
        {"1e99999", kSetupOdometerText}, {"\t100", kSetupOdometerText},
        {"   ", kSetupOdometerText},
    };
    for (const Case& c : cases) {
        w.clearEvents();
        setup(c.text);
        EXPECT_EQ(w.events, (Events{"read", warningThenBeep(c.message), "beep"})) << c.text;
        EXPECT_EQ(log.EntryCount, 0) << c.text;
        // Unlike the empty field, a rejected text stays exactly as typed.
        EXPECT_EQ(w.fields[InputField::Odometer], c.text) << "the field keeps its text";
        EXPECT_TRUE(std::isfinite(log.Odo3));
        EXPECT_FALSE(w.file.has_value()) << c.text;
    }
}

TEST_F(Logbook, RejectedSetupLeavesTheParsedDigitsInOdo3) {
    setup("12a");
    // Parsing stops at the bad character, but the digits read so far, 12, are left in Odo3.
    EXPECT_EQ(log.Odo3, 12);
}

TEST_F(Logbook, SetupRecordsTheStartReadingWritesAndReadsBack) {
    w.day = 45123;
    setup(" 35123");
    // An accepted Setup writes the file and then reads it back before it changes the caption and
    // refreshes. The day of Setup fills every date slot.
    EXPECT_EQ(w.events, (Events{"read", "write", "read", "caption:Enter", "display"}));
    EXPECT_EQ(log.EntryCount, 1);
    for (Extended v : {log.StartOdo, log.Odo0, log.Odo1, log.Odo2, log.Odo3}) EXPECT_EQ(v, 35123);
    for (double LogState::*date : kDateSlots) EXPECT_EQ(log.*date, 45123);
    EXPECT_EQ(w.button3, "Enter");
    EXPECT_EQ(w.counter, "#1");
    EXPECT_EQ(w.fields[InputField::Odometer], "35123");
    // The file is the one a new log's Setup writes: 28 lines, 636 bytes.
    ASSERT_TRUE(w.file.has_value());
    EXPECT_EQ(w.file->size(), 636u);
}

TEST_F(Logbook, SetupChangesNothingButTheCountDatesAndReadings) {
    // A log file reset earlier still holds the old fuel and cost slot 0.
    log.Fuel0 = 7, log.Cost0 = 21;
    // writecfg puts the old slot-0 fuel and cost into the file, so the read at the start of Setup
    // loads them and the test can check that Setup leaves them alone.
    w.writecfg();
    setup("500");
    EXPECT_EQ(log.Fuel0, 7);
    EXPECT_EQ(log.Cost0, 21);
    EXPECT_EQ(log.TotalFuel, 0);
}

// ---- Enter: rejections ----

TEST_F(Logbook, EachRejectedEntryWarnsBeepsAndNeitherRefreshesNorWrites) {
    struct Case {
        const char* fuel;
        const char* cost;
        const char* odometer;
        const char* message;
    };
    // The duplicate check compares values, not texts: "10.0" and "3e1" equal the previous 10 and
    // 30, whatever the odometer. The odometer must be above the last reading of 1300. "3,5" is
    // rejected because only '.' is a decimal symbol here.
    const Case cases[] = {
        {"", "30", "1400", kFuelText},         {".", "30", "1400", kFuelText},
        {"E5", "30", "1400", kFuelText},       {"-1", "30", "1400", kFuelText},
        {"12.5x", "30", "1400", kFuelText},    {"1e5000", "30", "1400", kFuelText},
        {"11", "", "1400", kCostText},         {"11", "0", "1400", kCostText},
        {"11", "3,5", "1400", kCostText},      {"11", "1e-99999", "1400", kCostText},
        {"11", "30", "1300", kOdometerText},   {"11", "30", "1299.9", kOdometerText},
        {"11", "30", "", kOdometerText},       {"11", "30", "1e9999", kOdometerText},
        {"10", "30", "1400", kDuplicateText},  {"10.0", "3e1", "99999", kDuplicateText},
    };
    for (const Case& c : cases) {
        startedLog();
        const std::string before = *w.file;
        enter(c.fuel, c.cost, c.odometer);
        const std::string where = std::string(c.fuel) + "/" + c.cost + "/" + c.odometer;
        EXPECT_EQ(w.events, (Events{"read", warningThenBeep(c.message), "beep"})) << where;
        EXPECT_EQ(*w.file, before) << where;
        EXPECT_EQ(log.EntryCount, 2) << where;
        for (Extended LogState::*slot : kNumberSlots) EXPECT_TRUE(std::isfinite(log.*slot));
        // Dropping the file and emptying the log lets the next startedLog begin from nothing.
        w.file.reset();
        SetEmptyLog(log, w.day);
    }
}

// Fields are read in the order fuel, cost, odometer. A rejection stops the reading, so only the
// fields before it hold new values.
TEST_F(Logbook, RejectedEntryStoresOnlyTheFieldsReadBeforeIt) {
    startedLog();
    enter("12.5x", "44", "2000");  // fuel rejected: cost and odometer not read
    // The rejected text "12.5x" leaves 125 in Fuel2, and Cost2 is never read.
    EXPECT_EQ(log.Fuel2, 125);
    EXPECT_EQ(log.Cost2, 0);
    EXPECT_EQ(log.Odo3, 1300);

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
    // The rejected 1200 is left in Odo3, and fuel and cost keep their accepted 11 and 44.
    EXPECT_EQ(log.Odo3, 1200);
}

TEST_F(Logbook, ARejectedTextReachesTheFileOnlyThroughAClose) {
    startedLog();
    enter("12.5x", "44", "2000");
    EXPECT_EQ(log.Fuel2, 125);
    // A new click reloads the file: the rejected value is gone.
    enter("bad", "44", "2000");
    // The click reloads the file, so the 125 left in memory by the earlier rejection is gone.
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
    // writecfg writes the rejected 125 from memory, so a restart that reads this file shows it in
    // the fuel field.
    EXPECT_EQ(restarted.fields[InputField::Fuel], "125");
}

// ---- Enter: the arithmetic ----

TEST_F(Logbook, AnExactLogWithTheSkippedEntryQuestion) {
    // Fill-ups of 10 at 1300 and 1600 give 30 per unit each. The third, 900 on 10, asks the
    // question, then refreshes, then writes. Either answer gives TotalDist 1500 and AvgMpg 50.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        w.file.reset();
        SetEmptyLog(log, w.day);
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
        w.answers = {yes};
        enter("10", "35", "2500");
        EXPECT_EQ(w.events, (Events{"read", std::string("ask:") + kSkippedEntryText, "display",
                                    "write"}));
        EXPECT_EQ(log.AvgMpg, 50);
        EXPECT_EQ(log.TotalDist, 1500);
        EXPECT_EQ(log.AvgCostPerGal, 3.5);
        EXPECT_EQ(log.EntryCount, 4);
        EXPECT_EQ(log.Fuel2, 0);
        EXPECT_EQ(log.Cost2, 0);
        // With Yes, Fuel1 becomes 18 and CurMpg is 900/18 = 50. With No, Fuel1 stays 10 and CurMpg
        // is 900/10 = 90.
        if (yes) {
            EXPECT_EQ(log.Fuel1, 18);
            EXPECT_EQ(log.Cost1, 63);
            EXPECT_EQ(log.TotalFuel, 38);
            EXPECT_EQ(log.TotalCost, 133);
            EXPECT_EQ(log.CurMpg, 50);
        } else {
            EXPECT_EQ(log.Fuel1, 10);
            EXPECT_EQ(log.Cost1, 35);
            EXPECT_EQ(log.TotalFuel, 30);
            EXPECT_EQ(log.TotalCost, 105);
            EXPECT_EQ(log.CurMpg, 90);
        }
    }
}

TEST_F(Logbook, TheSkippedEntryTestIsStrictAtTheRoundedFactor) {
    for (const char* reading : {"3000", "3001"}) {
        SCOPED_TRACE(reading);
        w.file.reset();
        SetEmptyLog(log, w.day);
        setup("1000");
        enter("10", "31", "1200");
        enter("10", "32", "1400");
        w.clearEvents();
        const bool asks = std::string(reading) == "3001";
        if (asks) w.answers = {false};
        enter("20", "33", reading);
        EXPECT_EQ(w.count(std::string("ask:") + kSkippedEntryText), asks ? 1 : 0);
        EXPECT_EQ(log.AvgMpg, asks ? nearest("2001") / 40 : 50);
        EXPECT_EQ(log.CurMpg, asks ? nearest("1601") / 20 : 80);
    }
}

// The first Enter, which takes the count from 1 to 2, never asks, however large its figure.
TEST_F(Logbook, TheFirstEnterNeverAsks) {
    setup("1000");
    enter("1", "30", "900000");  // an absurd distance per volume, but the first fill-up
    EXPECT_EQ(log.CurMpg, 899000);
    EXPECT_EQ(log.AvgMpg, 899000);
    EXPECT_EQ(log.EntryCount, 2);
}

TEST_F(Logbook, DaysOnTheDayOfSetupAndFiveDaysLater) {
    struct Case {
        double daysAfterSetup;
        Extended lastFill, perDay, perYear;
    };
    // Worked cases: five days after Setup gives 30/5 = 6 per day and 6 × 365 = 2190 per year. On
    // the same day, or three days before, the per-day figure falls back to the cost of 30 and the
    // per-year figure to 0, while LastFillDays keeps the raw difference.
    for (const Case& c : {Case{0, 0, 30, 0}, Case{5, 5, 6, 2190}, Case{-3, -3, 30, 0}}) {
        SCOPED_TRACE(c.daysAfterSetup);
        w.file.reset();
        w.day = 45123;
        setup("1000");
        w.day = 45123 + c.daysAfterSetup;
        enter("10", "30", "1300");
        EXPECT_EQ(log.LastFillDays, c.lastFill);
        EXPECT_EQ(log.AvgCostPerDay, c.perDay);
        EXPECT_EQ(log.EstCostPerYear, c.perYear);
        EXPECT_EQ(log.FillDate2, 45123 + c.daysAfterSetup);
        EXPECT_EQ(log.FillDate3, log.FillDate2);
    }
}

TEST_F(Logbook, AcceptedEnterShiftsRefreshesThenWrites) {
    startedLog();
    enter("12", "39", "1650");
    // Slot 1 moves to slot 0, and the new fill-up goes into slot 1. Odo1 takes the previous
    // reading, and Odo2 and Odo3 take the new one. The fuel and cost fields are reset to "0".
    EXPECT_EQ(w.events, (Events{"read", "display", "write"}));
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

// Each file is the log after Setup at 1000 with one slot edited by hand.
TEST_F(Logbook, ADivisorOfZeroFromAnEditedFileEndsTheClickWithoutWriting) {
    // Each case edits one slot and writes the file, so the read at the start of Enter loads the
    // edited value. TotalFuel -10 plus 10 gives a zero divisor. A start reading equal to the new
    // one gives zero distance. A cost of 1e4932 overflows TotalCost. A start date of -1e300 gives
    // a day count past 64 bits.
    struct Case {
        const char* name;
        void (*edit)(LogState&);
        const char* fuel;
        const char* cost;
        const char* odometer;
        bool answerYes;
        const char* error;
    };
    const Case cases[] = {
        {"total fuel cancels the volume", [](LogState& s) { s.TotalFuel = -10; }, "10", "30",
         "1300", false, kDivisionByZeroText},
        {"start reading equals the new one", [](LogState& s) { s.StartOdo = 1300; }, "10", "30",
         "1300", true, kDivisionByZeroText},
        {"total cost overflows",
         [](LogState& s) { s.TotalCost = std::numeric_limits<Extended>::max(); }, "10",
         "1e4932", "1300", false, kOverflowText},
        {"a date far away", [](LogState& s) { s.StartDate = -1e300; }, "10", "30", "1300", false,
         kInvalidOperationText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.file.reset();
        SetEmptyLog(log, w.day);
        setup("1000");
        c.edit(log);
        w.writecfg();
        const std::string before = *w.file;
        w.clearEvents();
        if (c.answerYes) w.answers = {true};
        w.type(c.fuel, c.cost, c.odometer);
        try {
            Button3Click(log, w);
            ADD_FAILURE() << "no error";
        } catch (const FloatError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // The error escapes before the refresh and the write, so the file and EntryCount stay as
        // the file gave them.
        EXPECT_EQ(w.count("write"), 0);
        EXPECT_EQ(w.count("display"), 0);
        EXPECT_EQ(*w.file, before);
        EXPECT_EQ(log.EntryCount, 1) << "the log is left as the file gave it";
        for (Extended LogState::*slot : kNumberSlots) EXPECT_TRUE(std::isfinite(log.*slot));
    }
}

TEST_F(Logbook, AReadingBeyondWhatTheDisplayCanRoundIsKeptButNotWritten) {
    startedLog();
    const std::string before = *w.file;
    w.answers = {false};
    // The huge distance raises the question, which is answered No. The entry is then stored in
    // memory, and the display refresh throws on Odo2 before the write.
    w.type("11", "33", "1e18");
    EXPECT_THROW(Button3Click(log, w), FloatError);
    EXPECT_EQ(log.Odo2, nearest("1e18"));  // the log in memory holds the entry...
    EXPECT_EQ(log.EntryCount, 3);
    EXPECT_EQ(*w.file, before);  // ...the file does not
}

// ---- Reset ----

TEST_F(Logbook, ResetAtZeroDoesNothing) {
    // At count 0 Reset makes no change and produces no events.
    Button1Click(log, w);
    EXPECT_TRUE(w.events.empty());
}

TEST_F(Logbook, ResetAtOneClearsWithoutAsking) {
    w.day = 45000;
    setup("1000");
    w.day = 45010;
    w.clearEvents();
    Button1Click(log, w);
    // At count 1 Reset clears without asking. StartDate and FillDate2 take the day of the reset.
    EXPECT_EQ(w.events, (Events{"caption:Setup", "display", "write"}));
    EXPECT_EQ(log.EntryCount, 0);
    EXPECT_EQ(w.counter, "#0");
    EXPECT_EQ(w.button3, "Setup");
    for (const std::string& text : w.results) EXPECT_EQ(text, "0");
    EXPECT_EQ(w.fields[InputField::Odometer], "0");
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
    const LogState kept = log;

    w.clearEvents();
    // Cancel leaves both the file and the log in memory unchanged.
    w.answers = {false};  // Cancel, Esc and the close box all answer Cancel
    Button1Click(log, w);
    EXPECT_EQ(w.events, (Events{"askReset"}));
    EXPECT_EQ(*w.file, before);
    EXPECT_EQ(log.EntryCount, kept.EntryCount);
    EXPECT_EQ(log.TotalCost, kept.TotalCost);

    w.clearEvents();
    w.answers = {true};
    Button1Click(log, w);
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
    setup("5000");
    EXPECT_EQ(log.EntryCount, 1);
    EXPECT_EQ(log.StartOdo, 5000);
}

// ---- Undo ----

TEST_F(Logbook, UndoWithNothingToTakeBack) {
    // Undo makes no change at count 0 or count 2, and adds no events.
    Button2Click(log, w);  // count 0
    EXPECT_TRUE(w.events.empty());

    setup("1000");
    enter("10", "30", "1300");  // count 2: the first fill-up cannot be taken back
    w.clearEvents();
    Button2Click(log, w);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(log.EntryCount, 2);
}

TEST_F(Logbook, UndoAtOneResetsWithoutAsking) {
    setup("1000");
    w.clearEvents();
    // At count 1 Undo acts like Reset, with no question and no read.
    Button2Click(log, w);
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
    Button2Click(log, w);
    EXPECT_EQ(w.events, (Events{"display", "write"}));
    EXPECT_EQ(w.counter, "#3");
    // Worked results after taking back the 1980 entry: CurMpg is 350/12 → "29.2" and AvgMpg is
    // 650/22 → "29.5". LastFillDays is 14 − 7 = 7. TotalFuel, TotalCost and TotalDist are 22, 69
    // and 650. AvgCostPerGal is 69/22 → "3.14", AvgCostPerDay is 69/14 → "4.93", and the year
    // estimate is about 1798.9 → "1799".
    EXPECT_EQ(w.results, (std::array<std::string, 9>{"29.2", "29.5", "7", "22", "69", "650",
                                                      "3.14", "4.93", "1799"}));
    // The fields show the fuel and cost that were taken back, next to the previous reading. Odo3
    // and FillDate3 still hold the undone reading and date.
    EXPECT_EQ(w.fields[InputField::Fuel], "11");
    EXPECT_EQ(w.fields[InputField::Cost], "35.2");
    EXPECT_EQ(w.fields[InputField::Odometer], "1650");
    EXPECT_EQ(log.Odo3, 1980);
    EXPECT_EQ(log.FillDate3, d + 21);
    EXPECT_EQ(log.Fuel0, 0);
    EXPECT_EQ(log.Cost0, 0);
    EXPECT_EQ(log.Odo0, log.Odo1);
    EXPECT_EQ(log.FillDate0, log.FillDate1);

    // One step only.
    w.clearEvents();
    // A second Undo in a row does nothing.
    Button2Click(log, w);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(log.EntryCount, 3);

    // The file holds the state after the Undo; a new Enter works from it and
    // makes Undo possible again.
    w.day = d + 22;
    // A new accepted Enter makes a single Undo possible again.
    enter("11", "35.2", "1990");
    EXPECT_EQ(log.EntryCount, 4);
    EXPECT_EQ(log.Odo1, 1650);
    w.clearEvents();
    Button2Click(log, w);
    EXPECT_EQ(log.EntryCount, 3);
}

TEST_F(Logbook, UndoBackToAnEntryOnTheDayOfSetup) {
    w.day = 45100;
    setup("1000");
    enter("10", "30", "1300");  // same day as Setup
    w.day = 45104;
    enter("10", "40", "1600");
    Button2Click(log, w);
    // Back at an entry made on the day of Setup, the zero-day fallbacks apply again: 30 per day
    // and 0 per year.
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
    // Undo does not read the file, so these edits in memory are what it works from. Taking back
    // the 12 leaves total fuel at 0, and the results fall back to 0 instead of dividing by zero.
    log.TotalFuel = 12;  // as if the first fill-up had been edited out by hand
    log.Fuel0 = 0;
    Button2Click(log, w);
    EXPECT_EQ(log.TotalFuel, 0);
    EXPECT_EQ(log.AvgMpg, 0);
    EXPECT_EQ(log.AvgCostPerGal, 0);
    EXPECT_EQ(log.CurMpg, 0);
}

}  // namespace
}  // namespace tankrel
