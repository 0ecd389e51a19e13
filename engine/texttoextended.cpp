// SPDX-License-Identifier: MIT
#include "engine/texttoextended.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tankrel {

namespace {

// Powers of ten as the extended values nearest to the exact powers:
// 10^k for k < 32, 10^(32j) for j < 16, 10^(512m) for 10^(512m) within range.
constexpr int kMaxBigStep = 9;  // 10^4608 is the largest 512-step below the extended limit

struct PowerTables {
    std::array<Extended, 32> small{};
    std::array<Extended, 16> medium{};
    std::array<Extended, kMaxBigStep + 1> big{};

    PowerTables() {
        // glibc's strtold rounds correctly; "1e<k>" holds no decimal point, so
        // the locale plays no part.
        auto exact = [](int k) {
            const std::string text = "1e" + std::to_string(k);
            return std::strtold(text.c_str(), nullptr);
        };
        for (int k = 0; k < 32; ++k) small[k] = exact(k);
        for (int j = 0; j < 16; ++j) medium[j] = exact(32 * j);
        for (int m = 0; m <= kMaxBigStep; ++m) big[m] = exact(512 * m);
    }
};

const PowerTables& powers() {
    static const PowerTables tables;
    return tables;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents beyond this are out of range for any digit run a text can hold;
// saturating keeps the integer arithmetic defined.
constexpr int64_t kExponentCap = 1'000'000'000'000'000LL;

int32_t positionOf(size_t zeroBasedIndex) {
    const size_t pos = zeroBasedIndex + 1;
    return pos > static_cast<size_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(pos);
}

}  // namespace

Extended scaleByPowerOfTen(Extended v, int64_t n) {
    if (n == 0) return v;
    const PowerTables& p = powers();
    const bool multiply = n > 0;
    const uint64_t a = multiply ? static_cast<uint64_t>(n) : 0 - static_cast<uint64_t>(n);
    auto apply = [&](Extended power) { v = multiply ? v * power : v / power; };

    apply(p.small[a % 32]);
    if (const uint64_t j = (a / 32) % 16; j != 0) apply(p.medium[j]);
    uint64_t m = a / 512;
    // Beyond the table the value has left the range after at most a few steps.
    while (m > kMaxBigStep && v != 0 && !std::isinf(v)) {
        apply(p.big[kMaxBigStep]);
        m -= kMaxBigStep;
    }
    if (m != 0 && m <= kMaxBigStep) apply(p.big[m]);
    return v;
}

TextNumber TextToExtended(std::string_view text) {
    TextNumber result;
    const size_t length = text.size();
    size_t i = 0;
    while (i < length && text[i] == ' ') ++i;

    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= length) {
        result.errorPos = positionOf(length);
        return result;
    }

    Extended value = 0.0L;
    constexpr double kTen = 10.0;
    auto readDigits = [&](int64_t* count) {
        while (i < length && isDigit(text[i])) {
            value = value * kTen;
            value = value + static_cast<Extended>(text[i] - '0');
            if (count != nullptr) ++*count;
            ++i;
        }
    };
    auto reject = [&](size_t zeroBasedIndex) {
        result.errorPos = positionOf(zeroBasedIndex);
        if (std::isinf(value)) {
            result.outOfRange = true;
            result.value = 0.0L;
        } else {
            result.value = value;
        }
        return result;
    };

    readDigits(nullptr);
    int64_t fractionDigits = 0;
    if (i < length && text[i] == '.') {
        ++i;
        readDigits(&fractionDigits);
    }

    int64_t exponent = 0;
    if (i < length && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < length && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        if (i >= length || !isDigit(text[i])) return reject(i);
        while (i < length && isDigit(text[i])) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
            ++i;
        }
        if (exponentNegative) exponent = -exponent;
    }
    if (i < length) return reject(i);

    if (std::isinf(value)) {
        result.outOfRange = true;
        return result;
    }
    if (value != 0) value = scaleByPowerOfTen(value, exponent - fractionDigits);
    if (std::isinf(value)) {
        result.outOfRange = true;
        return result;
    }
    result.value = negative ? -value : value;
    return result;
}

}  // namespace tankrel
