#pragma once
// The system calls the log file makes, gathered in one class so tests can make
// a chosen step fail. The base class calls POSIX directly; a test derives from
// it and overrides the step it wants to break. Every function behaves like the
// POSIX call of the same name: -1 (or a negative count) with errno set on failure.

#include <sys/stat.h>
#include <sys/types.h>

namespace tankrel {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t count);
    virtual ssize_t write(int fd, const void* buffer, size_t count);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int stat(const char* path, struct stat* status);
    virtual int fstat(int fd, struct stat* status);
    virtual int fchmod(int fd, mode_t mode);
    virtual int flock(int fd, int operation);
};

// The plain POSIX calls, used when no other FileSystem is given.
FileSystem& posixFileSystem();

}  // namespace tankrel
