// SPDX-License-Identifier: MIT
#include "bench/startup.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "storage/figfile.h"

#ifndef TANKREL_STARTUP_PROBE
#error "TANKREL_STARTUP_PROBE must name the start-up probe"
#endif
#ifndef TANKREL_BARE_WINDOW_PROBE
#error "TANKREL_BARE_WINDOW_PROBE must name the bare window probe"
#endif

namespace tankrel::bench {
namespace {

struct ProcessRun {
    double seconds = 0;     // from fork to the reaped exit
    double cpuSeconds = 0;  // user and system time of the child
    long maxRssKiB = 0;     // the child's peak resident memory
    bool ok = false;
};

double now() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the program with no arguments and the benchmark's environment; its
// output goes to /dev/null (Qt's notes would otherwise fill the report).
ProcessRun runOnce(const char* program) {
    ProcessRun run;
    const double start = now();
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = now() - start;
    run.maxRssKiB = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

bool compareStartUp(int runs) {
    // The program reads its log at start: give the probe a log of 20 fill-ups.
    writeFigFile(FigPath(TANKREL_STARTUP_PROBE), sampleLog(20), 10, 10);

    const char* const programs[2] = {TANKREL_STARTUP_PROBE, TANKREL_BARE_WINDOW_PROBE};
    const char* const names[2] = {"Tankrel start-up", "bare Qt window"};
    for (const char* program : programs) {
        for (int warm = 0; warm < 3; ++warm) {
            if (!runOnce(program).ok) {
                std::fprintf(stderr, "%s did not end normally\n", program);
                return false;
            }
        }
    }
    std::vector<double> seconds[2];
    std::vector<double> cpu[2];
    std::vector<long> rss[2];
    for (int run = 0; run < runs; ++run) {
        // Each goes first in every other pair, so neither gains from the order.
        for (int p : {run % 2, 1 - run % 2}) {
            const ProcessRun r = runOnce(programs[p]);
            if (!r.ok) {
                std::fprintf(stderr, "%s did not end normally\n", programs[p]);
                return false;
            }
            seconds[p].push_back(r.seconds);
            cpu[p].push_back(r.cpuSeconds);
            rss[p].push_back(r.maxRssKiB);
        }
    }

    std::printf("\nStart-up to the first shown main window, whole process, offscreen platform\n");
    std::printf("(%d runs each, in pairs taking turns to go first, after 3 warm-up runs each)\n",
                runs);
    std::printf("%-20s %10s %10s %10s %12s %14s\n", "", "median ms", "min ms", "max ms",
                "CPU ms (med)", "max RSS KiB");
    for (int p = 0; p < 2; ++p) {
        const auto [lo, hi] = std::minmax_element(seconds[p].begin(), seconds[p].end());
        std::printf("%-20s %10.2f %10.2f %10.2f %12.2f %14ld\n", names[p], median(seconds[p]) * 1e3,
                    *lo * 1e3, *hi * 1e3, median(cpu[p]) * 1e3, median(rss[p]));
    }
    figures()["startup/tankrel_ms"] = median(seconds[0]) * 1e3;
    figures()["startup/bare_ms"] = median(seconds[1]) * 1e3;
    figures()["startup/tankrel_min_ms"] =
        *std::min_element(seconds[0].begin(), seconds[0].end()) * 1e3;
    figures()["startup/bare_min_ms"] =
        *std::min_element(seconds[1].begin(), seconds[1].end()) * 1e3;
    figures()["startup/tankrel_cpu_ms"] = median(cpu[0]) * 1e3;
    figures()["startup/bare_cpu_ms"] = median(cpu[1]) * 1e3;
    figures()["startup/tankrel_rss_kib"] = static_cast<double>(median(rss[0]));
    figures()["startup/bare_rss_kib"] = static_cast<double>(median(rss[1]));
    return true;
}

}  // namespace tankrel::bench
