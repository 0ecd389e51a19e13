// SPDX-License-Identifier: MIT
#pragma once
// How a stored number becomes the text of a field: rounded to a count of
// decimal places, then written in the shortest general form.

#include <string>

#include "engine/extended.h"

namespace tankrel {

// Rounds to `places` decimals (0, 1 or 2) through the double nearest to
// 10^-places. Throws FloatError "Invalid floating point operation" when the
// scaled value does not fit a signed 64-bit integer.
double RoundToPlaces(Extended x, int places);

// Up to 15 significant digits, no grouping, no trailing zeros; exponent form
// ("1E15") from 10^15 on and below 10^-4. decimalSeparator is the regional symbol.
std::string GeneralNumberText(Extended v, char decimalSeparator);

}  // namespace tankrel
