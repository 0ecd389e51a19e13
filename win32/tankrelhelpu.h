// SPDX-License-Identifier: MIT
#pragma once
// The help window: the program's instructions in a read-only memo. Created
// hidden at start-up; the main window's Help command shows it. Closing only
// hides it. Its designed size (frame included) and the memo's place are
// pixels at 96 dots per inch, scaled by the monitor's DPI.

#include <windows.h>

#include <string>
#include <vector>

namespace tankrel {

// The whole window as designed, frame included; it cannot be resized.
inline constexpr SIZE kHelpWindowSize{500, 639};

class TTankrelFhelp {
public:
    static void registerClass(HINSTANCE instance);

    TTankrelFhelp();
    ~TTankrelFhelp();
    TTankrelFhelp(const TTankrelFhelp&) = delete;
    TTankrelFhelp& operator=(const TTankrelFhelp&) = delete;

    HWND hwnd() const { return m_hwnd; }
    HWND memo() const { return Memo1; }
    UINT dpi() const { return m_dpi; }

    // Makes the window visible if it is hidden (the first time centred on
    // the desktop, later where it was last) and brings it to the front.
    void showAndRaise();

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void layOut();
    SIZE scaledSize() const;

    HWND m_hwnd = nullptr;
    HWND Memo1 = nullptr;
    HFONT m_font = nullptr;
    HBRUSH m_memoBrush = nullptr;
    HBRUSH m_faceBrush = nullptr;
    UINT m_dpi = 96;
    bool m_placed = false;
};

// The 44 lines of the instructions, without line breaks (UTF-8).
std::vector<std::string> helpLines();

// Top-left corner of the window's first showing on a desktop of this size
// (the rectangle enclosing all monitors) for a window of this size: centred,
// whole-number halves, never above or left of 0.
POINT helpWindowFirstPosition(SIZE desktop, SIZE window);

}  // namespace tankrel
