// SPDX-License-Identifier: MIT
#pragma once
// The log file as the main window reads and writes it: readcfg and writecfg
// go through this, so that the window does not care which file layer carries
// them out and the window tests keep the log in memory.

#include <cstdint>

#include "engine/logstate.h"

namespace tankrel {

class LogFile {
public:
    virtual ~LogFile() = default;
    // Replaces s with the file's log and window position, or sets the empty
    // log for `today` when there is no file. Throws the file's error (an
    // Error with the text of the error box); s then keeps what was read
    // before the failure.
    virtual void read(LogState& s, double today) = 0;
    // Writes the log with the window's outer top-left corner. Throws the
    // file's error; the old file then stays.
    virtual void write(const LogState& s, int32_t windowTop, int32_t windowLeft) = 0;
};

}  // namespace tankrel
