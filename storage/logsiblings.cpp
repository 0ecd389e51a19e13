// SPDX-License-Identifier: MIT
#include "storage/logsiblings.h"

#include <string_view>

namespace tankrel {

namespace {

// Leftover names are shortened to this many characters of the log's name, so
// that a long name still leaves room for the rest.
constexpr size_t kTempNameStem = 128;

std::string tempStem(const std::string& name) {
    std::string stem = ".";
    stem.append(name, 0, kTempNameStem);
    stem += '.';
    return stem;
}

}  // namespace

std::string damagedCopyName(const std::string& name, int number) {
    return name + ".damaged" + (number > 1 ? "-" + std::to_string(number) : std::string());
}

std::string inPlaceBackupName(const std::string& name) { return "." + name + ".old"; }

std::string saveLockName(const std::string& name) {
    // A name too long to take the extra characters is shortened like the
    // leftovers' (two logs sharing the stem then share the lock).
    constexpr size_t kLongestName = 255;
    const std::string suffix = ".lock";
    if (name.size() + 1 + suffix.size() <= kLongestName) return "." + name + suffix;
    return "." + name.substr(0, kTempNameStem) + suffix;
}

std::string tempFileName(const std::string& name, long processId, unsigned counter) {
    return tempStem(name) + std::to_string(processId) + "-" + std::to_string(counter) + ".tmp";
}

bool isTempOf(const std::string& candidate, const std::string& name) {
    const std::string stem = tempStem(name);
    const std::string tail = ".tmp";
    if (candidate.size() <= stem.size() + tail.size() ||
        candidate.compare(0, stem.size(), stem) != 0 ||
        candidate.compare(candidate.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::string middle =
        candidate.substr(stem.size(), candidate.size() - stem.size() - tail.size());
    const size_t dash = middle.find('-');
    auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string::npos && digits(std::string_view(middle).substr(0, dash)) &&
           digits(std::string_view(middle).substr(dash + 1));
}

}  // namespace tankrel
