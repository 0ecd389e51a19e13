#include "storage/figfile.h"

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "engine/errors.h"
#include "engine/roundingmode.h"
#include "engine/texttoextended.h"
#include "storage/figreader.h"

namespace tankrel {

namespace {

constexpr int kLineCount = 28;
constexpr int kIntegerLines = 3;  // lines 1-3; the five dates follow, then the twenty numbers
constexpr size_t kIntegerTokenLimit = 32;
constexpr size_t kNumberTokenLimit = 64;
constexpr int kEndOfFileByte = 26;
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

std::optional<int> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

// Integer lines: an optional sign and decimal digits within the 32-bit signed
// range, or "$", "x", "X", "0x", "0X" and hex digits whose value fits in 32
// bits, taken as a signed pattern. Leading zeros are allowed in both forms.
std::optional<int32_t> integerTokenValue(std::string_view token) {
    std::string_view hex;
    bool isHex = false;
    if (!token.empty() && (token[0] == '$' || token[0] == 'x' || token[0] == 'X')) {
        hex = token.substr(1);
        isHex = true;
    } else if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        hex = token.substr(2);
        isHex = true;
    }
    if (isHex) {
        if (hex.empty()) return std::nullopt;
        uint64_t value = 0;
        for (char c : hex) {
            const std::optional<int> digit = hexDigitValue(c);
            if (!digit) return std::nullopt;
            value = value * 16 + static_cast<uint64_t>(*digit);
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    bool negative = false;
    std::string_view digits = token;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    constexpr int64_t kMagnitudeLimit = 2147483648;  // |INT32_MIN|
    int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kMagnitudeLimit) return std::nullopt;
    }
    if (negative) return static_cast<int32_t>(-magnitude);
    if (magnitude == kMagnitudeLimit) return std::nullopt;
    return static_cast<int32_t>(magnitude);
}

// Number lines go through the program's text-to-number rule.
Extended numberTokenValue(std::string_view token) {
    const TextNumber number = TextToExtended(token);
    if (number.errorPos != 0) throw FileError(kInvalidNumericInput);
    if (number.outOfRange || !std::isfinite(number.value)) {
        throw FloatError(FloatError::Kind::Overflow);
    }
    return number.value;
}

// Converts the token of a line (empty at the end of the file: the slot becomes
// 0) and stores it. A token that fails leaves its slot as it was.
void storeLine(int line, std::string_view token, LogState& s) {
    if (line <= kIntegerLines) {
        int32_t value = 0;
        if (!token.empty()) {
            const std::optional<int32_t> parsed = integerTokenValue(token);
            if (!parsed) throw FileError(kInvalidNumericInput);
            value = *parsed;
        }
        int32_t LogState::*const integers[kIntegerLines] = {
            &LogState::SavedTop, &LogState::SavedLeft, &LogState::EntryCount};
        s.*integers[line - 1] = value;
        return;
    }
    const int dateIndex = line - kIntegerLines - 1;
    if (dateIndex < static_cast<int>(kDateSlots.size())) {
        s.*kDateSlots[dateIndex] = token.empty() ? 0.0 : checkedToDouble(numberTokenValue(token));
        return;
    }
    const int numberIndex = dateIndex - static_cast<int>(kDateSlots.size());
    s.*kNumberSlots[numberIndex] = token.empty() ? 0.0L : numberTokenValue(token);
}

static_assert(kIntegerLines + kDateSlots.size() + kNumberSlots.size() == kLineCount);

}  // namespace

std::string FigPath(std::string_view executablePath) {
    // Only "/" separates folders here; a "." in a folder name never counts.
    const size_t last = executablePath.find_last_of("./");
    if (last != std::string_view::npos && executablePath[last] == '.') {
        executablePath = executablePath.substr(0, last);
    }
    return std::string(executablePath) + ".fig";
}

std::string formatIntegerLine(int32_t value) { return std::to_string(value); }

namespace {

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

FigByteStream::FigByteStream(std::string_view first, Refill refill)
    : m_piece(first), m_refill(std::move(refill)) {}

int FigByteStream::peek() {
    if (m_ended) return -1;
    while (m_pos == m_piece.size()) {
        m_piece = m_refill ? m_refill() : std::string_view();
        m_pos = 0;
        if (m_piece.empty()) {
            m_ended = true;
            return -1;
        }
    }
    const int byte = static_cast<unsigned char>(m_piece[m_pos]);
    if (byte == kEndOfFileByte) {
        m_ended = true;
        return -1;
    }
    return byte;
}

void parseFigStream(FigByteStream& in, LogState& s) {
    // Bytes of code 32 or less separate tokens: blanks, tabs, CR, LF, controls.
    auto isSeparator = [](int byte) { return byte <= 32; };  // the end (-1) included

    for (int line = 1; line <= kLineCount; ++line) {
        int byte;
        while ((byte = in.peek()) >= 0 && isSeparator(byte)) in.take();

        // At most 32 or 64 bytes; the rest of a longer run counts as the rest of the line.
        const size_t limit = line <= kIntegerLines ? kIntegerTokenLimit : kNumberTokenLimit;
        std::string token;
        while (token.size() < limit && !isSeparator(byte = in.peek())) {
            token.push_back(static_cast<char>(byte));
            in.take();
        }
        storeLine(line, token, s);
        if (line == kLineCount) break;  // nothing after the last line is read

        // The rest of the line runs up to and including the next LF. A CR ends
        // it only before an LF or at the end, which the LF and the end already
        // do; a CR before anything else is passed over like any other byte.
        while ((byte = in.peek()) >= 0) {
            in.take();
            if (byte == '\n') break;
        }
    }
}

void parseFigBytes(std::string_view bytes, LogState& s) {
    FigByteStream in(bytes, nullptr);
    parseFigStream(in, s);
}

}  // namespace tankrel
