// SPDX-License-Identifier: MIT
#pragma once
// Ids of the program's resources (win32/tankrel.rc.in), shared by the
// resource script and the code. Plain defines: the resource compiler reads
// this file too.

#define TANKREL_ICON_ID 1

#ifndef RC_INVOKED
namespace tankrel {
inline constexpr int kApplicationIconId = TANKREL_ICON_ID;
}  // namespace tankrel
#endif
