// SPDX-License-Identifier: MIT
#pragma once
// The seam: every POSIX system call the log file makes, gathered in one class
// so tests can make a chosen step fail or stand in a file system of their own
// (the power-cut model). The base class calls POSIX directly; a test derives
// from it and overrides the steps it wants. Every function behaves like the
// POSIX call of the same name: -1 (or a negative count) with errno set on
// failure. Nothing in storage/ calls the system other than through here.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tankrel {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    virtual int openat(int dirFd, const char* name, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t count);
    virtual ssize_t write(int fd, const void* buffer, size_t count);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int renameat(int fromDirFd, const char* from, int toDirFd, const char* to);
    virtual int linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags);
    virtual int unlink(const char* path);
    virtual int unlinkat(int dirFd, const char* name, int flags);
    virtual int stat(const char* path, struct stat* status);
    virtual int fstat(int fd, struct stat* status);
    virtual int fstatat(int dirFd, const char* name, struct stat* status, int flags);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int ftruncate(int fd, off_t length);
    virtual int flock(int fd, int operation);
    // The names in the open folder dirFd, without "." and "..".
    virtual int listFolder(int dirFd, std::vector<std::string>& names);
    // realpath(3) into `resolved`: 0, or -1 with errno.
    virtual int realPath(const char* path, std::string& resolved);
    virtual long processId();
    // geteuid(2).
    virtual uid_t effectiveUserId();
    // faccessat(2): 0 when this process may use the file as `mode` asks.
    virtual int faccessat(int dirFd, const char* name, int mode, int flags);
    // The extended attributes of an open file (ACLs among them), as
    // flistxattr(2), fgetxattr(2) and fsetxattr(2).
    virtual ssize_t flistxattr(int fd, char* names, size_t size);
    virtual ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
    virtual int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
};

// The plain POSIX calls, used when no other FileSystem is given.
FileSystem& posixFileSystem();

}  // namespace tankrel
