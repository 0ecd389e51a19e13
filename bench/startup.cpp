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
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/benchsupport.h"
#include "storage/figfile.h"
#include "storage/figformat.h"

#ifndef TANKREL_STARTUP_PROBE
#error "TANKREL_STARTUP_PROBE must name the start-up probe"
#endif
#ifndef TANKREL_BARE_WINDOW_PROBE
#error "TANKREL_BARE_WINDOW_PROBE must name the bare window probe"
#endif

namespace tankrel::bench {
namespace {

struct ProcessRun {
    double seconds = 0;       // from fork to the reaped exit
    double shownSeconds = 0;  // from fork to the first turn of the event loop, window shown
    double closeSeconds = 0;  // from there to the end of the close (Tankrel: its save)
    double cpuSeconds = 0;    // user and system time of the child
    long maxRssKiB = 0;       // the child's peak resident memory
    bool ok = false;
};

double now() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The events a probe reported (bench/probereport.h), in seconds of CLOCK_MONOTONIC.
struct ProbeEvents {
    double shown = -1;
    double closed = -1;
};

ProbeEvents parseEvents(const std::string& text) {
    ProbeEvents events;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const double seconds = std::strtod(line.c_str() + blank + 1, nullptr) * 1e-9;
        const std::string_view event(line.data(), blank);
        if (event == "shown") events.shown = seconds;
        if (event == "closed") events.closed = seconds;
    }
    return events;
}

// Runs the program with no arguments and the benchmark's environment; its
// output goes to /dev/null (Qt's notes would otherwise fill the report). It
// reports its events through a pipe.
ProcessRun runOnce(const char* program) {
    ProcessRun run;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return run;
    const std::string fdText = std::to_string(report[1]);
    const double start = now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return run;
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::fcntl(report[1], F_SETFD, 0);  // kept open across exec
        ::setenv("TANKREL_BENCH_REPORT_FD", fdText.c_str(), 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(report[1]);
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(report[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = now() - start;
    run.maxRssKiB = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    const ProbeEvents events = parseEvents(text);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && events.shown > 0 &&
             events.closed >= events.shown;
    run.shownSeconds = events.shown - start;
    run.closeSeconds = events.closed - events.shown;
    return run;
}

// The floor of a durable save: one replace of a file of `bytes` in `folder`,
// as little as it takes: write a new file, fsync it, rename it over the old
// one, fsync the folder. Seconds, or -1 when a step failed.
double durableReplace(const std::string& folder, const std::string& bytes) {
    const std::string target = folder + "/floor.fig";
    const std::string temp = folder + "/.floor.fig.tmp";
    const double start = now();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) return -1;
    if (::rename(temp.c_str(), target.c_str()) != 0) return -1;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced ? now() - start : -1;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class T>
T smallest(const std::vector<T>& values) {
    return *std::min_element(values.begin(), values.end());
}

}  // namespace

bool compareStartUp(int runs) {
    // The program reads its log at start: give the probe a log of 20 fill-ups.
    const std::string figPath = FigPath(TANKREL_STARTUP_PROBE);
    const LogState log = sampleLog(20);
    writeFigFile(figPath, log, 10, 10);
    const std::string logBytes = figFileContents(log, 10, 10);
    const std::string folder = figPath.substr(0, figPath.rfind('/'));

    const char* const programs[2] = {TANKREL_STARTUP_PROBE, TANKREL_BARE_WINDOW_PROBE};
    const char* const names[2] = {"Tankrel", "bare Qt window"};
    for (const char* program : programs) {
        for (int warm = 0; warm < 3; ++warm) {
            if (!runOnce(program).ok) {
                std::fprintf(stderr, "%s did not end normally\n", program);
                return false;
            }
        }
    }
    std::vector<double> seconds[2];
    std::vector<double> shown[2];
    std::vector<double> close[2];
    std::vector<double> cpu[2];
    std::vector<long> rss[2];
    std::vector<double> floor;
    for (int run = 0; run < runs; ++run) {
        // Each goes first in every other pair, so neither gains from the order.
        for (int p : {run % 2, 1 - run % 2}) {
            const ProcessRun r = runOnce(programs[p]);
            if (!r.ok) {
                std::fprintf(stderr, "%s did not end normally\n", programs[p]);
                return false;
            }
            seconds[p].push_back(r.seconds);
            shown[p].push_back(r.shownSeconds);
            close[p].push_back(r.closeSeconds);
            cpu[p].push_back(r.cpuSeconds);
            rss[p].push_back(r.maxRssKiB);
        }
        // The floor in the same folder, after a start as long as the probes'
        // own, so that the disk is as busy as for the close's save.
        const double replace = durableReplace(folder, logBytes);
        if (replace < 0) {
            std::perror("durable replace in the probe's folder");
            return false;
        }
        floor.push_back(replace);
    }
    ::unlink((folder + "/floor.fig").c_str());

    std::printf("\nStart-up as a user sees it, offscreen platform (%d runs each, in pairs taking\n",
                runs);
    std::printf("turns to go first, after 3 warm-up runs each), ms\n");
    std::printf("%-16s %12s %10s %12s %10s %12s %12s %12s\n", "", "to shown med", "min",
                "close med", "min", "process med", "CPU ms (med)", "max RSS KiB");
    for (int p = 0; p < 2; ++p) {
        std::printf("%-16s %12.2f %10.2f %12.3f %10.3f %12.2f %12.2f %12ld\n", names[p],
                    median(shown[p]) * 1e3, smallest(shown[p]) * 1e3, median(close[p]) * 1e3,
                    smallest(close[p]) * 1e3, median(seconds[p]) * 1e3, median(cpu[p]) * 1e3,
                    median(rss[p]));
    }
    std::printf(
        "One durable replace of the %zu-byte log in the same folder (write, fsync, rename, "
        "folder fsync): median %.3f ms, fastest %.3f ms\n",
        logBytes.size(), median(floor) * 1e3, smallest(floor) * 1e3);

    figures()["startup/tankrel_shown_ms"] = median(shown[0]) * 1e3;
    figures()["startup/bare_shown_ms"] = median(shown[1]) * 1e3;
    figures()["startup/tankrel_shown_min_ms"] = smallest(shown[0]) * 1e3;
    figures()["startup/bare_shown_min_ms"] = smallest(shown[1]) * 1e3;
    figures()["startup/tankrel_close_ms"] = median(close[0]) * 1e3;
    figures()["startup/bare_close_ms"] = median(close[1]) * 1e3;
    figures()["startup/floor_ms"] = median(floor) * 1e3;
    figures()["startup/tankrel_ms"] = median(seconds[0]) * 1e3;
    figures()["startup/bare_ms"] = median(seconds[1]) * 1e3;
    figures()["startup/tankrel_cpu_ms"] = median(cpu[0]) * 1e3;
    figures()["startup/bare_cpu_ms"] = median(cpu[1]) * 1e3;
    figures()["startup/tankrel_rss_kib"] = static_cast<double>(median(rss[0]));
    figures()["startup/bare_rss_kib"] = static_cast<double>(median(rss[1]));
    return true;
}

}  // namespace tankrel::bench
