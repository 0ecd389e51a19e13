// SPDX-License-Identifier: MIT
#include "storage/logsiblings.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace tankrel {

namespace {

// Leftover names carry this many bytes of the log's name (whole characters),
// so that a long name still leaves room for the rest.
constexpr size_t kLongStem = 128;
constexpr size_t kShortStem = 16;
// "~" and eight hexadecimal digits.
constexpr size_t kMarkBytes = 9;

// The first bytes of `text`, at most `limit`, not ending inside a UTF-8
// character.
std::string cutAtCharacter(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    // Step back over continuation bytes (10xxxxxx) to a character's start.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string markOf(const std::string& name) {
    // FNV-1a, 32 bits: the same on every system and in every run.
    uint32_t hash = 2166136261u;
    for (unsigned char byte : name) {
        hash ^= byte;
        hash *= 16777619u;
    }
    char text[kMarkBytes + 1];
    std::snprintf(text, sizeof text, "~%08x", static_cast<unsigned>(hash));
    return text;
}

// `name` as it goes into a sibling's name that adds `extra` bytes around it.
std::string fitted(const std::string& name, size_t extra) {
    if (name.size() + extra <= kMaxNameBytes) return name;
    return cutAtCharacter(name, kMaxNameBytes - extra - kMarkBytes) + markOf(name);
}

std::string numberedCopy(const std::string& name, const std::string& kind, int number) {
    // Room for the longest number, so that every copy of one log shares a stem.
    const size_t extra = kind.size() + 1 + std::to_string(kMaxKeptCopies).size();
    return fitted(name, extra) + kind + (number > 1 ? "-" + std::to_string(number) : std::string());
}

std::string tempStem(const std::string& name, TempStem stem) {
    return "." + cutAtCharacter(name, stem == TempStem::Long ? kLongStem : kShortStem) + ".";
}

bool isTempWithStem(const std::string& candidate, const std::string& stem) {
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

}  // namespace

std::string damagedCopyName(const std::string& name, int number) {
    return numberedCopy(name, ".damaged", number);
}

std::string replacedCopyName(const std::string& name, int number) {
    return numberedCopy(name, ".replaced", number);
}

std::string inPlaceBackupName(const std::string& name) { return "." + fitted(name, 5) + ".old"; }

std::string saveLockName(const std::string& name) { return "." + fitted(name, 6) + ".lock"; }

std::string tempFileName(const std::string& name, long processId, unsigned counter, TempStem stem) {
    return tempStem(name, stem) + std::to_string(processId) + "-" + std::to_string(counter) +
           ".tmp";
}

bool isTempOf(const std::string& candidate, const std::string& name) {
    return isTempWithStem(candidate, tempStem(name, TempStem::Long)) ||
           isTempWithStem(candidate, tempStem(name, TempStem::Short));
}

}  // namespace tankrel
