// SPDX-License-Identifier: MIT
// Setup, fill-ups, Undo and Reset carried out through the Win32 window: what
// the user types, what the buttons do with it, what the fields show and what
// is written.

#include <string>

#include "tests/win32/win32testfixture.h"

namespace tankrel::test {
namespace {

class LogThroughWindowTest : public WindowTest {
protected:
    void SetUp() override { start(); }
    void enter(const char* fuel, const char* cost, const char* odometer) {
        setText("Edit1", fuel);
        setText("Edit2", cost);
        setText("Edit9", odometer);
        click("Button3");
    }
    std::vector<std::string> results() const {
        std::vector<std::string> texts;
        for (const char* name :
             {"Edit3", "Edit10", "Edit4", "Edit6", "Edit8", "Edit7", "Edit11", "Edit12", "Edit13"})
            texts.push_back(text(name));
        return texts;
    }
};

// Longer than the edit box's default limit of 32,767 characters: the reading
// is 5 only when it is read whole; cut at the limit it would be 0 and refused.
TEST_F(LogThroughWindowTest, LongPasteIsJudgedWhole) {
    const std::string reading = std::string(40000, '0') + "5";
    HWND odometer = control("Edit9");
    ::SetFocus(odometer);
    ::SendMessageW(odometer, EM_SETSEL, 0, -1);
    const std::wstring wide = toWide(reading);
    ::SendMessageW(odometer, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
    ASSERT_EQ(::GetWindowTextLengthW(odometer), static_cast<int>(reading.size()));
    click("Button3");
    EXPECT_EQ(window->logState().EntryCount, 1);
    EXPECT_EQ(window->logState().StartOdo, 5);
    EXPECT_EQ(text("Edit9"), "5");
}

TEST_F(LogThroughWindowTest, SetupThreeFillUpsUndoAndReset) {
    const double setupDay = clock.day;

    // Setup with an empty odometer field: refused with its warning and a beep.
    setText("Edit9", "");
    boxes.expect(BoxKind::Warning, kSetupZeroText);
    click("Button3");
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(text("Edit9"), "0");
    EXPECT_EQ(logFile.writes, 0);

    setText("Edit9", "1000");
    click("Button3");
    EXPECT_EQ(text("Label9"), "#1");
    EXPECT_EQ(text("Button3"), "Enter");
    EXPECT_EQ(text("Edit9"), "1000");
    EXPECT_EQ(logFile.writes, 1);

    clock.day = setupDay + 7;
    enter("10", "30", "1300");
    clock.day = setupDay + 14;
    enter("12", "39", "1650");
    clock.day = setupDay + 21;
    enter("11", "35.2", "1980");
    EXPECT_EQ(text("Label9"), "#4");
    EXPECT_EQ(text("Edit1"), "0");
    EXPECT_EQ(text("Edit2"), "0");
    EXPECT_EQ(text("Edit9"), "1980");
    ASSERT_TRUE(logFile.stored.has_value());
    EXPECT_EQ(logFile.stored->EntryCount, 4);

    // Undo takes the last fill-up back into the fields and writes with the
    // window's position.
    click("Button2");
    EXPECT_EQ(text("Label9"), "#3");
    const std::vector<std::string> expected = {"29.2", "29.5", "7",    "22",  "69",
                                               "650",  "3.14", "4.93", "1799"};
    EXPECT_EQ(results(), expected);
    EXPECT_EQ(text("Edit1"), "11");
    EXPECT_EQ(text("Edit2"), "35.2");
    EXPECT_EQ(text("Edit9"), "1650");
    EXPECT_EQ(logFile.stored->EntryCount, 3);
    EXPECT_EQ(logFile.stored->SavedTop, topLeft(window->hwnd()).y);
    EXPECT_EQ(logFile.stored->SavedLeft, topLeft(window->hwnd()).x);

    // One step only.
    const int writesAfterUndo = logFile.writes;
    click("Button2");
    EXPECT_EQ(text("Label9"), "#3");
    EXPECT_EQ(logFile.writes, writesAfterUndo);

    // Reset asks first; Cancel changes nothing.
    boxes.expect(BoxKind::YesCancel, kResetQuestionText, false);
    click("Button1");
    EXPECT_EQ(text("Label9"), "#3");
    EXPECT_EQ(logFile.writes, writesAfterUndo);

    boxes.expect(BoxKind::YesCancel, kResetQuestionText, true);
    click("Button1");
    EXPECT_EQ(text("Label9"), "#0");
    EXPECT_EQ(text("Button3"), "Setup");
    EXPECT_EQ(results(), std::vector<std::string>(9, "0"));
    EXPECT_EQ(logFile.stored->EntryCount, 0);
    EXPECT_EQ(beeper.count, 1);
}

TEST_F(LogThroughWindowTest, SkippedEntryQuestionAnsweredYesCorrectsTheFillUp) {
    setText("Edit9", "1000");
    click("Button3");
    enter("10", "30", "1300");
    enter("10", "40", "1600");
    boxes.expect(BoxKind::YesNo, kSkippedEntryText, true);
    enter("10", "35", "2500");
    EXPECT_EQ(text("Label9"), "#4");
    // Corrected: 18 volume, 63 cost; totals 38 and 133.
    EXPECT_EQ(text("Edit3"), "50");
    EXPECT_EQ(text("Edit10"), "50");
    EXPECT_EQ(text("Edit6"), "38");
    EXPECT_EQ(text("Edit8"), "133");
    EXPECT_EQ(text("Edit7"), "1500");
    EXPECT_EQ(beeper.count, 0) << "a question is not followed by a beep";
}

TEST_F(LogThroughWindowTest, RejectedEntryWarnsBeepsAndWritesNothing) {
    setText("Edit9", "1000");
    click("Button3");
    const int writesAfterSetup = logFile.writes;
    boxes.expect(BoxKind::Warning, kCostText);
    enter("10", "18,72", "1300");
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(text("Label9"), "#1");
    EXPECT_EQ(text("Edit2"), "18,72") << "a rejected click leaves the fields";
    EXPECT_EQ(logFile.writes, writesAfterSetup);
}

// Enter reads the log first: what another copy of the program wrote counts.
TEST_F(LogThroughWindowTest, EnterReadsTheLogBeforeItCounts) {
    setText("Edit9", "1000");
    click("Button3");
    logFile.stored = threeEntryLog();
    clock.day = 45151;
    enter("10", "30", "2300");
    EXPECT_EQ(text("Label9"), "#4");
    EXPECT_EQ(text("Edit7"), "1300") << "total distance from the log's start reading 1000";
}

}  // namespace
}  // namespace tankrel::test
