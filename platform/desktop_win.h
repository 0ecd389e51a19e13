// SPDX-License-Identifier: MIT
#pragma once
// The desktop services of platform/desktop.h on Windows.

#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace tankrel {

// The default beep of the sound scheme (MessageBeep(MB_OK)).
class Win32Beeper : public Beeper {
public:
    void beep() override;
};

// Opens the address with the shell's "open" verb (the user's web browser),
// with the owner window given (an HWND; none: nullptr) and SW_SHOWNORMAL;
// failures are ignored.
class Win32UrlOpener : public UrlOpener {
public:
    explicit Win32UrlOpener(void* ownerWindow = nullptr) : m_owner(ownerWindow) {}
    void setOwnerWindow(void* ownerWindow) { m_owner = ownerWindow; }
    void open(const std::string& url) override;

private:
    void* m_owner;
};

// The decimal symbol of the user's regional settings (LOCALE_SDECIMAL), read
// when made and again by reload(), which the window calls when Windows
// announces a change of the regional settings (WM_SETTINGCHANGE "intl").
class Win32DecimalSymbolSource : public DecimalSymbolSource {
public:
    Win32DecimalSymbolSource();
    char decimalSymbol() const override { return m_symbol; }
    void reload();

private:
    char m_symbol = '.';
};

// The user's decimal symbol as Windows gives it; "" when it cannot be read.
std::wstring userDecimalSymbolText();

// The decimal-symbol rule of decimalsymbol.h for text as Windows gives it.
char decimalSymbolFromLocaleText(std::wstring_view symbol);

}  // namespace tankrel
