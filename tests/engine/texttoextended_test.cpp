// SPDX-License-Identifier: MIT
#include "engine/texttoextended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tests/support/extendedvalues.h"
#include "tests/support/testnames.h"

namespace tankrel {
namespace {

using test::nameOf;
using test::nearest;
using test::sameBits;

struct AcceptedCase {
    const char* text;
    const char* expected;  // decimal text of the value, read by strtold
};

// Makes a failing case show its input text instead of gtest's raw byte dump.
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Accepted : public ::testing::TestWithParam<AcceptedCase> {};

// Acceptance means errorPos 0 and no range flag. Comparing bits also tells -0 from 0.
TEST_P(Accepted, GivesTheNearestExtendedValue) {
    const TextNumber r = TextToExtended(GetParam().text);
    EXPECT_EQ(r.errorPos, 0);
    EXPECT_FALSE(r.outOfRange);
    EXPECT_TRUE(sameBits(r.value, nearest(GetParam().expected)))
        << "got " << static_cast<double>(r.value);
}

// A lone ".", "E5" and leading spaces are accepted as shown, "-0" keeps its sign, and a zero
// mantissa with a huge exponent is plain 0 rather than out of range.
INSTANTIATE_TEST_SUITE_P(
    Texts, Accepted,
    ::testing::Values(AcceptedCase{"18.72", "18.72"}, AcceptedCase{"+3", "3"},
                      AcceptedCase{".5", "0.5"}, AcceptedCase{"5.", "5"},
                      AcceptedCase{"1e3", "1000"}, AcceptedCase{"1.5E-2", "0.015"},
                      AcceptedCase{"  7", "7"}, AcceptedCase{".", "0"}, AcceptedCase{"E5", "0"},
                      AcceptedCase{"-0", "-0"}, AcceptedCase{"-12.25e+1", "-122.5"},
                      AcceptedCase{"0000035123", "35123"},
                      AcceptedCase{"9999999999999999999", "9999999999999999999"},
                      AcceptedCase{"0.1", "0.1"}, AcceptedCase{"1e27", "1e27"},
                      AcceptedCase{"1e-27", "1e-27"}, AcceptedCase{"0e99999999999999999999", "0"}),
    [](const auto& info) { return nameOf(info.param.text, info.index); });

struct RejectedCase {
    const char* text;
    int32_t position;
    // The position is 1-based and, for empty or all-space text, one past the end. The value
    // ignores the point and any exponent: "12.5x" fails at 5 with 125.
    const char* value;  // the digits read before the failure, unscaled
};

void PrintTo(const RejectedCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Rejected : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(Rejected, ReportsThePositionAndTheDigitsReadSoFar) {
    const TextNumber r = TextToExtended(GetParam().text);
    EXPECT_EQ(r.errorPos, GetParam().position);
    EXPECT_FALSE(r.accepted());
    EXPECT_TRUE(sameBits(r.value, nearest(GetParam().value)))
        << "got " << static_cast<double>(r.value);
}

// Spaces are skipped only before the number: "7 " fails at 2 and a tab fails at 1. In "1e5 " the
// exponent is never applied, so the value stays 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, Rejected,
    ::testing::Values(
        RejectedCase{"", 1, "0"}, RejectedCase{"   ", 4, "0"}, RejectedCase{"+", 2, "0"},
        RejectedCase{"  -", 4, "0"}, RejectedCase{"7 ", 2, "7"}, RejectedCase{"18,72", 3, "18"},
        RejectedCase{"1.2.3", 4, "12"}, RejectedCase{"- 5", 2, "0"}, RejectedCase{"1e", 3, "1"},
        RejectedCase{"1e+", 4, "1"}, RejectedCase{"1e+x", 4, "1"}, RejectedCase{"abc", 1, "0"},
        RejectedCase{"12x", 3, "12"}, RejectedCase{"12.5x", 5, "125"}, RejectedCase{"\t5", 1, "0"},
        RejectedCase{"-12.5x", 6, "125"}, RejectedCase{"1e5 ", 4, "1"}, RejectedCase{"inf", 1, "0"},
        RejectedCase{"nan", 1, "0"}, RejectedCase{"0x10", 2, "0"}, RejectedCase{"1_000", 2, "1"},
        RejectedCase{"++1", 2, "0"}),
    [](const auto& info) { return nameOf(info.param.text, info.index); });

// A digit run too long for the format, which overflows before any scaling.
const std::string kNines5000(5000, '9');

// The name serves as the test name because a text can be 5000 characters long.
struct OutOfRangeCase {
    const char* name;
    std::string text;
    int32_t position;
};

void PrintTo(const OutOfRangeCase& c, std::ostream* os) { *os << c.name; }

class OutOfRange : public ::testing::TestWithParam<OutOfRangeCase> {};

// A well-formed text beyond the format is flagged with errorPos 0 and still gets a finite value.
TEST_P(OutOfRange, IsReportedAndNeverInfinite) {
    const TextNumber r = TextToExtended(GetParam().text);
    EXPECT_EQ(r.errorPos, GetParam().position);
    EXPECT_TRUE(r.outOfRange);
    EXPECT_FALSE(r.accepted());
    EXPECT_TRUE(std::isfinite(r.value));
}

// "99e4931" is 9.9e4932, above the largest value that the 1.18e4932 test below keeps finite. Five
// thousand nines overflow before e-4990 can scale them back. A trailing x adds a syntax error at
// position 5001 on top of the range flag.
INSTANTIATE_TEST_SUITE_P(
    Texts, OutOfRange,
    ::testing::Values(OutOfRangeCase{"1e4933", "1e4933", 0},
                      OutOfRangeCase{"m1e5000", "-1e5000", 0},
                      OutOfRangeCase{"1e99999999999999999999", "1e99999999999999999999", 0},
                      OutOfRangeCase{"99e4931", "99e4931", 0},
                      OutOfRangeCase{"nines5000", kNines5000, 0},
                      OutOfRangeCase{"nines5000em4990", kNines5000 + "e-4990", 0},
                      OutOfRangeCase{"nines5000x", kNines5000 + "x", 5001}),
    [](const ::testing::TestParamInfo<OutOfRangeCase>& info) {
        return std::string(info.param.name);
    });

struct UnderflowCase {
    const char* text;
    bool negative;
};

void PrintTo(const UnderflowCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Underflow : public ::testing::TestWithParam<UnderflowCase> {};

// Underflow is not an error: the text is accepted and the zero keeps the text's sign.
TEST_P(Underflow, IsSimplyZeroOfTheTextsSign) {
    const TextNumber r = TextToExtended(GetParam().text);
    EXPECT_TRUE(r.accepted());
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(std::signbit(r.value), GetParam().negative);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Underflow,
    ::testing::Values(UnderflowCase{"1e-5000", false}, UnderflowCase{"-1e-5000", true},
                      UnderflowCase{"-1e-99999999999", true}, UnderflowCase{"1e-4952", false}),
    [](const ::testing::TestParamInfo<UnderflowCase>& info) { return nameOf(info.param.text); });

// The smallest subnormals are kept.
TEST(TextToExtended, TheSmallestSubnormalsAreKept) {
    // 4e-4951 sits just above the smallest subnormal, while 1e-4952 above is below it and becomes
    // zero.
    const TextNumber tiny = TextToExtended("4e-4951");
    EXPECT_TRUE(tiny.accepted());
    EXPECT_GT(tiny.value, 0);
}

TEST(TextToExtended, TheLargestDecimalsStayFinite) {
    const TextNumber r = TextToExtended("1.18e4932");
    EXPECT_TRUE(r.accepted());
    EXPECT_TRUE(std::isfinite(r.value));
    // A ratio within 1e-15 is checked instead of exact bits at the top of the range.
    EXPECT_NEAR(static_cast<double>(r.value / nearest("1e4932")), 1.18, 1e-15);
}

// For at most 19 digits and a decimal shift within +-27 the rule is exact:
// it must agree with glibc's correctly rounded strtold on every such text.
TEST(TextToExtended, AgreesWithStrtoldWithinTheExactRange) {
    // The fixed seed makes every run draw the same 200000 texts.
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<int> digitCount(1, 19);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> shift(-27, 27);
    int mismatches = 0;
    for (int n = 0; n < 200000; ++n) {
        const int digits = digitCount(random);
        std::string mantissa;
        for (int k = 0; k < digits; ++k) mantissa += static_cast<char>('0' + digit(random));
        // Put the point anywhere (or nowhere) and an exponent that keeps the
        // whole shift x - f within +-27.
        const int pointAt = std::uniform_int_distribution<int>(0, digits)(random);
        // Exponent plus digits after the point keeps the value at the integer mantissa times
        // 10^totalShift. For "12.345e-1", fraction is 3, so totalShift is -4 and 12345e-4 gives
        // 1.2345.
        const int fraction = digits - pointAt;
        const int totalShift = shift(random);
        const int exponent = totalShift + fraction;
        std::string text = mantissa.substr(0, pointAt) + "." + mantissa.substr(pointAt);
        if (n % 3 == 0) text = "-" + text;
        text += "e" + std::to_string(exponent);
        const TextNumber r = TextToExtended(text);
        ASSERT_TRUE(r.accepted()) << text;
        if (!sameBits(r.value, std::strtold(text.c_str(), nullptr))) {
            ++mismatches;
            ADD_FAILURE() << text;
            // Reporting stops after six mismatches to keep the output short.
            if (mismatches > 5) return;
        }
    }
}

TEST(ScaleByPowerOfTen, UsesTheCorrectlyRoundedTableEntries) {
    // The result is x times 10^n: large powers must match the correctly rounded constants, and -31
    // must match 1 divided by the rounded 1e31. Beyond the range the result is inf or 0, and n of
    // 0 leaves x unchanged.
    EXPECT_TRUE(sameBits(scaleByPowerOfTen(1, 4608), nearest("1e4608")));
    EXPECT_TRUE(sameBits(scaleByPowerOfTen(1, 480), nearest("1e480")));
    EXPECT_TRUE(sameBits(scaleByPowerOfTen(1, -31), 1 / nearest("1e31")));
    EXPECT_TRUE(std::isinf(scaleByPowerOfTen(1, 10000)));
    EXPECT_EQ(scaleByPowerOfTen(1, -10000), 0);
    EXPECT_EQ(scaleByPowerOfTen(7, 0), 7);
}

}  // namespace
}  // namespace tankrel
