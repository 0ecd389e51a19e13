// SPDX-License-Identifier: MIT
#pragma once
// Flow: the three input fields Edit1, Edit2, Edit9 (fuel, cost, odometer) -> TextToExtended ->
// Setup/Enter/Undo/Reset on LogState (engine/logbook) -> RoundToPlaces and GeneralNumberText ->
// the twelve fields, counter and button caption (UpdateDisplay). The .fig log file is read
// (readcfg) before each Setup/Enter and written (writecfg) after each change and at close.
//
// The main window on Windows, in plain Win32: the designed pixel geometry and
// font heights (at 96 dots per inch) scaled by the monitor's DPI. Every
// handler runs inside one guard that shows an error it raises in the error
// box; no exception leaves the window procedure.

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/logbook.h"
#include "engine/logstate.h"

namespace tankrel {

class Beeper;
class Clock;
class DecimalSymbolSource;
class LogFile;
class MessageBoxes;
class TTankrelFhelp;
class UrlOpener;

// What the main window needs from the world, injected so tests can stand in.
struct TankrelServices {
    std::string applicationTitle;  // title of the error box
    LogFile& logFile;
    Clock& clock;
    Beeper& beeper;
    UrlOpener& urlOpener;
    DecimalSymbolSource& decimalSymbol;
    MessageBoxes& boxes;
    // Reads the regional settings again; called when Windows announces a
    // change of them (WM_SETTINGCHANGE "intl"). May be empty.
    std::function<void()> regionalSettingsChanged;
};

// The client area (below the menu bar) at 96 dots per inch: the designed
// 343 x 513, and at most 8 wider and 7 higher. The frame around it is the
// system's, so the whole window's limits follow from these.
inline constexpr SIZE kClientMinSize{343, 513};
inline constexpr SIZE kClientMaxSize{351, 520};
// Where the window stands when no saved position could be applied.
inline constexpr int kDesignedLeft = 157;
inline constexpr int kDesignedTop = 197;

// Menu command ids.
inline constexpr int kExit1Id = 201;
inline constexpr int kHelp1Id = 202;
inline constexpr int kMorvaneHomePage1Id = 203;

class TTankrelF : public LogWindow {
public:
    // Registers the window classes once per process.
    static void registerClasses(HINSTANCE instance);

    // Creates the window hidden with every control, then runs FormCreate.
    // quitOnClose: a completed close ends the thread's message loop.
    TTankrelF(const TankrelServices& services, bool quitOnClose);
    ~TTankrelF() override;
    TTankrelF(const TTankrelF&) = delete;
    TTankrelF& operator=(const TTankrelF&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // The help window shown by the Help command (created after this window).
    void setHelpWindow(TTankrelFhelp* help) { m_help = help; }

    // Shows the window as the program starts, for the show command it was
    // given, and runs FormShow; a start minimised without activation runs
    // FormShow when the window is first restored.
    void show(int showCommand);

    // Keyboard navigation for the window (Tab, Shift+Tab, Enter on the
    // focused button); true when the message was used. For the message loop.
    bool preTranslateMessage(MSG& message);

    LogState& logState() { return m_state; }
    const LogState& logState() const { return m_state; }

    // A control by its designer name ("Edit1", "Label9", "Panel1", "Button3"),
    // nullptr when there is none.
    HWND control(const char* name) const;
    // The control's text as UTF-8.
    static std::string textOf(HWND control);
    // The DPI the layout is scaled for.
    UINT dpi() const { return m_dpi; }

    // Event handlers. Each runs inside the error guard; none lets an error out.
    void Exit1Click();
    void Help1Click();
    void MorvaneHomePage1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    // LogWindow: what Setup, Enter, Undo and Reset need from the window.
    std::string fieldText(InputField field) override;
    void setFieldText(InputField field, const std::string& text) override;
    void selectFieldText(InputField field) override;
    void warn(const std::string& message) override;
    bool askYesNo(const std::string& message) override;
    bool askYesCancel(const std::string& message) override;
    void beep() override;
    void setButton3Caption(const std::string& caption) override;
    void UpdateDisplay() override;
    void readcfg() override;
    void writecfg() override;
    double today() override;

    void FormCreate();
    void FormShow();
    void FormClose();

    // A child control: its designer name, its designed place in its parent's
    // client area at 96 dots per inch, and the font it shows its text in.
    enum class FontKind { None, Title, Counter, Normal };
    enum class Kind { Label, InputEdit, ResultEdit, Button, Panel };
    struct Control {
        const char* name;
        Kind kind;
        HWND hwnd;
        RECT designed;  // left, top, right, bottom
        FontKind font;
        bool inPanel;
    };

    void createMenu();
    void createInputs();
    void createResults();
    void createButtons();
    HWND addControl(const char* name, Kind kind, bool inPanel, int left, int top, int width,
                    int height, const wchar_t* text, FontKind font, int id);
    void createFonts();
    void layOut();
    void sizeLabel(const Control& c);
    HFONT fontFor(FontKind kind) const;
    // Where each character of a label's caption ends, from its left edge:
    // the advances of the designed font at 96 dots per inch, scaled. A font
    // scaled up is relatively wider than its hinted 96-dpi self; laying the
    // glyphs at the scaled designed advances keeps every caption its designed
    // width, clear of its field, at every DPI.
    std::vector<int> captionEnds(const Control& c, const std::wstring& text) const;
    void drawLabel(const DRAWITEMSTRUCT& item);
    RECT frameFor(SIZE client) const;

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Colours of a label or edit box (WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT).
    LRESULT colorsFor(HWND control, HDC dc);
    void onCommand(int id, int code, HWND from);
    void onClose();

    HWND inputEdit(InputField field) const;
    // Runs one handler; an error it raises is shown in the error box.
    // Returns whether the handler completed.
    bool guarded(const std::function<void()>& handler) noexcept;
    int scaled(int pixels) const;

    TankrelServices m_services;
    bool m_quitOnClose;
    HWND m_hwnd = nullptr;
    HWND m_panel = nullptr;
    HMENU m_menu = nullptr;
    UINT m_dpi = 96;
    std::vector<Control> m_controls;
    std::array<HWND, 12> m_displayEdits{};
    HWND m_edit1 = nullptr, m_edit2 = nullptr, m_edit9 = nullptr;
    HWND m_button3 = nullptr, m_label9 = nullptr;
    HFONT m_titleFont = nullptr, m_counterFont = nullptr, m_normalFont = nullptr;
    // The same fonts at 96 dots per inch, which the captions are measured in.
    HFONT m_designTitleFont = nullptr, m_designCounterFont = nullptr, m_designNormalFont = nullptr;
    HBRUSH m_workspaceBrush = nullptr, m_grayBrush = nullptr, m_whiteBrush = nullptr,
           m_aquaBrush = nullptr;
    HWND m_lastFocus = nullptr;  // given back when the window is activated again
    bool m_formShowPending = false;
    LogState m_state;
    TTankrelFhelp* m_help = nullptr;
};

}  // namespace tankrel
