// SPDX-License-Identifier: MIT
#pragma once
// Expected extended values for the tests: the value a decimal text stands for,
// and a bit-for-bit comparison that tells -0 from 0 and ignores padding.

#include <cstdlib>
#include <cstring>

#include "engine/extended.h"

namespace tankrel::test {

// The extended value nearest to a decimal text, as glibc's strtold rounds it.
inline Extended nearest(const char* decimal) { return std::strtold(decimal, nullptr); }

// Sign, exponent and significand equal; the six padding bytes are ignored.
inline bool sameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace tankrel::test
