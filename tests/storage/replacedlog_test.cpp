// SPDX-License-Identifier: MIT
// A whole log that differs from what this copy of the program last read or
// wrote (another copy's, a copy the user restored, one this copy could not
// read at start) is kept beside the log before a save replaces it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/errors.h"
#include "savetestutil.h"
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/filesystem.h"
#include "storage/knownlogs.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

std::string logBytes(int entries) { return figFileContents(logWith(entries), 10, 10); }

// Reads through system calls that fail as the test says.
class FailingReads : public FileSystem {
public:
    int openErrno = 0;
    int readErrno = 0;
    int open(const char* p, int flags, mode_t mode) override {
        if (openErrno != 0 && (flags & O_DIRECTORY) == 0) return fail(openErrno);
        return FileSystem::open(p, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t count) override {
        if (readErrno != 0) return fail(readErrno);
        return FileSystem::read(fd, buffer, count);
    }

private:
    static int fail(int err) {
        errno = err;
        return -1;
    }
};

// The log cannot be renamed onto (a file bind-mounted there): the save
// writes in place.
class RenameRefused : public FileSystem {
public:
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        if (std::string(to) == "Tankrel.fig") {
            errno = EBUSY;
            return -1;
        }
        return FileSystem::renameat(fromDirFd, from, toDirFd, to);
    }
};

class ReplacedLogTest : public FigFileTest {
protected:
    void SetUp() override { forgetKnownLogs(); }
    std::string copy(int number) const {
        return m_dir.file(replacedCopyName("Tankrel.fig", number));
    }
    void read() {
        LogState s;
        readFigFile(path(), s, kToday);
    }
    void save(int entries) { writeFigFile(path(), logWith(entries), 10, 10); }
};

class ReplacedLog;

// What this copy did and what happened to the file since, and which whole
// log the next save keeps (0: none).
struct History {
    const char* name;
    std::function<void(ReplacedLog&)> before;
    int kept;
};

void PrintTo(const History& h, std::ostream* os) { *os << h.name; }

class ReplacedLog : public ReplacedLogTest, public ::testing::WithParamInterface<History> {
public:
    void writeLog(int entries) { test::writeBytes(path(), logBytes(entries)); }
    void readLog() { read(); }
    void saveLog(int entries) { save(entries); }
};

