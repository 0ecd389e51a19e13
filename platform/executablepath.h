// SPDX-License-Identifier: MIT
#pragma once
// The running executable: its full path, and the application title made from
// its name, which names the program to the window system (task bar) and is the
// title of the error box.

#include <string>

namespace tankrel {

// The full path with every link resolved. Throws std::runtime_error when the
// system cannot tell.
std::string executablePath();

// The executable's file name without its folder, cut at its first ".", every
// character after the first in lower case: "/opt/TANKREL.EXE" gives "Tankrel".
// The path is UTF-8; letters of the Latin, Greek and Cyrillic alphabets are
// lowered, other characters and bytes that are not UTF-8 stay as they are.
// The folder ends at the last "/" (on Windows, at the last "/" or "\").
std::string applicationTitle(const std::string& executablePath);

}  // namespace tankrel
