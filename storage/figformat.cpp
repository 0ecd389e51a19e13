// SPDX-License-Identifier: MIT
#include "storage/figformat.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/texttoextended.h"

namespace tankrel {

namespace {

constexpr int kSignificantDigits = 15;

// The exact value of a finite, non-zero magnitude m * 2^e (m an integer of
// 64 bits) as a decimal integer N with N * 10^shift == the magnitude: for e >= 0,
// N = m * 2^e and shift 0; for e < 0, N = m * 5^-e and shift e. N is kept in
// base 10^9, least significant limb first. The conversion is the program's
// own: the C libraries differ (MinGW's printf ignores the rounding mode), and
// the file must read the same everywhere.
class ExactDecimal {
public:
    explicit ExactDecimal(Extended magnitude) {
        int e = 0;
        const Extended fraction = std::frexp(magnitude, &e);  // in [0.5, 1)
        auto m = static_cast<uint64_t>(std::ldexp(fraction, 64));
        e -= 64;
        while (m != 0) {
            m_limbs.push_back(static_cast<uint32_t>(m % kBase));
            m /= kBase;
        }
        if (e >= 0) {
            for (; e >= 29; e -= 29) multiply(uint32_t{1} << 29);
            if (e > 0) multiply(uint32_t{1} << e);
        } else {
            m_shift = e;
            int n = -e;
            for (; n >= 13; n -= 13) multiply(1220703125);  // 5^13
            uint32_t rest = 1;
            for (; n > 0; --n) rest *= 5;
            multiply(rest);
        }
    }

    // All decimal digits of N, most significant first.
    std::string digits() const {
        std::string text = std::to_string(m_limbs.back());
        for (size_t i = m_limbs.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(m_limbs[i]);
            text.append(9 - limb.size(), '0');
            text += limb;
        }
        return text;
    }

    int shift() const { return m_shift; }

private:
    static constexpr uint64_t kBase = 1000000000;

    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : m_limbs) {
            const uint64_t product = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(product % kBase);
            carry = product / kBase;
        }
        for (; carry != 0; carry /= kBase) m_limbs.push_back(static_cast<uint32_t>(carry % kBase));
    }

    std::vector<uint32_t> m_limbs;
    int m_shift = 0;
};

// The first 16 significant digits of a finite, non-zero magnitude, cut off
// (not rounded) from its exact decimal expansion, and its decimal exponent.
// Cutting, not rounding to nearest, keeps ...4999 from becoming ...5 and
// being rounded twice.
std::pair<std::array<char, 16>, int> truncatedDigits(Extended magnitude) {
    const ExactDecimal exact(magnitude);
    const std::string all = exact.digits();
    std::array<char, 16> digits;
    digits.fill('0');
    for (size_t i = 0; i < digits.size() && i < all.size(); ++i) digits[i] = all[i];
    return {digits, static_cast<int>(all.size()) - 1 + exact.shift()};
}

// The 23-character line; roundUp false cuts after the fifteenth digit instead.
std::string numberLine(Extended value, bool roundUp) {
    if (std::isnan(value)) throw FloatError(FloatError::Kind::Invalid);
    if (std::isinf(value)) throw FloatError(FloatError::Kind::Overflow);

    const char sign = std::signbit(value) ? '-' : ' ';
    const Extended magnitude = std::fabs(value);
    if (magnitude == 0) return sign + std::string("0.00000000000000E+0000");

    auto [digits, exponent] = truncatedDigits(magnitude);
    // Round half up on the exact value: a sixteenth digit of 5 or more raises
    // the fifteenth, and the carry runs through nines into the exponent.
    if (roundUp && digits[kSignificantDigits] >= '5') {
        int i = kSignificantDigits - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }

    char line[32];
    std::snprintf(line, sizeof line, "%c%c.%.14sE%c%04d", sign, digits[0], &digits[1],
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return line;
}

}  // namespace

std::string formatIntegerLine(int32_t value) { return std::to_string(value); }

std::string formatNumberLine(Extended value) { return numberLine(value, true); }

std::string formatDateLine(double date) {
    // A date within half a unit of the 15th digit below the largest double
    // would round to a text beyond the double range, which no longer reads
    // back; such a date is cut to 15 digits instead, so the file stays readable.
    std::string line = numberLine(date, true);
    const TextNumber back = TextToExtended(line);
    if (!back.accepted() || std::fabs(back.value) > std::numeric_limits<double>::max()) {
        line = numberLine(date, false);
    }
    return line;
}

std::string figFileContents(const LogState& s, int32_t windowTop, int32_t windowLeft) {
    std::string text;
    auto addLine = [&text](const std::string& line) {
        text += line;
        text += "\r\n";
    };
    addLine(formatIntegerLine(windowTop));
    addLine(formatIntegerLine(windowLeft));
    addLine(formatIntegerLine(s.EntryCount));
    for (double LogState::*date : kDateSlots) addLine(formatDateLine(s.*date));
    for (Extended LogState::*number : kNumberSlots) addLine(formatNumberLine(s.*number));
    return text;
}

}  // namespace tankrel
