// SPDX-License-Identifier: MIT
// The Win32 main window under Wine: start-up from the log file, the refresh,
// closing, layout, colours, keyboard order, the menu and the scaling for the
// monitor's DPI. The operations behind the buttons are tested in the engine's
// tests; here only their wiring to the window is.

#include <cstring>

#include "engine/errors.h"
#include "tests/win32/win32testfixture.h"
#include "win32/colors.h"

namespace tankrel::test {
namespace {

// Drives the main window through WindowTest: start() creates and shows it, create() only creates
// it. Before that, the tests set what logFile, decimal and boxes will return or expect, and
// afterwards they read back the counts of reads, writes, shown boxes and opened addresses.
// Geometry and fonts are given at 96 dots per inch and scaled with MulDiv for window->dpi().
// FocusTest adds a key() helper that routes each keystroke through preTranslateMessage before
// normal dispatch, as the message loop does. kDesignTexts holds the twelve field texts as
// designed; they stay in place when the log cannot be read.
const std::vector<std::string> kDesignTexts = {"18.72", "72.63",  "35123", "23.5", "22.9",  "6",
                                               "255.6", "958.50", "5953",  "3.75", "11.41", "4165"};

TEST_F(WindowTest, FirstStartWithoutFileShowsEmptyLogAtTenTen) {
    start();
    EXPECT_EQ(text("Label9"), "#0");
    EXPECT_EQ(text("Button3"), "Setup");
    EXPECT_EQ(twelveTexts(), std::vector<std::string>(12, "0"));
    // Without a log file the window opens at 10,10, and the new log's StartDate is clock.day.
    EXPECT_EQ(topLeft(window->hwnd()).x, 10);
    EXPECT_EQ(topLeft(window->hwnd()).y, 10);
    EXPECT_EQ(window->logState().StartDate, clock.day);
    EXPECT_EQ(logFile.reads, 2) << "FormCreate and FormShow read the log";
    EXPECT_EQ(logFile.writes, 0) << "reading must not write";
    EXPECT_TRUE(::IsWindowVisible(window->hwnd()));
    EXPECT_EQ(textOf(window->hwnd()), "Morvane");
}

TEST_F(WindowTest, StartLoadsLogAndShowsRegionalDecimalSymbol) {
    logFile.stored = threeEntryLog();
    // With a comma as the regional symbol, every decimal field shows it, as in 35,2; whole numbers
    // are unchanged.
    decimal.symbol = ',';
    start();
    EXPECT_EQ(text("Label9"), "#3");
    EXPECT_EQ(text("Button3"), "Enter");
    const std::vector<std::string> expected = {"11", "35,2", "1650", "29,2", "29,5", "7",
                                               "22", "69",   "650",  "3,14", "4,93", "1799"};
    EXPECT_EQ(twelveTexts(), expected);
    // Left from the log's second line, top from its first.
    EXPECT_EQ(topLeft(window->hwnd()).x, 340);
    EXPECT_EQ(topLeft(window->hwnd()).y, 120);
}

TEST_F(WindowTest, SavedPositionOutOfReachOpensAtTheDesignedPosition) {
    LogState log = threeEntryLog();
    // Both coordinates lie far off every screen, so no part of the title bar could be grabbed.
    log.SavedTop = -5000;
    log.SavedLeft = -1280;
    logFile.stored = log;
    // Only create() runs, because the placement from the log is made at creation.
    create();
    // Relative to the primary monitor's work area, which starts at 0,0 here.
    EXPECT_EQ(topLeft(window->hwnd()).x, kDesignedLeft);
    EXPECT_EQ(topLeft(window->hwnd()).y, kDesignedTop);
}

TEST_F(WindowTest, ReachableSavedPositionIsAppliedUnchanged) {
    LogState log = threeEntryLog();
    // Mostly off the right and bottom edges, but a grip of the title bar stays.
    log.SavedTop = 700;
    log.SavedLeft = 900;
    logFile.stored = log;
    create();
    EXPECT_EQ(topLeft(window->hwnd()).x, 900);
    EXPECT_EQ(topLeft(window->hwnd()).y, 700);
}

TEST_F(WindowTest, DamagedLogIsReportedAtCreationAndShowAndDesignIsKept) {
    logFile.stored = threeEntryLog();
    logFile.readError = "Invalid numeric input";
    // The box shows the read error with a full stop added; the expectation is set again before the
    // show, which reads the log and fails a second time.
    boxes.expectError(kTestTitle, "Invalid numeric input.");
    create();
    EXPECT_EQ(boxes.shown, 1) << "FormCreate reports the damaged log";
    boxes.expectError(kTestTitle, "Invalid numeric input.");
    window->show(SW_SHOWNORMAL);
    pumpMessages(window.get());
    EXPECT_EQ(boxes.shown, 2) << "FormShow reads the log again";
    EXPECT_TRUE(::IsWindowVisible(window->hwnd()));
    // After both failures the counter, caption, fields and position are the designed ones: #14,
    // Setup, kDesignTexts.
    EXPECT_EQ(text("Label9"), "#14");
    EXPECT_EQ(text("Button3"), "Setup");
    EXPECT_EQ(twelveTexts(), kDesignTexts);
    EXPECT_EQ(topLeft(window->hwnd()).x, kDesignedLeft);
    EXPECT_EQ(topLeft(window->hwnd()).y, kDesignedTop);
}

TEST_F(WindowTest, ShowReadsTheLogAgainWithoutRefreshingOrMoving) {
    create();
    // The log is put in place only after creation, so only the show can have loaded it.
    logFile.stored = threeEntryLog();
    window->show(SW_SHOWNORMAL);
    pumpMessages(window.get());
    EXPECT_EQ(window->logState().EntryCount, 3) << "FormShow loads the log";
    EXPECT_EQ(window->logState().SavedTop, 120);
    EXPECT_EQ(text("Label9"), "#0") << "FormShow does not refresh";
    EXPECT_EQ(topLeft(window->hwnd()).x, 10) << "only FormCreate moves the window";
}

TEST_F(WindowTest, StartedMinimisedShowsOnlyWhenFirstRestored) {
    create();
    // SW_SHOWMINNOACTIVE shows the window as an icon without activating it, so up to the first
    // restore only creation has read the log.
    window->show(SW_SHOWMINNOACTIVE);
    pumpMessages(window.get());
    EXPECT_TRUE(::IsIconic(window->hwnd()));
    EXPECT_EQ(logFile.reads, 1) << "FormShow waits for the first restore";
    ::ShowWindow(window->hwnd(), SW_RESTORE);
    pumpMessages(window.get());
    EXPECT_EQ(logFile.reads, 2);
    ::ShowWindow(window->hwnd(), SW_MINIMIZE);
    ::ShowWindow(window->hwnd(), SW_RESTORE);
    pumpMessages(window.get());
    EXPECT_EQ(logFile.reads, 2) << "later restores run no FormShow";
}

TEST_F(WindowTest, CloseThatCannotWriteKeepsWindowOpenAndLaterCloseWrites) {
    start();
    ::SetWindowPos(window->hwnd(), nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The failing write raises an error box and abandons the close.
    logFile.writeError = "File access denied";
    boxes.expectError(kTestTitle, "File access denied.");
    ::SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    pumpMessages(window.get());
    EXPECT_TRUE(::IsWindow(window->hwnd()));
    EXPECT_TRUE(::IsWindowVisible(window->hwnd()));

    logFile.writeError.clear();
    ::SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    pumpMessages(window.get());
    EXPECT_FALSE(::IsWindow(window->hwnd()));
    ASSERT_TRUE(logFile.stored.has_value());
    EXPECT_EQ(logFile.stored->SavedTop, 44) << "top edge of the frame";
    EXPECT_EQ(logFile.stored->SavedLeft, 33) << "left edge of the frame";
    // Across the refused close and the successful one, writes ends at one.
    EXPECT_EQ(logFile.writes, 1);
}

TEST_F(WindowTest, ExitCloseBoxAndAltF4AllWriteOnceAndClose) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // Each way starts over with an empty log file, so writes counts only that way's close.
        logFile = FakeLogFile{};
        start();
        switch (way) {
            case 0:
                menuCommand(kExit1Id);
                break;
            case 1:
                ::SendMessageW(window->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            case 2:
                // Alt+F4 is the system menu's Close.
                ::DefWindowProcW(window->hwnd(), WM_SYSKEYDOWN, VK_F4, 1 << 29);
                break;
        }
        pumpMessages(window.get());
        EXPECT_FALSE(::IsWindow(window->hwnd()));
        EXPECT_EQ(logFile.writes, 1);
    }
}

// One refresh case: the entry count, the counter text it must produce, and the Button3 caption
// expected after the refresh.
struct CounterCase {
    int32_t count;
    const char* label;
    const char* captionAfter;  // the caption was "before" when the refresh ran
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << "count " << c.count; }

class CounterTest : public WindowTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterTest, RefreshWritesCounterAndOnlyEverEnter) {
    const CounterCase& c = GetParam();
    start();
    // The caption is set to before so the test can tell whether the refresh wrote it: counts 0 and
    // -3 leave it, any positive count writes Enter, and nothing writes Setup back.
    logWindow().setButton3Caption("before");
    window->logState().EntryCount = c.count;
    logWindow().UpdateDisplay();
    EXPECT_EQ(text("Label9"), c.label);
    EXPECT_EQ(text("Button3"), c.captionAfter);
    // The counter sizes itself to its text, left and top fixed.
    const RECT r = rectInParent(control("Label9"));
    // Left and top are compared unscaled, unlike the other geometry checks.
    EXPECT_EQ(r.left, 145);
    EXPECT_EQ(r.top, 43);
    HDC dc = ::GetDC(control("Label9"));
    // The width must equal the text's extent in the label's own font, so that font is selected
    // into the label's DC, and the old object is restored before the DC is released.
    const HGDIOBJ old = ::SelectObject(
        dc, reinterpret_cast<HFONT>(::SendMessageW(control("Label9"), WM_GETFONT, 0, 0)));
    SIZE extent{};
    const std::wstring wide = toWide(c.label);
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control("Label9"), dc);
    EXPECT_EQ(r.right - r.left, extent.cx);
}

