// SPDX-License-Identifier: MIT
// Reading the bytes of a log file: tokens, line ends, the end of the file,
// the integer rule, number tokens and what a failure leaves in the log.

#include "storage/figreader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "storage/figformat.h"
#include "storage/fileerror.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

using Values = std::array<long double, 28>;

// These are the three results that checkParse can expect from a parse: success, error 106, or a
// floating-point overflow.
enum class Outcome { Ok, InvalidNumeric, Overflow };

// A well-formed file: 120, -1280, 3, dates 45120 to 45124, numbers 1.5 to 20.5.
std::vector<std::string> standardLines() {
    // There are 28 lines: the two window edges, the entry count, five dates and twenty numbers, in
    // the order the slots are written.
    std::vector<std::string> lines = {"120", "-1280", "3"};
    for (int d = 45120; d <= 45124; ++d) lines.push_back(std::to_string(d));
    for (int k = 1; k <= 20; ++k) lines.push_back(std::to_string(k) + ".5");
    return lines;
}

// These values parallel standardLines. Each k + 0.5 is exact in binary, so reads can be compared
// exactly.
std::vector<long double> standardValues() {
    std::vector<long double> values = {120, -1280, 3};
    for (int d = 45120; d <= 45124; ++d) values.push_back(d);
    for (int k = 1; k <= 20; ++k) values.push_back(k + 0.5L);
    return values;
}

// The first n standard lines, each followed by `end`.
std::string standardText(size_t n, const std::string& end = "\r\n") {
    std::string text;
    const std::vector<std::string> lines = standardLines();
    // n may not exceed 28, because lines has no more entries to index.
    for (size_t i = 0; i < n; ++i) text += lines[i] + end;
    return text;
}

std::vector<long double> standardPrefix(size_t n) {
    std::vector<long double> values = standardValues();
    // resize keeps the values of the first n lines only.
    values.resize(n);
    return values;
}

