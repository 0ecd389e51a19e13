// SPDX-License-Identifier: MIT
// The log file: reading it (no file, open and read failures, pieces, a save
// in place running meanwhile) and saving it (the bytes, permission bits, a
// symbolic link, impossible paths).

#include "storage/figfile.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "savetestutil.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

// ---- reading ----

TEST_F(FigFileTest, ReadsTheExampleFile) {
    test::writeBytes(path(), test::exampleFileBytes());
    LogState s;
    s.SavedTop = s.SavedLeft = 99;
    readFigFile(path(), s, kToday);
    LogState expected = test::exampleLog();
    expected.SavedTop = expected.SavedLeft = 10;
    EXPECT_TRUE(test::sameLineValues(test::lineValues(s), test::lineValues(expected)));
}

// No file there: the empty log for today; the window position stays.
TEST_F(FigFileTest, NothingAtThePathGivesTheEmptyLog) {
    test::writeBytes(m_dir.file("plain"), "x");
    std::filesystem::create_directory(m_dir.file("folder.fig"));
    const std::string paths[] = {path(), m_dir.file("folder.fig"), m_dir.file("plain/Tankrel.fig")};
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        LogState s;
        s.SavedTop = 33;
        s.SavedLeft = 44;
        s.EntryCount = 5;
        s.Fuel2 = -1;
        s.Odo3 = 7;
        EXPECT_NO_THROW(readFigFile(p, s, kToday));
        LogState expected;
        expected.SavedTop = 33;
        expected.SavedLeft = 44;
        SetEmptyLog(expected, kToday);
        EXPECT_TRUE(test::sameLineValues(test::lineValues(s), test::lineValues(expected)));
    }
}

TEST_F(FigFileTest, EmptyFileReadsAsZerosWithWindowAtOrigin) {
    test::writeBytes(path(), "");
    LogState s;
    readFigFile(path(), s, kToday);
    EXPECT_TRUE(test::sameLineValues(test::lineValues(s), {}));
}

// Blank padding may push the last line any distance within the largest log;
// it is still read.
TEST_F(FigFileTest, LastLineFarBehindBlankPaddingIsRead) {
    std::string bytes = test::exampleFileBytes();
    const size_t lastLine = bytes.size() - 25;
    bytes.insert(lastLine, std::string(kMaxLogBytes - bytes.size(), ' '));
    ASSERT_EQ(bytes.size(), kMaxLogBytes);
    bytes.replace(bytes.size() - 25, 23, " 7.50000000000000E+0000");
    test::writeBytes(path(), bytes);
    LogState s;
    readFigFile(path(), s, kToday);
    EXPECT_EQ(s.EstCostPerYear, 7.5L);
    EXPECT_EQ(s.Odo3, 35123);
}

// A log that fails part way leaves what was read before the failure: the
// next save writes that.
TEST_F(FigFileTest, AFailedReadLeavesWhatWasReadBeforeTheDamage) {
    std::string bytes = kOldBytes;
    const size_t line10 = bytes.find(" 0.0");
    ASSERT_NE(line10, std::string::npos);
    bytes.replace(line10 + 1, 1, "x");
    test::writeBytes(path(), bytes);
    LogState s;
    EXPECT_THROW(readFigFile(path(), s, kToday), Error);
    EXPECT_EQ(s.EntryCount, 7);
    EXPECT_EQ(s.SavedTop, 1);
}

// Reads through the system calls of the test, which can fail them or hand
// out the bytes in small pieces.
class ReadSeam : public FileSystem {
public:
    int openErrno = 0;
    int readErrno = 0;
    size_t piece = SIZE_MAX;
    bool interrupt = false;

