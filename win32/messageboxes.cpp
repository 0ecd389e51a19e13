// SPDX-License-Identifier: MIT
#include "win32/messageboxes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/unicode_win.h"

namespace tankrel {

namespace {

int scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// What one question shows and what the user chose.
struct Question {
    std::wstring text;
    const wchar_t* first;   // the default button
    const wchar_t* second;  // answers Esc and the close box
    HFONT font = nullptr;
    HICON icon = nullptr;
    bool firstChosen = false;
};

// The monitor's work area the box is centred on: the owner's, else the primary one.
RECT workAreaFor(HWND owner) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR monitor = ::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY);
    if (::GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return area;
}

// Lays the box out as MessageBox does: the icon at the left, the text beside
// it, wrapped at half the screen's width, and the buttons centred below.
void layOut(HWND dialog, Question& q) {
    const UINT dpi = ::GetDpiForWindow(dialog);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        q.font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    const int iconSize = ::GetSystemMetricsForDpi(SM_CXICON, dpi);
    // The system's warning icon at this DPI's icon size; shared, never destroyed.
    q.icon = static_cast<HICON>(
        ::LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, iconSize, iconSize, LR_SHARED));
    if (!q.icon) q.icon = ::LoadIconW(nullptr, IDI_WARNING);

    const RECT area = workAreaFor(::GetWindow(dialog, GW_OWNER));
    const int margin = scaled(12, dpi);
    const int gap = scaled(10, dpi);
    const int buttonWidth = scaled(75, dpi);
    const int buttonHeight = scaled(23, dpi);

    RECT textRect{0, 0, (area.right - area.left) / 2, 0};
    // A static control can draw a line a few pixels wider than DrawText
    // measured it (Wine's does), and then cuts off its last character: the
    // text gets one average character's width more than it measures.
    int slack = 0;
    if (HDC dc = ::GetDC(dialog)) {
        const HGDIOBJ old = q.font ? ::SelectObject(dc, q.font) : nullptr;
        ::DrawTextW(dc, q.text.c_str(), static_cast<int>(q.text.size()), &textRect,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        TEXTMETRICW font{};
        if (::GetTextMetricsW(dc, &font)) slack = font.tmAveCharWidth;
        if (old) ::SelectObject(dc, old);
        ::ReleaseDC(dialog, dc);
    }
    const int textWidth = textRect.right - textRect.left + slack;
    const int textHeight = std::max<int>(textRect.bottom - textRect.top, iconSize);
    const int buttonsWidth = 2 * buttonWidth + gap;
    const int clientWidth =
        std::max(margin + iconSize + gap + textWidth + margin, margin + buttonsWidth + margin);
    const int buttonsTop = margin + textHeight + margin;
    const int clientHeight = buttonsTop + buttonHeight + margin;

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    HWND iconControl =
        ::CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE,
                          margin, margin, iconSize, iconSize, dialog, nullptr, instance, nullptr);
    ::SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(q.icon), 0);
    const int textTop =
        margin + std::max<int>(0, (iconSize - (textRect.bottom - textRect.top)) / 2);
    HWND text = ::CreateWindowExW(
        0, L"STATIC", q.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
        margin + iconSize + gap, textTop, textWidth, textRect.bottom - textRect.top, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kQuestionTextId)), instance, nullptr);
    const int buttonsLeft = (clientWidth - buttonsWidth) / 2;
    HWND first = ::CreateWindowExW(
        0, L"BUTTON", q.first, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
        buttonsLeft, buttonsTop, buttonWidth, buttonHeight, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kQuestionFirstId)), instance, nullptr);
    HWND second = ::CreateWindowExW(
        0, L"BUTTON", q.second, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
        buttonsLeft + buttonWidth + gap, buttonsTop, buttonWidth, buttonHeight, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kQuestionSecondId)), instance, nullptr);
    for (HWND control : {text, first, second})
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(q.font), FALSE);

    RECT frame{0, 0, clientWidth, clientHeight};
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    ::AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(dialog, DM_SETDEFID, kQuestionFirstId, 0);
    ::SetFocus(first);
}

INT_PTR CALLBACK questionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* q = reinterpret_cast<Question*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            layOut(dialog, *reinterpret_cast<Question*>(lParam));
            return FALSE;  // the focus is set: the default button has it
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kQuestionFirstId:
                    q->firstChosen = true;
                    ::EndDialog(dialog, kQuestionFirstId);
                    return TRUE;
                case kQuestionSecondId:
                case IDCANCEL:  // Esc, the close box, the system menu's Close
                    q->firstChosen = false;
                    ::EndDialog(dialog, kQuestionSecondId);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
            return FALSE;
        default:
            return FALSE;
    }
}

// An empty dialog template: a caption, a system menu with its close box, no
// controls (layOut adds them). Laid out in memory as DLGTEMPLATE wants it:
// the header, then the menu, class and title as UTF-16 strings, each
// starting on a 16-bit boundary.
std::vector<WORD> questionTemplate(const std::wstring& title) {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    header->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    header->cdit = 0;
    words.push_back(0);  // no menu
    words.push_back(0);  // the standard dialog class
    for (wchar_t c : title) words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    words.push_back(0);  // padding to a DWORD boundary for the (absent) items
    return words;
}

bool ask(HWND owner, const std::string& text, const wchar_t* first, const wchar_t* second) {
    Question q{boxText(text), first, second};
    const std::vector<WORD> dialog = questionTemplate(L"Warning");
    const INT_PTR result = ::DialogBoxIndirectParamW(
        ::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner,
        questionProc, reinterpret_cast<LPARAM>(&q));
    if (q.font) ::DeleteObject(q.font);
    return result == kQuestionFirstId && q.firstChosen;
}

}  // namespace

std::wstring boxText(const std::string& utf8) {
    const std::wstring wide = toWide(utf8);
    std::wstring shown;
    shown.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) shown += L'\r';
        shown += wide[i];
    }
    return shown;
}

void Win32MessageBoxes::warning(const std::string& text) {
    ::MessageBoxW(m_owner, boxText(text).c_str(), L"Warning", MB_OK | MB_ICONWARNING);
}

bool Win32MessageBoxes::yesNo(const std::string& text) {
    return ask(m_owner, text, L"&Yes", L"&No");
}

bool Win32MessageBoxes::yesCancel(const std::string& text) {
    return ask(m_owner, text, L"&Yes", L"Cancel");
}

void Win32MessageBoxes::errorBox(const std::string& title, const std::string& text) {
    ::MessageBoxW(m_owner, boxText(text).c_str(), toWide(title).c_str(), MB_OK | MB_ICONERROR);
}

std::string errorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

}  // namespace tankrel
