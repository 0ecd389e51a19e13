// SPDX-License-Identifier: MIT
#pragma once
// The full path of the running executable, with every link resolved.

#include <string>

namespace tankrel {

// Throws std::runtime_error when the system cannot tell.
std::string executablePath();

}  // namespace tankrel
