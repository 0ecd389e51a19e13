// SPDX-License-Identifier: MIT
#pragma once
// The program's one rule for turning text into a number: optional leading
// blanks, one sign, digits with an optional "." and an optional exponent.
// Independent of the user's regional settings; the separator is always ".".

#include <cstdint>
#include <string_view>

#include "engine/extended.h"

namespace tankrel {

struct TextNumber {
    // Accepted: the digits as one whole number, scaled by scaleByPowerOfTen
    // and signed. With at most 19 digits and a decimal shift within +-27 that
    // is the extended value nearest to the text (the digits and the power are
    // exact, so only the one scaling step rounds). Beyond that a rounded digit
    // run, an inexact power or a second scaling step can leave it off the
    // nearest value in the last bits.
    // Rejected: the digits read before the failing character as one whole
    // number, unscaled, unsigned.
    Extended value = 0;
    // 0 when the text is well formed, else the 1-based index of the offending
    // character, or length + 1 when the text ended where more was required.
    int32_t errorPos = 0;
    // The magnitude lies beyond the extended range (or the digit run itself
    // overflowed). value is then 0, never infinite.
    bool outOfRange = false;

    bool accepted() const { return errorPos == 0 && !outOfRange; }
};

TextNumber TextToExtended(std::string_view text);

// Multiplies v by 10^n (n > 0) or divides it by 10^-n (n < 0) in three
// stages: by 10^(|n| mod 32), by 10^(32 * ((|n| div 32) mod 16)) and by
// 10^(512 * (|n| div 512)). Each power is the extended value nearest to the
// exact one, and each step rounds to extended; beyond 10^4608 the last stage
// is taken in steps of 10^4608. The result may be infinite or zero; callers
// check.
Extended scaleByPowerOfTen(Extended v, int64_t n);

}  // namespace tankrel
