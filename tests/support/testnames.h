// SPDX-License-Identifier: MIT
#pragma once
// Names for the rows of TEST_P tables that read as the row's input, so that a
// single row can be run and reported on its own.

#include <cstddef>
#include <string>
#include <string_view>

namespace tankrel::test {

// A text spelled in the characters a test name may hold: letters and digits
// stay, "." reads "p", "-" "m", "+" "plus", " " "_", a tab "tab", "," "comma",
// anything else "x"; the empty text reads "empty". "12.5x" -> "12p5x",
// "-0" -> "m0".
inline std::string nameOf(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            name += c;
            continue;
        }
        switch (c) {
            case '.':
                name += 'p';
                break;
            case '-':
                name += 'm';
                break;
            case '+':
                name += "plus";
                break;
            case ' ':
                name += '_';
                break;
            case '\t':
                name += "tab";
                break;
            case ',':
                name += "comma";
                break;
            default:
                name += 'x';
        }
    }
    return name.empty() ? std::string("empty") : name;
}

// The same with the row's index appended, for tables in which two texts can
// read alike ("1/2" and "1x2").
inline std::string nameOf(std::string_view text, std::size_t index) {
    return nameOf(text) + "_" + std::to_string(index);
}

}  // namespace tankrel::test
