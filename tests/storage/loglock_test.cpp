// SPDX-License-Identifier: MIT
// The lock of a save: held by another process, a lock file replaced between
// its open and its lock, two first saves, a reader who holds locks, who may
// open the lock file, locks on NFS, a device at the log's path.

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

class LogLockTest : public FigFileTest {
protected:
    std::string lockPath() const { return m_dir.file(saveLockName("Tankrel.fig")); }
    std::set<std::string> withTheLock() const {
        return {"Tankrel.fig", saveLockName("Tankrel.fig")};
    }
};

// Another copy of the program holds the lock while it saves.
TEST_F(LogLockTest, SaveFailsWhileAnotherProcessHoldsTheLock) {
    writeKnownLog(path(), kOldBytes);
    int locked[2];
    int release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(locked[0]);
        ::close(release[1]);
        const int fd = ::open(lockPath().c_str(), O_WRONLY | O_CREAT, 0200);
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
    EXPECT_EQ(m_dir.entries(), withTheLock());

    ::close(release[1]);
    ::close(locked[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    writeFigFile(path(), test::exampleLog(), 10, 10);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// Between our open of the lock file and our lock, the save that held it ends
// (removing it) and another one makes a new one and holds it: the save must
// notice that the name now names another lock file, and fail on that one.
class ConcurrentSaveSeam : public FileSystem {
public:
    explicit ConcurrentSaveSeam(std::string lockPath) : m_lockPath(std::move(lockPath)) {}
    ~ConcurrentSaveSeam() override {
        if (m_otherFd >= 0) ::close(m_otherFd);
    }
    int flock(int fd, int operation) override {
        if (m_otherFd < 0) {
            ::unlink(m_lockPath.c_str());
            m_otherFd = ::open(m_lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0200);
            ::flock(m_otherFd, LOCK_EX);
        }
        ++locks;
        return FileSystem::flock(fd, operation);
    }
    int locks = 0;

private:
    std::string m_lockPath;
    int m_otherFd = -1;
};

TEST_F(LogLockTest, SaveLocksTheLockFileThatIsUnderItsNameNow) {
    test::writeBytes(path(), kOldBytes);
    ConcurrentSaveSeam seam(lockPath());
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_STREQ(e.what(), "I/O error 11");
    EXPECT_EQ(seam.locks, 2);
    EXPECT_EQ(test::readBytes(path()), kOldBytes);
    EXPECT_EQ(m_dir.entries(), withTheLock());
}

// With no log yet, two first saves meet at the lock file: the later one
// fails and writes nothing.
TEST_F(LogLockTest, FirstSaveFailsWhileAnotherFirstSaveRuns) {
    const int other = ::open(lockPath().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0200);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const FileError e = expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10); });
    EXPECT_STREQ(e.what(), "I/O error 11");
    EXPECT_EQ(m_dir.entries(), std::set<std::string>{saveLockName("Tankrel.fig")});
    ::close(other);
    writeFigFile(path(), test::exampleLog(), 10, 10);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A user who may only read the log and its folder holds shared locks on
// both, for as long as they like: saves go on, and the lock a save holds is
// one that user cannot even open.
TEST_F(LogLockTest, AReaderCannotKeepSavesOut) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking another user's identity needs root";
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
    for (const bool logThere : {false, true}) {
        SCOPED_TRACE(logThere ? "a log to replace" : "the first save");
        if (logThere) {
            writeKnownLog(path(), kOldBytes);
            ASSERT_EQ(::chmod(path().c_str(), 0644), 0);
        }
        int held[2];
        int release[2];
        ASSERT_EQ(::pipe(held), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(held[0]);
            ::close(release[1]);
            char outcome = 'S';  // the system refuses to switch users
            if (::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                ::setresuid(65534, 65534, 65534) == 0) {
                const int folder = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY);
                const int log = logThere ? ::open(path().c_str(), O_RDONLY) : folder;
                outcome = folder >= 0 && log >= 0 && ::flock(folder, LOCK_SH | LOCK_NB) == 0 &&
                                  (!logThere || ::flock(log, LOCK_SH | LOCK_NB) == 0)
                              ? 'L'
                              : 'E';
            }
            (void)!::write(held[1], &outcome, 1);
            char byte;
            (void)!::read(release[0], &byte, 1);
            // While the parent saved: the save's lock file could not be opened.
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(release[0]);
        char state = 0;
        ASSERT_EQ(::read(held[0], &state, 1), 1);
        if (state == 'S') {
            ::close(release[1]);
            ::close(held[0]);
            ::waitpid(child, nullptr, 0);
            GTEST_SKIP() << "the system refuses to switch to user 65534";
        }
        ASSERT_EQ(state, 'L');

        EXPECT_NO_THROW(writeFigFile(path(), test::exampleLog(), 10, 10));
        EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
        EXPECT_EQ(m_dir.entries(), onlyTheLog());

        ::close(release[1]);
        ::close(held[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
}

// The lock file a save holds lets only the log's writers open it.
TEST_F(LogLockTest, OnlyTheLogsWritersMayOpenTheLockFile) {
    writeKnownLog(path(), kOldBytes);
    ASSERT_EQ(::chmod(path().c_str(), 0664), 0);
    struct Seam : FileSystem {
        std::string lock;
        mode_t mode = 0;
        int flock(int fd, int operation) override {
            struct stat status;
            if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && mode == 0) {
                mode = status.st_mode & 07777;
            }
            return FileSystem::flock(fd, operation);
        }
    } seam;
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(seam.mode, 0220u);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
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

TEST_F(LogLockTest, SavesWhereLocksNeedAFileOpenForWriting) {
    NfsLocks seam;
    writeFigFile(path(), logWith(3), 10, 10, seam);
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A device at the log's path is written to; no lock file is made beside it.
TEST_F(LogLockTest, ADeviceIsWrittenWithoutALockFileBesideIt) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
    std::filesystem::create_symlink("/dev/full", path());
    const FileError e = expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10); });
    EXPECT_STREQ(e.what(), "I/O error 28");
    EXPECT_NE(::access(("/dev/" + saveLockName("full")).c_str(), F_OK), 0);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

}  // namespace
}  // namespace tankrel
