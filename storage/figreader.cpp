// SPDX-License-Identifier: MIT
#include "storage/figreader.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/errors.h"
#include "engine/texttoextended.h"
#include "storage/fileerror.h"

namespace tankrel {

namespace {

constexpr int kLineCount = 28;
constexpr int kIntegerLines = 3;  // lines 1-3; the five dates follow, then the twenty numbers
constexpr size_t kIntegerTokenLimit = 32;
constexpr size_t kNumberTokenLimit = 64;
constexpr int kEndOfFileByte = 26;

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
// 0) and stores it.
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

bool parseFigStream(FigByteStream& in, LogState& s) {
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
        if (line == kLineCount) return !token.empty();  // nothing after it is read

        // The rest of the line runs up to and including the next LF. A CR ends
        // it only before an LF or at the end, which the LF and the end already
        // do; a CR before anything else is passed over like any other byte.
        while ((byte = in.peek()) >= 0) {
            in.take();
            if (byte == '\n') break;
        }
    }
    return false;
}

bool parseFigBytes(std::string_view bytes, LogState& s) {
    FigByteStream in(bytes, nullptr);
    return parseFigStream(in, s);
}

bool isCompleteLog(std::string_view bytes) {
    LogState scratch;
    try {
        return parseFigBytes(bytes, scratch);
    } catch (const Error&) {
        return false;
    }
}

}  // namespace tankrel
