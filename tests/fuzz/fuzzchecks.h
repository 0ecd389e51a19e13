// SPDX-License-Identifier: MIT
#pragma once
// The properties the fuzzers check, shared by the libFuzzer targets and the
// plain corpus replay. Each check takes one input of any bytes and returns an
// empty string when every property holds, else a description of the failure.
//
//   texttoextended  the bytes are the text given to TextToExtended
//   figreader       the bytes are a log file given to parseFigBytes
//   numbertext      byte 0 picks the mode, the rest gives the value:
//                   bits 0-1: 0, 1, 2 = RoundToPlaces with that many places and
//                   then GeneralNumberText; 3 = GeneralNumberText alone.
//                   bit 2: 0 = the value is the rest read by strtold (so "22.345"
//                   is 2.345 at two places), 1 = the next 10 bytes are the
//                   80-bit pattern of the value (little-endian).

#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "display/numbertext.h"
#include "engine/errors.h"
#include "engine/extended.h"
#include "engine/logstate.h"
#include "engine/roundingmode.h"
#include "engine/texttoextended.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/fileerror.h"
#include "tests/support/extendedvalues.h"

namespace tankrel::fuzz {

// ---------------------------------------------------------------- helpers

using test::sameBits;

inline std::string hexBits(Extended v) {
    unsigned char bytes[10];
    std::memcpy(bytes, &v, sizeof bytes);
    std::string text;
    char pair[3];
    for (int i = 9; i >= 0; --i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    char decimal[64];
    std::snprintf(decimal, sizeof decimal, " (%.21Lg)", v);
    return text + decimal;
}

inline std::string printable(std::string_view bytes) {
    std::string text = "\"";
    for (unsigned char c : bytes.substr(0, 200)) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        }
    }
    if (bytes.size() > 200) text += "...";
    return text + "\"";
}

// A decimal 0.d1...dk x 10^X.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The first `count` significant digits of a positive finite magnitude, rounded
// in the given mode (FE_TONEAREST, FE_TOWARDZERO: cut off, FE_UPWARD).
inline Decimal significantDigits(Extended magnitude, int count, int mode) {
    char text[96];
    {
        // glibc's printf converts exactly and rounds in the current mode.
        RoundingModeScope scope(mode);
        std::snprintf(text, sizeof text, "%.*Le", count - 1, magnitude);
    }
    Decimal d;
    const char* p = text;
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') d.digits += *p;
    }
    d.exponent = (*p == 'e' ? static_cast<int>(std::strtol(p + 1, nullptr, 10)) : 0) + 1;
    return d;
}

inline Decimal withoutTrailingZeros(Decimal d) {
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// 18 digits cut to 15: a sixteenth digit of 5 or more raises the fifteenth,
// carrying through nines into the exponent.
inline Decimal roundHalfUpTo15(Decimal d) {
    const bool up = d.digits[15] >= '5';
    d.digits.resize(15);
    if (up) {
        int i = 14;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits = "1" + std::string(14, '0');
            ++d.exponent;
        }
    }
    return withoutTrailingZeros(d);
}

// A field's text of a non-zero number laid out by the decimal exponent X:
// positional for X from 1 to 15, "0.000ddd" for X from -3 to 0, else
// "d.dddE<X-1>".
inline std::string layoutGeneral(bool negative, const Decimal& d, char separator) {
    std::string text = negative ? "-" : "";
    const int k = static_cast<int>(d.digits.size());
    const int x = d.exponent;
    if (x >= 1 && x <= 15) {
        if (k <= x) {
            text += d.digits;
            text.append(static_cast<size_t>(x - k), '0');
        } else {
            text.append(d.digits, 0, static_cast<size_t>(x));
            text += separator;
            text.append(d.digits, static_cast<size_t>(x));
        }
    } else if (x >= -3 && x <= 0) {
        text += '0';
        text += separator;
        text.append(static_cast<size_t>(-x), '0');
        text += d.digits;
    } else {
        text += d.digits[0];
        if (k > 1) {
            text += separator;
            text.append(d.digits, 1);
        }
        text += 'E';
        text += std::to_string(x - 1);
    }
    return text;
}

// ---------------------------------------------------------------- TextToExtended

// What the text-to-number rule should say about a text, found by a separate
// reading of the grammar: the error position, the mantissa digits read before
// a failure, and whether the text has the simple form whose value is exact.
struct TextShape {
    int64_t errorPos = 0;
    std::string digitsRead;  // integer and fraction digits up to the failure or the end
    bool negative = false;
    int64_t fractionDigits = 0;
    bool exponentFits = true;  // exponent digits fit comfortably in an int64_t
    int64_t exponent = 0;
};

