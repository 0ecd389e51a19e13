// SPDX-License-Identifier: MIT
// Two copies of the program saving one log: the file is always one whole log
// of one of them; a save that finds the other copy's save under way fails with
// "I/O error 11" and writes nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "storage/figfile.h"
#include "storage/filesystem.h"
#include "storage/logsiblings.h"
#include "stressutil.h"

namespace tankrel::stress {
namespace {

// The first copy's system calls, stopped at one of them until the test lets
// it go on: it reports "stopped" on one pipe and waits on another.
class PauseSeam : public FileSystem {
public:
    PauseSeam(std::string call, bool after, int stoppedFd, int goOnFd)
        : m_call(std::move(call)), m_after(after), m_stoppedFd(stoppedFd), m_goOnFd(goOnFd) {}

    int open(const char* path, int flags, mode_t mode) override {
        const char* name = (flags & O_DIRECTORY) ? "open-folder" : "open";
        return step(name, [&] { return FileSystem::open(path, flags, mode); });
    }
    // The lock file's open and creation are "lock-file"; "create" is the new log's.
    int openat(int dirFd, const char* path, int flags, mode_t mode) override {
        const char* name = path == saveLockName(kLogName) ? "lock-file"
                           : (flags & O_CREAT)            ? "create"
                                                          : "open";
        return step(name, [&] { return FileSystem::openat(dirFd, path, flags, mode); });
    }
    int flock(int fd, int operation) override {
        return step("flock", [&] { return FileSystem::flock(fd, operation); });
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        return step("rename", [&] { return FileSystem::renameat(fromDirFd, from, toDirFd, to); });
    }

private:
    template <class Call>
    std::invoke_result_t<Call> step(const std::string& name, Call call) {
        const bool here = !m_stopped && name == m_call;
        if (here && !m_after) stop();
        const auto result = call();
        if (here && m_after) stop();
        return result;
    }
    void stop() {
        m_stopped = true;
        const char stopped = 's';
        (void)!::write(m_stoppedFd, &stopped, 1);
        char goOn;
        while (::read(m_goOnFd, &goOn, 1) < 0 && errno == EINTR) {
        }
    }

