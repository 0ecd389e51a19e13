// SPDX-License-Identifier: MIT
// A whole log driven through the real window: typing into the fields,
// clicking the buttons, answering the questions, then reading the file.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <limits>

#include "engine/logbook.h"
#include "tests/ui/uitestfixture.h"

namespace tankrel::test {
namespace {

// SetUp opens a fresh main window for every test, on top of what WindowTest itself prepares.
class LogThroughWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = start();
    }
    // Types into a field as a user would: keyboard focus selects the whole
    // text, the keys replace it.
    static void type(QLineEdit* edit, const char* text) {
        // A tab-reason focus mimics tabbing in; selectAll makes sure the text is selected even
        // when the window is not active, so the typed keys replace the old text such as "0".
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        // Catches an edit that refuses or alters typed keys. An ASSERT here only leaves this
        // helper, but it still marks the test as failed.
        ASSERT_EQ(edit->text(), QString::fromLatin1(text));
    }
    // Fills the three input fields in order and clicks Button3; once Setup is done, each call logs
    // one fill-up.
    void enter(const char* fuel, const char* cost, const char* odometer) {
        type(control<QLineEdit>(*w, "Edit1"), fuel);
        type(control<QLineEdit>(*w, "Edit2"), cost);
        type(control<QLineEdit>(*w, "Edit9"), odometer);
        QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
    }
    // The nine result fields in a fixed order, which the expected vectors below follow.
    std::vector<std::string> results() const {
        std::vector<std::string> texts;
        for (const char* name :
             {"Edit3", "Edit10", "Edit4", "Edit6", "Edit8", "Edit7", "Edit11", "Edit12", "Edit13"})
            texts.push_back(control<QLineEdit>(*w, name)->text().toStdString());
        return texts;
    }
    std::unique_ptr<TTankrelF> w;
};

// Longer than Qt's default limit of 32,767 characters: the reading is 5 only
// when it is read whole; cut at the limit it would be 0 and refused.
TEST_F(LogThroughWindowTest, LongPasteIsJudgedWhole) {
    // Forty thousand zeros then a 5, 40,001 characters in all.
    const QString reading = QString(40000, QLatin1Char('0')) + QLatin1Char('5');
    QLineEdit* odometer = control<QLineEdit>(*w, "Edit9");
    odometer->setFocus(Qt::TabFocusReason);
    odometer->selectAll();
    // Pasting avoids sending 40,001 separate key events through keyClicks.
    QGuiApplication::clipboard()->setText(reading);
    odometer->paste();
    // Checked before the click: a leftover length limit would have shortened the pasted text.
    ASSERT_EQ(odometer->text().size(), reading.size());
    QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
    // Setup counts as the first entry, takes 5 as the starting reading and leaves the field
    // showing the reading as "5".
    EXPECT_EQ(w->logState().EntryCount, 1);
    EXPECT_EQ(w->logState().StartOdo, 5);
    EXPECT_EQ(odometer->text(), "5");
}

TEST_F(LogThroughWindowTest, EveryEditBoxTakesTextOfAnyLength) {
    const QList<QLineEdit*> edits = w->findChildren<QLineEdit*>();
    // Twelve edit boxes, and each must allow the largest int as its maximum length.
    EXPECT_EQ(edits.size(), 12);
    for (const QLineEdit* edit : edits)
        EXPECT_EQ(edit->maxLength(), std::numeric_limits<int>::max())
            << edit->objectName().toStdString();
}

