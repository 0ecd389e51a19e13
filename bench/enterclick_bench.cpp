// SPDX-License-Identifier: MIT
// One whole Enter click without a window: read the log file from disk, check
// the three typed texts, compute, form the twelve field texts, write the file.
//
// The save ends with two flushes to disk: the new file's fsync, then, after
// the rename, the folder's fsync, the final one. The "to_final_fsync" runs
// stop the clock where that final fsync begins; with "no_fsync" every fsync
// returns at once, so what is left is the program's own work and the system
// calls that do not wait for the disk.
//
// A user's clicks come seconds apart, when the disk has long written what the
// last save sent it. Clicks back to back instead wait for that: replacing the
// file by rename makes ext4 start writing the new file at once, and the next
// save's replacement of it waits for that write when it frees the old file.
// So most runs let the disk finish (syncfs, not timed) before each click, and
// one "back_to_back" run shows the other extreme. The "tmpfs" run keeps the
// log in /dev/shm, a file system without a disk.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>

#include "bench/benchsupport.h"
#include "storage/figfile.h"
#include "storage/figformat.h"

namespace tankrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// CPU time of this thread, in seconds.
double threadCpuSeconds() {
    timespec t;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The POSIX calls, with fsync optionally made to return at once, and the
// moment the last folder fsync began noted.
class TimedSync : public FileSystem {
public:
    explicit TimedSync(bool skipSync) : m_skipSync(skipSync) {}
    Clock::time_point finalSyncAt;

    int open(const char* path, int flags, mode_t mode) override {
        const int fd = FileSystem::open(path, flags, mode);
        if (fd >= 0 && (flags & O_DIRECTORY)) m_folders.insert(fd);
        return fd;
    }
    int close(int fd) override {
        m_folders.erase(fd);
        return FileSystem::close(fd);
    }
    int fsync(int fd) override {
        if (m_folders.count(fd)) finalSyncAt = Clock::now();
        return m_skipSync ? 0 : FileSystem::fsync(fd);
    }

private:
    bool m_skipSync;
    std::set<int> m_folders;
};

// Lets the disk finish everything queued for a folder's file system.
class DiskDrain {
public:
    explicit DiskDrain(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~DiskDrain() {
        if (m_fd >= 0) ::close(m_fd);
    }
    DiskDrain(const DiskDrain&) = delete;
    DiskDrain& operator=(const DiskDrain&) = delete;
    void operator()() const { ::syncfs(m_fd); }

private:
    int m_fd;
};

struct ClickRun {
    bool skipSync;      // every fsync returns at once
    bool toFinalSync;   // the clock stops where the final fsync begins
    bool idleDisk;      // the disk finishes its writes before each click
    const char* place;  // folder of the log; empty: beside the benchmark program
};

void enterClick(benchmark::State& state, ClickRun run) {
    if (*run.place && ::access(run.place, W_OK) != 0) {
        state.SkipWithError("the folder for the log is missing");
        return;
    }
    ScratchDir dir(run.place);
    const DiskDrain drain(dir.file("."));
    TimedSync fs(run.skipSync);
    LogState log;
    DiskLogWindow w(log, dir.file("tankrel.fig"), fs);
    w.odometer = "35123";
    setupOrEnter(log, w);  // Setup
    long fillUp = 0;
    double cpuSeconds = 0;  // of the clicks alone, the drains left out
    for (auto _ : state) {
        if (run.idleDisk) drain();
        typeFillUp(w, fillUp++);
        const double cpuStart = threadCpuSeconds();
        const Clock::time_point start = Clock::now();
        setupOrEnter(log, w);
        const Clock::time_point end = run.toFinalSync ? fs.finalSyncAt : Clock::now();
        cpuSeconds += threadCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // Per click, in microseconds; the whole click even where the clock stops
    // at the final fsync.
    state.counters["click_cpu_us"] =
        benchmark::Counter(cpuSeconds * 1e6, benchmark::Counter::kAvgIterations);
    if (w.boxes != 0 || log.EntryCount != fillUp + 1) {
        state.SkipWithError("an Enter click was rejected");
    }
}

void readLog(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = dir.file("tankrel.fig");
    writeFigFile(path, sampleLog(20), 10, 10);
    LogState log;
    for (auto _ : state) {
        readFigFile(path, log, 45123);
        benchmark::DoNotOptimize(log);
    }
}

// What stands at the log path is read no further than the largest log: an
// endless device or a huge sparse file ends in a file error at once.
void readNoLog(benchmark::State& state, bool sparse) {
    ScratchDir dir;
    const std::string path = dir.file("tankrel.fig");
    if (sparse) {
        writeFigFile(path, sampleLog(20), 10, 10);
        if (::truncate(path.c_str(), off_t{4} << 30) != 0) state.SkipWithError("truncate failed");
    } else if (::symlink("/dev/zero", path.c_str()) != 0) {
        state.SkipWithError("symlink failed");
    }
    LogState log;
    for (auto _ : state) {
        try {
            readFigFile(path, log, 45123);
            state.SkipWithError("read without an error");
        } catch (const FileError&) {
        }
    }
}

void fileContents(benchmark::State& state) {
    const LogState log = sampleLog(20);
    for (auto _ : state) {
        std::string bytes = figFileContents(log, 10, 10);
        benchmark::DoNotOptimize(bytes);
    }
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("figFileContents", fileContents)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("readFigFile", readLog)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("readFigFile/dev_zero", readNoLog, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readFigFile/sparse_4GiB", readNoLog, true)
        ->Unit(benchmark::kMicrosecond);

    // Runs that wait for the disk between clicks get a fixed count: the waits
    // are not timed, so a time target would run far longer.
    constexpr int kPaced = 300;
    struct Named {
        const char* name;
        ClickRun run;
    };
    const Named runs[] = {
        {"EnterClick/tmpfs", {false, false, false, "/dev/shm"}},
        {"EnterClick/to_final_fsync/no_fsync", {true, true, true, ""}},
        {"EnterClick/to_final_fsync", {false, true, true, ""}},
        {"EnterClick/whole/no_fsync", {true, false, true, ""}},
        {"EnterClick/whole", {false, false, true, ""}},
        {"EnterClick/whole/no_fsync/back_to_back", {true, false, false, ""}},
    };
    for (const Named& n : runs) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(n.name, enterClick, n.run)
                                                ->Unit(benchmark::kMicrosecond)
                                                ->UseManualTime();
        if (n.run.idleDisk) b->Iterations(kPaced);
    }
    return true;
}();

}  // namespace
}  // namespace tankrel::bench
