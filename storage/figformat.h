// SPDX-License-Identifier: MIT
#pragma once
// The text of the log file: 28 lines, each ending with CR LF. Lines 1-3 are
// integers (window top, window left, EntryCount); lines 4-28 are 23-character
// numbers (the five dates, then the twenty numbers of LogState in order).

#include <cstdint>
#include <string>

#include "engine/logstate.h"

namespace tankrel {

// Line texts, without the line end.
std::string formatIntegerLine(int32_t value);
std::string formatNumberLine(Extended value);  // always 23 characters
// A date line: a number line, except that a date next to the largest double
// is cut to 15 digits rather than rounded past the double range.
std::string formatDateLine(double date);

// The whole file as written for this log and window position. An infinite or
// NaN slot (which the program never holds) throws FloatError.
std::string figFileContents(const LogState& s, int32_t windowTop, int32_t windowLeft);

}  // namespace tankrel
