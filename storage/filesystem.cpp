/*
 * Defines the plain POSIX versions of part of FileSystem: each member passes its arguments
 * straight to the global call of the same name and returns that call's result, with errno as the
 * call left it. posixFileSystem() hands out one shared instance of the base class.
 */
#include "storage/filesystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

namespace tankrel {

int FileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t FileSystem::read(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }

ssize_t FileSystem::write(int fd, const void* buffer, size_t count) {
    return ::write(fd, buffer, count);
}

int FileSystem::fsync(int fd) { return ::fsync(fd); }

int FileSystem::close(int fd) { return ::close(fd); }

int FileSystem::rename(const char* from, const char* to) { return ::rename(from, to); }

int FileSystem::unlink(const char* path) { return ::unlink(path); }

int FileSystem::stat(const char* path, struct stat* status) { return ::stat(path, status); }

int FileSystem::fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

int FileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int FileSystem::flock(int fd, int operation) { return ::flock(fd, operation); }

FileSystem& posixFileSystem() {
    // A function-local static, built on the first call and then returned to every caller; C++
    // makes its first construction thread-safe.
    static FileSystem system;
    return system;
}

}  // namespace tankrel
