// SPDX-License-Identifier: MIT
#include "display/numbertext.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/errors.h"
#include "engine/texttoextended.h"

namespace tankrel {

namespace {

constexpr Extended kTwoPow63 = 9223372036854775808.0L;
constexpr Extended kTenPow17 = 100000000000000000.0L;
constexpr Extended kTenPow18 = 1000000000000000000.0L;

// The significant digits a field can show, and how many are formed before they
// are cut to that count.
constexpr int kShownDigits = 15;
constexpr int kFormedDigits = 18;

// magnitude * 10^n to the nearest integer (ties to even, the default rounding
// mode); magnitude is positive, finite and non-zero. A subnormal magnitude is
// only ever multiplied, and its first step (by at most 10^31) stays exact while
// the product is still subnormal, so it keeps its full precision.
Extended scaledToInteger(Extended magnitude, int64_t n) {
    return std::nearbyint(scaleByPowerOfTen(magnitude, n));
}

// The eighteen significant digits of a positive finite magnitude and its decimal
// exponent X: magnitude = 0.d1d2...d18 * 10^X, rounded at the 18th digit.
struct FormedDigits {
    uint64_t digits;  // from 10^17 to 10^18 - 1
    int exponent;
};

FormedDigits formDigits(Extended magnitude) {
    // 2^e <= magnitude < 2^(e+1), so this first guess of X is the true X or one
    // less; a wrong guess shows as an integer of 19 (or, by a rounding step of
    // the scaling, 17) digits and is corrected.
    constexpr double kLog10Of2 = 0.30102999566398119521;
    const int binaryExponent = std::ilogb(magnitude);
    int exponent = static_cast<int>(std::floor(binaryExponent * kLog10Of2)) + 1;

    Extended integer = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        integer = scaledToInteger(magnitude, kFormedDigits - exponent);
        if (integer >= kTenPow18) {
            ++exponent;
        } else if (integer < kTenPow17) {
            --exponent;
        } else {
            break;
        }
    }
    // Not reached for a finite value; keeps the conversion below defined.
    if (!(integer >= kTenPow17 && integer < kTenPow18)) {
        throw FloatError(FloatError::Kind::Invalid);
    }
    return {static_cast<uint64_t>(integer), exponent};
}

}  // namespace

double RoundToPlaces(Extended x, int places) {
    if (places < 0) throw std::invalid_argument("RoundToPlaces: negative count of places");

    const double value = checkedToDouble(x);

    // The double nearest to 10^-places, which lies slightly above the decimal
    // value for 1 and 2 places: halves are decided by the binary value and this
    // factor, not by a decimal tie rule.
    double factor = 1.0;
    if (places > 0) {
        const Extended power = scaleByPowerOfTen(1.0L, places);
        if (std::isinf(power)) throw FloatError(FloatError::Kind::Overflow);
        factor = static_cast<double>(checkedDiv(1.0L, power));
    }

    const Extended quotient = checkedDiv(static_cast<Extended>(value), factor);
    const Extended nearest = std::nearbyint(quotient);
    if (!(nearest >= -kTwoPow63 && nearest < kTwoPow63)) {
        throw FloatError(FloatError::Kind::Invalid);
    }
    const auto n = static_cast<int64_t>(nearest);
    return static_cast<double>(static_cast<Extended>(n) * static_cast<Extended>(factor));
}

std::string GeneralNumberText(Extended v, char decimalSeparator) {
    // Infinite and NaN values, and the encodings the arithmetic unit rejects,
    // are invalid operands.
    if (!std::isfinite(v)) throw FloatError(FloatError::Kind::Invalid);
    if (v == 0) return "0";

    const FormedDigits formed = formDigits(std::fabs(v));
    int exponent = formed.exponent;

    // Cut to 15 digits, rounding half up on the 16th; a carry out of the first
    // digit leaves 1 followed by zeros, one place further left.
    uint64_t shown = formed.digits / 1000;
    if (formed.digits % 1000 >= 500) ++shown;
    constexpr uint64_t kTenPow15 = 1'000'000'000'000'000ULL;
    if (shown == kTenPow15) {
        shown /= 10;
        ++exponent;
    }

    std::string digits = std::to_string(shown);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = static_cast<int>(digits.size());

    std::string text;
    if (std::signbit(v)) text += '-';
    if (exponent >= 1 && exponent <= kShownDigits) {
        if (count <= exponent) {
            text += digits;
            text.append(static_cast<size_t>(exponent - count), '0');
        } else {
            text.append(digits, 0, static_cast<size_t>(exponent));
            text += decimalSeparator;
            text.append(digits, static_cast<size_t>(exponent));
        }
    } else if (exponent >= -3 && exponent <= 0) {
        text += '0';
        text += decimalSeparator;
        text.append(static_cast<size_t>(-exponent), '0');
        text += digits;
    } else {
        text += digits[0];
        if (count > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent - 1);
    }
    return text;
}

}  // namespace tankrel