TEST_P(ReplacedLog, IsKeptExactlyWhenThisCopyHasNotSeenIt) {
    GetParam().before(*this);
    save(3);
    EXPECT_EQ(test::readBytes(path()), logBytes(3));
    if (GetParam().kept == 0) {
        EXPECT_EQ(m_dir.entries(), onlyTheLog());
    } else {
        EXPECT_EQ(m_dir.entries(),
                  (std::set<std::string>{"Tankrel.fig", replacedCopyName("Tankrel.fig", 1)}));
        EXPECT_EQ(test::readBytes(copy(1)), logBytes(GetParam().kept));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Histories, ReplacedLog,
    ::testing::Values(History{"ReadAndUnchanged",
                              [](ReplacedLog& t) {
                                  t.writeLog(7);
                                  t.readLog();
                              },
                              0},
                      History{"WrittenAndUnchanged", [](ReplacedLog& t) { t.saveLog(7); }, 0},
                      // Another copy of the program saved after this one read.
                      History{"AnotherCopySavedAfterTheRead",
                              [](ReplacedLog& t) {
                                  t.writeLog(7);
                                  t.readLog();
                                  t.writeLog(8);
                              },
                              8},
                      // The user put yesterday's log back while the program ran.
                      History{"RestoredAfterThisCopysSave",
                              [](ReplacedLog& t) {
                                  t.saveLog(7);
                                  t.writeLog(5);
                              },
                              5},
                      // Undo or Reset and the close save without reading first.
                      History{"NeverRead", [](ReplacedLog& t) { t.writeLog(7); }, 7},
                      History{"ReadAgainAfterTheOtherCopysSave",
                              [](ReplacedLog& t) {
                                  t.writeLog(7);
                                  t.readLog();
                                  t.writeLog(8);
                                  t.readLog();
                              },
                              0}),
    [](const ::testing::TestParamInfo<History>& info) { return info.param.name; });

// The log could not be read at start (denied for a moment, or an I/O error):
// the window shows its design values, and closing writes them. The whole
// log that was never read is kept first.
TEST_F(ReplacedLogTest, AFailedReadAtStartNeverLetsTheSaveLoseTheLog) {
    for (int err : {EACCES, EIO}) {
        SCOPED_TRACE(err);
        forgetKnownLogs();
        std::filesystem::remove_all(m_dir.path());
        std::filesystem::create_directory(m_dir.path());
        test::writeBytes(path(), logBytes(7));
        FailingReads seam;
        (err == EACCES ? seam.openErrno : seam.readErrno) = err;
        LogState s;
        EXPECT_THROW(readFigFile(path(), s, kToday, seam), FileError);
        EXPECT_THROW(readFigFile(path(), s, kToday, seam), FileError);
        LogState empty;
        SetEmptyLog(empty, kToday);
        writeFigFile(path(), empty, 10, 10);
        EXPECT_EQ(test::readBytes(path()), figFileContents(empty, 10, 10));
        EXPECT_EQ(test::readBytes(copy(1)), logBytes(7));
    }
}

// The same whole log is kept once; another one under the next name, never
// over an earlier copy.
TEST_F(ReplacedLogTest, EachUnseenLogIsKeptOnceUnderItsOwnName) {
    test::writeBytes(path(), logBytes(7));
    save(3);
    test::writeBytes(path(), logBytes(7));
    save(3);
    EXPECT_EQ(m_dir.entries(),
              (std::set<std::string>{"Tankrel.fig", replacedCopyName("Tankrel.fig", 1)}));
    test::writeBytes(path(), logBytes(8));
    save(3);
    EXPECT_EQ(test::readBytes(copy(1)), logBytes(7));
    EXPECT_EQ(test::readBytes(copy(2)), logBytes(8));
}

// Where the save writes in place, the kept log needs data of its own: a hard
// link would show the new log.
TEST_F(ReplacedLogTest, ASaveInPlaceKeepsACopyWithItsOwnData) {
    test::writeBytes(path(), logBytes(7));
    const ino_t inode = statusOf(path()).st_ino;
    RenameRefused seam;
    writeFigFile(path(), logWith(3), 10, 10, seam);
    EXPECT_EQ(statusOf(path()).st_ino, inode);
    EXPECT_EQ(test::readBytes(path()), logBytes(3));
    EXPECT_EQ(test::readBytes(copy(1)), logBytes(7));
    EXPECT_NE(statusOf(copy(1)).st_ino, inode);
    EXPECT_EQ(m_dir.entries(),
              (std::set<std::string>{"Tankrel.fig", replacedCopyName("Tankrel.fig", 1)}));
}

// A save in place was cut short and left its backup; then the user restored
// a copy of the log over the log file. Readers see the backup; the save
// puts the backup's log back, but keeps the restored one first.
TEST_F(ReplacedLogTest, ARestoredLogBehindALeftOverBackupIsKept) {
    const std::string backup = m_dir.file(inPlaceBackupName("Tankrel.fig"));
    test::writeBytes(backup, logBytes(7));
    test::writeBytes(path(), logBytes(5));
    LogState s;
    readFigFile(path(), s, kToday);
    ASSERT_EQ(s.EntryCount, 7);
    save(8);
    EXPECT_EQ(test::readBytes(path()), logBytes(8));
    EXPECT_EQ(test::readBytes(copy(1)), logBytes(5));
    EXPECT_EQ(m_dir.entries(),
              (std::set<std::string>{"Tankrel.fig", replacedCopyName("Tankrel.fig", 1)}));
}

// A log file behind the backup that holds the backup's own bytes is nothing
// new: no copy.
TEST_F(ReplacedLogTest, ALogBehindTheBackupThatIsTheBackupIsNotKept) {
    const std::string backup = m_dir.file(inPlaceBackupName("Tankrel.fig"));
    test::writeBytes(backup, logBytes(7));
    test::writeBytes(path(), logBytes(7));
    read();
    save(8);
    EXPECT_EQ(test::readBytes(path()), logBytes(8));
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A damaged log is kept as damaged, not as replaced.
TEST_F(ReplacedLogTest, ADamagedLogIsKeptAsDamagedOnly) {
    std::string damaged = logBytes(7);
    damaged.replace(100, 1, "x");
    test::writeBytes(path(), damaged);
    save(3);
    EXPECT_EQ(m_dir.entries(),
              (std::set<std::string>{"Tankrel.fig", damagedCopyName("Tankrel.fig", 1)}));
}

}  // namespace
}  // namespace tankrel
