// SPDX-License-Identifier: MIT
#pragma once
// Desktop services the window needs: the default beep, opening a web address,
// and the decimal symbol of the user's regional settings.

#include <string>

namespace tankrel {

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hands the address to the desktop's handler; failures are ignored.
    virtual void open(const std::string& url) = 0;
};

class DecimalSymbolSource {
public:
    virtual ~DecimalSymbolSource() = default;
    // The regional decimal symbol when it is one character, "." otherwise.
    virtual char decimalSymbol() const = 0;
};

}  // namespace tankrel
