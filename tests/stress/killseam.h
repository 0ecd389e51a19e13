// SPDX-License-Identifier: MIT
#pragma once
// System calls of a save that can end the process in the middle: the seam
// records each call by name and, when armed, raises SIGKILL at the n-th one,
// before it, after it, or (a write) when half its bytes have gone out.
// Just before dying it tells the parent at which call it died and whether the
// new file had been renamed into place by then.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <type_traits>
#include <vector>

#include "storage/filesystem.h"

namespace tankrel::stress {

class KillSeam : public FileSystem {
public:
    enum class When { Before, After, HalfWritten };

    // Records only.
    KillSeam() = default;
    KillSeam(int killAt, When when, int reportFd)
        : m_killAt(killAt), m_when(when), m_reportFd(reportFd) {}

    std::vector<std::string> calls;  // in order: "open", "create", "write", "rename", ...
    std::string createdPath;         // the name of the new file the save created

    int open(const char* path, int flags, mode_t mode) override {
        const char* name = (flags & O_DIRECTORY) ? "open-folder" : "open";
        return step(name, [&] { return FileSystem::open(path, flags, mode); });
    }
    int openat(int dirFd, const char* path, int flags, mode_t mode) override {
        const bool create = (flags & O_CREAT) != 0;
        return step(create ? "create" : "open", [&] {
            const int fd = FileSystem::openat(dirFd, path, flags, mode);
            if (create && fd >= 0) createdPath = path;
            return fd;
        });
    }
    ssize_t read(int fd, void* buffer, size_t count) override {
        return step("read", [&] { return FileSystem::read(fd, buffer, count); });
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (m_when == When::HalfWritten && nextIsArmed()) {
            calls.push_back("write");
            FileSystem::write(fd, buffer, count / 2);
            die();
        }
        return step("write", [&] { return FileSystem::write(fd, buffer, count); });
    }
    int fsync(int fd) override {
        return step("fsync", [&] { return FileSystem::fsync(fd); });
    }
    int close(int fd) override {
        return step("close", [&] { return FileSystem::close(fd); });
    }
    int rename(const char* from, const char* to) override {
        return step("rename", [&] {
            const int result = FileSystem::rename(from, to);
            if (result == 0) m_renamed = true;
            return result;
        });
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        return step("rename", [&] {
            const int result = FileSystem::renameat(fromDirFd, from, toDirFd, to);
            if (result == 0) m_renamed = true;
            return result;
        });
    }
    int linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) override {
        return step("link",
                    [&] { return FileSystem::linkat(fromDirFd, from, toDirFd, to, flags); });
    }
    int unlinkat(int dirFd, const char* path, int flags) override {
        return step("unlink", [&] { return FileSystem::unlinkat(dirFd, path, flags); });
    }
    int fstatat(int dirFd, const char* path, struct stat* status, int flags) override {
        return step("stat", [&] { return FileSystem::fstatat(dirFd, path, status, flags); });
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return step("fchown", [&] { return FileSystem::fchown(fd, owner, group); });
    }
    int ftruncate(int fd, off_t length) override {
        return step("ftruncate", [&] { return FileSystem::ftruncate(fd, length); });
    }
    int listFolder(int dirFd, std::vector<std::string>& names) override {
        return step("list", [&] { return FileSystem::listFolder(dirFd, names); });
    }
    int unlink(const char* path) override {
        return step("unlink", [&] { return FileSystem::unlink(path); });
    }
    int stat(const char* path, struct stat* status) override {
        return step("stat", [&] { return FileSystem::stat(path, status); });
    }
    int fstat(int fd, struct stat* status) override {
        return step("fstat", [&] { return FileSystem::fstat(fd, status); });
    }
    int fchmod(int fd, mode_t mode) override {
        return step("fchmod", [&] { return FileSystem::fchmod(fd, mode); });
    }
    int flock(int fd, int operation) override {
        return step("flock", [&] { return FileSystem::flock(fd, operation); });
    }

private:
    bool nextIsArmed() const { return static_cast<int>(calls.size()) + 1 == m_killAt; }

    template <class Call>
    std::invoke_result_t<Call> step(const char* name, Call call) {
        const bool armed = nextIsArmed();
        calls.push_back(name);
        if (armed && m_when == When::Before) die();
        const auto result = call();
        if (armed) die();
        return result;
    }

    // The report is "<1 when renamed, else 0> <call name>".
    [[noreturn]] void die() {
        const std::string report = (m_renamed ? "1 " : "0 ") + calls.back();
        (void)!::write(m_reportFd, report.data(), report.size());
        ::raise(SIGKILL);
        ::_exit(99);  // not reached
    }

    int m_killAt = 0;
    When m_when = When::Before;
    int m_reportFd = -1;
    bool m_renamed = false;
};

}  // namespace tankrel::stress
