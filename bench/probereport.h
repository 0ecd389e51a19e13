// SPDX-License-Identifier: MIT
#pragma once
// How a start-up probe tells the benchmark when things happened: a line
// "<event> <CLOCK_MONOTONIC nanoseconds>" on the descriptor named by the
// environment variable TANKREL_BENCH_REPORT_FD, which the benchmark sets for
// the probes it starts (run alone, a probe reports nothing). The clock is the
// same in every process, so the benchmark sets these against its fork.

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tankrel::bench {

inline void reportProbeEvent(const char* event) {
    const char* fdText = std::getenv("TANKREL_BENCH_REPORT_FD");
    if (fdText == nullptr) return;
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", event,
                                static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    if (n > 0) (void)!::write(std::atoi(fdText), line, static_cast<size_t>(n));
}

}  // namespace tankrel::bench