    std::string m_call;
    bool m_after;
    int m_stoppedFd;
    int m_goOnFd;
    bool m_stopped = false;
};

enum Holds { Old, First, Second };

struct PauseCase {
    const char* name;
    const char* call;  // where the first copy's save stops
    bool after;        // after that call, else before it
    Holds beforeSecond;
    int secondCode;  // 0: the second copy's save goes through
    Holds afterSecond;
    Holds atEnd;
    // The first copy replaced the second's log, which it never read: kept.
    bool keepsSecondsLog = false;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

// A first copy (a child process) that saves `log` and stops at `call`
// (before it, or after it with `after`) until go() lets it end its save.
class PausedFirstCopy {
public:
    PausedFirstCopy(const std::string& path, const SavedLog& log, const char* call, bool after)
        : m_child([&] {
              m_stopped.closeRead();
              m_goOn.closeWrite();
              PauseSeam seam(call, after, m_stopped.writeFd(), m_goOn.readFd());
              writeFigFile(path, log.state, log.top, log.left, seam);
              return 0;
          }) {
        m_stopped.closeWrite();
        m_goOn.closeRead();
    }
    // Waits until the copy has stopped; false if it ended without reaching `call`.
    bool reachedItsStop() {
        char byte;
        return m_stopped.readSome(&byte, 1) == 1u;
    }
    // Lets it go on and returns its exit status.
    int go() {
        m_goOn.closeWrite();
        return m_child.wait();
    }

private:
    Pipe m_stopped;
    Pipe m_goOn;
    Child m_child;
};

class SaveDuringAnotherCopysSave : public ::testing::TestWithParam<PauseCase> {};

// The first copy (a child process) stops in the middle of its save; the
// second copy (the test) saves the same file; then the first goes on.
TEST_P(SaveDuringAnotherCopysSave, NeverMixesTheTwoLogs) {
    const PauseCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog logs[3] = {numberedLog(0, 0), numberedLog(1, 1), numberedLog(2, 2)};
    writeFigFile(path, logs[Old].state, logs[Old].top, logs[Old].left);

    PausedFirstCopy first(path, logs[First], c.call, c.after);
    ASSERT_TRUE(first.reachedItsStop()) << "the first copy never reached " << c.call;
    EXPECT_EQ(fileBytes(path), logs[c.beforeSecond].bytes());

    int code = 0;
    std::string text;
    try {
        writeFigFile(path, logs[Second].state, logs[Second].top, logs[Second].left);
    } catch (const FileError& e) {
        code = e.code();
        text = e.what();
    }
    EXPECT_EQ(code, c.secondCode) << text;
    if (c.secondCode == EWOULDBLOCK) {
        EXPECT_EQ(text, "I/O error 11");
    }
    EXPECT_EQ(fileBytes(path), logs[c.afterSecond].bytes());
    // A refused save leaves no file of its own behind.
    const std::string ownTemp = "." + std::to_string(::getpid()) + "-";
    for (const std::string& name : dir.entries()) {
        EXPECT_EQ(name.find(ownTemp), std::string::npos) << name;
    }

    const int status = first.go();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_EQ(fileBytes(path), logs[c.atEnd].bytes());
    if (c.keepsSecondsLog) {
        const std::string replaced = replacedCopyName(kLogName, 1);
        EXPECT_EQ(dir.entries(), (std::set<std::string>{kLogName, replaced}));
        EXPECT_EQ(fileBytes(dir.file(replaced)), logs[Second].bytes());
    } else {
        EXPECT_EQ(dir.entries(), std::set<std::string>{kLogName});
    }
}

INSTANTIATE_TEST_SUITE_P(
    StopPoints, SaveDuringAnotherCopysSave,
    ::testing::Values(
        // The second copy saves between the first one's open of the lock
        // file and its lock, and removes the lock file; the first then finds
        // it gone from its name, takes a new one and replaces the second's
        // log, which it never read: kept.
        PauseCase{"OpenedNotYetLocked", "lock-file", true, Old, 0, Second, First, true},
        PauseCase{"Locked", "flock", true, Old, EWOULDBLOCK, Old, First},
        PauseCase{"NewFileWrittenNotRenamed", "rename", false, Old, EWOULDBLOCK, Old, First},
        // Once renamed, the first copy's log is in place, and the first copy
        // holds it locked until its save has ended.
        PauseCase{"Renamed", "rename", true, First, EWOULDBLOCK, First, First}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return info.param.name; });

// Two copies press Setup at the same moment while no log exists yet: the
// first holds the lock, and the later one fails with
// "I/O error 11" instead of being silently overwritten.
TEST(TwoFirstSaves, TheLaterOneFailsWithErrorEleven) {
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog logs[3] = {numberedLog(0, 0), numberedLog(1, 1), numberedLog(2, 2)};
    // Stopped once it holds the lock, before it creates its new file, and
    // before it renames that file into place.
    const std::pair<const char*, bool> stops[] = {
        {"flock", true}, {"create", false}, {"rename", false}};
    for (const auto& [call, after] : stops) {
        SCOPED_TRACE(call);
        PausedFirstCopy first(path, logs[First], call, after);
        ASSERT_TRUE(first.reachedItsStop());

        std::string text;
        try {
            writeFigFile(path, logs[Second].state, logs[Second].top, logs[Second].left);
        } catch (const FileError& e) {
            text = e.what();
        }
        EXPECT_EQ(text, "I/O error 11");
        EXPECT_EQ(fileBytes(path), std::nullopt);

        const int status = first.go();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
        EXPECT_EQ(fileBytes(path), logs[First].bytes());
        EXPECT_EQ(dir.entries(), std::set<std::string>{kLogName});
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

// What one save of a writer process came to.
struct Outcome {
    int32_t seq;
    int32_t code;    // 0: saved; else the FileError's code
    int32_t textOk;  // the error's text is "I/O error <code>"
};

// Two processes save the same file as fast as they can, each a log of its own
// every time, while the test reads the file over and over. Every read must be
// byte for byte one whole log that a save reported as done; a save that was
// refused must have failed with "I/O error 11" and its log must never appear.
TEST(TwoCopiesSavingInALoop, EveryReadIsOneWholeLogOfASaveThatSucceeded) {
    constexpr int kSaves = 200;  // per copy
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog initial = numberedLog(0, 0);
    writeFigFile(path, initial.state, initial.top, initial.left);

    // Every log that may be in the file, by its bytes: (writer, seq).
    std::map<std::string, std::pair<int, int>> known{{initial.bytes(), {0, 0}}};
    for (int writer = 1; writer <= 2; ++writer) {
        for (int seq = 0; seq < kSaves; ++seq)
            known[numberedLog(writer, seq).bytes()] = {writer, seq};
    }
    ASSERT_EQ(known.size(), 2u * kSaves + 1);

    Pipe outcomes[2];
    std::optional<Child> writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w].emplace([&, w] {
            outcomes[w].closeRead();
            for (int seq = 0; seq < kSaves; ++seq) {
                const SavedLog log = numberedLog(w + 1, seq);
                Outcome outcome{seq, 0, 1};
                try {
                    writeFigFile(path, log.state, log.top, log.left);
                } catch (const FileError& e) {
                    outcome.code = e.code();
                    outcome.textOk = e.what() == "I/O error " + std::to_string(e.code());
                }
                if (!outcomes[w].writeAll(&outcome, sizeof outcome)) return 1;
            }
            return 0;
        });
        outcomes[w].closeWrite();
    }

    std::set<std::pair<int, int>> seen;
    int reads = 0;
    bool running[2] = {true, true};
    int status[2] = {0, 0};
    while (running[0] || running[1]) {
        const std::optional<std::string> content = fileBytes(path);
        ++reads;
        ASSERT_TRUE(content) << "no file at read " << reads;
        const auto found = known.find(*content);
        ASSERT_NE(found, known.end()) << "read " << reads << " is no whole log:\n" << *content;
        seen.insert(found->second);
        for (int w = 0; w < 2; ++w) {
            if (running[w] && writers[w]->ended(status[w])) running[w] = false;
        }
    }
    const std::optional<std::string> last = fileBytes(path);
    ASSERT_TRUE(last && known.count(*last));
    seen.insert(known[*last]);

    std::set<std::pair<int, int>> saved{{0, 0}};
    int refused = 0;
    for (int w = 0; w < 2; ++w) {
        EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0)
            << "writer " << w + 1 << ": " << describeStatus(status[w]);
        std::vector<Outcome> list(kSaves);
        ASSERT_EQ(outcomes[w].readSome(list.data(), sizeof(Outcome) * kSaves),
                  sizeof(Outcome) * kSaves);
        for (const Outcome& o : list) {
            if (o.code == 0) {
                saved.insert({w + 1, o.seq});
                continue;
            }
            ++refused;
            EXPECT_EQ(o.code, EWOULDBLOCK) << "writer " << w + 1 << " save " << o.seq;
            EXPECT_TRUE(o.textOk) << "writer " << w + 1 << " save " << o.seq;
        }
    }
    for (const auto& [writer, seq] : seen) {
        EXPECT_TRUE(saved.count({writer, seq}))
            << "the file held log " << seq << " of writer " << writer << ", whose save failed";
    }
    // Each copy keeps the other's logs that it replaced without having read
    // them: whole logs of saves that succeeded.
    for (const std::string& name : dir.entries()) {
        if (name == kLogName) continue;
        EXPECT_EQ(name.rfind(std::string(kLogName) + ".replaced", 0), 0u) << name;
        const std::optional<std::string> bytes = fileBytes(dir.file(name));
        ASSERT_TRUE(bytes && known.count(*bytes)) << name << " is no whole log";
        EXPECT_TRUE(saved.count(known[*bytes])) << name << " holds a log whose save failed";
    }
    std::cout << "[ info     ] " << reads << " reads, " << seen.size() << " different logs seen, "
              << refused << " saves refused with I/O error 11\n";
}

}  // namespace
}  // namespace tankrel::stress
