// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the storage tests: a scratch folder, whole-file reads and
// writes, and comparison of logs slot by slot.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "engine/logstate.h"

namespace tankrel::test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tankrel-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Names of everything in the folder.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

private:
    std::string m_path;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The 28 values of a log in file order, all as long double.
inline std::array<long double, 28> lineValues(const LogState& s) {
    std::array<long double, 28> values{};
    values[0] = s.SavedTop;
    values[1] = s.SavedLeft;
    values[2] = s.EntryCount;
    for (size_t i = 0; i < kDateSlots.size(); ++i) values[3 + i] = s.*kDateSlots[i];
    for (size_t i = 0; i < kNumberSlots.size(); ++i) values[8 + i] = s.*kNumberSlots[i];
    return values;
}

// Equal values with equal signs (so +0 and -0 differ); "line n" in the message.
inline ::testing::AssertionResult sameLineValues(const std::array<long double, 28>& actual,
                                                 const std::array<long double, 28>& expected) {
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!(actual[i] == expected[i]) || std::signbit(actual[i]) != std::signbit(expected[i])) {
            std::ostringstream message;
            message.precision(21);
            message << "line " << i + 1 << ": got " << actual[i] << ", expected " << expected[i];
            return ::testing::AssertionFailure() << message.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// The log that Setup of a new log writes for start reading 35123 on day 45123.
inline LogState exampleLog() {
    LogState s;
    SetEmptyLog(s, 45123);
    s.EntryCount = 1;
    s.StartOdo = s.Odo0 = s.Odo1 = s.Odo2 = s.Odo3 = 35123;
    return s;
}

// Its file with the window at top 10, left 10: 636 bytes.
inline std::string exampleFileBytes() {
    const char* const date = " 4.51230000000000E+0004\r\n";
    const char* const zero = " 0.00000000000000E+0000\r\n";
    const char* const odo = " 3.51230000000000E+0004\r\n";
    std::string text = "10\r\n10\r\n1\r\n";
    for (int line = 4; line <= 8; ++line) text += date;
    for (int line = 9; line <= 17; ++line) text += zero;
    for (int line = 18; line <= 22; ++line) text += odo;
    for (int line = 23; line <= 28; ++line) text += zero;
    return text;
}

}  // namespace tankrel::test
