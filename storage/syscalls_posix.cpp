// SPDX-License-Identifier: MIT
#include "storage/syscalls_posix.h"

#include <fcntl.h>
#include <sys/file.h>

#include <array>
#include <cerrno>

namespace tankrel {

FileError troubleError(Trouble trouble) {
    switch (trouble) {
        case Trouble::Busy:
            return FileError::fromErrno(EWOULDBLOCK);
        case Trouble::NoFreeName:
            return FileError::fromErrno(EEXIST);
        case Trouble::TooLarge:
            return FileError::fromErrno(EFBIG);
        case Trouble::NotAllowed:
            return FileError::fromErrno(EACCES);
        case Trouble::NoProgress:
            break;
    }
    return FileError::fromErrno(EIO);
}

namespace posix {

void throwErrno() { throw FileError::fromErrno(errno); }

void Fd::closeOrThrow() {
    const int fd = release();
    if (m_fs->close(fd) != 0 && errno != EINTR) throwErrno();
}

void writeAll(FileSystem& fs, int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = fs.write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno();
        }
        // A write that makes no progress would loop for ever.
        if (written == 0) throw troubleError(Trouble::NoProgress);
        data.remove_prefix(static_cast<size_t>(written));
    }
}

std::string readUpTo(FileSystem& fs, int fd, size_t limit) {
    std::string bytes;
    std::array<char, 16384> buffer;
    while (bytes.size() < limit) {
        const ssize_t count =
            fs.read(fd, buffer.data(), std::min(buffer.size(), limit - bytes.size()));
        if (count < 0) {
            if (errno == EINTR) continue;
            throwErrno();
        }
        if (count == 0) break;
        bytes.append(buffer.data(), static_cast<size_t>(count));
    }
    return bytes;
}

void flush(FileSystem& fs, int fd) {
    while (fs.fsync(fd) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

void flushFolder(Dir dir) {
    while (dir.fs->fsync(dir.fd) != 0) {
        if (errno == EINVAL) return;
        if (errno != EINTR) throwErrno();
    }
}

void truncate(FileSystem& fs, int fd, off_t length) {
    while (fs.ftruncate(fd, length) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

void lockNow(FileSystem& fs, int fd) {
    while (fs.flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

int openToLock(Dir dir, const std::string& name, int flags) {
    const int fd = dir.fs->openat(dir.fd, name.c_str(), O_WRONLY | flags, 0);
    if (fd >= 0 || (errno != EACCES && errno != EPERM)) return fd;
    return dir.fs->openat(dir.fd, name.c_str(), O_RDONLY | flags, 0);
}

FileInfo infoFrom(const struct stat& status) {
    FileInfo info;
    info.id = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    info.kind = S_ISREG(status.st_mode)   ? FileKind::Regular
                : S_ISDIR(status.st_mode) ? FileKind::Folder
                                          : FileKind::Other;
    info.size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    info.owner = status.st_uid;
    info.group = status.st_gid;
    info.permissions = status.st_mode & 07777;
    return info;
}

}  // namespace posix
}  // namespace tankrel
