// SPDX-License-Identifier: MIT
// Reading and saving the log file on disk: no file, open and read failures,
// the safe replacement of the old file, its permission bits and its lock.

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
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

constexpr double kToday = 45200;
// A whole log other than the example, so that a save replacing it keeps no copy.
const std::string kOldBytes = [] {
    LogState old = test::exampleLog();
    old.EntryCount = 7;
    return figFileContents(old, 1, 2);
}();

// Runs f, which must throw FileError; returns it.
FileError expectFileError(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "no FileError";
    return FileError(0);
}

class FigFileTest : public ::testing::Test {
protected:
    std::string path() const { return m_dir.file("Tankrel.fig"); }
    std::set<std::string> onlyTheLog() const { return {"Tankrel.fig"}; }

    test::TempDir m_dir;
};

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
class WriteSeam : public FileSystem {
public:
    enum class Step {
        None,
        OpenFolder,
        OpenOld,
        Flock,
        CreateNew,
        Fchmod,
        Write,
        Fsync,
        CloseNew,
        Rename,
        SyncFolder
    };

    Step failStep = Step::None;
    int failOn = 1;  // the n-th call of that step fails
    int failErrno = 0;
    size_t maxWrite = SIZE_MAX;
    bool interruptWrites = false;
    std::string newPath;  // the file the save created
    int writes = 0;

    int open(const char* p, int flags, mode_t mode) override {
        if ((flags & O_DIRECTORY) != 0 && hits(Step::OpenFolder)) return fail();
        const int fd = FileSystem::open(p, flags, mode);
        if ((flags & O_DIRECTORY) != 0) m_folderFd = fd;
        return fd;
    }
    int openat(int dirFd, const char* p, int flags, mode_t mode) override {
        const bool create = (flags & O_CREAT) != 0;
        const bool forWriting = (flags & O_ACCMODE) == O_WRONLY;
        if (hits(create ? Step::CreateNew : forWriting ? Step::OpenOld : Step::None)) return fail();
        const int fd = FileSystem::openat(dirFd, p, flags, mode);
        if (create && fd >= 0) {
            newPath = p;
            m_newFd = fd;
        }
        return fd;
    }
    int flock(int fd, int operation) override {
        return hits(Step::Flock) ? fail() : FileSystem::flock(fd, operation);
    }
    int fchmod(int fd, mode_t mode) override {
        return hits(Step::Fchmod) ? fail() : FileSystem::fchmod(fd, mode);
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        ++writes;
        if (hits(Step::Write)) return fail();
        if (interruptWrites && writes % 3 == 0) return failWith(EINTR);
        return FileSystem::write(fd, buffer, std::min(count, maxWrite));
    }
    int fsync(int fd) override {
        if (fd == m_folderFd ? hits(Step::SyncFolder) : hits(Step::Fsync)) return fail();
        return FileSystem::fsync(fd);
    }
    int close(int fd) override {
        const int result = FileSystem::close(fd);
        if (fd == m_newFd && hits(Step::CloseNew)) return fail();
        return result;
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        return hits(Step::Rename) ? fail() : FileSystem::renameat(fromDirFd, from, toDirFd, to);
    }

private:
    bool hits(Step step) { return step != Step::None && step == failStep && ++m_calls == failOn; }
    int fail() { return failWith(failErrno); }
    static int failWith(int err) {
        errno = err;
        return -1;
    }
    int m_calls = 0;
    int m_newFd = -1;
    int m_folderFd = -1;
};

struct SaveFault {
    const char* name;
    WriteSeam::Step step;
    int failOn;
    int err;
    size_t maxWrite;
    int code;
    const char* text;
};

void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.name; }

