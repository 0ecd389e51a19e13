// SPDX-License-Identifier: MIT
#include "win32/tankrelhelpu.h"

#include <algorithm>
#include <stdexcept>

#include "display/helptext.h"
#include "platform/unicode_win.h"
#include "win32/colors.h"
#include "win32/resourceids.h"

namespace tankrel {

namespace {

// Class name shared by registerClass and the constructor. If the two ever differ, CreateWindowExW
// fails and the constructor throws.
constexpr const wchar_t* kHelpClass = L"TankrelFhelp";
// There is no WS_THICKFRAME, so the frame has no sizing border. WM_GETMINMAXINFO below also pins
// the maximised size to the normal one, so the maximise box cannot change the size either.
constexpr DWORD kHelpStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kMemoId = 100;

// The memo's place in the client area at 96 dots per inch.
constexpr RECT kMemoRect{14, 15, 14 + 459, 15 + 570};

// Ends every help line with CR LF, the break a multiline edit control shows. The last line gets
// one too, so 44 lines give 44 breaks.
std::wstring memoText() {
    std::wstring text;
    for (const std::string& line : helpLines()) {
        text += toWide(line);
        text += L"\r\n";
    }
    return text;
}

}  // namespace

// Copies the compile-time table kHelpLines into strings, one element per line, in table order.
std::vector<std::string> helpLines() { return {kHelpLines.begin(), kHelpLines.end()}; }

// Halves the spare room with integer division. For example, a 1920×1080 desktop and a 516×678
// window give (702, 201). A window wider or taller than the desktop would get a negative half,
// which std::max clamps to 0.
POINT helpWindowFirstPosition(SIZE desktop, SIZE window) {
    const LONG left = (desktop.cx - window.cx) / 2;
    const LONG top = (desktop.cy - window.cy) / 2;
    return {std::max<LONG>(left, 0), std::max<LONG>(top, 0)};
}

// Must run before any TTankrelFhelp is constructed. LR_SHARED leaves the icons to the system, so
// nothing here destroys them.
void TTankrelFhelp::registerClass(HINSTANCE instance) {
    WNDCLASSEXW help{};
    help.cbSize = sizeof help;
    help.lpfnWndProc = windowProc;
    help.hInstance = instance;
    help.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    help.lpszClassName = kHelpClass;
    help.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIconId),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                 ::GetSystemMetrics(SM_CYICON), LR_SHARED));
    help.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIconId),
                                                   IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    ::RegisterClassExW(&help);
}

// The window style has no WS_VISIBLE, so the window stays hidden until the first showAndRaise. The
// brushes live as long as the object and are deleted in the destructor.
TTankrelFhelp::TTankrelFhelp() {
    m_memoBrush = ::CreateSolidBrush(kMoneyGreen);
    m_faceBrush = ::CreateSolidBrush(kBtnFace);
    // An independent window: it never blocks the main window, and the main
    // window can stand in front of it.
    m_hwnd = ::CreateWindowExW(0, kHelpClass, L"Morvane  Help", kHelpStyle, CW_USEDEFAULT,
                               CW_USEDEFAULT, kHelpWindowSize.cx, kHelpWindowSize.cy, nullptr,
                               nullptr, ::GetModuleHandleW(nullptr), this);
    if (!m_hwnd) throw std::runtime_error("The help window could not be created");
    // GetDpiForWindow returns 0 on failure. Falling back to 96 keeps every MulDiv scaling at the
    // designed pixels.
    m_dpi = ::GetDpiForWindow(m_hwnd);
    if (m_dpi == 0) m_dpi = 96;
    // Read-only, word wrap (no horizontal scrolling), no scroll bars: the rest
    // of the text is reached with the caret or the mouse wheel.
    Memo1 = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", nullptr,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_LEFT,
        0, 0, 10, 10, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMemoId)),
        ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);
    ::SetWindowTextW(Memo1, memoText().c_str());
    // Must follow the creation of Memo1 and the reading of m_dpi, since layOut uses both.
    layOut();
}

// Clearing GWLP_USERDATA first makes windowProc find no object for the messages that DestroyWindow
// sends, so they get default handling.
TTankrelFhelp::~TTankrelFhelp() {
    if (m_hwnd && ::IsWindow(m_hwnd)) {
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hwnd);
    }
    // The font is deleted only after the window and its memo are destroyed, so the memo never
    // holds a deleted font.
    if (m_font) ::DeleteObject(m_font);
    ::DeleteObject(m_memoBrush);
    ::DeleteObject(m_faceBrush);
}

