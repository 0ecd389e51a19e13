// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "storage/filesystem.h"

namespace tankrel {

// The leading :: reaches the global POSIX function; without it, the call would name this member
// and call itself.
int FileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int FileSystem::openat(int dirFd, const char* name, int flags, mode_t mode) {
    return ::openat(dirFd, name, flags, mode);
}

ssize_t FileSystem::read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }

ssize_t FileSystem::write(int fd, const void* buffer, size_t count) {
    return ::write(fd, buffer, count);
}

int FileSystem::fsync(int fd) { return ::fsync(fd); }

int FileSystem::close(int fd) { return ::close(fd); }

int FileSystem::rename(const char* from, const char* to) { return ::rename(from, to); }

int FileSystem::renameat(int fromDirFd, const char* from, int toDirFd, const char* to) {
    return ::renameat(fromDirFd, from, toDirFd, to);
}

int FileSystem::linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) {
    return ::linkat(fromDirFd, from, toDirFd, to, flags);
}

int FileSystem::unlink(const char* path) { return ::unlink(path); }

int FileSystem::unlinkat(int dirFd, const char* name, int flags) {
    return ::unlinkat(dirFd, name, flags);
}

int FileSystem::stat(const char* path, struct stat* status) { return ::stat(path, status); }

int FileSystem::fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

int FileSystem::fstatat(int dirFd, const char* name, struct stat* status, int flags) {
    return ::fstatat(dirFd, name, status, flags);
}

int FileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int FileSystem::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int FileSystem::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int FileSystem::flock(int fd, int operation) { return ::flock(fd, operation); }

int FileSystem::listFolder(int dirFd, std::vector<std::string>& names) {
    // fdopendir takes over the descriptor it is given, so it gets a copy.
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    // The copy is close-on-exec and shares its open file description, including the read position,
    // with dirFd.
    if (copy < 0) return -1;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        // close may change errno, so fdopendir's errno is saved and put back for the caller.
        const int err = errno;
        ::close(copy);
        errno = err;
        return -1;
    }
    ::rewinddir(dir);
    // The rewinddir just before this resets the position shared with dirFd, so an earlier listing
    // does not make this one skip names. names is emptied only after the folder opened, so an
    // early failure leaves it untouched.
    names.clear();
    // readdir returns null both at the end and on an error, and sets errno only for the error.
    // errno is therefore cleared first and checked after the loop.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    // closedir may change errno, so readdir's errno is kept. On -1, names holds the names read
    // before the failure.
    const int err = errno;
    ::closedir(dir);
    errno = err;
    return err == 0 ? 0 : -1;
}

int FileSystem::realPath(const char* path, std::string& resolved) {
    // With a null buffer, realpath allocates the result with malloc; it is copied into resolved
    // and then freed.
    char* result = ::realpath(path, nullptr);
    if (result == nullptr) return -1;
    resolved = result;
    ::free(result);
    return 0;
}

// pid_t is widened to long, the type processId returns.
long FileSystem::processId() { return static_cast<long>(::getpid()); }

uid_t FileSystem::effectiveUserId() { return ::geteuid(); }

int FileSystem::faccessat(int dirFd, const char* name, int mode, int flags) {
    return ::faccessat(dirFd, name, mode, flags);
}

// As with flistxattr(2), a size of 0 asks only for the length of the name list.
ssize_t FileSystem::flistxattr(int fd, char* names, size_t size) {
    return ::flistxattr(fd, names, size);
}

ssize_t FileSystem::fgetxattr(int fd, const char* name, void* value, size_t size) {
    return ::fgetxattr(fd, name, value, size);
}

int FileSystem::fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return ::fsetxattr(fd, name, value, size, flags);
}

// One shared FileSystem, built on first use and returned to every caller.
FileSystem& posixFileSystem() {
    static FileSystem system;
    return system;
}

}  // namespace tankrel