INSTANTIATE_TEST_SUITE_P(Counts, CounterTest,
                         ::testing::Values(CounterCase{0, "#0", "before"},
                                           CounterCase{1, "#1", "Enter"},
                                           CounterCase{14, "#14", "Enter"},
                                           CounterCase{123456789, "#123456789", "Enter"},
                                           CounterCase{-3, "#-3", "before"}));

TEST_F(WindowTest, RefreshEndsAtTheFieldBeyondTheRoundingLimit) {
    start();
    // old marks each field the refresh has not reached.
    for (const char* name : {"Edit1", "Edit2", "Edit9", "Edit3"}) setText(name, "old");
    window->logState().Fuel2 = 12.5L;
    window->logState().Odo2 = 1e18L;  // beyond the limit at one decimal place
    window->logState().CurMpg = 30;
    // The refresh writes Edit1 and Edit2, then the 1e18 odometer reading for Edit9 throws
    // FloatError, so Edit9 and Edit3 keep old.
    EXPECT_THROW(logWindow().UpdateDisplay(), FloatError);
    EXPECT_EQ(text("Edit1"), "12.5");
    EXPECT_EQ(text("Edit2"), "0");
    EXPECT_EQ(text("Edit9"), "old");
    EXPECT_EQ(text("Edit3"), "old");
}