// MulDiv rounds to nearest: at 144 DPI, 500×639 becomes 750×959, since 958.5 rounds up.
SIZE TTankrelFhelp::scaledSize() const {
    return {::MulDiv(kHelpWindowSize.cx, static_cast<int>(m_dpi), 96),
            ::MulDiv(kHelpWindowSize.cy, static_cast<int>(m_dpi), 96)};
}

// Runs at construction and on every DPI change. It replaces the font, then places the memo and
// sizes the window at the current m_dpi.
void TTankrelFhelp::layOut() {
    if (m_font) ::DeleteObject(m_font);
    // "MS Sans Serif", 11 px, the platform's default character set; Windows
    // maps the name to its TrueType Microsoft Sans Serif.
    m_font = ::CreateFontW(-::MulDiv(11, static_cast<int>(m_dpi), 96), 0, 0, 0, FW_NORMAL, FALSE,
                           FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    ::SendMessageW(Memo1, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    // Each edge is scaled on its own and the width is the difference of scaled edges. At 120 DPI,
    // left 14 becomes 18 and right 473 becomes 591, a width of 573.
    auto scaled = [this](LONG v) { return ::MulDiv(v, static_cast<int>(m_dpi), 96); };
    ::SetWindowPos(Memo1, nullptr, scaled(kMemoRect.left), scaled(kMemoRect.top),
                   scaled(kMemoRect.right) - scaled(kMemoRect.left),
                   scaled(kMemoRect.bottom) - scaled(kMemoRect.top), SWP_NOZORDER | SWP_NOACTIVATE);
    // kHelpWindowSize already includes the frame, so no frame adjustment is added.
    const SIZE size = scaledSize();
    ::SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void TTankrelFhelp::showAndRaise() {
    // m_placed makes the centring happen only on the first call. Later calls keep the place where
    // the user last left the window.
    if (!m_placed) {
        m_placed = true;
        // Only the virtual screen's width and height are taken, not its origin, so the centre is
        // reckoned from the primary monitor's top-left corner at (0,0).
        const SIZE desktop{::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                           ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        RECT frame{};
        ::GetWindowRect(m_hwnd, &frame);
        const POINT at = helpWindowFirstPosition(
            desktop, SIZE{frame.right - frame.left, frame.bottom - frame.top});
        ::SetWindowPos(m_hwnd, nullptr, at.x, at.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Brought to the front in every case, so out of the minimised state too.
    if (::IsIconic(m_hwnd)) ::ShowWindow(m_hwnd, SW_RESTORE);
    ::ShowWindow(m_hwnd, SW_SHOW);
    ::SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(m_hwnd);
}

LRESULT TTankrelFhelp::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Returning 1 tells the system the background is already painted.
        case WM_ERASEBKGND: {
            RECT client{};
            ::GetClientRect(m_hwnd, &client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, m_faceBrush);
            return 1;
        }
        // The returned brush fills the memo. The background colour set here makes the text cells
        // match it.
        case WM_CTLCOLORSTATIC:  // a read-only edit box asks with this one
        case WM_CTLCOLOREDIT:
            ::SetTextColor(reinterpret_cast<HDC>(wParam), kWindowText);
            ::SetBkColor(reinterpret_cast<HDC>(wParam), kMoneyGreen);
            return reinterpret_cast<LRESULT>(m_memoBrush);
        case WM_ACTIVATE:
            // The memo is the one tab stop: it has the focus whenever the window is active.
            if (LOWORD(wParam) != WA_INACTIVE) ::SetFocus(Memo1);
            return 0;
        // Equal minimum, maximum and maximised sizes hold the window at its scaled size, whether
        // dragged or maximised.
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            const SIZE size = scaledSize();
            limits->ptMinTrackSize = {size.cx, size.cy};
            limits->ptMaxTrackSize = {size.cx, size.cy};
            limits->ptMaxSize = {size.cx, size.cy};
            return 0;
        }
        // The new DPI is in the high word of wParam. Only the suggested top-left is used, because
        // layOut then sets the size from scaledSize at the new DPI.
        case WM_DPICHANGED: {
            m_dpi = HIWORD(wParam);
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            layOut();
            return 0;
        }
        // Hiding keeps m_hwnd and the memo alive, so showAndRaise can show the same window again.
        case WM_CLOSE:
            // Closing only hides it.
            ::ShowWindow(m_hwnd, SW_HIDE);
            return 0;
        default:
            return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}

// WM_NCCREATE carries the this pointer given to CreateWindowExW. It is stored before
// CreateWindowExW returns, so later messages can reach the object.
LRESULT CALLBACK TTankrelFhelp::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TTankrelFhelp*>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TTankrelFhelp*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages sent before Memo1 exists, or after the destructor clears the user data, get default
    // handling.
    if (!self || !self->Memo1) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // No exception may cross back into the system, so anything thrown by handle ends as a 0
    // result.
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

}  // namespace tankrel
