// SPDX-License-Identifier: MIT
// The text the log file is written in: number lines, integer lines, the whole
// file.

#include "storage/figformat.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "engine/errors.h"
#include "engine/roundingmode.h"
#include "storage/figreader.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

// One formatting case: the value, the exact text expected for it, and a name that also serves as
// the test name.
struct NumberLineCase {
    const char* name;
    long double value;
    const char* line;
};

// Printing only the name keeps failure messages readable instead of dumping the bytes of a long
// double.
void PrintTo(const NumberLineCase& c, std::ostream* os) { *os << c.name; }

class NumberLine : public ::testing::TestWithParam<NumberLineCase> {};

// Each line is 23 characters: a blank or minus sign, one digit, the point, 14 digits, "E", the
// exponent sign and four exponent digits (1+1+1+14+1+1+4 = 23), so every value in the table, from
// subnormals to LDBL_MAX, fits the fixed width.
TEST_P(NumberLine, IsFifteenDigitsRoundedHalfUp) {
    const NumberLineCase& c = GetParam();
    const std::string line = formatNumberLine(c.value);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 23u);
}

// Expected texts were worked out from the exact binary value of each constant.
const NumberLineCase kNumberLines[] = {
    NumberLineCase{"Fuel18_72", 18.72L, " 1.87200000000000E+0001"},
    NumberLineCase{"Odometer35123", 35123.0L, " 3.51230000000000E+0004"},
    NumberLineCase{"MinusHalf", -0.5L, "-5.00000000000000E-0001"},
    NumberLineCase{"OneThousandth", 0.001L, " 1.00000000000000E-0003"},
    NumberLineCase{"OneThird", 1.0L / 3.0L, " 3.33333333333333E-0001"},
    NumberLineCase{"SixteenthDigit6RoundsUp", 12.3456789012345678L, " 1.23456789012346E+0001"},
    NumberLineCase{"CarryThroughNinesIntoExponent", 9.999999999999999L, " 1.00000000000000E+0001"},
    NumberLineCase{"CarryAtExponent14", 999999999999999.5L, " 1.00000000000000E+0015"},
    NumberLineCase{"NoCarryBelowHalf", 999999999999999.4375L, " 9.99999999999999E+0014"},
    NumberLineCase{"Zero", 0.0L, " 0.00000000000000E+0000"},
    NumberLineCase{"NegativeZero", -0.0L, "-0.00000000000000E+0000"},
    NumberLineCase{"PointOne", 0.1L, " 1.00000000000000E-0001"},
    NumberLineCase{"TenToMinus5", 1e-5L, " 1.00000000000000E-0005"},
    NumberLineCase{"TenToMinus13", 1e-13L, " 1.00000000000000E-0013"},
    NumberLineCase{"TenTo41", 1e41L, " 1.00000000000000E+0041"},
    NumberLineCase{"FifteenDigitsExact", 123456789012345.0L, " 1.23456789012345E+0014"},
    NumberLineCase{"DateWidenedFromDouble", static_cast<long double>(45123.0),
                   " 4.51230000000000E+0004"},
    NumberLineCase{"DoublePointOneWidened", static_cast<long double>(0.1),
                   " 1.00000000000000E-0001"},
    // A sixteenth digit of exactly 5 raises the fifteenth; just below it
    // (…4999938964…, which a 17- or 18-digit text would show as …5000)
    // does not.
    NumberLineCase{"SixteenthDigitExactly5", 1000000000000005.0L, " 1.00000000000001E+0015"},
    NumberLineCase{"SixteenthDigit4999", 1000000000000005.0L - 0x1p-14L, " 1.00000000000000E+0015"},
    NumberLineCase{"NegativeSixteenthDigitExactly5", -1000000000000005.0L,
                   "-1.00000000000001E+0015"},
    NumberLineCase{"FractionSixteenthDigitExactly5", 123456789012345.5L, " 1.23456789012346E+0014"},
    NumberLineCase{"FractionSixteenthDigit4999", 123456789012345.5L - 0x1p-17L,
                   " 1.23456789012345E+0014"},
    NumberLineCase{"Huge1e4931", 1e4931L, " 1.00000000000000E+4931"},
    NumberLineCase{"LargestExtended", LDBL_MAX, " 1.18973149535723E+4932"},
    NumberLineCase{"NegativeLargestExtended", -LDBL_MAX, "-1.18973149535723E+4932"},
    NumberLineCase{"SmallestNormal", LDBL_MIN, " 3.36210314311209E-4932"},
    // 1e-4940 is subnormal: the nearest extended value is 9.99999999996053…e-4941.
    NumberLineCase{"Subnormal1e4940", 1e-4940L, " 9.99999999996053E-4941"},
    NumberLineCase{"SmallestSubnormal", std::numeric_limits<long double>::denorm_min(),
                   " 3.64519953188247E-4951"}};