// a is taken by value, so the caller's vector is left unchanged. The result appends b after a, for
// example a standard prefix followed by the values of the lines that come after it.
std::vector<long double> operator+(std::vector<long double> a, const std::vector<long double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A log whose every slot differs from anything a file gives, to see which
// slots a read changed.
LogState sentinelLog() {
    // The sentinel values are 1001 to 1003, dates 1004 to 1008 and numbers 1009.25 to 1028.25.
    // None of these equal a value the test files produce, so any slot the reader wrote shows up.
    LogState s;
    s.SavedTop = 1001;
    s.SavedLeft = 1002;
    s.EntryCount = 1003;
    for (size_t i = 0; i < kDateSlots.size(); ++i) s.*kDateSlots[i] = 1004.0 + i;
    for (size_t i = 0; i < kNumberSlots.size(); ++i) s.*kNumberSlots[i] = 1009.25L + i;
    return s;
}

// Lines read before the end or the failure hold `read`; after the end the
// slots are +0, after a failure (the failing line included) the old values.
Values expectedValues(const std::vector<long double>& read, Outcome outcome) {
    // After a successful read, the slots past the last line read must be +0 (Values{}
    // value-initialises them). For example, "7\r\n8\r\n1\r\n" leaves 25 zero slots. After a
    // failure, those slots must keep their sentinel values.
    Values values = outcome == Outcome::Ok ? Values{} : test::lineValues(sentinelLog());
    // read must hold at most 28 values, or values[i] goes out of range.
    for (size_t i = 0; i < read.size(); ++i) values[i] = read[i];
    return values;
}

// Parses into the sentinel log and checks the outcome and every slot.
void checkParse(const std::string& bytes, Outcome outcome, const std::vector<long double>& read) {
    LogState s = sentinelLog();
    switch (outcome) {
        case Outcome::Ok:
            EXPECT_NO_THROW(parseFigBytes(bytes, s));
            break;
        case Outcome::InvalidNumeric:
            // A try/catch is used instead of EXPECT_THROW so that the error code and message can
            // be checked. An exception of another type leaves the test, and gtest reports it as a
            // failure.
            try {
                parseFigBytes(bytes, s);
                ADD_FAILURE() << "no error";
            } catch (const FileError& e) {
                EXPECT_EQ(e.code(), 106);
                EXPECT_STREQ(e.what(), "Invalid numeric input");
            }
            break;
        case Outcome::Overflow:
            try {
                parseFigBytes(bytes, s);
                ADD_FAILURE() << "no error";
            } catch (const FloatError& e) {
                EXPECT_EQ(e.kind(), FloatError::Kind::Overflow);
                EXPECT_STREQ(e.what(), "Floating point overflow");
            }
            break;
    }
    // The slots are checked after every outcome, so a failure must not have written the failing
    // line or any line after it.
    EXPECT_TRUE(test::sameLineValues(test::lineValues(s), expectedValues(read, outcome)));
}

// read holds the values of the lines taken before the end of the file or the failing line.
struct ParseCase {
    const char* name;
    std::string bytes;
    Outcome outcome;
    std::vector<long double> read;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseFile : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFile, ReadsTheSlotsTheRulesReach) {
    const ParseCase& c = GetParam();
    checkParse(c.bytes, c.outcome, c.read);
}

// A single 0x1A byte stops reading wherever it appears, even inside a token or in the rest of a
// line. The slots after it become zero.
const std::string kEof(1, '\x1A');
const std::string kCr = "\r";

// Only a line feed ends a line, so a CR-only file is one line: 120 is read, and the rest is
// skipped as the remainder of that line. An integer token is cut after 32 bytes, so forty zeros
// then 5 reads as 0, and the remainder is skipped up to the line feed. A number token is cut after
// 64 bytes: 63 zeros then "15" reads as 1, and the trailing 5 is dropped. Text after a token's
// blank is ignored, but text glued to the token is rejected.
INSTANTIATE_TEST_SUITE_P(
    Files, ParseFile,
    ::testing::Values(
        ParseCase{"ExampleSetupFile",
                  test::exampleFileBytes(),
                  Outcome::Ok,
                  {10, 10, 1, 45123, 45123, 45123, 45123, 45123, 0, 0, 0, 0, 0, 0,
                   0,  0,  0, 35123, 35123, 35123, 35123, 35123, 0, 0, 0, 0, 0, 0}},
        ParseCase{"StandardFile", standardText(28), Outcome::Ok, standardValues()},
        ParseCase{"EmptyFileIsAllZero", "", Outcome::Ok, {}},
        ParseCase{"OnlyBlanksIsAllZero", " \r\n\t\r\n", Outcome::Ok, {}},
        ParseCase{"EndsAfterLine3", "7\r\n8\r\n1\r\n", Outcome::Ok, {7, 8, 1}},
        ParseCase{"LastLineWithoutLineEnd", standardText(27) + "20.5", Outcome::Ok,
                  standardValues()},
        ParseCase{"LineFeedEnds", standardText(28, "\n"), Outcome::Ok, standardValues()},
        ParseCase{"CarriageReturnOnlyEndsAreOneLine", standardText(28, "\r"), Outcome::Ok, {120}},
        ParseCase{
            "CrBeforeOtherByteDoesNotEndTheLine", "5 x\ry\r\n6\r\n7\r\n", Outcome::Ok, {5, 6, 7}},
        ParseCase{"CrDirectlyAfterToken", "5\r7\r\n8\r\n", Outcome::Ok, {5, 8}},
        ParseCase{"CrAtEndOfFile", "5\r", Outcome::Ok, {5}},
        ParseCase{"EofByteAtLine4",
                  standardText(3) + kEof + standardText(28).substr(standardText(3).size()),
                  Outcome::Ok, standardPrefix(3)},
        ParseCase{"EofByteInsideToken", "12" + kEof + "34\r\n56\r\n", Outcome::Ok, {12}},
        ParseCase{"EofByteInRestOfLine", "12 " + kEof + "\r\n56\r\n", Outcome::Ok, {12}},
        ParseCase{"BlankLinesTabsAndControlBytesSkipped",
                  "\r\n\r\n  \t10\r\n\t\t\r\n 20\r\n\x01\x02\x1F 3\r\n",
                  Outcome::Ok,
                  {10, 20, 3}},
        ParseCase{"WordAfterBlankIsRestOfLine", "10 abc\r\n20\r\n", Outcome::Ok, {10, 20}},
        ParseCase{"WordGluedToNumberRejected", "10abc\r\n20\r\n", Outcome::InvalidNumeric, {}},
        ParseCase{"ByteAbove127IsPartOfToken", "10\xA0\r\n20\r\n", Outcome::InvalidNumeric, {}},
        ParseCase{"HexOnLine3", "1\r\n2\r\n$10\r\n", Outcome::Ok, {1, 2, 16}},
        ParseCase{"FractionOnLine3Rejected",
                  "1\r\n2\r\n1.5\r\n45000\r\n",
                  Outcome::InvalidNumeric,
                  {1, 2}},
        ParseCase{
            "FortyZerosThenFiveIsZero", std::string(40, '0') + "5\r\n9\r\n", Outcome::Ok, {0, 9}},
        ParseCase{
            "ThirtyTwoByteTokenIsWhole", std::string(31, '0') + "7\r\n9\r\n", Outcome::Ok, {7, 9}},
        ParseCase{"CutTokenRemainderEndsAtLineFeed",
                  std::string(32, '0') + "12 34\r\n9\r\n8\r\n",
                  Outcome::Ok,
                  {0, 9, 8}},
        ParseCase{"NumberTokenCutAt64Bytes", standardText(8) + std::string(63, '0') + "15\r\n2\r\n",
                  Outcome::Ok, standardPrefix(8) + std::vector<long double>{1, 2}},
        ParseCase{"NumberToken64BytesIsWhole", standardText(8) + std::string(63, '0') + "3\r\n",
                  Outcome::Ok, standardPrefix(8) + std::vector<long double>{3}},
        ParseCase{"IntegerOutOfRangeRejected", "2147483648\r\n", Outcome::InvalidNumeric, {}},
        ParseCase{"CommaOnNumberLineRejected", standardText(3) + "1,5\r\n", Outcome::InvalidNumeric,
                  standardPrefix(3)},
        ParseCase{"PointAloneOnNumberLineIsZero", standardText(3) + ".\r\n", Outcome::Ok,
                  standardPrefix(3) + std::vector<long double>{0}},
        ParseCase{"NumberBeyondExtendedRange", standardText(8) + "1e5000\r\n1\r\n",
                  Outcome::Overflow, standardPrefix(8)},
        ParseCase{"DateBeyondDoubleRange", standardText(3) + "1e400\r\n1\r\n", Outcome::Overflow,
                  standardPrefix(3)},
        ParseCase{"FailureOnLastLine", standardText(27) + "x\r\n", Outcome::InvalidNumeric,
                  standardPrefix(27)},
        ParseCase{"LinesAfter28NotRead", standardText(28) + "garbage\r\n1e5000\r\n", Outcome::Ok,
                  standardValues()},
        ParseCase{"GarbageRightAfterLine28Token", standardText(27) + "20.5 junk", Outcome::Ok,
                  standardValues()}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// One token on one line; the lines before it are the standard ones.
struct TokenCase {
    // line is 1-based, and the token stands alone on that line.
    const char* name;
    int line;
    std::string token;
    Outcome outcome;
    // This value is unused for invalid and overflow cases, whose helpers pass 0.
    long double value;  // when accepted
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name << " \"" << c.token << '"'; }

class ParseToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ParseToken, FollowsTheLinesRule) {
    const TokenCase& c = GetParam();
    const std::string bytes = standardText(c.line - 1) + c.token + "\r\n";
    std::vector<long double> read = standardPrefix(c.line - 1);
    if (c.outcome == Outcome::Ok) read.push_back(c.value);
    checkParse(bytes, c.outcome, read);
}

TokenCase ok(const char* name, int line, std::string token, long double value) {
    return {name, line, std::move(token), Outcome::Ok, value};
}
TokenCase invalid(const char* name, int line, std::string token) {
    return {name, line, std::move(token), Outcome::InvalidNumeric, 0};
}
TokenCase overflow(const char* name, int line, std::string token) {
    return {name, line, std::move(token), Outcome::Overflow, 0};
}

INSTANTIATE_TEST_SUITE_P(
    IntegerLines, ParseToken,
    ::testing::Values(
        ok("Zero", 1, "0", 0), ok("MinusZero", 1, "-0", 0), ok("Plus", 1, "+5", 5),
        ok("LeadingZeros", 1, "0005", 5), ok("Minimum", 2, "-2147483648", INT32_MIN),
        ok("Maximum", 2, "2147483647", INT32_MAX), ok("PlusMaximum", 2, "+2147483647", INT32_MAX),
        ok("Left1280", 2, "-1280", -1280), invalid("AboveMaximum", 1, "2147483648"),
        invalid("BelowMinimum", 1, "-2147483649"),
        invalid("TwentyDigits", 1, "99999999999999999999"), ok("Dollar", 3, "$10", 16),
        ok("DollarAllFIsMinusOne", 3, "$FFFFFFFF", -1), ok("LowerCaseHex", 3, "$ffffffff", -1),
        ok("SmallX", 1, "x7FFFFFFF", INT32_MAX), ok("CapitalX", 1, "X80000000", INT32_MIN),
        ok("ZeroX", 1, "0x10", 16), ok("ZeroCapitalX", 1, "0X1f", 31),
        ok("HexLeadingZeros", 1, "$0000000000FF", 255),
        ok("ThirtyTwoDigitToken", 1, std::string(31, '0') + "7", 7),
        invalid("HexBeyond32Bits", 1, "$100000000"), invalid("SignAlone", 1, "-"),
        invalid("PlusAlone", 1, "+"), invalid("DollarAlone", 1, "$"),
        invalid("ZeroXAlone", 1, "0x"), invalid("XAlone", 1, "x"), invalid("Fraction", 3, "1.5"),
        invalid("SignedDollar", 1, "$-1"), invalid("SignBeforeDollar", 1, "+$1"),
        invalid("SignBeforeZeroX", 1, "-0x1"), invalid("BadHexDigit", 1, "0x1g"),
        invalid("TrailingLetter", 1, "12a"), invalid("Exponent", 1, "1e3"),
        invalid("Word", 1, "ten"), invalid("DoublePrefix", 1, "0x0x1"),
        invalid("DecimalThenX", 1, "00x1"), invalid("TwoSigns", 1, "--1")),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NumberLines, ParseToken,
    ::testing::Values(
        ok("Decimal", 9, "18.72", 18.72L), ok("Plus", 9, "+3", 3),
        ok("LeadingPoint", 9, ".5", 0.5L), ok("TrailingPoint", 9, "5.", 5),
        ok("PointAlone", 9, ".", 0), ok("ExponentAlone", 9, "E5", 0),
        ok("MinusZero", 9, "-0", -0.0L), ok("WrittenForm", 28, "4.51230000000000E+0004", 45123),
        ok("WrittenNegative", 28, "-5.00000000000000E-0001", -0.5L),
        ok("TooSmallIsZero", 9, "1e-5000", 0), invalid("Comma", 9, "1,5"),
        invalid("TwoPoints", 9, "1.2.3"), invalid("ExponentWithoutDigits", 9, "1e"),
        invalid("Word", 9, "abc"), invalid("Hex", 9, "0x10"), invalid("Infinity", 9, "inf"),
        invalid("NaN", 9, "nan"), overflow("TooLarge", 9, "1e5000"),
        overflow("TooLargeNegative", 28, "-1e5000"), overflow("JustBeyondRange", 9, "1.2e4932"),
        ok("Date", 4, "45123", 45123), ok("NegativeDate", 8, "-45123", -45123),
        ok("DateTwoTo52", 4, "4503599627370496", 4503599627370496.0L),
        ok("DateTooSmallIsZero", 4, "1e-400", 0), overflow("DateBeyondDouble", 4, "1e400"),
        overflow("NegativeDateBeyondDouble", 8, "-1e400"),
        overflow("DateBeyondDoubleWithinExtended", 4, "1e1000"), invalid("DateComma", 4, "1,5")),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

// The rounding-mode-free bound of the written text: half a unit in the
// fifteenth significant digit of v, plus the last-bit error of reading back.
long double halfUnitBound(long double v) {
    const long double magnitude = std::fabs(v);
    // For example, with v = 18.72: floor(log10) is 1, so unit is 10^-13 and the first term is
    // 5e-14.
    const long double unit = std::pow(10.0L, std::floor(std::log10(magnitude)) - 14);
    // The second term, scaled by magnitude, allows for rounding to the 64-bit significand when the
    // text is read back.
    return 0.5L * unit + magnitude * 0x1p-62L;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Any text after the last CRLF is dropped, so the 28-line check also proves that the last line
    // ends with CRLF.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(RoundTrip, RandomLogsComeBackWithinHalfAUnitInTheFifteenthDigit) {
    // A fixed seed makes every run draw the same logs, so a failure can be reproduced.
    std::mt19937_64 random(20230716);
    std::uniform_int_distribution<int32_t> anyInteger(INT32_MIN, INT32_MAX);
    // Whole day numbers are exact in a double, so dates are compared with EXPECT_EQ.
    std::uniform_int_distribution<int> anyDay(0, 2958465);  // up to 31 December 9999
    // With the top bit set, every significand uses all 64 bits of the extended format.
    std::uniform_int_distribution<uint64_t> anySignificand(uint64_t{1} << 63, UINT64_MAX);
    // Binary exponents whose values have decimal exponents -13 to 40.
    std::uniform_int_distribution<int> anyExponent(-43, 132);

    for (int round = 0; round < 500; ++round) {
        LogState s;
        const int32_t top = anyInteger(random);
        const int32_t left = anyInteger(random);
        s.EntryCount = anyInteger(random);
        for (double LogState::*date : kDateSlots) s.*date = anyDay(random);
        for (Extended LogState::*number : kNumberSlots) {
            // sig×2^(e-63) lies in [2^e, 2^(e+1)). For example, e = -43 gives about 1.1e-13 and e
            // = 132 gives up to about 1.1e40.
            const long double v = std::ldexp(static_cast<long double>(anySignificand(random)),
                                             anyExponent(random) - 63);
            s.*number = (random() & 1) != 0 ? -v : v;
        }

        const std::string text = figFileContents(s, top, left);
        const std::vector<std::string> lines = splitLines(text);
        // ASSERT leaves the whole test, not just this round.
        ASSERT_EQ(lines.size(), 28u);
        // Parsing into the sentinel log exposes any slot that the reader did not write.
        LogState back = sentinelLog();
        ASSERT_NO_THROW(parseFigBytes(text, back));

        EXPECT_EQ(back.SavedTop, top);
        EXPECT_EQ(back.SavedLeft, left);
        EXPECT_EQ(back.EntryCount, s.EntryCount);
        for (double LogState::*date : kDateSlots) EXPECT_EQ(back.*date, s.*date);
        for (size_t i = 0; i < kNumberSlots.size(); ++i) {
            const long double written = s.*kNumberSlots[i];
            const long double read = back.*kNumberSlots[i];
            // The number lines start at index 8, after the two edges, the count and the five
            // dates.
            const std::string& line = lines[8 + i];
            // The extended value nearest to the text (glibc's strtold rounds correctly).
            EXPECT_EQ(read, std::strtold(line.c_str(), nullptr)) << line;
            EXPECT_LE(std::fabs(read - written), halfUnitBound(written))
                << line << " from " << static_cast<double>(written);
        }
    }
}

TEST(RoundTrip, NegativeZeroStaysNegative) {
    LogState s = test::exampleLog();
    // The example log's Fuel1 is not negative and serves as the control. Negative zero must come
    // back as negative zero, not plain zero.
    s.Fuel2 = -0.0L;
    s.FillDate3 = -0.0;
    LogState back = sentinelLog();
    parseFigBytes(figFileContents(s, 10, 10), back);
    EXPECT_TRUE(std::signbit(back.Fuel2));
    // -0 compares equal to 0, so only signbit can tell them apart.
    EXPECT_EQ(back.Fuel2, 0);
    EXPECT_TRUE(std::signbit(back.FillDate3));
    EXPECT_FALSE(std::signbit(back.Fuel1));
}

// The largest values are written rounded down (…723|1…), so they read back
// without overflow.
TEST(RoundTrip, LargestValuesReadBackWithoutOverflow) {
    LogState s = test::exampleLog();
    s.TotalCost = LDBL_MAX;
    s.TotalFuel = -LDBL_MAX;
    LogState back;
    ASSERT_NO_THROW(parseFigBytes(figFileContents(s, 0, 0), back));
    // The ratio is about 1, so narrowing it to double loses nothing that the 1e-14 tolerance
    // depends on.
    EXPECT_NEAR(static_cast<double>(back.TotalCost / LDBL_MAX), 1.0, 1e-14);
    EXPECT_NEAR(static_cast<double>(back.TotalFuel / LDBL_MAX), -1.0, 1e-14);
}

}  // namespace
}  // namespace tankrel
