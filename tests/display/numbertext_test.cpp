// SPDX-License-Identifier: MIT
#include "display/numbertext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "engine/errors.h"
#include "tests/support/extendedvalues.h"

namespace tankrel {
namespace {

// The extended value nearest to a decimal text, as a slot holds it.
using test::nearest;

std::string fieldText(const char* decimal, int places, char separator = '.') {
    return GeneralNumberText(RoundToPlaces(nearest(decimal), places), separator);
}

std::string rowName(const char* decimal, int places, char separator) {
    std::string name;
    for (const char* c = decimal; *c != '\0'; ++c) {
        if (*c == '-') {
            name += "minus";
        } else if (*c == '.') {
            name += '_';
        } else {
            name += *c;
        }
    }
    name += "_at_" + std::to_string(places);
    if (separator != '.') name += "_comma";
    return name;
}

// ---------------------------------------------------------------------------
// The text a field shows for a value held in its slot.

struct FieldCase {
    const char* held;
    int places;
    char separator;
    const char* text;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.held << " at " << c.places << " with '" << c.separator << "'";
}

class FieldTextTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextTest, ShowsTheExactText) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(fieldText(c.held, c.places, c.separator), c.text);
}

const FieldCase kFieldCases[] = {
    {"18.72", 2, '.', "18.72"},
    // Halves are decided by the binary value of the double and by the factor.
    {"2.345", 2, '.', "2.35"},
    {"2.355", 2, '.', "2.35"},
    {"2.675", 2, '.', "2.67"},
    {"0.375", 2, '.', "0.37"},
    {"18.725", 2, '.', "18.73"},
    {"3", 2, '.', "3"},
    {"2.5", 2, '.', "2.5"},
    {"0.004", 2, '.', "0"},
    {"0.005", 2, '.', "0"},
    {"0.05", 1, '.', "0"},
    {"0.006", 2, '.', "0.01"},
    {"0.45", 1, '.', "0.4"},
    {"23.45", 1, '.', "23.4"},
    {"23.55", 1, '.', "23.5"},
    {"35123", 1, '.', "35123"},
    {"123456.75", 1, '.', "123456.7"},
    {"999999.96", 1, '.', "1000000"},
    {"2.5", 0, '.', "2"},
    {"3.5", 0, '.', "4"},
    {"1234.5", 0, '.', "1234"},
    {"4164.6", 0, '.', "4165"},
    {"0", 0, '.', "0"},
    {"0", 1, '.', "0"},
    {"0", 2, '.', "0"},
    {"-0", 0, '.', "0"},
    {"-0", 1, '.', "0"},
    {"-0", 2, '.', "0"},
    {"-5.25", 1, '.', "-5.2"},
    {"123456789012345.6", 1, '.', "123456789012346"},
    {"1e15", 0, '.', "1E15"},
    // Negative values mirror the positive ones.
    {"-2.345", 2, '.', "-2.35"},
    {"-2.675", 2, '.', "-2.67"},
    {"-0.375", 2, '.', "-0.37"},
    {"-0.004", 2, '.', "0"},
    {"-0.006", 2, '.', "-0.01"},
    {"-2.5", 0, '.', "-2"},
    {"-3.5", 0, '.', "-4"},
    {"-999999.96", 1, '.', "-1000000"},
    {"-1e15", 0, '.', "-1E15"},
    // The largest magnitudes inside the 64-bit limit.
    {"9.2e17", 0, '.', "9.2E17"},
    {"9.2e16", 1, '.', "9.2E16"},
    {"9.2e15", 2, '.', "9.2E15"},
    {"-9223372036854775808", 0, '.', "-9.22337203685478E18"},
    {"9223372036854774784", 0, '.', "9.22337203685477E18"},
    // The regional decimal symbol.
    {"18.72", 2, ',', "18,72"},
    {"123456.75", 1, ',', "123456,7"},
    {"35123", 1, ',', "35123"},
    {"3", 2, ',', "3"},
    {"1e15", 0, ',', "1E15"},
    {"-5.25", 1, ',', "-5,2"},
    {"0.006", 2, ',', "0,01"},
    {"123456789012345678", 0, ',', "1,23456789012346E17"},
};

