// SPDX-License-Identifier: MIT
// The Win32 help window under Wine: its text, its fixed size, its first
// centred placement and later showings, and that closing only hides it.

#include "win32/tankrelhelpu.h"

#include <algorithm>

#include "tests/win32/win32testfixture.h"
#include "win32/colors.h"

namespace tankrel::test {
namespace {

// Checks the help window in three layers: helpWindowFirstPosition is fed desktop and window sizes
// directly from a parameterised table, a TTankrelFhelp built on its own is checked for its memo
// text, styles, DPI-scaled geometry, font and colours, and HelpCommandTest hands one to the main
// window and drives the Help menu command. That last group depends on its set-up order: start()
// first, then the help window, then setHelpWindow; teardown destroys the main window before the
// help window it points to. Lengths in the tables are at 96 dots per inch and are scaled with
// MulDiv for the window's dpi.
struct PlacementCase {
    SIZE desktop;
    SIZE window;
    POINT expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.desktop.cx << " x " << c.desktop.cy;
}

class HelpPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The result is half the spare room on each axis, rounded down and never below zero: 1024 x 768
// with a 500 x 639 window gives (1024-500)/2 = 262 and (768-639)/2 = 64.5, kept as 64.
TEST_P(HelpPlacementTest, FirstShowingIsCentredAndNeverAboveOrLeftOfZero) {
    const PlacementCase& c = GetParam();
    const POINT at = helpWindowFirstPosition(c.desktop, c.window);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
}

// On the 600-high desktop the spare room is -39, so y becomes 0; the doubled window on 3840 x 2160
// gives (3840-1000)/2 = 1420 and (2160-1278)/2 = 441.
INSTANTIATE_TEST_SUITE_P(
    Desktops, HelpPlacementTest,
    ::testing::Values(PlacementCase{{1024, 768}, {500, 639}, {262, 64}},
                      PlacementCase{{1025, 769}, {500, 639}, {262, 65}},  // remainders dropped
                      PlacementCase{{1024, 600}, {500, 639}, {262, 0}},   // lower than the window
                      PlacementCase{{400, 300}, {500, 639}, {0, 0}},
                      PlacementCase{{3840, 1080}, {500, 639}, {1670, 220}},      // two screens
                      PlacementCase{{3840, 2160}, {1000, 1278}, {1420, 441}}));  // at 200 %

// The memo text is each line followed by CR LF, the edit control's line break, and the last line
// gets one too.
TEST(Win32HelpText, MemoHoldsTheFortyFourLinesEachWithItsLineBreak) {
    const std::vector<std::string> lines = helpLines();
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[0], "                                INSTRUCTIONS FOR TANKREL");
    EXPECT_EQ(lines[18], "  1-Fuel Volume:           Fuel..............(Gallons) ");
    EXPECT_EQ(lines[42], "  " TANKREL_CONTACT_EMAIL);
    TTankrelFhelp help;
    std::string expected;
    for (const std::string& line : lines) expected += line + "\r\n";
    EXPECT_EQ(textOf(help.memo()), expected);
}

TEST(Win32HelpWindow, HiddenAtFirstReadOnlyWithoutScrollBarsAndFixedInSize) {
    TTankrelFhelp help;
    EXPECT_FALSE(::IsWindowVisible(help.hwnd()));
    EXPECT_EQ(textOf(help.hwnd()), "Morvane  Help");
    const LONG_PTR memoStyle = ::GetWindowLongPtrW(help.memo(), GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_READONLY);
    EXPECT_TRUE(memoStyle & ES_MULTILINE);
    EXPECT_TRUE(memoStyle & WS_TABSTOP);
    EXPECT_FALSE(memoStyle & ES_AUTOHSCROLL) << "word wrap is on";
    EXPECT_FALSE(memoStyle & (WS_HSCROLL | WS_VSCROLL));
    // Scales a 96-dpi length with MulDiv, which rounds: at 144 dpi, s(15) = 22.5 becomes 23.
    const auto s = [&](LONG v) { return ::MulDiv(v, static_cast<int>(help.dpi()), 96); };
    const RECT memo = rectInParent(help.memo());
    EXPECT_EQ(memo.left, s(14));
    EXPECT_EQ(memo.top, s(15));
    EXPECT_EQ(memo.right, s(14 + 459));
    EXPECT_EQ(memo.bottom, s(15 + 570));
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(help.memo(), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
    // A negative lfHeight is the character height, here 11 pixels at 96 dpi.
    EXPECT_EQ(font.lfHeight, -s(11));
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif");

    RECT frame{};
    ::GetWindowRect(help.hwnd(), &frame);
    EXPECT_EQ(frame.right - frame.left, s(500));
    EXPECT_EQ(frame.bottom - frame.top, s(639));
    ::SetWindowPos(help.hwnd(), nullptr, 0, 0, 900, 900, SWP_NOMOVE | SWP_NOZORDER);
    ::GetWindowRect(help.hwnd(), &frame);
    EXPECT_EQ(frame.right - frame.left, s(500)) << "the window cannot be resized";
    EXPECT_EQ(frame.bottom - frame.top, s(639));

    // The memo's colours: black on money green.
    HDC screen = ::GetDC(nullptr);
    // A read-only edit asks its parent for colours with WM_CTLCOLORSTATIC, so that message is sent
    // with a memory DC on which the handler's colours can be read back.
    HDC dc = ::CreateCompatibleDC(screen);
    ::SendMessageW(help.hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(help.memo()));
    EXPECT_EQ(::GetBkColor(dc), kMoneyGreen);
    EXPECT_EQ(::GetTextColor(dc), kWindowText);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

TEST(Win32HelpWindow, TypingInTheMemoChangesNothingButSelectingWorks) {
    TTankrelFhelp help;
    const std::string before = textOf(help.memo());
    ::SendMessageW(help.memo(), EM_SETSEL, 0, 0);
    // Characters, Backspace and Enter, then Clear and Cut, must all leave a read-only memo's text
    // as it was.
    for (wchar_t c : {L'x', L'\b', L'\r'}) ::SendMessageW(help.memo(), WM_CHAR, c, 1);
    ::SendMessageW(help.memo(), WM_CLEAR, 0, 0);
    ::SendMessageW(help.memo(), WM_CUT, 0, 0);
    EXPECT_EQ(textOf(help.memo()), before);
    ::SendMessageW(help.memo(), EM_SETSEL, 2, 40);
    DWORD start = 0, end = 0;
    ::SendMessageW(help.memo(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 40u);
}

class HelpCommandTest : public WindowTest {
protected:
    void SetUp() override {
        start();
        help = std::make_unique<TTankrelFhelp>();
        window->setHelpWindow(help.get());
    }
    // The main window goes first because setHelpWindow gave it a raw pointer to help; the other
    // order would leave it pointing at a destroyed window.
    void TearDown() override {
        window.reset();
        help.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<TTankrelFhelp> help;
};

TEST_F(HelpCommandTest, FirstHelpCentresTheWindowOnTheDesktop) {
    menuCommand(kHelp1Id);
    EXPECT_TRUE(::IsWindowVisible(help->hwnd()));
    RECT frame{};
    ::GetWindowRect(help->hwnd(), &frame);
    // Derived from the virtual screen and the frame's actual size, so the check holds at any
    // desktop size and dpi.
    const POINT expected = helpWindowFirstPosition(
        {::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)},
        {frame.right - frame.left, frame.bottom - frame.top});
    EXPECT_EQ(topLeft(help->hwnd()).x, expected.x);
    EXPECT_EQ(topLeft(help->hwnd()).y, expected.y);
    // No message box and an enabled main window: the help window is shown modelessly.
    EXPECT_EQ(boxes.shown, 0);
    EXPECT_TRUE(::IsWindowEnabled(window->hwnd())) << "the help window blocks nothing";
}

TEST_F(HelpCommandTest, LaterShowingsKeepWhereTheWindowWasLeftAndCreateNoSecondWindow) {
    menuCommand(kHelp1Id);
    ::SetWindowPos(help->hwnd(), nullptr, 31, 47, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    menuCommand(kHelp1Id);  // while it is visible: to the front, not moved
    EXPECT_EQ(topLeft(help->hwnd()).x, 31);
    EXPECT_EQ(topLeft(help->hwnd()).y, 47);
    ::SendMessageW(help->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(help->hwnd()));
    menuCommand(kHelp1Id);  // after a close: where it was left
    EXPECT_TRUE(::IsWindowVisible(help->hwnd()));
    EXPECT_EQ(topLeft(help->hwnd()).x, 31);
    EXPECT_EQ(topLeft(help->hwnd()).y, 47);
    // Counts this thread's windows of class TankrelFhelp; a count of one means the repeated Help
    // commands reused the same window.
    int helpWindows = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM count) {
            wchar_t name[32] = {};
            ::GetClassNameW(hwnd, name, 32);
            if (std::wstring(name) == L"TankrelFhelp") ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&helpWindows));
    EXPECT_EQ(helpWindows, 1);
}

TEST_F(HelpCommandTest, HelpBringsAMinimisedHelpWindowBack) {
    menuCommand(kHelp1Id);
    ::ShowWindow(help->hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(help->hwnd()));
    menuCommand(kHelp1Id);
    EXPECT_FALSE(::IsIconic(help->hwnd()));
    EXPECT_TRUE(::IsWindowVisible(help->hwnd()));
}

TEST_F(HelpCommandTest, ClosingTheHelpWindowDoesNotEndTheProgram) {
    menuCommand(kHelp1Id);
    ::SendMessageW(help->hwnd(), WM_CLOSE, 0, 0);
    // Pumping first lets a quit message posted by the close reach the queue, where PeekMessage
    // would find it.
    pumpMessages(window.get());
    EXPECT_TRUE(::IsWindow(help->hwnd())) << "closing only hides it";
    EXPECT_TRUE(::IsWindowVisible(window->hwnd()));
    MSG quit;
    EXPECT_FALSE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(logFile.writes, 0);
}

}  // namespace
}  // namespace tankrel::test
