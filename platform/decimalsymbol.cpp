// SPDX-License-Identifier: MIT
#include "platform/decimalsymbol.h"

namespace tankrel {

char decimalSymbolFromLocaleText(std::u16string_view symbol) {
    // Example: a comma (0x2C) passes both bounds and comes back as ','; a two-unit symbol falls
    // through.
    if (symbol.size() == 1 && symbol.front() > 0 && symbol.front() < 0x80)
        return static_cast<char>(symbol.front());
    return '.';
}

}  // namespace tankrel
