// SPDX-License-Identifier: MIT
#pragma once
// Fakes for the services the Win32 main window is given and a fixture that
// creates it. The log file is kept in memory; message boxes are scripted: a
// box the test did not expect fails the test and returns at once, so no test
// can hang on a modal dialog.

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/logstate.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/unicode_win.h"
#include "win32/logfile.h"
#include "win32/messageboxes.h"
#include "win32/tankrelu.h"

namespace tankrel::test {

class FakeClock : public Clock {
public:
    double day = 45123;  // 16 July 2023
    double today() const override { return day; }
};

class FakeBeeper : public Beeper {
public:
    int count = 0;
    void beep() override { ++count; }
};

class FakeUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;
    void open(const std::string& url) override { opened.push_back(url); }
};

class FakeDecimalSymbol : public DecimalSymbolSource {
public:
    char symbol = '.';
    char decimalSymbol() const override { return symbol; }
};

// The log file in memory: what was last written, with the window position.
class FakeLogFile : public LogFile {
public:
    std::optional<LogState> stored;  // nullopt: no file
    std::string readError;           // not empty: a read fails with this text
    std::string writeError;          // not empty: a write fails with this text
    int reads = 0;
    int writes = 0;

    void read(LogState& s, double today) override {
        ++reads;
        if (!readError.empty()) throw Error(readError);
        if (!stored) {
            SetEmptyLog(s, today);
            return;
        }
        s = *stored;
    }
    void write(const LogState& s, int32_t windowTop, int32_t windowLeft) override {
        if (!writeError.empty()) throw Error(writeError);
        ++writes;
        stored = s;
        stored->SavedTop = windowTop;
        stored->SavedLeft = windowLeft;
    }
};

enum class BoxKind { Warning, YesNo, YesCancel, Error };

inline const char* boxKindName(BoxKind kind) {
    switch (kind) {
        case BoxKind::Warning:
            return "warning";
        case BoxKind::YesNo:
            return "Yes/No question";
        case BoxKind::YesCancel:
            return "Yes/Cancel question";
        case BoxKind::Error:
            return "error box";
    }
    return "?";
}

class FakeMessageBoxes : public MessageBoxes {
public:
    struct Expected {
        BoxKind kind;
        std::string text;
        bool answer;        // for the two questions
        std::string title;  // error box only; empty: not checked
    };

    void expect(BoxKind kind, const std::string& text, bool answer = false) {
        m_expected.push_back({kind, text, answer, {}});
    }
    void expectError(const std::string& title, const std::string& text) {
        m_expected.push_back({BoxKind::Error, text, false, title});
    }
    void verifyAllShown() {
        for (const Expected& e : m_expected)
            ADD_FAILURE() << "expected " << boxKindName(e.kind) << " \"" << e.text
                          << "\" was never shown";
        m_expected.clear();
    }
    int shown = 0;

    void warning(const std::string& text) override { take(BoxKind::Warning, {}, text); }
    bool yesNo(const std::string& text) override { return take(BoxKind::YesNo, {}, text); }
    bool yesCancel(const std::string& text) override { return take(BoxKind::YesCancel, {}, text); }
    void errorBox(const std::string& title, const std::string& text) override {
        take(BoxKind::Error, title, text);
    }

private:
    bool take(BoxKind kind, const std::string& title, const std::string& text) {
        ++shown;
        if (m_expected.empty()) {
            ADD_FAILURE() << "unexpected " << boxKindName(kind) << " \"" << text << "\"";
            return false;
        }
        const Expected e = m_expected.front();
        m_expected.pop_front();
        EXPECT_STREQ(boxKindName(e.kind), boxKindName(kind)) << "box text \"" << text << "\"";
        EXPECT_EQ(e.text, text);
        if (!e.title.empty()) {
            EXPECT_EQ(e.title, title);
        }
        return e.answer;
    }
    std::deque<Expected> m_expected;
};