// Each test is named after its case. gtest accepts only letters, digits and underscores in these
// names, which is why the table's names hold no minus signs or points.
INSTANTIATE_TEST_SUITE_P(Values, NumberLine, ::testing::ValuesIn(kNumberLines),
                         [](const ::testing::TestParamInfo<NumberLineCase>& info) {
                             return info.param.name;
                         });

// mode holds one of the <cfenv> FE_ rounding macros, and name becomes part of the test name.
struct RoundingMode {
    const char* name;
    int mode;
};

void PrintTo(const RoundingMode& m, std::ostream* os) { *os << m.name; }

// Combine crosses all 29 number cases with the three non-default modes, giving 87 tests. The
// default round-to-nearest mode is covered by the NumberLine suite.
class NumberLineInRoundingMode
    : public ::testing::TestWithParam<std::tuple<NumberLineCase, RoundingMode>> {};

// The same text whatever rounding mode the caller left, and that mode is kept.
TEST_P(NumberLineInRoundingMode, IgnoresAndKeepsTheCallersMode) {
    const auto& [c, m] = GetParam();
    // After formatting, the test expects fegetround to report m.mode again, so formatNumberLine
    // must leave the caller's mode as it found it, even if it changes the mode while working.
    RoundingModeScope scope(m.mode);
    const std::string line = formatNumberLine(c.value);
    EXPECT_EQ(std::fegetround(), m.mode);
    EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NumberLineInRoundingMode,
    ::testing::Combine(::testing::ValuesIn(kNumberLines),
                       ::testing::Values(RoundingMode{"upward", FE_UPWARD},
                                         RoundingMode{"downward", FE_DOWNWARD},
                                         RoundingMode{"toward_zero", FE_TOWARDZERO})),
    [](const ::testing::TestParamInfo<std::tuple<NumberLineCase, RoundingMode>>& info) {
        // For example, "Zero_upward".
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Both infinities and a quiet NaN must throw FloatError rather than produce a line.
TEST(NumberLineErrors, InfiniteAndNanValuesAreNotWritten) {
    EXPECT_THROW(formatNumberLine(std::numeric_limits<long double>::infinity()), FloatError);
    EXPECT_THROW(formatNumberLine(-std::numeric_limits<long double>::infinity()), FloatError);
    EXPECT_THROW(formatNumberLine(std::numeric_limits<long double>::quiet_NaN()), FloatError);
}

// The program runs with the user's locale (the window system sets it); the
// file keeps "." all the same.
TEST(NumberLineLocale, DecimalPointIsAlwaysPoint) {
    // The result of setlocale is copied into a std::string because a later setlocale call may
    // overwrite the buffer that the returned pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool found = false;
    // Locale names differ between systems and may not be installed. The first name that setlocale
    // accepts is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            found = true;
            break;
        }
    }
    // The test is skipped rather than failed when no comma locale is available, so it cannot pass
    // vacuously.
    if (!found) GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::string line = formatNumberLine(18.72L);
    // The saved locale is restored before the check, so the tests that follow run in the original
    // locale whatever this check reports.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(line, " 1.87200000000000E+0001");
}

struct IntegerLineCase {
    const char* name;
    int32_t value;
    const char* line;
};

// Integer cases print their value rather than their name.
void PrintTo(const IntegerLineCase& c, std::ostream* os) { *os << c.value; }

class IntegerLine : public ::testing::TestWithParam<IntegerLineCase> {};

TEST_P(IntegerLine, IsPlainSignedDecimal) {
    EXPECT_EQ(formatIntegerLine(GetParam().value), GetParam().line);
}

// Names spell a minus as "m" to stay valid test names. The minimum is written as -2147483647 - 1
// because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Values, IntegerLine,
    ::testing::Values(IntegerLineCase{"0", 0, "0"}, IntegerLineCase{"10", 10, "10"},
                      IntegerLineCase{"1", 1, "1"}, IntegerLineCase{"m1280", -1280, "-1280"},
                      IntegerLineCase{"m2147483648", -2147483647 - 1, "-2147483648"},
                      IntegerLineCase{"2147483647", 2147483647, "2147483647"}),
    [](const ::testing::TestParamInfo<IntegerLineCase>& info) {
        return std::string(info.param.name);
    });

