// SPDX-License-Identifier: MIT
#pragma once
// What this copy of the program last read from, or wrote to, each log.
//
// A save compares the whole log it is about to replace with this: a log that
// differs (written by another copy, restored by the user) or that this copy
// never read is kept beside it first (replacedCopyName). Keyed by the path the
// save replaces (a symbolic link followed).
//
// Promises: safe to call from any thread; nothing here touches a file.

#include <optional>
#include <string>
#include <string_view>

namespace tankrel {

void rememberLog(const std::string& target, std::string_view bytes);
// Nothing when this copy has neither read nor written the log there.
std::optional<std::string> knownLog(const std::string& target);
// Forgets every log, as a copy of the program that has just started (tests).
void forgetKnownLogs();

}  // namespace tankrel
