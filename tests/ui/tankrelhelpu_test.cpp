// SPDX-License-Identifier: MIT
// The help window: its text, its first placement and its later showings.

#include "ui/tankrelhelpu.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "tests/ui/uitestfixture.h"

namespace tankrel::test {
namespace {

// One desktop size and the top-left corner the first showing of the help window is expected to
// take on it.
struct PlacementCase {
    QSize desktop;
    QPoint expected;
};

// Names each case by its desktop size in test output, so a failing case shows which desktop it
// was.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.desktop.width() << " x " << c.desktop.height();
}

class HelpPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Takes only the desktop size, so the first placement is checked without making a window or
// needing a screen.
TEST_P(HelpPlacementTest, FirstShowingIsCentredAndNeverAboveOrLeftOfZero) {
    EXPECT_EQ(helpWindowFirstPosition(GetParam().desktop), GetParam().expected);
}

// Both axes are clamped at zero: a desktop lower than the window keeps x centred and sets only y
// to 0 (1024 x 600 gives 262, 0), and a desktop smaller both ways gives 0, 0. The 3840 x 1080 case
// centres across the whole width, not on one half.
INSTANTIATE_TEST_SUITE_P(
    Desktops, HelpPlacementTest,
    ::testing::Values(PlacementCase{{1024, 768}, {262, 64}},
                      PlacementCase{{1025, 769}, {262, 65}},  // halves drop the remainder
                      PlacementCase{{1024, 600}, {262, 0}},   // lower than the window
                      PlacementCase{{400, 300}, {0, 0}},
                      PlacementCase{{3840, 1080}, {1670, 220}}));  // two screens side by side

// Counts of the runs that are hard to see, line by line (1-based).
struct RunCase {
    // 1-based line number in helpLines(), turned into an index by subtracting one below.
    int line;
    // Blanks counted from the start of the line up to its first other character.
    int leadingBlanks;
    int fullStops;
    // True when the line's last character is a blank, which is invisible when the window shows it.
    bool endsWithBlank;
};

TEST(HelpText, HasFortyFourLinesWithTheirRunsOfBlanksAndFullStops) {
    const QStringList lines = helpLines();
    // The other indices below hold only for exactly 44 lines, so the test stops here if the count
    // differs.
    ASSERT_EQ(lines.size(), 44);
    const RunCase runs[] = {
        {1, 32, 0, false},  {16, 0, 2, true},   {19, 2, 14, true},  {20, 2, 5, false},
        {21, 2, 4, false},  {24, 2, 26, false}, {25, 2, 24, true},  {26, 2, 26, false},
        {27, 2, 22, false}, {28, 2, 22, false}, {29, 2, 15, false}, {30, 2, 25, false},
        {31, 2, 25, false}, {32, 2, 23, false},
    };
    for (const RunCase& r : runs) {
        SCOPED_TRACE(r.line);
        const QString& line = lines[r.line - 1];
        int leading = 0;
        while (leading < line.size() && line[leading] == u' ') ++leading;
        EXPECT_EQ(leading, r.leadingBlanks);
        EXPECT_EQ(line.count(u'.'), r.fullStops);
        EXPECT_EQ(line.endsWith(u' '), r.endsWithBlank);
    }
    EXPECT_TRUE(lines[18].contains(QStringLiteral(":           Fuel")));           // 11 blanks
    EXPECT_TRUE(lines[19].contains(QStringLiteral(":                Purchase")));  // 16
    EXPECT_TRUE(lines[19].endsWith(QStringLiteral("(   $   )")));
    EXPECT_TRUE(lines[20].contains(QStringLiteral(":   Odometer....( Miles )")));
    EXPECT_TRUE(lines[35].startsWith(QStringLiteral("the reading.  This sets")));
    for (int empty : {2, 10, 17, 22, 33, 41, 44}) EXPECT_TRUE(lines[empty - 1].isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("                                INSTRUCTIONS FOR TANKREL"));
    EXPECT_EQ(lines[41], QStringLiteral("MORVANE GRAPHICS EMAIL:"));
    EXPECT_EQ(lines[42], QStringLiteral("  " TANKREL_CONTACT_EMAIL));
}

TEST(HelpWindow, ShowsTheTextReadOnlyInAFixedWindow) {
    TTankrelFhelp help;
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), "Morvane  Help");
    EXPECT_EQ(help.minimumSize(), kHelpClientSize);
    EXPECT_EQ(help.maximumSize(), kHelpClientSize);
    EXPECT_EQ(help.Memo1->geometry(), QRect(14, 15, 459, 570));
    // join puts a newline between lines, and the extra one after it means the memo's text ends
    // with a newline after the last line as well.
    EXPECT_EQ(help.Memo1->toPlainText(), helpLines().join('\n') + '\n');
    EXPECT_TRUE(help.Memo1->isReadOnly());
    // Read-only, but the reader can still select text from the keyboard.
    EXPECT_TRUE(help.Memo1->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_EQ(help.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(help.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, wrapping to the widget width is the only way a long line could
    // stay visible; the next test checks that no line needs it.
    EXPECT_EQ(help.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(help.Memo1->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(help.Memo1->font().pixelSize(), 11);
}

// The lines were broken to fit the memo; with the stand-in font none wraps.
TEST(HelpWindow, EveryLineFitsTheMemoWithoutWrapping) {
    TTankrelFhelp help;
    help.show();
    // Line breaks depend on glyph widths, so without this font the result would say nothing about
    // the designed layout and the test is skipped rather than failed.
    if (!QFontDatabase::hasFamily("Liberation Sans Narrow")) {
        GTEST_SKIP() << "Liberation Sans Narrow is not installed (Debian package fonts-liberation)";
    }
    const QString family = QFontInfo(help.Memo1->font()).family();
    ASSERT_EQ(family, "Liberation Sans Narrow");
    // lineCount counts laid-out lines and blockCount counts paragraphs; they are equal only when
    // no paragraph wrapped onto a second line.
    EXPECT_EQ(help.Memo1->document()->lineCount(), help.Memo1->document()->blockCount());
}

TEST(HelpWindow, TypingInTheMemoChangesNothing) {
    TTankrelFhelp help;
    help.show();
    const QString before = help.Memo1->toPlainText();
    // Typing, Delete and Backspace are sent to the read-only memo; the text must match what it was
    // before.
    QTest::keyClicks(help.Memo1, "xyz");
    QTest::keyClick(help.Memo1, Qt::Key_Delete);
    QTest::keyClick(help.Memo1, Qt::Key_Backspace);
    EXPECT_EQ(help.Memo1->toPlainText(), before);
}

// Runs with a main window started by the shared fixture, with this fixture's help window linked to
// it through setHelpWindow.
class HelpCommandTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        main = start();
        main->setHelpWindow(&help);
    }
    // Unlinks the help window before the base fixture's teardown runs.
    void TearDown() override {
        main->setHelpWindow(nullptr);
        WindowTest::TearDown();
    }
    // Declared before main, so main is destroyed first and help outlives it.
    TTankrelFhelp help;
    std::unique_ptr<TTankrelF> main;
};

TEST_F(HelpCommandTest, FirstHelpCentresTheWindowOnTheDesktop) {
    control<QAction>(*main, "Help1")->trigger();
    EXPECT_TRUE(help.isVisible());
    // virtualGeometry spans every screen, matching how helpWindowFirstPosition is fed, as in the
    // two-screen case.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    EXPECT_EQ(help.pos(), helpWindowFirstPosition(desktop));
    EXPECT_TRUE(main->isVisible());
    // The help window must not be modal: the main window stays enabled while help is shown.
    EXPECT_TRUE(main->isEnabled()) << "the help window does not block the main window";
}

TEST_F(HelpCommandTest, LaterShowingsKeepWhereTheWindowWasLeft) {
    control<QAction>(*main, "Help1")->trigger();
    help.move(30, 40);
    // A second trigger while the window is still visible must leave the position set by move
    // untouched.
    control<QAction>(*main, "Help1")->trigger();  // while visible: brought to the front, not moved
    EXPECT_EQ(help.pos(), QPoint(30, 40));
    // close() returns true when the close is accepted; here that only hides the window, which is
    // shown again below.
    EXPECT_TRUE(help.close());
    EXPECT_FALSE(help.isVisible()) << "closing hides it";
    control<QAction>(*main, "Help1")->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.pos(), QPoint(30, 40)) << "not centred again";
}

TEST_F(HelpCommandTest, ClosingTheHelpWindowDoesNotEndTheProgram) {
    // With WA_QuitOnClose off, closing help does not count toward ending the application; the main
    // window still does.
    EXPECT_FALSE(help.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(main->testAttribute(Qt::WA_QuitOnClose));
}

}  // namespace
}  // namespace tankrel::test
