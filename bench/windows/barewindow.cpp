// SPDX-License-Identifier: MIT
// The yardstick of the Windows start-up benchmark: a bare Win32 window with
// the controls of Tankrel's main window (the menu, the labels, three input
// fields, a panel with nine read-only result fields, three buttons, the same
// fonts), and nothing of Tankrel: no log file, no engine, no display rules.
// Closes on WM_CLOSE like any window.
#include <windows.h>

namespace {

// Both fonts must exist before CreateWindowExW, because WM_CREATE, sent from inside that call,
// builds the controls with them.
HFONT g_font = nullptr;
HFONT g_titleFont = nullptr;

// Each control is a visible child of `parent`; the font is set with redraw off, since nothing has
// been painted yet.
HWND add(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x,
         int y, int w, int h, HFONT font) {
    HWND hwnd = ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                  parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return hwnd;
}

void createControls(HWND window) {
    add(window, L"STATIC", L"Tankrel", SS_CENTER, 0, 57, 5, 228, 34, g_titleFont);
    add(window, L"STATIC", L"#14", 0, 0, 145, 43, 36, 24, g_font);
    const wchar_t* inputs[] = {L"Fuel..................(Gallons)", L"Purchase........( Dollars)",
                               L"Odometer........(  Miles  )"};
    // Rows lie 32 pixels apart: labels at y 83, 115 and 147, each edit 5 pixels higher so its text
    // lines up with the taller 27-pixel field.
    for (int i = 0; i < 3; ++i) {
        add(window, L"STATIC", inputs[i], 0, 0, 24, 83 + 32 * i, 173, 19, g_font);
        add(window, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 199, 78 + 32 * i,
            113, 27, g_font);
    }
    // The panel's children are placed in its own coordinates; WS_EX_CONTROLPARENT lets
    // IsDialogMessageW's keyboard navigation reach into them.
    HWND panel =
        add(window, L"STATIC", L"", SS_ETCHEDFRAME, WS_EX_CONTROLPARENT, 13, 182, 316, 278, g_font);
    // Nine rows 29 pixels apart: the last edit starts at y 238 and ends at 265, inside the panel's
    // 278-pixel height.
    for (int i = 0; i < 9; ++i) {
        add(panel, L"STATIC", L"Result", 0, 0, 10, 10 + 29 * i, 170, 19, g_font);
        add(panel, L"EDIT", L"", ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE, 190, 6 + 29 * i,
            113, 27, g_font);
    }
    const wchar_t* buttons[] = {L"Setup", L"Undo", L"Reset"};
    for (int i = 0; i < 3; ++i) {
        // Buttons sit side by side at x 24, 124 and 224, each 90 pixels wide, in one row at y 470.
        add(window, L"BUTTON", buttons[i], BS_PUSHBUTTON | WS_TABSTOP, 0, 24 + 100 * i, 470, 90, 30,
            g_font);
    }
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Arrives inside CreateWindowExW, before ShowWindow, so every control exists when the
        // window is first painted.
        case WM_CREATE:
            createControls(hwnd);
            return 0;
        // WM_CLOSE falls to DefWindowProcW, which destroys the window; posting WM_QUIT here makes
        // GetMessageW return 0 and ends the loop.
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // A negative height asks for a character height of that many logical units; the title font
    // differs only in size and in being underlined.
    g_font =
        ::CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    g_titleFont =
        ::CreateFontW(-29, 0, 0, 0, FW_BOLD, FALSE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = windowProc;
    cls.hInstance = instance;
    cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = L"BareWindow";
    ::RegisterClassExW(&cls);

    // The menu items send WM_COMMAND with ids 1 to 3, which windowProc leaves to the default
    // handler.
    HMENU menu = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, 1, L"&Exit");
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    ::AppendMenuW(menu, MF_STRING, 2, L"&Help");
    ::AppendMenuW(menu, MF_STRING, 3, L"&Morvane Home Page");

    // No thick frame or maximise box, so the window keeps its 350 by 560 size.
    HWND window = ::CreateWindowExW(0, L"BareWindow", L"Morvane",
                                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 10,
                                    10, 350, 560, nullptr, menu, instance, nullptr);
    ::ShowWindow(window, showCommand);
    ::UpdateWindow(window);
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; the "> 0" test ends the loop in both
    // cases.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Messages it takes, such as Tab between WS_TABSTOP controls, are already handled and skip
        // translation and dispatch.
        if (::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
