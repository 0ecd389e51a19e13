// SPDX-License-Identifier: MIT
#pragma once
// The 80-bit extended format every number of the log is kept and computed in,
// and arithmetic that reports the x87 exceptions as errors instead of letting
// an infinite or NaN value through.

#include <cfloat>
#include <limits>

namespace tankrel {

using Extended = long double;

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
              "long double must have the 15-bit exponent of the x87 extended format");
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double (SSE2)");

// Each operation rounds to extended (nearest, ties to even). Division of a
// finite non-zero value by zero throws "Floating point division by zero"; 0/0
// and any infinite or NaN operand throw "Invalid floating point operation"; a
// result too large for the format throws "Floating point overflow".
Extended checkedAdd(Extended a, Extended b);
Extended checkedSub(Extended a, Extended b);
Extended checkedMul(Extended a, Extended b);
Extended checkedDiv(Extended a, Extended b);

// Narrowing to double; a value beyond the double range throws "Floating point overflow".
double checkedToDouble(Extended v);

}  // namespace tankrel