TEST_F(WindowTest, ErrorInsideAButtonHandlerIsShownAndSkipsTheWrite) {
    // The reading before the last fill-up is too large to show, so the
    // refresh after Undo fails before writecfg.
    logFile.stored = threeEntryLog();
    start();
    LogState& s = window->logState();
    s.Cost0 = 30;
    s.Fuel0 = 10;
    s.Odo1 = 1e18L;
    boxes.expectError(kTestTitle, "Invalid floating point operation.");
    // Button2 undoes the last entry, so EntryCount drops from 3 to 2 and the counter shows #2
    // before the refresh throws; the error is shown in a box and the window keeps running.
    click("Button2");
    EXPECT_EQ(s.EntryCount, 2) << "the change made before the error stays";
    EXPECT_EQ(text("Label9"), "#2");
    EXPECT_EQ(logFile.writes, 0) << "the write after the failed refresh is skipped";
    EXPECT_TRUE(::IsWindowVisible(window->hwnd()));
}

// One control's designed rectangle and whether it lies in Panel1, whose children are placed
// relative to the panel.
struct GeometryCase {
    const char* name;
    bool inPanel;
    RECT rect;  // left, top, right, bottom at 96 dots per inch
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class GeometryTest : public WindowTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryTest, ControlStandsWhereDesignedScaledForTheDpi) {
    const GeometryCase& c = GetParam();
    start();
    const HWND parent = c.inPanel ? control("Panel1") : window->hwnd();
    EXPECT_EQ(::GetParent(control(c.name)), parent);
    // Each edge is scaled and rounded on its own: at 120 dpi, Edit1's left of 199 gives 199*120/96
    // = 248.75, kept as 249.
    const auto s = [this](LONG v) { return ::MulDiv(v, static_cast<int>(window->dpi()), 96); };
    const RECT r = rectInParent(control(c.name));
    EXPECT_EQ(r.left, s(c.rect.left));
    EXPECT_EQ(r.top, s(c.rect.top));
    EXPECT_EQ(r.right, s(c.rect.right));
    EXPECT_EQ(r.bottom, s(c.rect.bottom));
}

