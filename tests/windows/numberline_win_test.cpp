// SPDX-License-Identifier: MIT
// The log file's number lines under Windows' C runtime. MinGW's printf rounds
// to nearest whatever the rounding mode, so a conversion built on it would
// round a sixteenth digit of ...4999 up to 5 and then once more, and would
// cut the smallest subnormal one digit wrong. These rows differed when the
// lines were made with printf; the whole table runs with the storage tests.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <limits>
#include <string>

#include "engine/roundingmode.h"
#include "storage/figformat.h"

namespace tankrel {
namespace {

struct LineCase {
    const char* name;
    long double value;
    const char* line;
};

// Expected texts from the exact binary value of each constant.
const LineCase kCases[] = {
    {"SixteenthDigitExactly5", 1000000000000005.0L, " 1.00000000000001E+0015"},
    {"SixteenthDigit4999", 1000000000000005.0L - 0x1p-14L, " 1.00000000000000E+0015"},
    {"FractionSixteenthDigit4999", 123456789012345.5L - 0x1p-17L, " 1.23456789012345E+0014"},
    {"NegativeSixteenthDigit4999", -(1000000000000005.0L - 0x1p-14L), "-1.00000000000000E+0015"},
    {"CarryAtExponent14", 999999999999999.5L, " 1.00000000000000E+0015"},
    {"OneThird", 1.0L / 3.0L, " 3.33333333333333E-0001"},
    {"LargestExtended", LDBL_MAX, " 1.18973149535723E+4932"},
    {"SmallestNormal", LDBL_MIN, " 3.36210314311209E-4932"},
    {"Subnormal1e4940", 1e-4940L, " 9.99999999996053E-4941"},
    {"SmallestSubnormal", std::numeric_limits<long double>::denorm_min(),
     " 3.64519953188247E-4951"},
};

TEST(NumberLineOnWindows, ExactWhateverTheRoundingMode) {
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        RoundingModeScope scope(mode);
        for (const LineCase& c : kCases) {
            EXPECT_EQ(formatNumberLine(c.value), c.line) << c.name << " in mode " << mode;
            EXPECT_EQ(std::fegetround(), mode) << c.name;
        }
    }
}

}  // namespace
}  // namespace tankrel
