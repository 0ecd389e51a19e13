// SPDX-License-Identifier: MIT
// The real boxes under Wine: each test opens one, and a timer on the same
// thread finds it once it is up, looks at it and answers it with the keys or
// the close box, as a user would. A box that is not found or not answered
// within a few seconds is closed by force and fails the test, so no test hangs.

#include <functional>
#include <string>
#include <vector>

#include "tests/win32/win32testfixture.h"

namespace tankrel::test {
namespace {

// What a test saw of the box.
struct SeenBox {
    // Set by the first tick that finds a box; every other field is filled in that same tick, so a
    // false here means the rest still hold their defaults.
    bool found = false;
    std::string title;
    std::vector<std::string> texts;    // the static texts, in creation order
    std::vector<std::string> buttons;  // the button captions, in creation order
    // Counts static controls whose type is SS_ICON; they are kept out of `texts`.
    int icons = 0;
    std::string focused;        // caption of the button with the focus, if one has it
    std::string defaultButton;  // caption of the button that Enter presses
    // Read while the box is up, when a modal box has disabled its owner; with no owner it is
    // recorded as false.
    bool ownerEnabled = true;
};

// Answers the next box opened on this thread. A thread timer fires while the modal call runs its
// own message loop, and its callback finds the object through one static pointer, so only one
// answerer can be live at a time.
class BoxAnswerer {
public:
    // `answer` acts on the box once it has been seen.
    BoxAnswerer(HWND owner, std::function<void(HWND box)> answer)
        : m_owner(owner), m_answer(std::move(answer)) {
        s_current = this;
        // With no window, SetTimer returns a new timer id and calls `tick` from whatever message
        // loop this thread is running, including the box's modal loop.
        m_timer = ::SetTimer(nullptr, 0, 50, &BoxAnswerer::tick);
    }
    // Clearing `s_current` makes any tick still queued after the box call returns do nothing.
    ~BoxAnswerer() {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    SeenBox seen;
    bool forced = false;

private:
    // Top-level window callback: it stops the enumeration with FALSE at the first visible window
    // of the box's class and writes it through `result`.
    static BOOL CALLBACK findBox(HWND hwnd, LPARAM result) {
        // GetClassNameW cuts the name to fit 16 characters, terminator included.
        wchar_t name[16] = {};
        ::GetClassNameW(hwnd, name, 16);
        if (std::wstring(name) == kQuestionDialogClass && ::IsWindowVisible(hwnd)) {
            *reinterpret_cast<HWND*>(result) = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    // Sorts each child of the box by window class, compared without case, into buttons and static
    // controls.
    static BOOL CALLBACK look(HWND child, LPARAM self) {
        auto* seen = &reinterpret_cast<BoxAnswerer*>(self)->seen;
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        const std::wstring cls = name;
        const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
        if (_wcsicmp(cls.c_str(), L"Button") == 0) {
            seen->buttons.push_back(textOf(child));
            if (::GetFocus() == child) seen->focused = textOf(child);
            // The default push button is the one Enter presses; BS_TYPEMASK keeps only the
            // button-type bits of the style.
            if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen->defaultButton = textOf(child);
        } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
            // Static controls with empty text are skipped, so `texts` holds only the message.
            if ((style & SS_TYPEMASK) == SS_ICON)
                ++seen->icons;
            else if (!textOf(child).empty())
                seen->texts.push_back(textOf(child));
        }
        return TRUE;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        BoxAnswerer* self = s_current;
        if (!self) return;
        HWND box = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
        if (!box) {
            // At 50 ms a tick, 100 ticks are five seconds; the timer is then killed, so the
            // failure is reported once.
            if (++self->m_ticks > 100) {  // five seconds without a box
                ::KillTimer(nullptr, self->m_timer);
                ADD_FAILURE() << "no box opened";
            }
            return;
        }
        // The first sighting records everything before `m_answer` runs, because the answer may
        // close the box.
        if (!self->seen.found) {
            self->seen.found = true;
            self->seen.title = textOf(box);
            self->seen.ownerEnabled = self->m_owner ? ::IsWindowEnabled(self->m_owner) : false;
            ::EnumChildWindows(box, look, reinterpret_cast<LPARAM>(self));
            // Each answerer answers once; later ticks only watch for the box to go.
            self->m_answer(box);
            return;
        }
        // `m_ticks` also holds the ticks spent waiting for the box, so waiting and answering share
        // one 100-tick limit.
        if (++self->m_ticks > 100) {  // answered, but still open: close it by force
            self->forced = true;
            ::EndDialog(box, IDCANCEL);
            ::DestroyWindow(box);
        }
    }

    HWND m_owner;
    std::function<void(HWND)> m_answer;
    UINT_PTR m_timer = 0;
    int m_ticks = 0;
    static inline BoxAnswerer* s_current = nullptr;
};

// The answers a user can give.
void pressKey(HWND box, UINT vk) {
    // Keys go to the focused control when it belongs to the box, else to the box itself; they are
    // posted, so the box's loop handles them after the tick returns.
    HWND target = ::GetFocus();
    if (!target || (target != box && !::IsChild(box, target))) target = box;
    ::PostMessageW(target, WM_KEYDOWN, vk, 1);
    ::PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
}
// SC_CLOSE is what the title bar's close box sends.
void closeBox(HWND box) { ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }
// The caption must match exactly, ampersand included; if no button matches, nothing is posted and
// the box stays open until it is closed by force.
void clickButton(HWND box, const char* caption) {
    struct Find {
        std::string caption;
        HWND found = nullptr;
    } find{caption};
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM p) {
            auto* f = reinterpret_cast<Find*>(p);
            if (textOf(child) == f->caption) f->found = child;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    if (find.found) ::PostMessageW(find.found, BM_CLICK, 0, 0);
}

// An owner window standing in for the main window.
class OwnerWindow {
public:
    // A visible top-level STATIC window is enough to own a box and to be disabled by it.
    OwnerWindow() {
        m_hwnd = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                   100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    ~OwnerWindow() { ::DestroyWindow(m_hwnd); }
    HWND hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// Esc must close a box that has only OK; once the call returns the owner must be enabled again.
TEST(Win32MessageBoxes, WarningHasTitleIconOneOkButtonAndBlocksTheOwner) {
    OwnerWindow owner;
    Win32MessageBoxes boxes;
    boxes.setOwner(owner.hwnd());
    BoxAnswerer answerer(owner.hwnd(), [](HWND box) { pressKey(box, VK_ESCAPE); });
    boxes.warning("line one\r\nline two");
    ASSERT_TRUE(answerer.seen.found);
    EXPECT_FALSE(answerer.forced) << "Esc did not dismiss the warning";
    EXPECT_EQ(answerer.seen.title, "Warning");
    EXPECT_EQ(answerer.seen.texts, std::vector<std::string>{"line one\r\nline two"});
    EXPECT_EQ(answerer.seen.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(answerer.seen.icons, 1);
    EXPECT_FALSE(answerer.seen.ownerEnabled) << "the main window takes no input meanwhile";
    EXPECT_TRUE(::IsWindowEnabled(owner.hwnd()));
}

TEST(Win32MessageBoxes, ErrorBoxHasTheApplicationTitleAndOneButton) {
    OwnerWindow owner;
    Win32MessageBoxes boxes;
    boxes.setOwner(owner.hwnd());
    // Enter presses the default OK button.
    BoxAnswerer answerer(owner.hwnd(), [](HWND box) { pressKey(box, VK_RETURN); });
    boxes.errorBox("Tankrel", "I/O error 32.");
    ASSERT_TRUE(answerer.seen.found);
    EXPECT_FALSE(answerer.forced);
    EXPECT_EQ(answerer.seen.title, "Tankrel");
    EXPECT_EQ(answerer.seen.texts, std::vector<std::string>{"I/O error 32."});
    EXPECT_EQ(answerer.seen.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(answerer.seen.icons, 1);
}

// One way of answering a question: which box to open, what to do to it and the answer the call
// must return.
struct QuestionCase {
    const char* name;
    bool yesCancel;
    std::function<void(HWND)> answer;
    bool expected;
};

// Lets a failing case print its name instead of its bytes.
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class QuestionTest : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionTest, OnlyYesCountsAsYes) {
    const QuestionCase& c = GetParam();
    OwnerWindow owner;
    Win32MessageBoxes boxes;
    boxes.setOwner(owner.hwnd());
    BoxAnswerer answerer(owner.hwnd(), c.answer);
    const std::string text = "first line\r\nsecond line";
    // The returned bool is what the window code acts on, so every answer but Yes must give false.
    const bool answer = c.yesCancel ? boxes.yesCancel(text) : boxes.yesNo(text);
    ASSERT_TRUE(answerer.seen.found);
    EXPECT_FALSE(answerer.forced) << "the answer did not close the box";
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(answerer.seen.title, "Warning");
    EXPECT_EQ(answerer.seen.texts, std::vector<std::string>{text});
    const std::vector<std::string> buttons = {"&Yes", c.yesCancel ? "Cancel" : "&No"};
    EXPECT_EQ(answerer.seen.buttons, buttons);
    // Enter presses the default button, which is why the Enter cases expect true.
    EXPECT_EQ(answerer.seen.defaultButton, "&Yes") << "Yes is the default button";
    // Where the box is the active window (a loaded X server may not have made
    // it active yet), the default button has the focus.
    if (!answerer.seen.focused.empty()) {
        EXPECT_EQ(answerer.seen.focused, "&Yes");
    }
    EXPECT_EQ(answerer.seen.icons, 1);
    EXPECT_FALSE(answerer.seen.ownerEnabled);
    EXPECT_TRUE(::IsWindowEnabled(owner.hwnd()));
}

// Each case's name becomes the test's name, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuestionTest,
    ::testing::Values(
        QuestionCase{"YesNo_Enter", false, [](HWND b) { pressKey(b, VK_RETURN); }, true},
        QuestionCase{"YesNo_ClickYes", false, [](HWND b) { clickButton(b, "&Yes"); }, true},
        QuestionCase{"YesNo_ClickNo", false, [](HWND b) { clickButton(b, "&No"); }, false},
        QuestionCase{"YesNo_Esc", false, [](HWND b) { pressKey(b, VK_ESCAPE); }, false},
        QuestionCase{"YesNo_CloseBox", false, closeBox, false},
        QuestionCase{"YesNo_AccessKeyN", false,
                     [](HWND) { ::PostMessageW(::GetFocus(), WM_CHAR, L'n', 1); }, false},
        QuestionCase{"YesCancel_Enter", true, [](HWND b) { pressKey(b, VK_RETURN); }, true},
        QuestionCase{"YesCancel_ClickCancel", true, [](HWND b) { clickButton(b, "Cancel"); },
                     false},
        QuestionCase{"YesCancel_Esc", true, [](HWND b) { pressKey(b, VK_ESCAPE); }, false},
        QuestionCase{"YesCancel_CloseBox", true, closeBox, false},
        // Tab moves the focus to the second button; Enter then presses it.
        QuestionCase{"YesCancel_TabThenEnter", true,
                     [](HWND b) {
                         // Both keys are posted in order: Tab moves the focus from Yes to Cancel
                         // before Enter arrives, so Enter presses Cancel and the call returns
                         // false.
                         pressKey(b, VK_TAB);
                         pressKey(b, VK_RETURN);
                     },
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// No owner here, so `ownerEnabled` is not checked.
TEST(Win32MessageBoxes, ButtonsStandCentredBelowTheTextInTheOrderGiven) {
    Win32MessageBoxes boxes;
    struct Places {
        RECT client{}, text{}, first{}, second{};
    } places;
    BoxAnswerer answerer(nullptr, [&places](HWND box) {
        ::GetClientRect(box, &places.client);
        // The places are measured inside the answer, while the box still exists.
        places.text = rectInParent(::GetDlgItem(box, kQuestionTextId));
        places.first = rectInParent(::GetDlgItem(box, kQuestionFirstId));
        places.second = rectInParent(::GetDlgItem(box, kQuestionSecondId));
        pressKey(box, VK_ESCAPE);
    });
    boxes.yesNo("Are you sure you want to Reset? All Data will be lost!");
    ASSERT_TRUE(answerer.seen.found);
    EXPECT_LT(places.first.right, places.second.left) << "Yes stands left of No";
    EXPECT_EQ(places.first.top, places.second.top) << "one row";
    EXPECT_GE(places.first.top, places.text.bottom) << "below the text";
    // GetClientRect puts the client's left edge at 0, so the first button's left edge is the room
    // on the left; a difference of 1 allows for an odd pixel left over when the spare width is
    // halved.
    const LONG leftRoom = places.first.left;
    const LONG rightRoom = places.client.right - places.second.right;
    EXPECT_LE(std::abs(leftRoom - rightRoom), 1) << "centred";
}

// The question's text shows whole: its control, made wider than the box made
// it, draws no ink beyond the width it had (else its last characters were cut
// off there).
TEST(Win32MessageBoxes, QuestionTextShowsWhole) {
    Win32MessageBoxes boxes;
    // -1 means no ink was found beyond the old width.
    int width = 0, inkBeyond = -1;
    BoxAnswerer answerer(nullptr, [&](HWND box) {
        HWND text = ::GetDlgItem(box, kQuestionTextId);
        RECT have{};
        ::GetClientRect(text, &have);
        width = have.right;
        // The extra 100 pixels give text that had been clipped at the old width room to be drawn.
        const int wider = have.right + 100;
        ::SetWindowPos(text, nullptr, 0, 0, wider, have.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        HDC screen = ::GetDC(text);
        // A memory DC and bitmap the size of the widened control let the control paint itself away
        // from the screen.
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, wider, have.bottom);
        const HGDIOBJ old = ::SelectObject(dc, bitmap);
        ::SendMessageW(text, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                       PRF_CLIENT | PRF_ERASEBKGND);
        // The top pixel of the far right column is taken as background; any other colour from the
        // old width onward counts as ink.
        const COLORREF background = ::GetPixel(dc, wider - 1, 0);
        // The outer condition ends the scan after the first ink column; the inner break only ends
        // that column.
        for (int x = have.right; x < wider && inkBeyond < 0; ++x)
            for (int y = 0; y < have.bottom; ++y)
                if (::GetPixel(dc, x, y) != background) {
                    inkBeyond = x;
                    break;
                }
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(text, screen);
        // Esc closes the box after measuring, so the call returns.
        pressKey(box, VK_ESCAPE);
    });
    boxes.yesCancel("Are you sure you want to Reset? All Data will be lost!");
    ASSERT_TRUE(answerer.seen.found);
    EXPECT_EQ(inkBeyond, -1) << "the text runs on at x = " << inkBeyond << " beyond its width "
                             << width;
}

struct ErrorTextCase {
    const char* message;
    const char* shown;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

// The stop depends on the last character's code against '.': "ends with -" keeps no stop ('-'
// comes just below '.'), "ends with /" gets one ('/' comes just above), a trailing '.' stays
// single, an empty message stays empty, and a UTF-8 é also gets one.
TEST_P(ErrorBoxTextTest, FullStopOnlyAfterACharacterAboveFullStop) {
    EXPECT_EQ(errorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(ErrorTextCase{"I/O error 32", "I/O error 32."},
                      ErrorTextCase{"File access denied", "File access denied."},
                      ErrorTextCase{"", ""}, ErrorTextCase{"ends with.", "ends with."},
                      ErrorTextCase{"ends with -", "ends with -"},
                      ErrorTextCase{"ends with /", "ends with /."},
                      ErrorTextCase{"digit 0", "digit 0."},
                      ErrorTextCase{"caf\xC3\xA9", "caf\xC3\xA9."}));

// A lone "\n" becomes "\r\n" and an existing "\r\n" is not doubled; UTF-8 input comes out as wide
// characters.
TEST(Win32BoxText, LinesBreakWithCarriageReturnAndLineFeed) {
    EXPECT_EQ(boxText("a\r\nb"), L"a\r\nb");
    EXPECT_EQ(boxText("a\nb"), L"a\r\nb");
    EXPECT_EQ(boxText("\na"), L"\r\na");
    EXPECT_EQ(boxText("caf\xC3\xA9"), L"caf\u00E9");
}

}  // namespace
}  // namespace tankrel::test
