// SPDX-License-Identifier: MIT
// The lock of a save: held by another process, taken over by a file put in
// place meanwhile, the folder's lock while there is no log, locks on NFS.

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
#include "storagetestutil.h"

namespace tankrel {
namespace {

class LogLockTest : public FigFileTest {};

// Another copy of the program holds the lock while it saves.
TEST_F(LogLockTest, SaveFailsWhileAnotherProcessHoldsTheLock) {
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

TEST_F(LogLockTest, SaveLocksTheFileThatIsAtThePathNow) {
    test::writeBytes(path(), kOldBytes);
    ConcurrentSaveSeam seam(path());
    const FileError e =
        expectFileError([&] { writeFigFile(path(), test::exampleLog(), 10, 10, seam); });
    EXPECT_STREQ(e.what(), "I/O error 11");
    EXPECT_EQ(seam.locks, 2);
    EXPECT_EQ(test::readBytes(path()), "other copy\r\n");
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// fails and writes nothing.
TEST_F(LogLockTest, FirstSaveFailsWhileAnotherFirstSaveRuns) {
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

}  // namespace
}  // namespace tankrel
