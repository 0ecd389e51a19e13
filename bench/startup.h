// SPDX-License-Identifier: MIT
#pragma once
// Start-up of the program against the bare Qt window, whole process each.

namespace tankrel::bench {

// Runs both probes `runs` times each, in turn, after a warm-up; prints the
// figures and records them for the summary. False when a probe failed.
bool compareStartUp(int runs);

}  // namespace tankrel::bench
