// SPDX-License-Identifier: MIT
#pragma once
// The instructions that the help window shows, the same on every system.

#include <array>

namespace tankrel {

// The 44 lines, without line breaks; the contact address on line 43 is a
// setting of the build (TANKREL_CONTACT_EMAIL).
extern const std::array<const char*, 44> kHelpLines;

}  // namespace tankrel
