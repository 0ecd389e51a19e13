#include "engine/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/errors.h"
#include "engine/logstate.h"

namespace tankrel {
namespace {

constexpr Extended kMax = std::numeric_limits<Extended>::max();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

struct ErrorCase {
    const char* name;
    std::function<Extended()> operation;
    const char* text;
};

TEST(CheckedArithmetic, ReportsEachFloatingPointErrorWithItsText) {
    const ErrorCase cases[] = {
        {"1/0", [] { return checkedDiv(1, 0); }, "Floating point division by zero"},
        {"-5/-0", [] { return checkedDiv(-5, -0.0L); }, "Floating point division by zero"},
        {"0/0", [] { return checkedDiv(0, 0); }, "Invalid floating point operation"},
        {"max*2", [] { return checkedMul(kMax, 2); }, "Floating point overflow"},
        {"max+max", [] { return checkedAdd(kMax, kMax); }, "Floating point overflow"},
        {"-max-max", [] { return checkedSub(-kMax, kMax); }, "Floating point overflow"},
        {"max/0.5", [] { return checkedDiv(kMax, 0.5L); }, "Floating point overflow"},
        {"inf+1", [] { return checkedAdd(kInf, 1); }, "Invalid floating point operation"},
        {"inf/0", [] { return checkedDiv(kInf, 0); }, "Invalid floating point operation"},
        {"nan/0", [] { return checkedDiv(kNaN, 0); }, "Invalid floating point operation"},
        {"nan*1", [] { return checkedMul(kNaN, 1); }, "Invalid floating point operation"},
        {"1e400 to double",
         [] { return static_cast<Extended>(checkedToDouble(1e400L)); },
         "Floating point overflow"},
        {"days 1e30", [] { return static_cast<Extended>(truncateDays(1e30L)); },
         "Invalid floating point operation"},
        {"days -2^63-1", [] { return static_cast<Extended>(truncateDays(-9223372036854775809.0L)); },
         "Invalid floating point operation"},
    };
    for (const ErrorCase& c : cases) {
        try {
            c.operation();
            ADD_FAILURE() << c.name << " did not fail";
        } catch (const FloatError& e) {
            EXPECT_STREQ(e.what(), c.text) << c.name;
        }
    }
}

TEST(CheckedArithmetic, RoundsToExtendedLikeThePlainOperators) {
    EXPECT_EQ(checkedDiv(1, 3), 1.0L / 3.0L);
    EXPECT_EQ(checkedAdd(0.1L, 0.2L), 0.1L + 0.2L);
    EXPECT_EQ(checkedMul(1.6L, 50), 80);  // the skipped-entry boundary
    EXPECT_TRUE(std::signbit(checkedMul(-0.0L, 5)));
    EXPECT_EQ(truncateDays(-2.9L), -2);
    EXPECT_EQ(truncateDays(5.99L), 5);
    EXPECT_EQ(truncateDays(-9223372036854775808.0L), INT64_MIN);
}

TEST(SkippedEntryFactor, IsSixteenTenthsRoundedToExtended) {
    const Extended factor = 1.6L;
    uint64_t significand = 0;
    uint16_t exponent = 0;
    std::memcpy(&significand, &factor, 8);
    std::memcpy(&exponent, reinterpret_cast<const char*>(&factor) + 8, 2);
    EXPECT_EQ(significand, 0xCCCCCCCCCCCCCCCDULL);
    EXPECT_EQ(exponent, 0x3FFF);
}

}  // namespace
}  // namespace tankrel
