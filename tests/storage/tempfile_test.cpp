// SPDX-License-Identifier: MIT
// The save's new file: every failing step of writing it and putting it in
// place leaves the old log and no leftover; short and interrupted writes;
// a rename refused on a bind-mounted log falls back to writing in place.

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
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"
#include "storage/logsiblings.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

// Shares the FigFileTest scratch folder and log path; it adds nothing of its own.
class TempFileTest : public FigFileTest {};

// A FileSystem whose chosen step fails once, on its failOn-th call, with failErrno. It can also
// cut each write to maxWrite bytes and interrupt every third write. It remembers the folder's
// descriptor and the created file's descriptor, so that fsync and close can tell the folder, the
// new file and other files apart.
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
    // Counts only calls of failStep, so failOn 3 with Step::Write fails the third write call,
    // whatever other calls come between.
    int failOn = 1;  // the n-th call of that step fails
    int failErrno = 0;
    size_t maxWrite = SIZE_MAX;
    bool interruptWrites = false;
    std::string newPath;  // the file the save created
    // Counts every write call, including the ones made to fail or interrupted.
    int writes = 0;

    int open(const char* p, int flags, mode_t mode) override {
        // An open with O_DIRECTORY is taken as the folder; its descriptor is kept so a later fsync
        // on it counts as SyncFolder rather than Fsync.
        if ((flags & O_DIRECTORY) != 0 && hits(Step::OpenFolder)) return fail();
        const int fd = FileSystem::open(p, flags, mode);
        if ((flags & O_DIRECTORY) != 0) m_folderFd = fd;
        return fd;
    }
    int openat(int dirFd, const char* p, int flags, mode_t mode) override {
        const bool create = (flags & O_CREAT) != 0;
        const bool forWriting = (flags & O_ACCMODE) == O_WRONLY;
        // O_CREAT marks the new file; write-only without O_CREAT marks the old log opened to write
        // in place; any other openat maps to None, which never fails.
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
        // Uses the running count, so calls 3, 6, 9 and so on return EINTR without writing
        // anything.
        if (interruptWrites && writes % 3 == 0) return failWith(EINTR);
        return FileSystem::write(fd, buffer, std::min(count, maxWrite));
    }
    int fsync(int fd) override {
        if (fd == m_folderFd ? hits(Step::SyncFolder) : hits(Step::Fsync)) return fail();
        return FileSystem::fsync(fd);
    }
    int close(int fd) override {
        // The descriptor is really closed before the fault is reported, so a failed close still
        // leaks nothing.
        const int result = FileSystem::close(fd);
        if (fd == m_newFd && hits(Step::CloseNew)) return fail();
        return result;
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        return hits(Step::Rename) ? fail() : FileSystem::renameat(fromDirFd, from, toDirFd, to);
    }

private:
    // The short-circuit keeps m_calls from counting other steps; once the count passes failOn it
    // never matches again, so at most one call fails.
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

// code and text are the FileError the save must throw. maxWrite cuts each write, so a failing
// write comes part way into the file: with 50 and failOn 5, four writes have put 200 bytes into
// the new file.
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
    writeKnownLog(path(), kOldBytes);
    // A mode other than the default lets the test see that a failed save leaves the old file's
    // bits unchanged.
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    WriteSeam seam;
    seam.failStep = c.step;
    seam.failOn = c.failOn;
    seam.failErrno = c.err;
    seam.maxWrite = c.maxWrite;

    // Whatever step fails, the old log keeps its bytes and mode and no new or temporary file
    // remains.
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_EQ(e.code(), c.code);
    EXPECT_STREQ(e.what(), c.text);
    EXPECT_EQ(test::readBytes(path()), kOldBytes);
    struct stat status;
    ASSERT_EQ(::stat(path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // A lock file held by another save is that save's to remove.
    std::set<std::string> left = onlyTheLog();
    if (c.step == WriteSeam::Step::Flock) left.insert(saveLockName("Tankrel.fig"));
    EXPECT_EQ(m_dir.entries(), left);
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

TEST_F(TempFileTest, ShortAndInterruptedWritesStillWriteEverything) {
    writeKnownLog(path(), kOldBytes);
    WriteSeam seam;
    // 636 bytes at most 7 per call need 91 successful writes.
    seam.maxWrite = 7;
    seam.interruptWrites = true;
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    // 636 / 7 is 90 in integer division, so more than 90 calls shows the save kept writing after
    // each short write and after each EINTR, rather than stopping early.
    EXPECT_GT(seam.writes, 636 / 7);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// The new file is in place once renamed; a failure to flush the folder after
// that is still reported, since the save may not survive a crash.
TEST_F(TempFileTest, FailedFolderSyncIsReportedAfterTheRename) {
    writeKnownLog(path(), kOldBytes);
    WriteSeam seam;
    // failOn stays 1, so the first fsync of the folder fails; by then the new file has already
    // been renamed over the log.
    seam.failStep = Step::SyncFolder;
    seam.failErrno = EIO;
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    // The error is still thrown even though the file on disk already holds the new log.
    EXPECT_STREQ(e.what(), "I/O error 5");
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A file that cannot be renamed onto (a file bind-mounted at the path, or
// another file system) is written in place.
TEST_F(TempFileTest, LogThatCannotBeRenamedOntoIsWrittenInPlace) {
    for (int err : {EBUSY, EXDEV}) {
        SCOPED_TRACE(err);
        // The 3000 leading spaces make the old file longer than the 636-byte new one, so the
        // exact-bytes check below also shows the in-place write cut off the old tail.
        writeKnownLog(path(), std::string(3000, ' ') + kOldBytes);  // longer than the new log
        const ino_t inode = statusOf(path()).st_ino;
        WriteSeam seam;
        seam.failStep = Step::Rename;
        seam.failErrno = err;
        writeFigFile(path(), test::exampleLog(), 10, 10, seam);
        // An unchanged inode shows the old file was written in place rather than replaced.
        EXPECT_EQ(statusOf(path()).st_ino, inode);
        EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
        EXPECT_EQ(m_dir.entries(), onlyTheLog());
    }
}

// With no log at the path there is nothing to write in place. The refused rename is reported with
// code 16, and the created file is removed, leaving the folder empty.
TEST_F(TempFileTest, FirstSaveThatCannotRenameFails) {
    WriteSeam seam;
    seam.failStep = Step::Rename;
    seam.failErrno = EBUSY;
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_STREQ(e.what(), "I/O error 16");
    EXPECT_TRUE(m_dir.entries().empty());
}

}  // namespace
}  // namespace tankrel
