// SPDX-License-Identifier: MIT
#pragma once
// The desktop services of platform/desktop.h, carried out by Qt.

#include "platform/desktop.h"

namespace tankrel {

// The desktop's default beep (QApplication::beep).
class QtBeeper : public Beeper {
public:
    void beep() override;
};

// Hands the address to the desktop's URL handler; the result is ignored.
class QtUrlOpener : public UrlOpener {
public:
    void open(const std::string& url) override;
};

// The decimal point of the system locale, read at every call so that a
// changed setting takes effect at the next refresh; see decimalsymbol.h.
class QtDecimalSymbolSource : public DecimalSymbolSource {
public:
    char decimalSymbol() const override;
};

}  // namespace tankrel
