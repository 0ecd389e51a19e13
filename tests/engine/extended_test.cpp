// SPDX-License-Identifier: MIT
#include "engine/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "engine/errors.h"
#include "engine/logbook.h"
#include "engine/logstate.h"
#include "tests/support/extendedvalues.h"

namespace tankrel {
namespace {

// These operands push the checked helpers past the extended range or feed them a value that is not
// finite.
constexpr Extended kMax = std::numeric_limits<Extended>::max();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// One operation that must fail; `name` reads as the operation.
struct ErrorCase {
    const char* name;
    std::function<Extended()> operation;
    const char* text;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class CheckedArithmeticError : public ::testing::TestWithParam<ErrorCase> {};

// Each case must throw FloatError with exactly its text. A normal return is recorded as a failure,
// and any other exception type escapes to the test framework.
TEST_P(CheckedArithmeticError, ThrowsWithItsText) {
    try {
        GetParam().operation();
        ADD_FAILURE() << "did not fail";
    } catch (const FloatError& e) {
        EXPECT_STREQ(e.what(), GetParam().text);
    }
}

// Nonzero divided by a zero of either sign reports division by zero. 0/0, and any operand already
// infinite or NaN, report an invalid operation. Finite results too large for extended report
// overflow, as does narrowing 1e400 to double. truncateDays of a value outside signed 64-bit, such
// as one below -2^63, is invalid.
INSTANTIATE_TEST_SUITE_P(
    Operations, CheckedArithmeticError,
    ::testing::Values(
        ErrorCase{"1_by_0", [] { return checkedDiv(1, 0); }, "Floating point division by zero"},
        ErrorCase{"m5_by_m0", [] { return checkedDiv(-5, -0.0L); },
                  "Floating point division by zero"},
        ErrorCase{"0_by_0", [] { return checkedDiv(0, 0); }, "Invalid floating point operation"},
        ErrorCase{"max_times_2", [] { return checkedMul(kMax, 2); }, "Floating point overflow"},
        ErrorCase{"max_plus_max", [] { return checkedAdd(kMax, kMax); }, "Floating point overflow"},
        ErrorCase{"mmax_minus_max", [] { return checkedSub(-kMax, kMax); },
                  "Floating point overflow"},
        ErrorCase{"max_by_0p5", [] { return checkedDiv(kMax, 0.5L); }, "Floating point overflow"},
        ErrorCase{"inf_plus_1", [] { return checkedAdd(kInf, 1); },
                  "Invalid floating point operation"},
        ErrorCase{"inf_by_0", [] { return checkedDiv(kInf, 0); },
                  "Invalid floating point operation"},
        ErrorCase{"nan_by_0", [] { return checkedDiv(kNaN, 0); },
                  "Invalid floating point operation"},
        ErrorCase{"nan_times_1", [] { return checkedMul(kNaN, 1); },
                  "Invalid floating point operation"},
        ErrorCase{"1e400_to_double", [] { return static_cast<Extended>(checkedToDouble(1e400L)); },
                  "Floating point overflow"},
        ErrorCase{"days_1e30", [] { return static_cast<Extended>(truncateDays(1e30L)); },
                  "Invalid floating point operation"},
        ErrorCase{"days_m2pow63_minus_1",
                  [] { return static_cast<Extended>(truncateDays(-9223372036854775809.0L)); },
                  "Invalid floating point operation"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// When nothing fails, the checked helpers must match the plain operators bit for bit.
// kSkippedEntryFactor times 50 is exactly 80 even though the factor lies above 1.6. truncateDays
// truncates toward zero, so -2.9 gives -2, and -2^63 itself is still accepted.
TEST(CheckedArithmetic, RoundsToExtendedLikeThePlainOperators) {
    EXPECT_EQ(checkedDiv(1, 3), 1.0L / 3.0L);
    EXPECT_EQ(checkedAdd(0.1L, 0.2L), 0.1L + 0.2L);
    EXPECT_EQ(checkedMul(kSkippedEntryFactor, 50), 80);  // the skipped-entry boundary
    EXPECT_TRUE(std::signbit(checkedMul(-0.0L, 5)));
    EXPECT_EQ(truncateDays(-2.9L), -2);
    EXPECT_EQ(truncateDays(5.99L), 5);
    EXPECT_EQ(truncateDays(-9223372036854775808.0L), INT64_MIN);
}

// The factor is 1.6 rounded to extended, a little above 1.6: significand
// CCCCCCCCCCCCCCCD, biased exponent 3FFF, sign +.
TEST(SkippedEntryFactor, IsSixteenTenthsRoundedToExtended) {
    // Reads the significand from the first eight bytes and the sign and biased exponent from the
    // next two, which is the x87 extended layout on a little-endian machine.
    uint64_t significand = 0;
    uint16_t signAndExponent = 0;
    std::memcpy(&significand, &kSkippedEntryFactor, 8);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&kSkippedEntryFactor) + 8, 2);
    EXPECT_EQ(significand, 0xCCCCCCCCCCCCCCCDULL);
    EXPECT_EQ(signAndExponent, 0x3FFF);
    EXPECT_TRUE(test::sameBits(kSkippedEntryFactor, test::nearest("1.6")));
}

}  // namespace
}  // namespace tankrel