class FailedSave : public FigFileTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailedSave, KeepsTheOldFileAndLeavesNothingBehind) {
    const SaveFault& c = GetParam();
    test::writeBytes(path(), kOldBytes);
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    WriteSeam seam;
    seam.failStep = c.step;
    seam.failOn = c.failOn;
    seam.failErrno = c.err;
    seam.maxWrite = c.maxWrite;

    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_EQ(e.code(), c.code);
    EXPECT_STREQ(e.what(), c.text);
    EXPECT_EQ(test::readBytes(path()), kOldBytes);
    struct stat status;
    ASSERT_EQ(::stat(path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

using Step = WriteSeam::Step;
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedSave,
    ::testing::Values(
        // Without the folder open, the new name could not be made durable.
        SaveFault{"FolderCannotBeOpened", Step::OpenFolder, 1, EACCES, SIZE_MAX, 5,
                  "File access denied"},
        SaveFault{"OldFileNotWritable", Step::OpenOld, 1, EACCES, SIZE_MAX, 5,
                  "File access denied"},
        SaveFault{"OldFileOnReadOnlyDisk", Step::OpenOld, 1, EROFS, SIZE_MAX, 5,
                  "File access denied"},
        SaveFault{"LockHeld", Step::Flock, 1, EWOULDBLOCK, SIZE_MAX, 11, "I/O error 11"},
        SaveFault{"CreateTooManyFiles", Step::CreateNew, 1, EMFILE, SIZE_MAX, 4,
                  "Too many open files"},
        SaveFault{"CreateInReadOnlyFolder", Step::CreateNew, 1, EACCES, SIZE_MAX, 5,
                  "File access denied"},
        SaveFault{"PermissionBits", Step::Fchmod, 1, EPERM, SIZE_MAX, 5, "File access denied"},
        SaveFault{"DiskFullOnFirstWrite", Step::Write, 1, ENOSPC, SIZE_MAX, 28, "I/O error 28"},
        SaveFault{"DiskFullMidFile", Step::Write, 5, ENOSPC, 50, 28, "I/O error 28"},
        SaveFault{"IoErrorMidFile", Step::Write, 3, EIO, 100, 5, "I/O error 5"},
        SaveFault{"QuotaOnWrite", Step::Write, 1, EDQUOT, SIZE_MAX, 122, "I/O error 122"},
        SaveFault{"FlushToDisk", Step::Fsync, 1, EIO, SIZE_MAX, 5, "I/O error 5"},
        SaveFault{"CloseNewFile", Step::CloseNew, 1, EIO, SIZE_MAX, 5, "I/O error 5"},
        SaveFault{"Rename", Step::Rename, 1, EIO, SIZE_MAX, 5, "I/O error 5"}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return info.param.name; });

TEST_F(FigFileTest, ShortAndInterruptedWritesStillWriteEverything) {
    test::writeBytes(path(), kOldBytes);
    WriteSeam seam;
    seam.maxWrite = 7;
    seam.interruptWrites = true;
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_GT(seam.writes, 636 / 7);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// The new file is in place once renamed; a failure to flush the folder after
// that is still reported, since the save may not survive a crash.
TEST_F(FigFileTest, FailedFolderSyncIsReportedAfterTheRename) {
    test::writeBytes(path(), kOldBytes);
    WriteSeam seam;
    seam.failStep = Step::SyncFolder;
    seam.failErrno = EIO;
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_STREQ(e.what(), "I/O error 5");
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// Another copy of the program holds the lock while it saves.
TEST_F(FigFileTest, SaveFailsWhileAnotherProcessHoldsTheLock) {
    test::writeBytes(path(), kOldBytes);
    int locked[2];
    int release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(locked[0]);
        ::close(release[1]);
        const int fd = ::open(path().c_str(), O_RDONLY);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
        (void)!::write(locked[1], &ok, 1);
        char byte;
        (void)!::read(release[0], &byte, 1);  // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    char state = 0;
    ASSERT_EQ(::read(locked[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');

    const FileError e = expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10); });
    EXPECT_EQ(e.code(), EWOULDBLOCK);
    EXPECT_STREQ(e.what(), "I/O error 11");
    EXPECT_EQ(test::readBytes(path()), kOldBytes);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());

    ::close(release[1]);
    ::close(locked[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    writeFigFile(path(), test::exampleLog(), 10, 10);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
}

// Another copy renames its new file into place between our open and our lock,
// and still holds that new file locked: the save must notice that the path
// now names another file, and fail on that one's lock.
class ConcurrentSaveSeam : public FileSystem {
public:
    explicit ConcurrentSaveSeam(std::string path) : m_path(std::move(path)) {}
    ~ConcurrentSaveSeam() override {
        if (m_otherFd >= 0) ::close(m_otherFd);
    }
    int flock(int fd, int operation) override {
        if (m_otherFd < 0) {
            const std::string other = m_path + ".other";
            test::writeBytes(other, "other copy\r\n");
            m_otherFd = ::open(other.c_str(), O_RDONLY);
            ::flock(m_otherFd, LOCK_EX);
            ::rename(other.c_str(), m_path.c_str());
        }
        ++locks;
        return FileSystem::flock(fd, operation);
    }
    int locks = 0;

private:
    std::string m_path;
    int m_otherFd = -1;
};

TEST_F(FigFileTest, SaveLocksTheFileThatIsAtThePathNow) {
    test::writeBytes(path(), kOldBytes);
    ConcurrentSaveSeam seam(path());
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_STREQ(e.what(), "I/O error 11");
    EXPECT_EQ(seam.locks, 2);
    EXPECT_EQ(test::readBytes(path()), "other copy\r\n");
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// ---- owner, group and saves in place ----

struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// Root replaces the file and hands the new one to the old owner and group.
TEST_F(FigFileTest, SaveKeepsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    test::writeBytes(path(), kOldBytes);
    ASSERT_EQ(::chown(path().c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    writeFigFile(path(), test::exampleLog(), 10, 10);
    const struct stat status = statusOf(path());
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A user who may write the log but not give a file to its owner writes it in
// place; the file keeps its owner, group and bits, and nothing is left over.
TEST_F(FigFileTest, SaveByAnotherUserWritesInPlaceAndKeepsTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking another user's identity needs root";
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 0777), 0);
    test::writeBytes(path(), kOldBytes);
    ASSERT_EQ(::chown(path().c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0666), 0);
    const ino_t inode = statusOf(path()).st_ino;

    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(result[0]);
        std::string outcome = "saved";
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            outcome = "skip: the system refuses to switch to user 65534";
        } else if (::access(m_dir.path().c_str(), W_OK | X_OK) != 0) {
            outcome = "skip: user 65534 cannot reach the temporary folder";
        } else {
            try {
                writeFigFile(path(), test::exampleLog(), 10, 10);
            } catch (const std::exception& e) {
                outcome = e.what();
            }
        }
        (void)!::write(result[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(result[1]);
    char buffer[128];
    const ssize_t n = ::read(result[0], buffer, sizeof buffer);
    ::close(result[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_GT(n, 0);
    const std::string outcome(buffer, static_cast<size_t>(n));
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << outcome.substr(6);
    EXPECT_EQ(outcome, "saved");

    const struct stat after = statusOf(path());
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A file that cannot be renamed onto (a file bind-mounted at the path, or
// another file system) is written in place.
TEST_F(FigFileTest, LogThatCannotBeRenamedOntoIsWrittenInPlace) {
    for (int err : {EBUSY, EXDEV}) {
        SCOPED_TRACE(err);
        test::writeBytes(path(), std::string(3000, ' ') + kOldBytes);  // longer than the new log
        const ino_t inode = statusOf(path()).st_ino;
        WriteSeam seam;
        seam.failStep = Step::Rename;
        seam.failErrno = err;
        writeFigFile(path(), test::exampleLog(), 10, 10, seam);
        EXPECT_EQ(statusOf(path()).st_ino, inode);
        EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
        EXPECT_EQ(m_dir.entries(), onlyTheLog());
    }
}

TEST_F(FigFileTest, FirstSaveThatCannotRenameFails) {
    WriteSeam seam;
    seam.failStep = Step::Rename;
    seam.failErrno = EBUSY;
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_STREQ(e.what(), "I/O error 16");
    EXPECT_TRUE(m_dir.entries().empty());
}

// The new file's name is longer than the log's; a path near the system's
// limit must still save.
TEST_F(FigFileTest, LogPathNearTheLengthLimitSaves) {
    std::string folder = m_dir.path();
    const std::string part(200, 'd');
    while (folder.size() + part.size() + 20 < PATH_MAX - 1) {
        folder += "/" + part;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder.size();
    }
    const std::string log = folder + "/" + std::string(PATH_MAX - 2 - folder.size(), 'f');
    ASSERT_EQ(log.size(), size_t{PATH_MAX - 1});
    writeFigFile(log, test::exampleLog(), 10, 10);
    LogState s;
    readFigFile(log, s, kToday);
    EXPECT_EQ(s.StartOdo, 35123);
    writeFigFile(log, test::exampleLog(), 20, 10);
    readFigFile(log, s, kToday);
    EXPECT_EQ(s.SavedTop, 20);
}

// With no log yet, the folder is what two first saves lock: the later one
// fails and writes nothing.
TEST_F(FigFileTest, FirstSaveFailsWhileAnotherFirstSaveRuns) {
    const int folder = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    const FileError e = expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10); });
    EXPECT_STREQ(e.what(), "I/O error 11");
    EXPECT_TRUE(m_dir.entries().empty());
    ::close(folder);
    writeFigFile(path(), test::exampleLog(), 10, 10);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
}

// ---- other users of a shared log ----

// Runs f in a child process as user `uid` with primary group `gid` and the
// extra groups given; returns "done", the text of what f threw, or
// "skip: <reason>" where the system refuses that user.
std::string runAs(uid_t uid, gid_t gid, std::vector<gid_t> groups, const std::string& folder,
                  const std::function<void()>& f) {
    int result[2];
    if (::pipe(result) != 0) return "skip: no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "skip: no fork";
    if (child == 0) {
        ::close(result[0]);
        std::string outcome = "done";
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            outcome = "skip: the system refuses to switch users";
        } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            outcome = "skip: the other user cannot reach the temporary folder";
        } else {
            try {
                f();
            } catch (const std::exception& e) {
                outcome = e.what();
            }
        }
        (void)!::write(result[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(result[1]);
    std::string outcome;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(result[0], buffer, sizeof buffer)) > 0) outcome.append(buffer, n);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return outcome.empty() ? "child died" : outcome;
}

constexpr uid_t kAlice = 1234;  // owns the log
constexpr uid_t kBob = 2001;    // shares it through the group
constexpr gid_t kShare = 3000;

LogState logWith(int entries) {
    LogState s = test::exampleLog();
    s.EntryCount = entries;
    return s;
}

// A save whose last steps fail after it has written the log in place.
class TruncateFails : public FileSystem {
public:
    int ftruncate(int, off_t) override {
        errno = EIO;
        return -1;
    }
};

class SharedLogTest : public FigFileTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "taking other users' identities needs root";
        ASSERT_EQ(::chmod(m_dir.path().c_str(), 0777), 0);
    }
    std::string backup() const { return m_dir.file(inPlaceBackupName("Tankrel.fig")); }
    void writeFile(const std::string& p, const std::string& bytes, uid_t uid, gid_t gid,
                   mode_t mode) {
        test::writeBytes(p, bytes);
        ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    }
    std::string as(uid_t uid, const std::function<void()>& f) {
        return runAs(uid, uid, {kShare}, m_dir.path(), f);
    }
    int entriesReadBy(uid_t uid) {
        int entries = -1;
        const std::string outcome = as(uid, [&] {
            LogState s;
            readFigFile(path(), s, kToday);
            throw std::runtime_error("entries " + std::to_string(s.EntryCount));
        });
        if (outcome.rfind("entries ", 0) == 0) entries = std::stoi(outcome.substr(8));
        return entries;
    }
};

// Bob's save in place is cut short after writing: the backup it leaves keeps
// the log's group and bits, so Alice still reads her log, and her next save
// ends the matter.
TEST_F(SharedLogTest, AGroupMembersBackupStaysReadableByTheOwner) {
    writeFile(path(), figFileContents(logWith(7), 10, 10), kAlice, kShare, 0660);
    const std::string bob = as(kBob, [&] {
        TruncateFails seam;
        writeFigFile(path(), logWith(9), 10, 10, seam);
    });
    if (bob.rfind("skip: ", 0) == 0) GTEST_SKIP() << bob.substr(6);
    EXPECT_EQ(bob, "I/O error 5");
    const struct stat left = statusOf(backup());
    EXPECT_EQ(left.st_gid, kShare);
    EXPECT_EQ(left.st_mode & 0777, 0660u);
    EXPECT_EQ(entriesReadBy(kAlice), 7);

    EXPECT_EQ(as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); }), "done");
    EXPECT_EQ(entriesReadBy(kAlice), 8);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A backup the saver may not read is the log readers see: it is kept or the
// save fails, it is never removed unseen.
TEST_F(SharedLogTest, ABackupTheSaverCannotReadIsNeverLost) {
    const std::string seven = figFileContents(logWith(7), 10, 10);
    writeFile(path(), figFileContents(logWith(9), 10, 10), kAlice, kShare, 0660);
    writeFile(backup(), seven, kBob, kBob, 0660);
    const std::string alice = as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); });
    if (alice.rfind("skip: ", 0) == 0) GTEST_SKIP() << alice.substr(6);
    if (alice == "done") {
        EXPECT_EQ(test::readBytes(m_dir.file(damagedCopyName("Tankrel.fig", 1))), seven);
    } else {
        EXPECT_EQ(alice, "File access denied");
        EXPECT_EQ(test::readBytes(backup()), seven);
    }
}

// In a folder with the sticky bit, Alice may not remove Bob's backup: her
// save fails before it changes anything, rather than write a log that every
// reader overlooks.
TEST_F(SharedLogTest, ABackupThatCannotBeRemovedFailsTheSaveBeforeTheLogChanges) {
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 01777), 0);
    const std::string seven = figFileContents(logWith(7), 10, 10);
    writeFile(path(), figFileContents(logWith(9), 10, 10), kAlice, kAlice, 0644);
    writeFile(backup(), seven, kBob, kBob, 0644);
    const std::string alice = as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); });
    if (alice.rfind("skip: ", 0) == 0) GTEST_SKIP() << alice.substr(6);
    EXPECT_EQ(alice, "File access denied");
    EXPECT_EQ(entriesReadBy(kAlice), 7);
    EXPECT_NE(test::readBytes(path()), figFileContents(logWith(8), 10, 10));
    EXPECT_EQ(test::readBytes(backup()), seven);
}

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

// ---- locks on NFS ----

// flock on NFS is a byte-range lock, which a descriptor open only for
// reading cannot take (EBADF).
class NfsLocks : public FileSystem {
public:
    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = FileSystem::openat(dirFd, name, flags, mode);
        if (fd >= 0) m_readOnly[fd] = (flags & O_ACCMODE) == O_RDONLY;
        return fd;
    }
    int flock(int fd, int operation) override {
        if (m_readOnly.count(fd) != 0 && m_readOnly[fd]) {
            errno = EBADF;
            return -1;
        }
        return FileSystem::flock(fd, operation);
    }

private:
    std::map<int, bool> m_readOnly;
};

TEST_F(FigFileTest, SavesWhereLocksNeedAFileOpenForWriting) {
    NfsLocks seam;
    writeFigFile(path(), logWith(3), 10, 10, seam);
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

}  // namespace
}  // namespace tankrel