// Each test is named after its control, so a failure names the control.
INSTANTIATE_TEST_SUITE_P(Controls, GeometryTest,
                         ::testing::Values(GeometryCase{"Edit1", false, {199, 78, 312, 105}},
                                           GeometryCase{"Edit2", false, {199, 110, 312, 137}},
                                           GeometryCase{"Edit9", false, {199, 141, 312, 168}},
                                           GeometryCase{"Panel1", false, {13, 182, 329, 460}},
                                           GeometryCase{"Edit3", true, {187, 5, 300, 32}},
                                           GeometryCase{"Edit8", true, {187, 122, 300, 149}},
                                           GeometryCase{"Edit13", true, {187, 241, 300, 268}},
                                           GeometryCase{"Button3", false, {225, 472, 299, 497}},
                                           GeometryCase{"Button1", false, {44, 473, 118, 498}},
                                           GeometryCase{"Button2", false, {134, 473, 208, 498}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, LabelsKeepLeftTopShowTheirCaptionsAndEndBeforeTheirFields) {
    start();
    // The thirteen captions with their designed left and top edges; a caption in the panel must
    // end by 187, where the panel's fields begin, and one on the window must end by 199.
    const struct {
        const char* name;
        POINT pos;
        const char* caption;
    } cases[] = {
        {"Label1", {57, 5}, "Tankrel"},
        {"Label2", {24, 83}, "Fuel..................(Gallons)"},
        {"Label4", {24, 115}, "Purchase........( Dollars)"},
        {"Label12", {24, 146}, "Odometer........(  Miles  )"},
        {"Label6", {15, 11}, "Current...........(   MPG  )"},
        {"Label10", {15, 40}, "Average..........(   MPG  )"},
        {"Label7", {15, 69}, "Last Fill...........(  Days  )"},
        {"Label3", {14, 99}, "Total Fuel.......(Gallons)"},
        {"Label8", {14, 127}, "Total Cost ......(Dollars)"},
        {"Label5", {14, 157}, "Total Distance( Miles  )"},
        {"Label11", {15, 187}, "Average.........($/Gallon)"},
        {"Label13", {15, 217}, "Average.........(  $/Day  )"},
        {"Label14", {15, 247}, "Estimated......( $/Year  )"},
    };
    const auto s = [this](LONG v) { return ::MulDiv(v, static_cast<int>(window->dpi()), 96); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(text(c.name), c.caption);
        const RECT r = rectInParent(control(c.name));
        EXPECT_EQ(r.left, s(c.pos.x));
        EXPECT_EQ(r.top, s(c.pos.y));
        EXPECT_GT(r.right - r.left, 0);
        // Label1 is the title and has no field to its right.
        if (std::strcmp(c.name, "Label1") != 0) {
            const bool inPanel = ::GetParent(control(c.name)) == control("Panel1");
            EXPECT_LE(r.right, s(inPanel ? 187 : 199)) << "the caption runs under its field";
        }
    }
    // Fonts: Arial bold, 29 px underlined, 21 px, 16 px (character heights).
    const struct {
        const char* name;
        LONG height;
        bool underline;
    } fonts[] = {{"Label1", 29, true},   {"Label9", 21, false}, {"Label2", 16, false},
                 {"Label6", 16, false},  {"Edit1", 16, false},  {"Edit13", 16, false},
                 {"Button3", 16, false}, {"Button1", 16, false}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        LOGFONTW font{};
        ASSERT_NE(
            ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control(f.name), WM_GETFONT, 0, 0)),
                         sizeof font, &font),
            0);
        // A negative lfHeight is a character height, so each listed height is compared negated
        // after scaling.
        EXPECT_EQ(font.lfHeight, -s(f.height));
        EXPECT_EQ(font.lfWeight, FW_BOLD);
        EXPECT_EQ(font.lfUnderline != 0, f.underline);
        EXPECT_STREQ(font.lfFaceName, L"Arial");
    }
}

