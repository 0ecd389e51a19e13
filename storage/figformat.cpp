// SPDX-License-Identifier: MIT
#include "storage/figformat.h"

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine/errors.h"
#include "engine/roundingmode.h"
#include "engine/texttoextended.h"

namespace tankrel {

namespace {

constexpr int kSignificantDigits = 15;

// The first 16 significant digits of a finite, non-zero magnitude, cut off
// (not rounded) from its exact decimal expansion, and its decimal exponent.
// glibc's printf converts exactly and rounds in the current rounding mode, so
// rounding toward zero yields the exact sixteenth digit; rounding to nearest
// first would turn ...4999 into ...5 and round twice.
std::pair<std::array<char, 16>, int> truncatedDigits(Extended magnitude) {
    char text[64];
    {
        RoundingModeScope towardZero(FE_TOWARDZERO);
        std::snprintf(text, sizeof text, "%.15Le", magnitude);
    }
    // "d.ddddddddddddddde+x": the decimal point follows the locale, so only
    // the digits before the "e" are taken.
    std::array<char, 16> digits{};
    size_t count = 0;
    const char* p = text;
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (count < digits.size()) digits[count] = *p;
        ++count;
    }
    if (count != digits.size() || *p != 'e') throw FloatError(FloatError::Kind::Invalid);
    return {digits, static_cast<int>(std::strtol(p + 1, nullptr, 10))};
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