    int open(const char* p, int flags, mode_t mode) override {
        if (openErrno != 0) return fail(openErrno);
        return FileSystem::open(p, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t count) override {
        if (readErrno != 0) return fail(readErrno);
        if (interrupt && (++m_reads % 2) == 0) return fail(EINTR);
        return FileSystem::read(fd, buffer, std::min(count, piece));
    }

private:
    static int fail(int err) {
        errno = err;
        return -1;
    }
    int m_reads = 0;
};

TEST_F(FigFileTest, FailedOpenOrReadReportsTheSystemsReason) {
    test::writeBytes(path(), test::exampleFileBytes());
    const struct {
        const char* name;
        int openErrno;
        int readErrno;
        int code;
        const char* text;
    } cases[] = {
        {"open denied", EACCES, 0, 5, "File access denied"},
        {"open too many files", EMFILE, 0, 4, "Too many open files"},
        {"read I/O error", 0, EIO, 5, "I/O error 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadSeam seam;
        seam.openErrno = c.openErrno;
        seam.readErrno = c.readErrno;
        LogState s;
        s.SavedTop = 1;
        s.Fuel2 = 2.5L;
        const auto before = test::lineValues(s);
        const FileError e = expectFileError([&] { readFigFile(path(), s, kToday, seam); });
        EXPECT_EQ(e.code(), c.code);
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_TRUE(test::sameLineValues(test::lineValues(s), before));
    }
}

// Tokens and line ends that straddle the pieces of the file read the same.
TEST_F(FigFileTest, BytesReadInSmallPiecesReadTheSame) {
    std::string bytes = "  -7 x\ry\r\n\r\n $1F\r\n" + std::string(40, '0') + "3 4\r\n";
    bytes += figFileContents(test::exampleLog(), 0, 0).substr(9);
    test::writeBytes(path(), bytes);
    LogState fromMemory;
    parseFigBytes(bytes, fromMemory);
    ASSERT_EQ(fromMemory.SavedTop, -7);
    for (size_t piece : {1, 2, 3, 7, 64}) {
        ReadSeam seam;
        seam.piece = piece;
        seam.interrupt = true;
        LogState fromFile;
        readFigFile(path(), fromFile, kToday, seam);
        EXPECT_TRUE(test::sameLineValues(test::lineValues(fromFile), test::lineValues(fromMemory)))
            << "pieces of " << piece;
    }
}

// ---- saving ----

TEST_F(FigFileTest, WritesTheExampleFile) {
    writeFigFile(path(), test::exampleLog(), 10, 10);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

TEST_F(FigFileTest, SaveReplacesTheOldFileAndReadsBack) {
    // A whole log longer than the new content.
    test::writeBytes(path(), std::string(5000, ' ') + test::exampleFileBytes());
    LogState s = test::exampleLog();
    s.Fuel2 = -0.0L;
    s.TotalCost = 1234.56L;
    writeFigFile(path(), s, -20, -1280);
    EXPECT_EQ(test::readBytes(path()), figFileContents(s, -20, -1280));
    LogState back;
    readFigFile(path(), back, kToday);
    EXPECT_EQ(back.SavedTop, -20);
    EXPECT_EQ(back.SavedLeft, -1280);
    EXPECT_TRUE(std::signbit(back.Fuel2));
    EXPECT_EQ(back.TotalCost, 1234.56L);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

TEST_F(FigFileTest, SaveKeepsThePermissionBits) {
    for (mode_t mode : {0640, 0600, 0664, 0444}) {
        SCOPED_TRACE(mode);
        test::writeBytes(path(), kOldBytes);
        ASSERT_EQ(::chmod(path().c_str(), mode), 0);
        if (::access(path().c_str(), W_OK) != 0) continue;  // read-only: only root can save
        writeFigFile(path(), test::exampleLog(), 10, 10);
        struct stat status;
        ASSERT_EQ(::stat(path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    }
}

TEST_F(FigFileTest, FirstSaveTakesTheUmask) {
    const mode_t saved = ::umask(027);
    writeFigFile(path(), test::exampleLog(), 10, 10);
    ::umask(saved);
    struct stat status;
    ASSERT_EQ(::stat(path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A link to the log stays a link; the file it names gets the new content.
TEST_F(FigFileTest, SaveThroughASymbolicLinkReplacesItsTarget) {
    std::filesystem::create_directory(m_dir.file("real"));
    const std::string real = m_dir.file("real/log.fig");
    test::writeBytes(real, kOldBytes);
    std::filesystem::create_symlink(real, path());
    writeFigFile(path(), test::exampleLog(), 10, 10);
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    EXPECT_EQ(test::readBytes(real), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{"Tankrel.fig", "real"}));
}

// Failures that need no permission tricks (the tests may run as root).
TEST_F(FigFileTest, SaveToAnImpossiblePathFailsAndLeavesThingsAsTheyWere) {
    test::writeBytes(m_dir.file("plain"), kOldBytes);
    std::filesystem::create_directory(m_dir.file("folder.fig"));
    test::writeBytes(m_dir.file("folder.fig/inside"), kOldBytes);
    const struct {
        std::string path;
        int code;
        const char* text;
    } cases[] = {
        {m_dir.file("folder.fig"), 5, "File access denied"},
        {m_dir.file("plain/Tankrel.fig"), 3, "Invalid filename"},
        {m_dir.file("missing/Tankrel.fig"), 2, "File not found"},
        {m_dir.file(std::string(300, 'n') + ".fig"), 3, "Invalid filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FileError e =
            expectFileError([&] { writeFigFile(c.path, test::exampleLog(), 10, 10); });
        EXPECT_EQ(e.code(), c.code);
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(m_dir.entries(), (std::set<std::string>{"plain", "folder.fig"}));
        EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("folder.fig")));
        EXPECT_EQ(test::readBytes(m_dir.file("folder.fig/inside")), kOldBytes);
        EXPECT_EQ(test::readBytes(m_dir.file("plain")), kOldBytes);
    }
}

TEST_F(FigFileTest, ValueThatCannotBeWrittenTouchesNoFile) {
    test::writeBytes(path(), kOldBytes);
    LogState s = test::exampleLog();
    s.AvgMpg = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_THROW(writeFigFile(path(), s, 10, 10), FloatError);
    EXPECT_EQ(test::readBytes(path()), kOldBytes);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// The system calls of a save, any one of which a test can make fail; writes
// may also be cut short or interrupted.

// ---- a read while another copy saves in place ----

// Runs `race` once, just before the reader opens the file named `when`.
class RaceSeam : public FileSystem {
public:
    std::string when;
    std::function<void()> race;

    int open(const char* p, int flags, mode_t mode) override {
        if (race && std::string(p).size() >= when.size() &&
            std::string(p).compare(std::string(p).size() - when.size(), when.size(), when) == 0) {
            std::exchange(race, nullptr)();
        }
        return FileSystem::open(p, flags, mode);
    }
};

// The save ends, removing its backup, between the reader's look and its open.
TEST_F(FigFileTest, ABackupThatGoesWhileReadingGivesTheLog) {
    const std::string backupPath = m_dir.file(inPlaceBackupName("Tankrel.fig"));
    test::writeBytes(path(), figFileContents(logWith(9), 10, 10));
    test::writeBytes(backupPath, kOldBytes);
    RaceSeam seam;
    seam.when = ".old";
    seam.race = [&] { ASSERT_EQ(::unlink(backupPath.c_str()), 0); };
    LogState s;
    readFigFile(path(), s, kToday, seam);
    EXPECT_EQ(s.EntryCount, 9);
}

// A save starts between the reader's look for a backup and its read of the
// log, and is half way through writing in place: the reader takes the backup.
TEST_F(FigFileTest, ABackupThatAppearsWhileReadingIsRead) {
    const std::string backupPath = m_dir.file(inPlaceBackupName("Tankrel.fig"));
    const std::string nine = figFileContents(logWith(9), 10, 10);
    test::writeBytes(path(), nine);
    RaceSeam seam;
    seam.when = "/Tankrel.fig";
    seam.race = [&] {
        test::writeBytes(backupPath, nine);
        test::writeBytes(path(), kOldBytes.substr(0, 300));
    };
    LogState s;
    readFigFile(path(), s, kToday, seam);
    EXPECT_EQ(s.EntryCount, 9);
    EXPECT_EQ(s.StartOdo, 35123);
}

}  // namespace
}  // namespace tankrel
