// SPDX-License-Identifier: MIT
// The error box's full stop and the Qt message boxes themselves (answered by
// a timer from inside their event loop).

#include "ui/messageboxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "platform/qtdesktop.h"
#include "tests/ui/whenboxopens.h"

namespace tankrel {
namespace {

// Each case pairs a raw message with the text the error box must show.
struct FullStopCase {
    const char* message;
    const char* shown;
};

void PrintTo(const FullStopCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class ErrorBoxTextTest : public ::testing::TestWithParam<FullStopCase> {};

// A full stop is added only when the last character's code is above that of "." (46): "2" (50) and
// "/" (47) get one; "!", ".", "-" and ")" do not; an empty message stays empty.
TEST_P(ErrorBoxTextTest, FullStopOnlyAfterACharacterAboveFullStop) {
    EXPECT_EQ(errorBoxText(QString::fromUtf8(GetParam().message)).toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(FullStopCase{"File access denied", "File access denied."},
                      FullStopCase{"I/O error 32", "I/O error 32."},
                      FullStopCase{"Invalid numeric input", "Invalid numeric input."},
                      FullStopCase{"All Data will be lost!", "All Data will be lost!"},
                      FullStopCase{"Done.", "Done."}, FullStopCase{"a-", "a-"},  // "-" is 45
                      FullStopCase{"a/", "a/."},                                 // "/" is 47
                      FullStopCase{"(x)", "(x)"},                                // ")" is 41
                      FullStopCase{"", ""}));

using tankrel::test::WhenBoxOpens;

// Sorted, so the comparison does not depend on the order of the buttons.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons()) texts << button->text();
    texts.sort();
    return texts;
}

// Gives null when no button has the text or when the match is not a QPushButton.
QPushButton* buttonWithText(const QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) return qobject_cast<QPushButton*>(button);
    return nullptr;
}

TEST(QtMessageBoxes, WarningHasTitleIconAndOneOkButton) {
    QtMessageBoxes boxes;
    bool seen = false;
    WhenBoxOpens opener([&](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.windowTitle(), "Warning");
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        // The CRLF passed in is shown as plain LF.
        EXPECT_EQ(box.text(), "line one\nline two");
        EXPECT_EQ(buttonTexts(box), QStringList{"OK"});
        EXPECT_TRUE(box.isModal());
        // Escape closes the box, so warning() can return.
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    boxes.warning("line one\r\nline two");
    EXPECT_TRUE(seen);
}

// Each case has a test name, which question is asked, how the open box is answered, and the answer
// expected back.
struct QuestionCase {
    const char* name;
    bool yesCancel;
    std::function<void(QMessageBox&)> answer;
    bool expected;
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class QuestionTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionTest, OnlyYesCountsAsYes) {
    const QuestionCase& c = GetParam();
    QtMessageBoxes boxes;
    // The widget texts keep the mnemonic &: &Yes and &No, but Cancel has none.
    const QString other = c.yesCancel ? "Cancel" : "&No";
    WhenBoxOpens opener([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Warning");
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        QStringList expectedButtons{"&Yes", other};
        expectedButtons.sort();
        EXPECT_EQ(buttonTexts(box), expectedButtons);
        // Yes is the default button, which is why Return answers Yes.
        EXPECT_EQ(box.defaultButton(), buttonWithText(box, "&Yes"));
        c.answer(box);
    });
    // Only the Return cases expect true; Escape, closing the box and the other button all give
    // false.
    const bool answer = c.yesCancel ? boxes.yesCancel("Sure?") : boxes.yesNo("Sure?");
    EXPECT_EQ(answer, c.expected);
}

const auto pressEnter = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); };
const auto pressEscape = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
const auto closeBox = [](QMessageBox& box) { box.close(); };
// Clicks every button except &Yes; with two buttons, that is exactly the other one.
const auto clickOther = [](QMessageBox& box) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() != "&Yes") button->click();
};

INSTANTIATE_TEST_SUITE_P(
    Answers, QuestionTest,
    ::testing::Values(QuestionCase{"YesNoEnter", false, pressEnter, true},
                      QuestionCase{"YesNoNo", false, clickOther, false},
                      QuestionCase{"YesNoEscape", false, pressEscape, false},
                      QuestionCase{"YesNoCloseBox", false, closeBox, false},
                      QuestionCase{"YesCancelEnter", true, pressEnter, true},
                      QuestionCase{"YesCancelCancel", true, clickOther, false},
                      QuestionCase{"YesCancelEscape", true, pressEscape, false},
                      QuestionCase{"YesCancelCloseBox", true, closeBox, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Left to right on screen, as the user sees them.
QStringList buttonsLeftToRight(QMessageBox& box) {
    // Sorted by each button's global x position, so the list follows what is seen on screen rather
    // than creation order.
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons) texts << button->text();
    return texts;
}

// GNOME's button order puts the affirmative button last.
class GnomeButtonOrder : public QProxyStyle {
public:
    // Overrides only the dialog button layout hint; every other hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout) return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

TEST(QtMessageBoxes, ButtonsStandCentredInTheOrderGiven) {
    // The previous style's name is kept, and the RestoreStyle destructor brings it back when the
    // test ends, even after a failed assertion.
    const QString previousStyle = QApplication::style()->name();
    // QApplication takes ownership of the style object passed to setStyle.
    QApplication::setStyle(new GnomeButtonOrder);
    struct RestoreStyle {
        QString name;
        ~RestoreStyle() { QApplication::setStyle(name); }
    } restore{previousStyle};
    QtMessageBoxes boxes;
    // Both kinds of question are checked, each with its own WhenBoxOpens.
    for (const bool yesCancel : {false, true}) {
        WhenBoxOpens opener([&](QMessageBox& box) {
            // adjustSize lays out the box, so the button positions are real before they are read.
            box.adjustSize();
            // The style puts the affirmative button last, yet Yes is expected leftmost, so the
            // boxes keep the order they were given.
            const QStringList expected{"&Yes", yesCancel ? "Cancel" : "&No"};
            EXPECT_EQ(buttonsLeftToRight(box), expected);
            auto* row = box.findChild<QDialogButtonBox*>();
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->centerButtons());
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        // The answers are ignored; only the layout is checked.
        yesCancel ? boxes.yesCancel("Sure?") : boxes.yesNo("Sure?");
    }
}

TEST(QtMessageBoxes, ErrorBoxHasApplicationTitleErrorIconAndOk) {
    QtMessageBoxes boxes;
    bool seen = false;
    WhenBoxOpens opener([&](QMessageBox& box) {
        seen = true;
        EXPECT_EQ(box.windowTitle(), "Tankrel");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.text(), "File access denied.");
        EXPECT_EQ(buttonTexts(box), QStringList{"OK"});
        // Clicks OK directly instead of pressing Escape, so the box closes through its only
        // button.
        buttonWithText(box, "OK")->click();
    });
    boxes.errorBox("Tankrel", "File access denied.");
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tankrel
