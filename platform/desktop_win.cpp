// SPDX-License-Identifier: MIT
#include "platform/desktop_win.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "platform/decimalsymbol.h"
#include "platform/unicode_win.h"

namespace tankrel {

void Win32Beeper::beep() { ::MessageBeep(MB_OK); }

void Win32UrlOpener::open(const std::string& url) {
    const std::wstring wide = toWide(url);
    ::ShellExecuteW(static_cast<HWND>(m_owner), L"open", wide.c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
}

Win32DecimalSymbolSource::Win32DecimalSymbolSource() { reload(); }

void Win32DecimalSymbolSource::reload() {
    m_symbol = decimalSymbolFromLocaleText(userDecimalSymbolText());
}

std::wstring userDecimalSymbolText() {
    // LOCALE_SDECIMAL is at most three characters and the terminating zero.
    wchar_t buffer[16] = {};
    const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer,
                                    static_cast<int>(sizeof buffer / sizeof buffer[0]));
    if (n <= 1) return {};
    return std::wstring(buffer, static_cast<size_t>(n - 1));
}

char decimalSymbolFromLocaleText(std::wstring_view symbol) {
    // wchar_t is a UTF-16 unit on Windows; the rule itself is the shared one.
    const std::u16string units(symbol.begin(), symbol.end());
    return decimalSymbolFromLocaleText(std::u16string_view(units));
}

}  // namespace tankrel