TEST_F(WindowTest, ClientAreaAndSizeLimits) {
    start();
    const auto s = [this](LONG v) { return ::MulDiv(v, static_cast<int>(window->dpi()), 96); };
    RECT client{};
    ::GetClientRect(window->hwnd(), &client);
    EXPECT_EQ(client.right, s(343));
    EXPECT_EQ(client.bottom, s(513));
    // The largest window: 8 wider and 7 higher.
    ::SetWindowPos(window->hwnd(), nullptr, 0, 0, 2000, 2000, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages(window.get());
    ::GetClientRect(window->hwnd(), &client);
    EXPECT_EQ(client.right, s(351));
    EXPECT_EQ(client.bottom, s(520));
    ::SetWindowPos(window->hwnd(), nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages(window.get());
    ::GetClientRect(window->hwnd(), &client);
    EXPECT_EQ(client.right, s(343));
    EXPECT_EQ(client.bottom, s(513));
    const LONG_PTR style = ::GetWindowLongPtrW(window->hwnd(), GWL_STYLE);
    // Within those limits the frame stays resizable and keeps both caption buttons.
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & (WS_HSCROLL | WS_VSCROLL));
}

TEST_F(WindowTest, ResultFieldsAreReadOnlyAndOnlyFourControlsAreTabStops) {
    start();
    for (const char* name : {"Edit1", "Edit2", "Edit9", "Edit3", "Edit10", "Edit4", "Edit6",
                             "Edit8", "Edit7", "Edit11", "Edit12", "Edit13"}) {
        SCOPED_TRACE(name);
        // Only the three input fields take typing and Tab; the nine result fields are read-only
        // and Tab skips them.
        const bool input = !std::strcmp(name, "Edit1") || !std::strcmp(name, "Edit2") ||
                           !std::strcmp(name, "Edit9");
        const LONG_PTR style = ::GetWindowLongPtrW(control(name), GWL_STYLE);
        EXPECT_EQ((style & ES_READONLY) != 0, !input);
        EXPECT_EQ((style & WS_TABSTOP) != 0, input);
        EXPECT_TRUE(::GetWindowLongPtrW(control(name), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        // No length limit: a long paste is judged whole.
        EXPECT_GE(::SendMessageW(control(name), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    }
    EXPECT_TRUE(::GetWindowLongPtrW(control("Button3"), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(::GetWindowLongPtrW(control("Button1"), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(::GetWindowLongPtrW(control("Button2"), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(::GetWindowLongPtrW(control("Panel1"), GWL_STYLE) & WS_TABSTOP);
    // No button carries BS_DEFPUSHBUTTON, which fits Enter in an edit box pressing nothing.
    for (const char* name : {"Button1", "Button2", "Button3"})
        EXPECT_FALSE(::GetWindowLongPtrW(control(name), GWL_STYLE) & BS_DEFPUSHBUTTON) << name;
}

// The colours each control asks its parent for.
TEST_F(WindowTest, ControlsHaveTheirDesignedColours) {
    start();
    const struct {
        const char* name;
        UINT message;
        COLORREF text;
        COLORREF background;
    } cases[] = {
        {"Label1", WM_CTLCOLORSTATIC, kWindowText, kAppWorkSpace},
        {"Label9", WM_CTLCOLORSTATIC, kRed, kAppWorkSpace},
        {"Label2", WM_CTLCOLORSTATIC, kWindowText, kAppWorkSpace},
        {"Label6", WM_CTLCOLORSTATIC, kNavy, kGray},
        {"Label14", WM_CTLCOLORSTATIC, kNavy, kGray},
        {"Edit1", WM_CTLCOLOREDIT, kWindowText, kWhite},
        {"Edit9", WM_CTLCOLOREDIT, kWindowText, kWhite},
        // A read-only edit box asks as a static control does.
        {"Edit3", WM_CTLCOLORSTATIC, kBlue, kAqua},
        {"Edit13", WM_CTLCOLORSTATIC, kBlue, kAqua},
    };
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = control(c.name);
        ::SetTextColor(dc, RGB(1, 2, 3));
        ::SetBkColor(dc, RGB(4, 5, 6));
        const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(hwnd), c.message,
                                                                   reinterpret_cast<WPARAM>(dc),
                                                                   reinterpret_cast<LPARAM>(hwnd)));
        EXPECT_EQ(::GetTextColor(dc), c.text);
        EXPECT_EQ(::GetBkColor(dc), c.background);
        LOGBRUSH fill{};
        // The brush returned for the control must fill with the same colour as its text
        // background.
        ASSERT_NE(::GetObjectW(brush, sizeof fill, &fill), 0);
        EXPECT_EQ(fill.lbColor, c.background);
    }
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    // The window's and the panel's own backgrounds, as painted.
    ::RedrawWindow(window->hwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // RDW_UPDATENOW paints synchronously, so the pixels read next have already been drawn.
    HDC windowDc = ::GetDC(window->hwnd());
    EXPECT_EQ(::GetPixel(windowDc, 3, 300), kAppWorkSpace);
    ::ReleaseDC(window->hwnd(), windowDc);
    HDC panelDc = ::GetDC(control("Panel1"));
    EXPECT_EQ(::GetPixel(panelDc, 5, 270), kGray);
    ::ReleaseDC(control("Panel1"), panelDc);
}

class FocusTest : public WindowTest {
protected:
    // Brings the window to the foreground and activates it, so the focus chosen at start-up is in
    // force before keys are sent.
    void startActive() {
        start();
        ::SetForegroundWindow(window->hwnd());
        ::SetActiveWindow(window->hwnd());
        pumpMessages(window.get());
    }
    // A key as the message loop gets it for the focused control.
    void key(UINT vk, bool shift = false) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        // The Shift bit is written into the thread's keyboard state, where GetKeyState reads it
        // during navigation.
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(keys);
        MSG down{::GetFocus(), WM_KEYDOWN, vk, 1, 0, {}};
        // preTranslateMessage gets the first look, as in the message loop; only a message it
        // leaves unhandled is translated and dispatched.
        if (!window->preTranslateMessage(down)) {
            ::TranslateMessage(&down);
            ::DispatchMessageW(&down);
        }
        // lParam 0xC0000001 describes a key release: bit 31 marks the transition, bit 30 says the
        // key was down, and the repeat count is 1.
        MSG up{::GetFocus(), WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001), 0, {}};
        if (!window->preTranslateMessage(up)) {
            ::TranslateMessage(&up);
            ::DispatchMessageW(&up);
        }
        // Shift is cleared again so it does not carry over into the next key.
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
        pumpMessages(window.get());
    }
    static bool wholeTextSelected(HWND edit) {
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        // An empty field never counts as wholly selected, since 0 to 0 would match trivially.
        return ::GetWindowTextLengthW(edit) > 0 && start == 0 &&
               end == static_cast<DWORD>(::GetWindowTextLengthW(edit));
    }
    static bool nothingSelected(HWND edit) {
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        return start == end;
    }
    // Names the focused control among those the tests check, or tells whether the focus is
    // elsewhere or absent.
    std::string focusName() const {
        HWND focus = ::GetFocus();
        for (const char* name :
             {"Edit1", "Edit2", "Edit9", "Button3", "Button1", "Button2", "Edit3", "Edit13"})
            if (focus == window->control(name)) return name;
        return focus ? "another window" : "nothing";
    }
};

TEST_F(FocusTest, StartsInFuelFieldWithWholeTextSelected) {
    startActive();
    EXPECT_EQ(focusName(), "Edit1");
    EXPECT_EQ(text("Edit1"), "0");
    EXPECT_TRUE(wholeTextSelected(control("Edit1")));
}

TEST_F(FocusTest, TabCyclesTheFourTabStopsBothWays) {
    startActive();
    ASSERT_EQ(focusName(), "Edit1");
    // Tab walks Edit1, Edit2, Edit9, Button3 and back to Edit1, and Shift+Tab walks the same ring
    // backwards, skipping every result field and the other two buttons.
    const struct {
        bool shift;
        const char* next;
    } steps[] = {{false, "Edit2"},  {false, "Edit9"}, {false, "Button3"}, {false, "Edit1"},
                 {true, "Button3"}, {true, "Edit9"},  {true, "Edit2"},    {true, "Edit1"}};
    for (const auto& step : steps) {
        key(VK_TAB, step.shift);
        EXPECT_EQ(focusName(), step.next) << (step.shift ? "Shift+Tab" : "Tab");
    }
}

// From the keyboard alone: Tab to the button, then Enter or Space. Enter in
// an edit box presses nothing.
TEST_F(FocusTest, FocusedButtonIsPressedByEnterOrSpace) {
    for (UINT pressKey : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(pressKey == VK_RETURN ? "Enter" : "Space");
        // Each key starts from an empty log file, and the window is reset at the end so
        // startActive can create a new one.
        logFile = FakeLogFile{};
        startActive();
        ::SetFocus(control("Edit9"));
        setText("Edit9", "35123");
        key(VK_RETURN);
        EXPECT_EQ(window->logState().EntryCount, 0) << "Enter in an edit box pressed a button";
        key(VK_TAB);
        ASSERT_EQ(focusName(), "Button3");
        // Pressing Button3 with 35123 in Edit9 adds the first entry and turns its caption to
        // Enter.
        key(pressKey);
        EXPECT_EQ(window->logState().EntryCount, 1);
        EXPECT_EQ(text("Button3"), "Enter");
        window.reset();
    }
}

TEST_F(FocusTest, KeyboardEntrySelectsWholeTextButAClickDoesNot) {
    startActive();
    setText("Edit2", "72.63");
    ::SendMessageW(control("Edit2"), EM_SETSEL, 1, 3);  // a partial selection left from before
    setText("Edit9", "35123");
    // Tabbing into a field selects all of its text and replaces the partial selection from 1 to 3
    // left in Edit2.
    key(VK_TAB);
    ASSERT_EQ(focusName(), "Edit2");
    EXPECT_TRUE(wholeTextSelected(control("Edit2")));
    key(VK_TAB);
    ASSERT_EQ(focusName(), "Edit9");
    EXPECT_TRUE(wholeTextSelected(control("Edit9")));

    // A click at 10,10, sent after the selection is cleared, on an input field and on a result
    // field alike.
    for (const char* name : {"Edit2", "Edit3"}) {
        SCOPED_TRACE(name);
        ::SendMessageW(control(name), EM_SETSEL, 0, 0);
        ::SendMessageW(control(name), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::SendMessageW(control(name), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        pumpMessages(window.get());
        // A result field can be clicked into too; the text stays unselected.
        EXPECT_EQ(focusName(), name);
        EXPECT_TRUE(nothingSelected(control(name)));
    }
}

TEST_F(FocusTest, FocusComesBackToWhereItWasWhenTheWindowIsActivatedAgain) {
    startActive();
    key(VK_TAB);
    ASSERT_EQ(focusName(), "Edit2");
    ::SendMessageW(window->hwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
    ::SetFocus(nullptr);
    ::SendMessageW(window->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
    // Deactivation remembers the focused control, and reactivation restores it even though the
    // focus was cleared in between.
    EXPECT_EQ(focusName(), "Edit2");
}

// Reads an item's text by position into 64 wide characters, keeping any & accelerator marker, and
// converts it to UTF-8.
std::string menuText(HMENU menu, int position) {
    wchar_t buffer[64] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(position), buffer, 64, MF_BYPOSITION);
    return toUtf8(buffer);
}

TEST_F(WindowTest, MenuHasFileExitAndTwoCommandsOnTheBar) {
    start();
    HMENU bar = ::GetMenu(window->hwnd());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(::GetMenuItemCount(bar), 3);
    EXPECT_EQ(menuText(bar, 0), "&File");
    EXPECT_EQ(menuText(bar, 1), "&Help");
    EXPECT_EQ(menuText(bar, 2), "&Morvane Home Page");
    // Help and the home page are commands on the bar itself, with no drop-down menu.
    EXPECT_EQ(::GetSubMenu(bar, 1), nullptr);
    EXPECT_EQ(::GetSubMenu(bar, 2), nullptr);
    EXPECT_EQ(::GetMenuItemID(bar, 1), static_cast<UINT>(kHelp1Id));
    EXPECT_EQ(::GetMenuItemID(bar, 2), static_cast<UINT>(kMorvaneHomePage1Id));
    HMENU file = ::GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::GetMenuItemCount(file), 1);
    EXPECT_EQ(menuText(file, 0), "&Exit");
    EXPECT_EQ(::GetMenuItemID(file, 0), static_cast<UINT>(kExit1Id));
}

TEST_F(WindowTest, HomePageCommandOpensTheAddressAndReportsNothing) {
    start();
    menuCommand(kMorvaneHomePage1Id);
    // Exactly one address is opened, and it is the home page.
    EXPECT_EQ(urls.opened, std::vector<std::string>{TANKREL_HOME_PAGE});
    EXPECT_EQ(boxes.shown, 0);
}

TEST_F(WindowTest, HelpWithoutHelpWindowDoesNothing) {
    logFile.stored = threeEntryLog();
    start();
    // setHelpWindow was never called, so the command must show no box, leave the counter at #3 and
    // write nothing.
    menuCommand(kHelp1Id);
    EXPECT_EQ(boxes.shown, 0);
    EXPECT_EQ(text("Label9"), "#3");
    EXPECT_EQ(logFile.writes, 0);
}

// Windows announces a change of the regional settings: the decimal symbol is
// read again and shows at the next refresh; the fields keep what they show.
TEST_F(WindowTest, RegionalSettingsAreReadAgainWhenWindowsAnnouncesAChange) {
    logFile.stored = threeEntryLog();
    start();
    setText("Edit1", "typed");
    ::SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
    // A change announced for Environment is ignored; only intl counts as a change of the regional
    // settings.
    EXPECT_EQ(settingsChanges, 0);
    decimal.symbol = ',';
    ::SendMessageW(window->hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(settingsChanges, 1);
    // The typed text stays until the next refresh, which then shows 35,2 with the comma.
    EXPECT_EQ(text("Edit1"), "typed");
    logWindow().UpdateDisplay();
    EXPECT_EQ(text("Edit2"), "35,2");
}

// A monitor of 200 %: every place and size and every font doubles.
TEST_F(WindowTest, DpiChangeScalesGeometryAndFonts) {
    start();
    const RECT label2Before = rectInParent(control("Label2"));
    const UINT dpi = window->dpi() * 2;
    // The top-left corner 20,30 of the suggested rectangle must become the window's new position.
    RECT suggested{20, 30, 20 + 800, 30 + 1100};
    ::SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    pumpMessages(window.get());
    EXPECT_EQ(window->dpi(), dpi);
    const auto s = [dpi](LONG v) { return ::MulDiv(v, static_cast<int>(dpi), 96); };
    const RECT edit1 = rectInParent(control("Edit1"));
    EXPECT_EQ(edit1.left, s(199));
    EXPECT_EQ(edit1.top, s(78));
    // The width is compared as the difference of two separately scaled edges, matching how each
    // edge is rounded.
    EXPECT_EQ(edit1.right - edit1.left, s(312) - s(199));
    const RECT edit13 = rectInParent(control("Edit13"));
    EXPECT_EQ(edit13.left, s(187));
    EXPECT_EQ(edit13.top, s(241));
    // (The frame's own size follows the system, which a message alone does
    // not change; ClientAreaAndSizeLimits checks the client area.)
    EXPECT_EQ(topLeft(window->hwnd()).x, 20);
    EXPECT_EQ(topLeft(window->hwnd()).y, 30);
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control("Label2"), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -s(16));
    const RECT label2 = rectInParent(control("Label2"));
    EXPECT_EQ(label2.left, s(24));
    // The caption keeps its designed width, scaled, and stays clear of its field.
    EXPECT_EQ(label2.right - label2.left, 2 * (label2Before.right - label2Before.left));
    EXPECT_LE(label2.right, s(199));
}

}  // namespace
}  // namespace tankrel::test
