#pragma once
// The program's one rule for turning text into a number: optional leading
// blanks, one sign, digits with an optional "." and an optional exponent.
// Independent of the user's regional settings; the separator is always ".".

#include <cstdint>
#include <string_view>

#include "engine/extended.h"

namespace tankrel {

struct TextNumber {
    // Accepted: the extended value nearest-ish to the text (exact rounding for
    // up to 19 digits and a decimal shift within +-27). Rejected: the digits
    // read before the failing character as one whole number, unscaled, unsigned.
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

// 10^k for 0 <= k <= 4608 as far as the tables reach: exact-nearest for the
// table entries (k < 32, 32*j, 512*m), a product of them otherwise.
// Multiplies v by 10^n (n > 0) or divides it by 10^-n (n < 0) in three stages:
// n mod 32, 32 * ((n div 32) mod 16), 512 * (n div 512), each step rounded.
// The result may be infinite or zero; callers check.
Extended scaleByPowerOfTen(Extended v, int64_t n);

}  // namespace tankrel