inline TextShape shapeOf(std::string_view t) {
    TextShape s;
    const size_t n = t.size();
    size_t i = 0;
    auto digit = [&](size_t at) { return at < n && t[at] >= '0' && t[at] <= '9'; };
    while (i < n && t[i] == ' ') ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) s.negative = t[i++] == '-';
    if (i >= n) {
        s.errorPos = static_cast<int64_t>(n) + 1;
        return s;
    }
    while (digit(i)) s.digitsRead += t[i++];
    if (i < n && t[i] == '.') {
        ++i;
        while (digit(i)) {
            s.digitsRead += t[i++];
            ++s.fractionDigits;
        }
    }
    if (i < n && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
        if (!digit(i)) {
            s.errorPos = static_cast<int64_t>(i) + 1;
            return s;
        }
        while (digit(i)) {
            if (s.exponent > 100'000'000'000LL) s.exponentFits = false;
            if (s.exponentFits) s.exponent = s.exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (negativeExponent) s.exponent = -s.exponent;
    }
    if (i < n) s.errorPos = static_cast<int64_t>(i) + 1;
    return s;
}

// Any text: no crash; an accepted or out-of-range value is finite; the error
// position and the rejected value follow the grammar; the sign is kept; a text
// of at most 19 digits and a decimal shift within +-27 gives exactly strtold's
// value; other accepted texts agree with strtold closely or lie beyond range.
inline std::string checkTextToExtended(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TextNumber number = TextToExtended(text);
    const TextShape shape = shapeOf(text);
    const std::string where = "text " + printable(text) + ": ";

    if (!std::isfinite(number.value)) return where + "value not finite: " + hexBits(number.value);
    const int64_t positionLimit = std::numeric_limits<int32_t>::max();
    const int64_t expectedPos = std::min(shape.errorPos, positionLimit);
    if (number.errorPos != expectedPos) {
        return where + "error position " + std::to_string(number.errorPos) + ", expected " +
               std::to_string(expectedPos);
    }
    if (number.outOfRange && number.value != 0) {
        return where + "out of range with a value other than 0: " + hexBits(number.value);
    }

    if (number.errorPos != 0) {
        // The digits read so far as one whole number, unscaled and unsigned.
        if (std::signbit(number.value) || std::nearbyint(number.value) != number.value) {
            return where + "rejected value not a whole unsigned number: " + hexBits(number.value);
        }
        if (shape.digitsRead.size() <= 19 && !number.outOfRange) {
            const uint64_t whole =
                shape.digitsRead.empty() ? 0 : std::strtoull(shape.digitsRead.c_str(), nullptr, 10);
            if (number.value != static_cast<Extended>(whole)) {
                return where + "rejected value " + hexBits(number.value) + ", expected " +
                       std::to_string(whole);
            }
        }
        return {};
    }

    // Accepted by the grammar (possibly out of range).
    if (!number.outOfRange && std::signbit(number.value) != shape.negative) {
        return where + "sign lost: " + hexBits(number.value);
    }
    if (shape.digitsRead.empty()) {
        // "." and "E5": no digit, the value 0.
        if (number.outOfRange || number.value != 0) return where + "no digits but not zero";
        return {};
    }

    const std::string copy(text);
    char* end = nullptr;
    const Extended reference = std::strtold(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return where + "accepted, but strtold stops early";

    const int64_t shift = shape.exponent - shape.fractionDigits;
    const bool simple =
        shape.exponentFits && shape.digitsRead.size() <= 19 && shift >= -27 && shift <= 27;
    if (simple) {
        if (number.outOfRange || !sameBits(number.value, reference)) {
            return where + "value " + hexBits(number.value) + " differs from strtold's " +
                   hexBits(reference) + (number.outOfRange ? " (reported out of range)" : "");
        }
        return {};
    }

    // Longer texts: runs of thousands of digits may be treated as out of range,
    // so only texts of up to 100 digits are held to strtold's value.
    if (shape.digitsRead.size() > 100) return {};
    constexpr Extended kTolerance = 1e-15L;
    const Extended nearMax = std::numeric_limits<Extended>::max() * (1 - kTolerance);
    if (number.outOfRange) {
        if (std::fabs(reference) < nearMax) {
            return where + "reported out of range, strtold gives " + hexBits(reference);
        }
        return {};
    }
    if (!std::isfinite(reference)) {
        if (std::fabs(number.value) < nearMax) {
            return where + "strtold overflows, but the value is " + hexBits(number.value);
        }
        return {};
    }
    const Extended error = std::fabs(number.value - reference);
    const Extended bound = std::fmax(std::fabs(reference), std::fabs(number.value)) * kTolerance +
                           16 * std::numeric_limits<Extended>::denorm_min();
    if (!(error <= bound)) {
        return where + "value " + hexBits(number.value) + " far from strtold's " +
               hexBits(reference);
    }
    return {};
}

// ---------------------------------------------------------------- log file reader

// Marks a slot the reader has not written: NaN never comes out of the reader.
inline LogState sentinelState() {
    LogState s;
    s.SavedTop = 12345;
    s.SavedLeft = -12345;
    s.EntryCount = 777;
    for (double LogState::*date : kDateSlots) s.*date = std::numeric_limits<double>::quiet_NaN();
    for (Extended LogState::*number : kNumberSlots) {
        s.*number = std::numeric_limits<Extended>::quiet_NaN();
    }
    return s;
}

// The 25 number lines of a state, as bit patterns (NaN compares by bits).
inline std::string numberSlotBits(const LogState& s) {
    std::string bits;
    for (double LogState::*date : kDateSlots) {
        bits.append(reinterpret_cast<const char*>(&(s.*date)), sizeof(double));
    }
    for (Extended LogState::*number : kNumberSlots) {
        bits.append(reinterpret_cast<const char*>(&(s.*number)), 10);
    }
    return bits;
}

inline bool sameSlots(const LogState& a, const LogState& b) {
    return a.SavedTop == b.SavedTop && a.SavedLeft == b.SavedLeft && a.EntryCount == b.EntryCount &&
           numberSlotBits(a) == numberSlotBits(b);
}

// How one read ended: "" for a load, else the error's kind and text.
using ReadOutcome = std::string;

inline ReadOutcome readInto(const std::function<void(LogState&)>& read, LogState& s) {
    try {
        read(s);
        return {};
    } catch (const FileError& e) {
        return "FileError " + std::to_string(e.code()) + " \"" + e.what() + "\"";
    } catch (const FloatError& e) {
        return "FloatError \"" + std::string(e.what()) + "\"";
    } catch (const std::exception& e) {
        return "unexpected exception \"" + std::string(e.what()) + "\"";
    } catch (...) {
        return "unexpected exception of unknown type";
    }
}

// Any bytes as a log file: the reader loads them, or ends with "Invalid numeric
// input" (106) or "Floating point overflow" and no other error. A failed read
// leaves the lines after the failing one untouched. Reading the bytes in small
// pieces gives the same result as reading them at once. A load leaves no
// infinite or NaN slot, and writing it, reading that back and writing again
// gives the same bytes.
inline std::string checkFigReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string where = "file " + printable(bytes) + ": ";

    LogState state = sentinelState();
    const ReadOutcome outcome = readInto([&](LogState& s) { parseFigBytes(bytes, s); }, state);
    if (!outcome.empty() && outcome != "FileError 106 \"Invalid numeric input\"" &&
        outcome != "FloatError \"Floating point overflow\"") {
        return where + "read ended with " + outcome;
    }

    // The same bytes handed over in pieces of 1 and of 3 bytes.
    for (size_t pieceSize : {size_t{1}, size_t{3}}) {
        size_t offset = std::min(pieceSize, size);
        FigByteStream stream(bytes.substr(0, offset), [&]() {
            const std::string_view piece = bytes.substr(offset, pieceSize);
            offset += piece.size();
            return piece;
        });
        LogState pieced = sentinelState();
        const ReadOutcome piecedOutcome =
            readInto([&](LogState& s) { parseFigStream(stream, s); }, pieced);
        if (piecedOutcome != outcome || !sameSlots(pieced, state)) {
            return where + "read in pieces of " + std::to_string(pieceSize) +
                   " bytes differs: " + (piecedOutcome.empty() ? "loaded" : piecedOutcome) +
                   " instead of " + (outcome.empty() ? "loaded" : outcome);
        }
    }

    int untouchedDates = 0;
    for (double LogState::*date : kDateSlots) untouchedDates += std::isnan(state.*date);
    int untouchedNumbers = 0;
    for (Extended LogState::*number : kNumberSlots) untouchedNumbers += std::isnan(state.*number);
    if (!outcome.empty()) {
        // The failing line and every line after it keep their values: the
        // untouched number lines form a non-empty tail.
        bool seenUntouched = false;
        int line = 4;
        auto checkTail = [&](bool untouched) {
            if (seenUntouched && !untouched) return false;
            seenUntouched = seenUntouched || untouched;
            ++line;
            return true;
        };
        for (double LogState::*date : kDateSlots) {
            if (!checkTail(std::isnan(state.*date))) {
                return where + outcome + ", but line " + std::to_string(line) + " was read";
            }
        }
        for (Extended LogState::*number : kNumberSlots) {
            if (!checkTail(std::isnan(state.*number))) {
                return where + outcome + ", but line " + std::to_string(line) + " was read";
            }
        }
        if (!seenUntouched) return where + outcome + ", but every number line was read";
        return {};
    }

    if (untouchedDates + untouchedNumbers != 0) return where + "loaded, but a slot was not set";
    for (double LogState::*date : kDateSlots) {
        if (!std::isfinite(state.*date)) return where + "loaded a date that is not finite";
    }
    for (Extended LogState::*number : kNumberSlots) {
        if (!std::isfinite(state.*number)) return where + "loaded a number that is not finite";
    }

    std::string first;
    std::string second;
    LogState reread = sentinelState();
    try {
        first = figFileContents(state, state.SavedTop, state.SavedLeft);
    } catch (const std::exception& e) {
        return where + "writing the loaded log failed: " + e.what();
    }
    const ReadOutcome rereadOutcome =
        readInto([&](LogState& s) { parseFigBytes(first, s); }, reread);
    if (!rereadOutcome.empty()) {
        return where + "the file written from it fails to read: " + rereadOutcome + "; written " +
               printable(first);
    }
    try {
        second = figFileContents(reread, reread.SavedTop, reread.SavedLeft);
    } catch (const std::exception& e) {
        return where + "writing the log read back failed: " + e.what();
    }
    if (second != first) {
        return where + "write, read, write changes the file: " + printable(first) + " became " +
               printable(second);
    }
    return {};
}

// ---------------------------------------------------------------- display number text

// The value a numbertext input stands for, or nothing when it gives no finite value.
inline std::optional<Extended> numberTextValue(const uint8_t* data, size_t size) {
    if (size == 0) return std::nullopt;
    if ((data[0] & 4) != 0) {
        if (size < 11) return std::nullopt;
        unsigned char bytes[sizeof(Extended)] = {};
        std::memcpy(bytes, data + 1, 10);
        // Only the encodings the arithmetic unit treats as numbers: the explicit
        // integer bit is set exactly when the exponent is not zero.
        const bool exponentZero = bytes[8] == 0 && (bytes[9] & 0x7f) == 0;
        bytes[7] = exponentZero ? (bytes[7] & 0x7f) : (bytes[7] | 0x80);
        Extended v;
        std::memcpy(&v, bytes, sizeof v);
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    char* end = nullptr;
    const Extended v = std::strtold(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The text of v must be "0" for a zero, else its 18 significant digits cut to
// 15, half up, laid out by the exponent, with "." or ",".
inline std::string checkGeneralText(Extended v, const std::string& where) {
    std::string text;
    std::string commaText;
    try {
        text = GeneralNumberText(v, '.');
        commaText = GeneralNumberText(v, ',');
    } catch (const std::exception& e) {
        return where + "GeneralNumberText threw \"" + e.what() + "\"";
    }
    std::string expectedComma = text;
    for (char& c : expectedComma) {
        if (c == '.') c = ',';
    }
    if (commaText != expectedComma) {
        return where + "text \"" + text + "\" with \",\" is \"" + commaText + "\"";
    }
    if (v == 0) {
        if (text != "0") return where + "zero shown as \"" + text + "\"";
        return {};
    }
    // The rule: 18 digits, then half up at the sixteenth. The 18 digits come
    // from a scaling in extended precision, which may miss the exact ones by one
    // unit; that changes the result only when digits 16 to 18 are 499 or 500 and
    // the value does not end there.
    const Extended magnitude = std::fabs(v);
    const Decimal cut = significantDigits(magnitude, 18, FE_TOWARDZERO);
    const bool endsAt18 = cut.digits == significantDigits(magnitude, 18, FE_UPWARD).digits;
    const std::string tail = cut.digits.substr(15);
    const std::string expected =
        layoutGeneral(v < 0, roundHalfUpTo15(significantDigits(magnitude, 18, FE_TONEAREST)), '.');
    if (text == expected) return {};
    if (!endsAt18 && (tail == "499" || tail == "500")) {
        const std::string below = layoutGeneral(
            v < 0, withoutTrailingZeros(significantDigits(magnitude, 15, FE_TOWARDZERO)), '.');
        const std::string above = layoutGeneral(
            v < 0, withoutTrailingZeros(significantDigits(magnitude, 15, FE_UPWARD)), '.');
        if (text == below || text == above) return {};
    }
    return where + "text \"" + text + "\", expected \"" + expected + "\"";
}

// RoundToPlaces at 0, 1 or 2 places on any finite value gives a value within
// half a step, or "Floating point overflow" exactly when the value is beyond
// the double range, or "Invalid floating point operation" exactly when the
// scaled value is beyond 2^63. Its text is the 15-digit form of the rounded
// value and parses back to it whenever 15 digits carry the value exactly.
// GeneralNumberText alone works on any finite extended value.
inline std::string checkNumberText(const uint8_t* data, size_t size) {
    const std::optional<Extended> value = numberTextValue(data, size);
    if (!value) return {};
    const Extended x = *value;
    const int places = data[0] & 3;
    std::string where = "value " + hexBits(x);
    if (places == 3) return checkGeneralText(x, where + ": ");
    where += " at " + std::to_string(places) + " places: ";

    // Beyond this the conversion to double rounds to infinity.
    const Extended doubleLimit = std::ldexp(1.0L, 1024) - std::ldexp(1.0L, 970);
    const bool beyondDouble = std::fabs(x) >= doubleLimit;
    const double d = beyondDouble ? 0.0 : static_cast<double>(x);
    const Extended step = places == 0 ? 1.0L : places == 1 ? 0.1L : 0.01L;
    const bool beyondInt64 =
        !beyondDouble && std::fabs(static_cast<Extended>(d)) / step >= std::ldexp(1.0L, 63);
    const bool nearInt64Limit =
        !beyondDouble &&
        std::fabs(std::fabs(static_cast<Extended>(d)) / step - std::ldexp(1.0L, 63)) < 4096;

    double rounded = 0;
    try {
        rounded = RoundToPlaces(x, places);
    } catch (const FloatError& e) {
        const std::string message = e.what();
        if (message == kOverflowText && beyondDouble) return {};
        if (message == kInvalidOperationText && (beyondInt64 || nearInt64Limit)) return {};
        return where + "RoundToPlaces threw \"" + message + "\"";
    } catch (const std::exception& e) {
        return where + "RoundToPlaces threw \"" + e.what() + "\"";
    }
    if (beyondDouble) return where + "RoundToPlaces did not report the overflow";
    if (beyondInt64 && !nearInt64Limit) return where + "RoundToPlaces went past 2^63";
    if (!std::isfinite(rounded)) return where + "RoundToPlaces gave a value that is not finite";

    // Within half a step, plus the rounding of the result to double.
    const Extended error = std::fabs(static_cast<Extended>(rounded) - static_cast<Extended>(d));
    const Extended bound =
        step * 0.5L * (1 + 1e-12L) + std::fabs(static_cast<Extended>(d)) * std::ldexp(1.0L, -52);
    if (!(error <= bound)) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "rounded to %.17g, off by %.3Lg", rounded, error);
        return where + figures;
    }

    // Whole numbers: the nearest integer, ties to even, exactly.
    if (places == 0 && rounded != std::nearbyint(d)) {
        char figures[96];
        std::snprintf(figures, sizeof figures, "rounded to %.17g, not to the nearest integer",
                      rounded);
        return where + figures;
    }

    where += "rounded " + hexBits(rounded) + ": ";
    if (std::string failure = checkGeneralText(rounded, where); !failure.empty()) return failure;

    // Whenever the rounded double has an exact 15-digit form, the text gives it back.
    char fifteen[64];
    std::snprintf(fifteen, sizeof fifteen, "%.14e", rounded);
    if (std::strtod(fifteen, nullptr) == rounded) {
        const std::string text = GeneralNumberText(rounded, '.');
        if (std::strtod(text.c_str(), nullptr) != rounded) {
            return where + "text \"" + text + "\" does not parse back to the value";
        }
    }
    return {};
}

// ---------------------------------------------------------------- the targets

using Check = std::string (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;
    Check check;
};

inline constexpr Target kTargets[] = {
    {"texttoextended", checkTextToExtended},
    {"figreader", checkFigReader},
    {"numbertext", checkNumberText},
};

// For the libFuzzer targets: a failed property is a crash with its description.
inline void runOrAbort(Check check, const uint8_t* data, size_t size) {
    const std::string failure = check(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "\nproperty failed: %s\n", failure.c_str());
        std::abort();
    }
}

}  // namespace tankrel::fuzz