inline const std::string kTestTitle = "Tankrel_tests";

// Runs the messages waiting for this thread, through the window's keyboard
// navigation as the program's loop does.
inline void pumpMessages(TTankrelF* window) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (window && window->preTranslateMessage(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A window's text as UTF-8.
inline std::string textOf(HWND hwnd) { return TTankrelF::textOf(hwnd); }

// A control's rectangle in its parent's client coordinates.
inline RECT rectInParent(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline POINT topLeft(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return {r.left, r.top};
}

// The log after three fill-ups and an Undo (days 45123 to 45144): three
// readings shown, the fill-up taken back in the fuel and purchase fields.
// Window at top 120, left 340.
inline LogState threeEntryLog() {
    LogState s;
    s.SavedTop = 120;
    s.SavedLeft = 340;
    s.EntryCount = 3;
    s.StartDate = 45123;
    s.FillDate0 = 45130;
    s.FillDate1 = 45130;
    s.FillDate2 = 45137;
    s.FillDate3 = 45144;
    s.Fuel0 = 0;
    s.Fuel1 = 12;
    s.Fuel2 = 11;
    s.TotalFuel = 22;
    s.Cost0 = 0;
    s.Cost1 = 39;
    s.Cost2 = 35.2L;
    s.TotalCost = 69;
    s.AvgMpg = 29.5454545454545L;
    s.StartOdo = 1000;
    s.Odo0 = 1300;
    s.Odo1 = 1300;
    s.Odo2 = 1650;
    s.Odo3 = 1980;
    s.CurMpg = 29.1666666666667L;
    s.LastFillDays = 7;
    s.TotalDist = 650;
    s.AvgCostPerGal = 3.13636363636364L;
    s.AvgCostPerDay = 4.92857142857143L;
    s.EstCostPerYear = 1798.92857142857L;
    return s;
}

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        boxes.verifyAllShown();
    }

    TankrelServices services() {
        return {kTestTitle, logFile, clock, beeper,
                urls,       decimal, boxes, [this] { ++settingsChanges; }};
    }
    // Creates the main window, which runs FormCreate.
    TTankrelF& create() {
        window = std::make_unique<TTankrelF>(services(), false);
        return *window;
    }
    // Creates and shows it (FormShow), as the program does at start.
    TTankrelF& start() {
        create();
        window->show(SW_SHOWNORMAL);
        pumpMessages(window.get());
        return *window;
    }
    HWND control(const char* name) const {
        HWND hwnd = window->control(name);
        if (!hwnd) throw std::runtime_error(std::string("no control named ") + name);
        return hwnd;
    }
    std::string text(const char* name) const { return textOf(control(name)); }
    void setText(const char* name, const std::string& text) {
        ::SetWindowTextW(control(name), toWide(text).c_str());
    }
    // A click on a button, as the button reports it to the window.
    void click(const char* name) {
        HWND button = control(name);
        ::SendMessageW(::GetParent(button), WM_COMMAND,
                       MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
        pumpMessages(window.get());
    }
    void menuCommand(int id) {
        ::SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        pumpMessages(window.get());
    }
    // The window as the engine sees it.
    LogWindow& logWindow() { return *window; }

    std::vector<std::string> twelveTexts() const {
        std::vector<std::string> texts;
        for (const char* name : {"Edit1", "Edit2", "Edit9", "Edit3", "Edit10", "Edit4", "Edit6",
                                 "Edit8", "Edit7", "Edit11", "Edit12", "Edit13"})
            texts.push_back(text(name));
        return texts;
    }

    FakeClock clock;
    FakeBeeper beeper;
    FakeUrlOpener urls;
    FakeDecimalSymbol decimal;
    FakeMessageBoxes boxes;
    FakeLogFile logFile;
    int settingsChanges = 0;
    std::unique_ptr<TTankrelF> window;
};

}  // namespace tankrel::test