// The size is checked with ASSERT first, so a wrong fixture stops the test before the byte
// comparison. The size 636 comes from three short lines ("10", "10", "1", each with CRLF: 4+4+3)
// plus 25 lines of 23 characters and CRLF (25×25).
TEST(FigFileContents, ExampleSetupFileIsExact) {
    const std::string expected = test::exampleFileBytes();
    ASSERT_EQ(expected.size(), 636u);
    const std::string written = figFileContents(test::exampleLog(), 10, 10);
    EXPECT_EQ(written.size(), 636u);
    EXPECT_EQ(written, expected);
}

// Lines 1 and 2 come from the window, not from SavedTop/SavedLeft.
TEST(FigFileContents, WindowEdgesComeFromTheArguments) {
    // SavedTop and SavedLeft get values that no argument uses, so a writer that read them would
    // show 111 or 222 in the output.
    LogState s = test::exampleLog();
    s.SavedTop = 111;
    s.SavedLeft = 222;
    const std::string written = figFileContents(s, -5, -1280);
    // The first 12 bytes are "-5\r\n" (4), "-1280\r\n" (7) and the first character of the example
    // log's EntryCount line, which is 1.
    EXPECT_EQ(written.substr(0, 12), "-5\r\n-1280\r\n1");
}

TEST(FigFileContents, SlotsStandInFileOrder) {
    // Every slot gets a distinct value (count 7, dates 40001 to 40005, numbers 1 to 20), so any
    // two slots written in swapped order change the text.
    LogState s;
    s.EntryCount = 7;
    for (size_t i = 0; i < kDateSlots.size(); ++i) s.*kDateSlots[i] = 40001.0 + i;
    for (size_t i = 0; i < kNumberSlots.size(); ++i) s.*kNumberSlots[i] = 1.0L + i;
    const std::string written = figFileContents(s, 3, 4);

    std::string expected = "3\r\n4\r\n7\r\n";
    const char* const dates[] = {"1", "2", "3", "4", "5"};
    // The date 40001+i is 4.000(i+1)×10^4, so its 14 fraction digits are "000", the digit, and ten
    // zeros.
    for (const char* d : dates) expected += std::string(" 4.000") + d + "0000000000E+0004\r\n";
    // A number k below 10 has exponent 0. For example, 15 becomes " 1.50000000000000E+0001": its
    // second digit followed by 13 zeros.
    for (int k = 1; k <= 20; ++k) {
        expected += k < 10 ? " " + std::to_string(k) + ".00000000000000E+0000\r\n"
                           : " " + std::to_string(k / 10) + "." + std::to_string(k % 10) +
                                 "0000000000000E+0001\r\n";
    }
    EXPECT_EQ(written, expected);
}

// A date next to the largest double must not be written as a text that
// rounds past the double range: the file would no longer read back.
TEST(DateLine, StaysWithinTheDoubleRange) {
    // At DBL_MAX the number line rounds half-up to …232, which lies above the largest double. The
    // date line gives …231 there, yet still rounds up to …346 for 1.23456789012345678e300.
    const double largest = std::numeric_limits<double>::max();  // 1.7976931348623157e308
    EXPECT_EQ(formatNumberLine(largest), " 1.79769313486232E+0308");
    EXPECT_EQ(formatDateLine(largest), " 1.79769313486231E+0308");
    EXPECT_EQ(formatDateLine(-largest), "-1.79769313486231E+0308");
    EXPECT_EQ(formatDateLine(45123), " 4.51230000000000E+0004");
    EXPECT_EQ(formatDateLine(1.23456789012345678e300), " 1.23456789012346E+0300");

    LogState s = test::exampleLog();
    s.FillDate2 = largest;
    s.StartDate = -largest;
    // The file is read back and written again to prove that the date text parses within the double
    // range and reproduces the same bytes.
    const std::string written = figFileContents(s, 10, 10);
    LogState back;
    parseFigBytes(written, back);
    EXPECT_EQ(figFileContents(back, 10, 10), written);
    EXPECT_LE(back.FillDate2, largest);
    EXPECT_GT(back.FillDate2, 1.7976931348623e308);
}

}  // namespace
}  // namespace tankrel
