// A whole log driven through the real window: typing into the fields,
// clicking the buttons, answering the questions, then reading the file.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "engine/logbook.h"
#include "tests/ui/uitestfixture.h"

namespace tankrel::test {
namespace {

class LogThroughWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = start();
    }
    // Types into a field as a user would: keyboard focus selects the whole
    // text, the keys replace it.
    static void type(QLineEdit* edit, const char* text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        ASSERT_EQ(edit->text(), QString::fromLatin1(text));
    }
    void enter(const char* fuel, const char* cost, const char* odometer) {
        type(w->Edit1, fuel);
        type(w->Edit2, cost);
        type(w->Edit9, odometer);
        QTest::mouseClick(w->Button3, Qt::LeftButton);
    }
    std::vector<std::string> results() const {
        std::vector<std::string> texts;
        for (QLineEdit* edit : {w->Edit3, w->Edit10, w->Edit4, w->Edit6, w->Edit8, w->Edit7,
                                w->Edit11, w->Edit12, w->Edit13})
            texts.push_back(edit->text().toStdString());
        return texts;
    }
    std::unique_ptr<TTankrelF> w;
};

TEST_F(LogThroughWindowTest, SetupThreeFillUpsUndoAndReset) {
    const double setupDay = clock.day;

    // Setup with an empty odometer field: refused with its warning and a beep.
    w->Edit9->clear();
    boxes.expect(BoxKind::Warning, kSetupZeroText);
    QTest::mouseClick(w->Button3, Qt::LeftButton);
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(w->Edit9->text(), "0");
    EXPECT_EQ(w->Edit9->selectedText(), "0");
    EXPECT_FALSE(figExists());

    type(w->Edit9, "1000");
    QTest::mouseClick(w->Button3, Qt::LeftButton);
    EXPECT_EQ(w->Label9->text(), "#1");
    EXPECT_EQ(w->Button3->text(), "Enter");
    EXPECT_EQ(w->Edit9->text(), "1000");
    ASSERT_TRUE(figExists());

    clock.day = setupDay + 7;
    enter("10", "30", "1300");
    clock.day = setupDay + 14;
    enter("12", "39", "1650");
    clock.day = setupDay + 21;
    enter("11", "35.2", "1980");
    EXPECT_EQ(w->Label9->text(), "#4");
    EXPECT_EQ(w->Edit1->text(), "0");
    EXPECT_EQ(w->Edit2->text(), "0");
    EXPECT_EQ(w->Edit9->text(), "1980");
    EXPECT_EQ(figLines()[2], "4");

    // Undo takes the last fill-up back into the fields.
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    EXPECT_EQ(w->Label9->text(), "#3");
    const std::vector<std::string> expected = {"29.2", "29.5", "7",    "22",  "69",
                                               "650",  "3.14", "4.93", "1799"};
    EXPECT_EQ(results(), expected);
    EXPECT_EQ(w->Edit1->text(), "11");
    EXPECT_EQ(w->Edit2->text(), "35.2");
    EXPECT_EQ(w->Edit9->text(), "1650");
    const QList<QByteArray> lines = figLines();
    EXPECT_EQ(lines[0], QByteArray::number(w->frameGeometry().top()));
    EXPECT_EQ(lines[1], QByteArray::number(w->frameGeometry().left()));
    EXPECT_EQ(lines[2], "3");

    // One step only.
    const QByteArray afterUndo = readFig();
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    EXPECT_EQ(w->Label9->text(), "#3");
    EXPECT_EQ(readFig(), afterUndo);

    // Reset asks first; Cancel changes nothing.
    boxes.expect(BoxKind::YesCancel, kResetQuestionText, false);
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    EXPECT_EQ(w->Label9->text(), "#3");
    EXPECT_EQ(readFig(), afterUndo);

    boxes.expect(BoxKind::YesCancel, kResetQuestionText, true);
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    EXPECT_EQ(w->Label9->text(), "#0");
    EXPECT_EQ(w->Button3->text(), "Setup");
    EXPECT_EQ(results(), std::vector<std::string>(9, "0"));
    EXPECT_EQ(figLines()[2], "0");
    EXPECT_EQ(beeper.count, 1);
}

TEST_F(LogThroughWindowTest, SkippedEntryQuestionAnsweredYesCorrectsTheFillUp) {
    type(w->Edit9, "1000");
    QTest::mouseClick(w->Button3, Qt::LeftButton);
    enter("10", "30", "1300");
    enter("10", "40", "1600");
    boxes.expect(BoxKind::YesNo, kSkippedEntryText, true);
    enter("10", "35", "2500");
    EXPECT_EQ(w->Label9->text(), "#4");
    // Corrected: 18 volume, 63 cost; totals 38 and 133.
    EXPECT_EQ(w->Edit3->text(), "50");
    EXPECT_EQ(w->Edit10->text(), "50");
    EXPECT_EQ(w->Edit6->text(), "38");
    EXPECT_EQ(w->Edit8->text(), "133");
    EXPECT_EQ(w->Edit7->text(), "1500");
    EXPECT_EQ(beeper.count, 0) << "a question is not followed by a beep";
}

TEST_F(LogThroughWindowTest, RejectedEntryWarnsBeepsAndWritesNothing) {
    type(w->Edit9, "1000");
    QTest::mouseClick(w->Button3, Qt::LeftButton);
    const QByteArray afterSetup = readFig();
    boxes.expect(BoxKind::Warning, kCostText);
    enter("10", "18,72", "1300");
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(w->Label9->text(), "#1");
    EXPECT_EQ(w->Edit2->text(), "18,72") << "a rejected click leaves the fields";
    EXPECT_EQ(readFig(), afterSetup);
}

}  // namespace
}  // namespace tankrel::test