TEST_F(LogThroughWindowTest, SetupThreeFillUpsUndoAndReset) {
    // Later days are set relative to Setup: fill-ups come 7, 14 and 21 days after it.
    const double setupDay = clock.day;

    // Setup with an empty odometer field: refused with its warning and a beep.
    control<QLineEdit>(*w, "Edit9")->clear();
    // The expectation must be set before the click that raises the warning.
    boxes.expect(BoxKind::Warning, kSetupZeroText);
    QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
    EXPECT_EQ(beeper.count, 1);
    // The refused field shows 0, selected, so the next typing replaces it.
    EXPECT_EQ(control<QLineEdit>(*w, "Edit9")->text(), "0");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit9")->selectedText(), "0");
    // A refused Setup writes no log file.
    EXPECT_FALSE(figExists());

    type(control<QLineEdit>(*w, "Edit9"), "1000");
    QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#1");
    EXPECT_EQ(control<QPushButton>(*w, "Button3")->text(), "Enter");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit9")->text(), "1000");
    ASSERT_TRUE(figExists());

    clock.day = setupDay + 7;
    enter("10", "30", "1300");
    clock.day = setupDay + 14;
    enter("12", "39", "1650");
    clock.day = setupDay + 21;
    enter("11", "35.2", "1980");
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#4");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit1")->text(), "0");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit2")->text(), "0");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit9")->text(), "1980");
    // The log's third line holds the entry count: 4 after Setup and three fill-ups.
    EXPECT_EQ(figLines()[2], "4");

    // Undo takes the last fill-up back into the fields.
    QTest::mouseClick(control<QPushButton>(*w, "Button2"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#3");
    // After the undo, Setup at 1000 and fill-ups of 10 gallons for $30 at 1300 and 12 for $39 at
    // 1650 remain: 350/12 gives 29.2, 650/22 gives 29.5, fuel 22, cost 69, distance 650, 69/22
    // gives 3.14, 69 over 14 days gives 4.93, and 4.93 times 365 gives 1799.
    const std::vector<std::string> expected = {"29.2", "29.5", "7",    "22",  "69",
                                               "650",  "3.14", "4.93", "1799"};
    EXPECT_EQ(results(), expected);
    // The undone fill-up's volume and cost return to their fields, while the odometer field shows
    // 1650, the last reading that remains.
    EXPECT_EQ(control<QLineEdit>(*w, "Edit1")->text(), "11");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit2")->text(), "35.2");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit9")->text(), "1650");
    const QList<QByteArray> lines = figLines();
    // The log's first two lines record the window frame's top and left.
    EXPECT_EQ(lines[0], QByteArray::number(w->frameGeometry().top()));
    EXPECT_EQ(lines[1], QByteArray::number(w->frameGeometry().left()));
    EXPECT_EQ(lines[2], "3");

    // One step only.
    const QByteArray afterUndo = readFig();
    QTest::mouseClick(control<QPushButton>(*w, "Button2"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#3");
    EXPECT_EQ(readFig(), afterUndo);

    // Reset asks first; Cancel changes nothing.
    boxes.expect(BoxKind::YesCancel, kResetQuestionText, false);
    QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#3");
    EXPECT_EQ(readFig(), afterUndo);

    boxes.expect(BoxKind::YesCancel, kResetQuestionText, true);
    QTest::mouseClick(control<QPushButton>(*w, "Button1"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#0");
    EXPECT_EQ(control<QPushButton>(*w, "Button3")->text(), "Setup");
    // All nine results read "0"; the beep count is still the 1 from the refused Setup, so Reset
    // does not beep.
    EXPECT_EQ(results(), std::vector<std::string>(9, "0"));
    EXPECT_EQ(figLines()[2], "0");
    EXPECT_EQ(beeper.count, 1);
}

TEST_F(LogThroughWindowTest, SkippedEntryQuestionAnsweredYesCorrectsTheFillUp) {
    type(control<QLineEdit>(*w, "Edit9"), "1000");
    QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
    enter("10", "30", "1300");
    enter("10", "40", "1600");
    boxes.expect(BoxKind::YesNo, kSkippedEntryText, true);
    // 900 miles on one 10-gallon fill-up raises the skipped-entry question, which is answered Yes.
    enter("10", "35", "2500");
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#4");
    // Corrected: 18 volume, 63 cost; totals 38 and 133.
    EXPECT_EQ(control<QLineEdit>(*w, "Edit3")->text(), "50");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit10")->text(), "50");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit6")->text(), "38");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit8")->text(), "133");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit7")->text(), "1500");
    EXPECT_EQ(beeper.count, 0) << "a question is not followed by a beep";
}

TEST_F(LogThroughWindowTest, RejectedEntryWarnsBeepsAndWritesNothing) {
    type(control<QLineEdit>(*w, "Edit9"), "1000");
    QTest::mouseClick(control<QPushButton>(*w, "Button3"), Qt::LeftButton);
    const QByteArray afterSetup = readFig();
    boxes.expect(BoxKind::Warning, kCostText);
    // A comma in the cost is refused with the cost warning.
    enter("10", "18,72", "1300");
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(control<QLabel>(*w, "Label9")->text(), "#1");
    EXPECT_EQ(control<QLineEdit>(*w, "Edit2")->text(), "18,72")
        << "a rejected click leaves the fields";
    // The log stays exactly as Setup left it.
    EXPECT_EQ(readFig(), afterSetup);
}

}  // namespace
}  // namespace tankrel::test
