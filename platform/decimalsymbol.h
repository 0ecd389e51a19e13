// SPDX-License-Identifier: MIT
#pragma once
// The rule that turns the decimal symbol of the user's regional settings, as
// the system gives it (UTF-16, as Qt and Windows both hold text), into the one
// character that the display's number text carries.

#include <string_view>

namespace tankrel {

// One ASCII character other than NUL stands for itself; an empty symbol, a
// longer one or a character outside ASCII (which a single byte of display text
// cannot carry) gives ".".
char decimalSymbolFromLocaleText(std::u16string_view symbol);

}  // namespace tankrel