INSTANTIATE_TEST_SUITE_P(Rows, FieldTextTest, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                             return rowName(info.param.held, info.param.places,
                                            info.param.separator);
                         });

// ---------------------------------------------------------------------------
// RoundToPlaces on its own.

// The factors: the doubles nearest to 1/10 and 1/100, both slightly above.
constexpr double kTenth = 0x1.999999999999ap-4;
constexpr double kHundredth = 0x1.47ae147ae147bp-7;
static_assert(kTenth == 0.1000000000000000055511151231257827021181583404541015625);
static_assert(kHundredth == 0.01000000000000000020816681711721685132943093776702880859375);

struct RoundCase {
    const char* name;
    Extended x;
    int places;
    double result;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class RoundToPlacesTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToPlacesTest, GivesTheExactDouble) {
    const RoundCase& c = GetParam();
    const double r = RoundToPlaces(c.x, c.places);
    EXPECT_EQ(r, c.result) << std::hexfloat << r << " expected " << c.result;
    EXPECT_EQ(std::signbit(r), std::signbit(c.result));
}

const RoundCase kRoundCases[] = {
    // x = factor / 2 gives a quotient of exactly one half only with the double
    // factor itself; the half goes to the even neighbour 0. One step above, 1.
    {"half_tenth_to_even", 0x1.999999999999ap-5L, 1, 0.0},
    {"above_half_tenth", 0x1.999999999999bp-5L, 1, kTenth},
    {"half_hundredth_to_even", 0x1.47ae147ae147bp-8L, 2, 0.0},
    {"above_half_hundredth", 0x1.47ae147ae147cp-8L, 2, kHundredth},
    {"tenth", kTenth, 1, kTenth},
    {"hundredth", kHundredth, 2, kHundredth},
    // The product n * f is formed in extended, then stored as a double.
    {"three_tenths", 0.3L, 1, 0x1.3333333333334p-2},
    {"seven_hundredths", 0.07L, 2, 0x1.1eb851eb851ecp-4},
    // Two roundings (to extended, then to double) differ here from the single
    // rounding of a double product.
    {"n_6139_at_1", 613.9L, 1, 0x1.32f3333333334p+9},
    {"n_6835_at_2", 68.35L, 2, 0x1.1166666666666p+6},
    // The value is first narrowed to double: this extended value lies just
    // above 2.5 but its double is 2.5 itself, a tie that goes to 2.
    {"narrowed_first", 2.5L + 0x1p-60L, 0, 2.0},
    {"half_to_even_0", 0.5L, 0, 0.0},
    {"minus_half_to_even_0", -0.5L, 0, 0.0},
    // n = 0 gives +0 whatever the sign of the value.
    {"minus_small_gives_plus_zero", -0.004L, 2, 0.0},
    {"minus_zero_gives_plus_zero", -0.0L, 1, 0.0},
    {"largest_double_below_2_63", 0x1.fffffffffffffp62L, 0, 0x1.fffffffffffffp62},
    {"minus_2_63", -0x1p63L, 0, -0x1p63},
    {"tiny_to_zero", LDBL_TRUE_MIN, 2, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoundToPlacesTest, ::testing::ValuesIn(kRoundCases),
                         [](const ::testing::TestParamInfo<RoundCase>& info) {
                             return std::string(info.param.name);
                         });

struct FailCase {
    const char* name;
    Extended x;
    int places;
    FloatError::Kind kind;
    const char* text;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class RoundToPlacesFailureTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(RoundToPlacesFailureTest, ThrowsWithTheExactText) {
    const FailCase& c = GetParam();
    try {
        RoundToPlaces(c.x, c.places);
        FAIL() << "no error";
    } catch (const FloatError& e) {
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_STREQ(e.what(), c.text);
    }
}

const FailCase kFailCases[] = {
    // n must fit a signed 64-bit integer.
    {"e18_at_1", 1e18L, 1, FloatError::Kind::Invalid, "Invalid floating point operation"},
    {"minus_e18_at_1", -1e18L, 1, FloatError::Kind::Invalid, "Invalid floating point operation"},
    {"9_3e16_at_2", 9.3e16L, 2, FloatError::Kind::Invalid, "Invalid floating point operation"},
    {"2_63_at_0", 0x1p63L, 0, FloatError::Kind::Invalid, "Invalid floating point operation"},
    {"e19_at_0", 1e19L, 0, FloatError::Kind::Invalid, "Invalid floating point operation"},
    {"largest_double_at_2", DBL_MAX, 2, FloatError::Kind::Invalid,
     "Invalid floating point operation"},
    // Beyond the double range the narrowing itself fails.
    {"e309_at_0", 1e309L, 0, FloatError::Kind::Overflow, "Floating point overflow"},
    {"minus_largest_extended_at_2", -LDBL_MAX, 2, FloatError::Kind::Overflow,
     "Floating point overflow"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoundToPlacesFailureTest, ::testing::ValuesIn(kFailCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// GeneralNumberText on its own: any finite extended value.

struct TextCase {
    const char* name;
    Extended v;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class GeneralNumberTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(GeneralNumberTextTest, WritesTheExactText) {
    const TextCase& c = GetParam();
    EXPECT_EQ(GeneralNumberText(c.v, '.'), c.text);
}

const TextCase kTextCases[] = {
    {"zero", 0.0L, "0"},
    {"minus_zero", -0.0L, "0"},
    {"one", 1.0L, "1"},
    {"ten", 10.0L, "10"},
    {"tenth", 0.1L, "0.1"},
    // Plain form from X = -3 (0.0001 = 0.1E-3) to X = 15.
    {"e_minus_3", nearest("0.001"), "0.001"},
    {"e_minus_4", nearest("0.0001"), "0.0001"},
    {"digits_at_x_minus_3", nearest("0.00012345"), "0.00012345"},
    {"e_minus_5", nearest("0.00001"), "1E-5"},
    {"digits_at_x_minus_4", nearest("0.000012345"), "1.2345E-5"},
    {"fifteen_nines", nearest("999999999999999"), "999999999999999"},
    {"e14", nearest("1e14"), "100000000000000"},
    {"e15", nearest("1e15"), "1E15"},
    {"sixteen_digits", nearest("1234567890123456"), "1.23456789012346E15"},
    {"eighteen_digits", nearest("123456789012345678"), "1.23456789012346E17"},
    {"minus_eighteen_digits", nearest("-123456789012345678"), "-1.23456789012346E17"},
    {"minus_small", nearest("-0.001"), "-0.001"},
    {"fraction_beyond_15", nearest("0.123456789012345678"), "0.123456789012346"},
    // A carry through the nines out of the first digit.
    {"carry_to_ten", nearest("9.9999999999999999"), "10"},
    {"carry_to_one", nearest("0.99999999999999999"), "1"},
    {"carry_to_e15", nearest("999999999999999.5"), "1E15"},
    {"carry_to_e_minus_3", nearest("0.000999999999999999999"), "0.001"},
    {"carry_to_e_minus_4", nearest("0.0000999999999999999999"), "0.0001"},
    {"fifteenth_digit_rounds_up", nearest("1.000000000000005"), "1.00000000000001"},
    {"sixteenth_digit_4", nearest("9.999999999999994"), "9.99999999999999"},
    // Rounded first at the 18th digit, then at the 16th: ...4999 becomes ...500
    // and then rounds up.
    {"rounded_twice", nearest("1.0000000000000049999"), "1.00000000000001"},
    {"below_rounded_twice", nearest("1.000000000000004994"), "1"},
    // The ends of the extended and double ranges.
    {"largest_extended", LDBL_MAX, "1.18973149535723E4932"},
    {"minus_largest_extended", -LDBL_MAX, "-1.18973149535723E4932"},
    {"smallest_normal_extended", LDBL_MIN, "3.36210314311209E-4932"},
    {"smallest_subnormal_extended", LDBL_TRUE_MIN, "3.64519953188247E-4951"},
    {"minus_smallest_subnormal_extended", -LDBL_TRUE_MIN, "-3.64519953188247E-4951"},
    {"largest_double", DBL_MAX, "1.79769313486232E308"},
    {"smallest_normal_double", DBL_MIN, "2.2250738585072E-308"},
    {"smallest_subnormal_double", DBL_TRUE_MIN, "4.94065645841247E-324"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GeneralNumberTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GeneralNumberTextSeparator, IsUsedOnlyBetweenDigits) {
    EXPECT_EQ(GeneralNumberText(nearest("0.00012345"), ','), "0,00012345");
    EXPECT_EQ(GeneralNumberText(nearest("-1.5e-7"), ','), "-1,5E-7");
    EXPECT_EQ(GeneralNumberText(nearest("12345.25"), '#'), "12345#25");
    EXPECT_EQ(GeneralNumberText(nearest("1e20"), ','), "1E20");
    EXPECT_EQ(GeneralNumberText(nearest("1000"), ','), "1000");
}

// Over the whole normal range (subnormals hold too few bits to be near 10^k).
TEST(GeneralNumberTextPowers, EveryPowerOfTenIsOneDigit) {
    for (int k = -4931; k <= 4932; ++k) {
        const std::string decimal = "1e" + std::to_string(k);
        std::string expected;
        if (k < -4 || k >= 15) {
            expected = "1E" + std::to_string(k);
        } else if (k >= 0) {
            expected = "1" + std::string(k, '0');
        } else {
            expected = "0." + std::string(-k - 1, '0') + "1";
        }
        ASSERT_EQ(GeneralNumberText(nearest(decimal.c_str()), '.'), expected) << decimal;
    }
}

TEST(GeneralNumberTextRejects, ValuesThatAreNotNumbers) {
    for (Extended v :
         {std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
          std::numeric_limits<Extended>::quiet_NaN()}) {
        try {
            GeneralNumberText(v, '.');
            FAIL() << "no error for " << static_cast<double>(v);
        } catch (const FloatError& e) {
            EXPECT_EQ(e.kind(), FloatError::Kind::Invalid);
        }
    }
}

// ---------------------------------------------------------------------------
// Many values against glibc's correctly rounded decimal conversion.

// A text read back as its sign, significant digits (no leading or trailing
// zeros) and X with value = 0.digits * 10^X; also checks the layout rules.
struct ReadBack {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

::testing::AssertionResult readBack(const std::string& text, char sep, ReadBack* out) {
    std::string rest = text;
    out->negative = !rest.empty() && rest[0] == '-';
    if (out->negative) rest.erase(0, 1);

    int tenPower = 0;
    const size_t e = rest.find('E');
    const bool exponentForm = e != std::string::npos;
    if (exponentForm) {
        const std::string power = rest.substr(e + 1);
        if (power.empty() || power[0] == '+' || (power[0] == '0') ||
            (power[0] == '-' && (power.size() < 2 || power[1] == '0'))) {
            return ::testing::AssertionFailure() << "bad exponent in " << text;
        }
        tenPower = std::stoi(power);
        rest.erase(e);
    }
    const size_t s = rest.find(sep);
    const std::string whole = rest.substr(0, s);
    const std::string fraction = s == std::string::npos ? "" : rest.substr(s + 1);
    if (s != std::string::npos && (fraction.empty() || fraction.back() == '0')) {
        return ::testing::AssertionFailure() << "trailing zero or bare separator in " << text;
    }
    if (whole.empty() || (whole.size() > 1 && whole[0] == '0')) {
        return ::testing::AssertionFailure() << "bad whole part in " << text;
    }
    if (exponentForm && (whole.size() != 1 || whole == "0")) {
        return ::testing::AssertionFailure() << "bad mantissa in " << text;
    }
    std::string all = whole + fraction;
    if (all.find_first_not_of("0123456789") != std::string::npos) {
        return ::testing::AssertionFailure() << "stray character in " << text;
    }
    const size_t firstNonZero = all.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        return ::testing::AssertionFailure() << "no significant digit in " << text;
    }
    out->exponent = static_cast<int>(whole.size()) + tenPower - static_cast<int>(firstNonZero);
    all.erase(0, firstNonZero);
    while (all.back() == '0') all.pop_back();
    out->digits = all;

    const bool plainRange = out->exponent >= -3 && out->exponent <= 15;
    if (plainRange == exponentForm) {
        return ::testing::AssertionFailure()
               << "wrong layout for X=" << out->exponent << ": " << text;
    }
    return ::testing::AssertionSuccess();
}

// Compares the text of v with v rounded correctly to 15 significant digits.
// Returns false (and checks nothing) when the 16th to 18th digits lie so near
// the rounding boundary that the 18-digit intermediate may decide differently.
bool checkAgainstGlibc(Extended v, char sep) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(v));
    // d.ddddddddddddddddde[+-]x
    std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 17);
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
    const int tail = std::stoi(digits.substr(15));
    if (tail >= 495 && tail <= 505) return false;

    digits.resize(15);
    if (tail > 500) {
        int i = 14;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i < 0) {
            digits = "1" + digits.substr(0, 14);
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    while (digits.back() == '0') digits.pop_back();

    const std::string text = GeneralNumberText(v, sep);
    ReadBack back;
    EXPECT_TRUE(readBack(text, sep, &back));
    EXPECT_EQ(back.negative, std::signbit(v)) << text;
    EXPECT_EQ(back.digits, digits) << text << " for " << buffer;
    EXPECT_EQ(back.exponent, exponent) << text << " for " << buffer;
    return true;
}

TEST(GeneralNumberTextRandom, DoublesMatchCorrectRounding) {
    std::mt19937_64 rng(20240611);
    int checked = 0;
    for (int i = 0; i < 200000 && !::testing::Test::HasFailure(); ++i) {
        const uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d) || d == 0) continue;
        if (checkAgainstGlibc(d, i % 2 == 0 ? '.' : ',')) ++checked;
    }
    EXPECT_GT(checked, 150000);
}

TEST(GeneralNumberTextRandom, ExtendedValuesMatchCorrectRounding) {
    std::mt19937_64 rng(71);
    std::uniform_int_distribution<int> exponents(LDBL_MIN_EXP - 64, LDBL_MAX_EXP - 1);
    int checked = 0;
    for (int i = 0; i < 100000 && !::testing::Test::HasFailure(); ++i) {
        // A full 64-bit significand in [0.5, 1), placed anywhere in the range,
        // subnormals included (ldexp rounds those to the bits they keep).
        const uint64_t significand = rng() | (uint64_t{1} << 63);
        Extended v = std::ldexp(static_cast<Extended>(significand), -64);
        v = std::ldexp(v, exponents(rng));
        if (rng() & 1) v = -v;
        if (v == 0) continue;
        if (checkAgainstGlibc(v, '.')) ++checked;
    }
    EXPECT_GT(checked, 90000);
}

// Decimal values of few digits, as typed amounts become, over the plain range.
TEST(GeneralNumberTextRandom, ShortDecimalsReadBackExactly) {
    std::mt19937_64 rng(5);
    for (int i = 0; i < 50000 && !::testing::Test::HasFailure(); ++i) {
        const uint64_t mantissa = rng() % 1'000'000'000'000'000ULL;  // up to 15 digits
        const int shift = static_cast<int>(rng() % 20) - 19;
        const std::string decimal = std::to_string(mantissa) + "e" + std::to_string(shift);
        const Extended v = nearest(decimal.c_str());
        if (v == 0) continue;
        ReadBack back;
        const std::string text = GeneralNumberText(v, '.');
        ASSERT_TRUE(readBack(text, '.', &back));
        std::string digits = std::to_string(mantissa);
        const int exponent = static_cast<int>(digits.size()) + shift;
        while (digits.back() == '0') digits.pop_back();
        EXPECT_EQ(back.digits, digits) << decimal << " -> " << text;
        EXPECT_EQ(back.exponent, exponent) << decimal << " -> " << text;
    }
}

}  // namespace
}  // namespace tankrel
