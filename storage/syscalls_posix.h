// SPDX-License-Identifier: MIT
#pragma once
// The POSIX system-call helpers of the log file, all over the FileSystem
// seam: descriptors closed on every way out, EINTR retried, writes written in
// full, flushes of files and folders. Nothing in storage/ calls the system
// other than through the seam, so the power-cut model sees every call.
//
// Promises: each helper either does all of its job or throws FileError with
// the failed call's errno (FileError::fromErrno); a Fd closes its descriptor
// whatever happens, without reporting a failure to close.
//
// Called by: the *_posix files only.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/fileinfo.h"
#include "storage/filesystem.h"

namespace tankrel::posix {

[[noreturn]] void throwErrno();

// An open folder, as one value: the seam and the descriptor.
struct Dir {
    FileSystem* fs;
    int fd;
};

// A descriptor closed when it goes.
class Fd {
public:
    Fd(FileSystem& fs, int fd) : m_fs(&fs), m_fd(fd) {}
    ~Fd() { reset(-1); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fs(other.m_fs), m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
            m_fs = other.m_fs;
        }
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd) {
        if (m_fd >= 0) m_fs->close(m_fd);
        m_fd = fd;
    }
    // Closes it, reporting a failure (on some file systems the last write's
    // error shows only here). EINTR still closes it on Linux.
    void closeOrThrow();

private:
    FileSystem* m_fs;
    int m_fd;
};

void writeAll(FileSystem& fs, int fd, std::string_view data);
// Up to `limit` bytes, fewer only at the end of the data.
std::string readUpTo(FileSystem& fs, int fd, size_t limit);
// fsync; the data and the file's size are durable after it.
void flush(FileSystem& fs, int fd);
// Makes the folder's entries durable. File systems that cannot sync a folder
// answer EINVAL; nothing more can be done there.
void flushFolder(Dir dir);
void truncate(FileSystem& fs, int fd, off_t length);
// An exclusive lock without waiting: EWOULDBLOCK while another holds it.
void lockNow(FileSystem& fs, int fd);

// Opens a file to hold its lock. For writing: flock on NFS is emulated with a
// byte-range lock, which needs a file open for writing. A file this user may
// only read is locked through a descriptor for reading. -1 and errno on failure.
int openToLock(Dir dir, const std::string& name, int flags);

// Whether this user may remove `file` from the folder (a folder with the
// sticky bit lets only the file's or the folder's owner remove it).
bool mayRemoveFrom(Dir dir, const FileInfo& file);

FileInfo infoFrom(const struct stat& status);

// A file's extended attributes, its ACL (system.posix_acl_access) among them.
using Attributes = std::vector<std::pair<std::string, std::string>>;
// Those of the open file fd; false where they cannot be listed or read
// (none at all on a file system without them is no failure).
bool readAttributes(FileSystem& fs, int fd, Attributes& attributes);
// Gives each of them to the open file fd, unless it has that value already;
// false where one cannot be set.
bool giveAttributes(FileSystem& fs, int fd, const Attributes& attributes);
// Lets `user` use the open file fd as `rights` asks (4 read, 2 write)
// through an entry of its ACL, without letting anyone else do more than
// before; false where the file system keeps no ACLs.
bool grantUser(FileSystem& fs, int fd, uid_t user, uint16_t rights);
inline constexpr uint16_t kMayRead = 4;
inline constexpr uint16_t kMayWrite = 2;

}  // namespace tankrel::posix
