// SPDX-License-Identifier: MIT
#include "storage/knownlogs.h"

#include <map>
#include <mutex>

namespace tankrel {

namespace {

// One mutex guards the map in every call below; as a function-local static it is built on first
// use, whichever thread calls first.
std::mutex& knownMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::string>& known() {
    static std::map<std::string, std::string> logs;
    return logs;
}

}  // namespace

void rememberLog(const std::string& target, std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(knownMutex());
    // Replaces whatever was remembered for the target. Empty bytes are remembered as an empty log,
    // which differs from a target never seen.
    known()[target] = std::string(bytes);
}

std::optional<std::string> knownLog(const std::string& target) {
    const std::lock_guard<std::mutex> lock(knownMutex());
    const auto found = known().find(target);
    if (found == known().end()) return std::nullopt;
    // Returns a copy, so the caller holds nothing inside the map once the lock is released.
    return found->second;
}

void forgetKnownLogs() {
    const std::lock_guard<std::mutex> lock(knownMutex());
    known().clear();
}

}  // namespace tankrel
