// SPDX-License-Identifier: MIT
// A save killed at any moment leaves the log file whole: byte for byte the
// log before the save or the log after it, never a mix, a cut-off file or no
// file; and whatever the killed save left behind does not stop the next one.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "killseam.h"
#include "storage/figfile.h"
#include "storage/logsiblings.h"
#include "stressutil.h"

namespace tankrel::stress {
namespace {

using When = KillSeam::When;

const char* whenName(When when) {
    switch (when) {
        case When::Before:
            return "before";
        case When::After:
            return "after";
        case When::HalfWritten:
            return "halfway through";
    }
    return "?";
}

void save(const std::string& path, const SavedLog& log) {
    writeFigFile(path, log.state, log.top, log.left);
}

// The saves after the kills have removed what the killed saves left behind.
void expectOnlyTheLog(const test::TempDir& dir) {
    EXPECT_EQ(dir.entries(), std::set<std::string>{kLogName});
}

struct KillCase {
    const char* name;
    bool oldLog;  // a log is at the path before the save
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledSave : public ::testing::TestWithParam<KillCase> {};

// The save is run once to learn its system calls; then, for every call, a
// child process starts the same save and is killed just before that call,
// just after it, and for a write also halfway through it. After each kill the
// file must be the old log until the rename has happened and the new log from
// then on, and a following save by another process must succeed.
TEST_P(KilledSave, LeavesTheOldOrTheNewLogWholeAtEveryCall) {
    const bool oldLog = GetParam().oldLog;
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog logs[2] = {numberedLog(1, 1), numberedLog(2, 2)};

    if (oldLog) save(path, logs[0]);
    KillSeam recorder;
    writeFigFile(path, logs[0].state, logs[0].top, logs[0].left, recorder);
    const std::vector<std::string> calls = recorder.calls;
    ASSERT_NE(std::find(calls.begin(), calls.end(), "rename"), calls.end());
    int onDisk = -1;  // which of the two logs the file holds; -1: no file
    if (oldLog) {
        onDisk = 0;
    } else {
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }

    int kills = 0;
    const int callCount = static_cast<int>(calls.size());
    for (int killAt = 1; killAt <= callCount + 1; ++killAt) {
        std::vector<When> whens{When::Before, When::After};
        if (killAt <= callCount && calls[killAt - 1] == "write") whens.push_back(When::HalfWritten);
        if (killAt > callCount) whens = {When::Before};  // past the last call: nothing to hit

        for (When when : whens) {
            const int next = onDisk == 0 ? 1 : 0;
            SCOPED_TRACE(testing::Message() << "killed " << whenName(when) << " call " << killAt
                                            << " of " << callCount);
            Pipe report;
            Child child([&] {
                report.closeRead();
                KillSeam seam(killAt, when, report.writeFd());
                const SavedLog& log = logs[next];
                writeFigFile(path, log.state, log.top, log.left, seam);
                return 0;
            });
            report.closeWrite();
            const std::string record = report.readToEnd();
            const int status = child.wait();

            if (killAt > callCount) {
                // The save ran to its end without meeting another call.
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << describeStatus(status);
                EXPECT_EQ(fileBytes(path), logs[next].bytes());
                onDisk = next;
                continue;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << describeStatus(status);
            ASSERT_GE(record.size(), 3u);
            // The killed save took the same steps as the recorded one.
            ASSERT_EQ(record.substr(2), calls[killAt - 1]);
            const bool renamed = record[0] == '1';
            ++kills;

            if (renamed) onDisk = next;
            const std::optional<std::string> expected =
                onDisk >= 0 ? std::optional(logs[onDisk].bytes()) : std::nullopt;
            ASSERT_EQ(fileBytes(path), expected) << (renamed ? "after" : "before") << " the rename";
            if (onDisk >= 0) expectReadsBack(path, logs[onDisk]);
            // What the killed save left is its new file, under a name the
            // next save recognises as a leftover, and its lock file, which
            // the next save takes over.
            for (const std::string& name : dir.entries()) {
                if (name != kLogName && name != saveLockName(kLogName)) {
                    EXPECT_TRUE(isTempName(name, kLogName)) << name;
                }
            }

            // The next save, by another process, beside what the killed one left.
            const int after = onDisk == 0 ? 1 : 0;
            ASSERT_NO_THROW(save(path, logs[after]));
            EXPECT_EQ(fileBytes(path), logs[after].bytes());
            expectReadsBack(path, logs[after]);
            onDisk = after;
            if (!oldLog) {
                ASSERT_EQ(::unlink(path.c_str()), 0);
                onDisk = -1;
            }
        }
    }
    EXPECT_GE(kills, 2 * callCount);
    expectOnlyTheLog(dir);
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSave,
                         ::testing::Values(KillCase{"OverAnOldLog", true},
                                           KillCase{"FirstSave", false}),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return info.param.name;
                         });

// Kills at moments nobody planned: a child saves the two logs in turn without
// end; the parent reads the file a growing number of times while it runs (each
// read a whole log), then kills it.
TEST(KilledSaveLoop, KillsAtUnplannedMomentsLeaveAWholeLog) {
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog logs[2] = {numberedLog(1, 7), numberedLog(2, 8)};
    const std::string bytes[2] = {logs[0].bytes(), logs[1].bytes()};
    save(path, logs[0]);
    auto isWholeLog = [&](const std::optional<std::string>& content) {
        return content && (*content == bytes[0] || *content == bytes[1]);
    };

    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Pipe progress;
        Child child([&] {
            progress.closeRead();
            for (int k = 1;; ++k) {
                save(path, logs[k % 2]);
                const char done = 's';
                if (!progress.writeAll(&done, 1)) return 1;
            }
        });
        progress.closeWrite();
        char done[4];
        const size_t waitFor = 1 + round % 4;
        ASSERT_EQ(progress.readSome(done, waitFor), waitFor);
        for (int read = 0; read < round * 4; ++read) {
            const std::optional<std::string> content = fileBytes(path);
            ASSERT_TRUE(isWholeLog(content))
                << "read " << read << ": " << (content ? *content : "no file");
        }
        child.kill();
        const int status = child.wait();
        EXPECT_TRUE(WIFSIGNALED(status)) << describeStatus(status);

        const std::optional<std::string> content = fileBytes(path);
        ASSERT_TRUE(isWholeLog(content)) << (content ? *content : "no file");
        expectReadsBack(path, logs[*content == bytes[0] ? 0 : 1]);
    }
    ASSERT_NO_THROW(save(path, logs[0]));
    EXPECT_EQ(fileBytes(path), bytes[0]);
    expectOnlyTheLog(dir);
}

// A process that was killed during a save left its new file behind; a later
// process that gets the same process id would pick the same names for its own
// new files, and has to step past the ones taken. A taken name whose file is
// locked belongs to a save still running and is left alone; the others are
// leftovers of saves that ended, and the save removes them once it is done.
TEST(StrayTempFiles, NamesTakenAreSkippedAndLeftoversOfEndedSavesRemoved) {
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog old = numberedLog(1, 1);
    const SavedLog fresh = numberedLog(2, 2);
    save(path, old);

    // The name the save before ours used tells which names ours tries next.
    KillSeam recorder;
    writeFigFile(dir.file("other.fig"), old.state, old.top, old.left, recorder);
    const std::string used = recorder.createdPath;
    const size_t dash = used.rfind('-');
    ASSERT_NE(dash, std::string::npos) << used;
    const int counter = std::stoi(used.substr(dash + 1));
    const std::string prefix =
        dir.file("." + std::string(kLogName) + "." + std::to_string(::getpid()) + "-");
    std::vector<std::string> strays;
    std::vector<int> running;  // locked, as a save under way holds its new file
    for (int next = counter + 1; next <= counter + 5; ++next) {
        strays.push_back(prefix + std::to_string(next) + ".tmp");
        test::writeBytes(strays.back(), fresh.bytes().substr(0, 100 * (next - counter)));
        if (next % 2 == 0) {
            running.push_back(::open(strays.back().c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(running.back(), LOCK_EX | LOCK_NB), 0);
        }
    }
    // A leftover of another process, and a file that only looks like one.
    const std::string otherProcess = dir.file("." + std::string(kLogName) + ".1-7.tmp");
    const std::string lookalike = dir.file("." + std::string(kLogName) + ".x-7.tmp");
    test::writeBytes(otherProcess, "left over");
    test::writeBytes(lookalike, "mine");

    ASSERT_NO_THROW(save(path, fresh));
    EXPECT_EQ(fileBytes(path), fresh.bytes());
    expectReadsBack(path, fresh);
    for (size_t i = 0; i < strays.size(); ++i) {
        const bool locked = (counter + 1 + i) % 2 == 0;
        const std::optional<std::string> expected =
            locked ? std::optional(fresh.bytes().substr(0, 100 * (i + 1))) : std::nullopt;
        EXPECT_EQ(fileBytes(strays[i]), expected) << strays[i];
    }
    EXPECT_EQ(fileBytes(otherProcess), std::nullopt);
    EXPECT_EQ(fileBytes(lookalike), "mine");
    for (int fd : running) ::close(fd);
}

}  // namespace
}  // namespace tankrel::stress
