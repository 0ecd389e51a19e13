// SPDX-License-Identifier: MIT
#include "storage/logfolder_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "storage/loglock_posix.h"
#include "storage/syscalls_posix.h"
#include "storage/tempfile_posix.h"

namespace tankrel::posix {

namespace {

// The folder part of a path ("." for a bare name) and the name in it.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    // Examples: "logs/a.fig" gives {"logs", "a.fig"}, "/a.fig" gives {"/", "a.fig"} and "a.fig"
    // gives {".", "a.fig"}; a trailing slash leaves an empty name.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

class PosixReadFile : public ReadFile {
public:
    // m_fd owns the descriptor before fstat can throw. The info is taken once, so info() describes
    // the file as it was when opened.
    PosixReadFile(FileSystem& fs, int fd) : m_fs(fs), m_fd(fs, fd) {
        struct stat status;
        if (fs.fstat(fd, &status) != 0) throwErrno();
        m_info = infoFrom(status);
    }
    const FileInfo& info() const override { return m_info; }
    std::string read(size_t limit) override { return readUpTo(m_fs, m_fd.get(), limit); }

private:
    FileSystem& m_fs;
    Fd m_fd;
    FileInfo m_info;
};

class PosixLogFolder : public LogFolder {
public:
    PosixLogFolder(FileSystem& fs, const std::string& folder, std::string name)
        : m_fs(fs), m_name(std::move(name)), m_fd(fs, -1) {
        // O_DIRECTORY makes a path that names a file fail here. Every later call goes through this
        // one descriptor, so moving the folder's path afterwards does not change where the save
        // works.
        const int fd = fs.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (fd < 0) throwErrno();
        m_fd.reset(fd);
    }

    const std::string& logName() const override { return m_name; }

    FileInfo look(const std::string& name) override {
        struct stat status;
        if (m_fs.fstatat(m_fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            return infoFrom(status);
        }
        // Only ENOENT means nothing is there, which gives a default FileInfo; other failures such
        // as EACCES throw.
        if (errno != ENOENT) throwErrno();
        return {};
    }

    std::unique_ptr<LogLock> lockLog() override { return posix::lockLog(dir(), m_name); }

    std::unique_ptr<ReadFile> openToRead(const std::string& name, const FileInfo* expected,
                                         IfCannotOpen ifNot) override {
        // O_NOFOLLOW refuses a symbolic link at the name, and O_NONBLOCK keeps a pipe from holding
        // up the open.
        const int fd = m_fs.openat(m_fd.get(), name.c_str(),
                                   O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0);
        if (fd < 0) {
            if (ifNot == IfCannotOpen::NothingWhateverWhy) return nullptr;
            if (ifNot == IfCannotOpen::NothingIfDenied && (errno == EACCES || errno == EPERM)) {
                return nullptr;
            }
            throwErrno();
        }
        auto file = std::make_unique<PosixReadFile>(m_fs, fd);
        // The ids differ when the file under the name was replaced after `expected` was taken.
        if (expected != nullptr && !(file->info().id == expected->id)) {
            throw troubleError(Trouble::Busy);
        }
        return file;
    }

    std::unique_ptr<TempFile> createTemp(NewFileAccess access) override {
        return createTempFile(dir(), m_name, access);
    }

    LinkOutcome link(const std::string& from, const std::string& to) override {
        // Flags 0 means a symbolic link at `from` is linked itself, not the file it names.
        if (m_fs.linkat(m_fd.get(), from.c_str(), m_fd.get(), to.c_str(), 0) == 0) {
            return LinkOutcome::Linked;
        }
        if (errno == EEXIST) return LinkOutcome::NameTaken;
        // File systems or rules that allow no hard link here get a copy.
        if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == EOPNOTSUPP ||
            errno == ENOSYS) {
            return LinkOutcome::NotSupported;
        }
        throwErrno();
    }

    bool remove(const std::string& name) override {
        if (m_fs.unlinkat(m_fd.get(), name.c_str(), 0) == 0) return true;
        // A missing name is reported as false, not thrown, so callers may remove without looking
        // first.
        if (errno == ENOENT) return false;
        throwErrno();
    }

    bool mayRemove(const FileInfo& file) override { return mayRemoveFrom(dir(), file); }

    bool mayWriteInto(const FileInfo& log) override {
        const uid_t me = m_fs.effectiveUserId();
        // These pass without looking at the folder: the superuser, a log this user owns, or a log
        // the superuser owns.
        if (me == 0 || log.owner == me || log.owner == 0) return true;
        struct stat folder;
        if (m_fs.fstat(m_fd.get(), &folder) != 0) throwErrno();
        // Example: a folder with mode 1777 has both bits, so another user's log there is refused;
        // in a folder with mode 0775 it may be written in place.
        return (folder.st_mode & (S_ISVTX | S_IWOTH)) == 0;
    }

    void sync() override { flushFolder(dir()); }

    std::vector<std::string> names() override {
        std::vector<std::string> names;
        // A failed listing drops any names gathered before the failure, so the caller gets an
        // empty list.
        if (m_fs.listFolder(m_fd.get(), names) != 0) names.clear();
        return names;
    }

    // A file whose lock another process holds belongs to a save still running.
    void removeIfAbandoned(const std::string& name) override {
        // A name that cannot be opened, including one already gone, is left alone.
        const int fd = openToLock(dir(), name, O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) return;
        Fd file(m_fs, fd);
        struct stat status;
        // LOCK_NB fails at once where another process holds the lock. Only a regular file is
        // removed, and the unlinkat result is ignored because this call fails nothing.
        if (m_fs.flock(fd, LOCK_EX | LOCK_NB) == 0 && m_fs.fstat(fd, &status) == 0 &&
            S_ISREG(status.st_mode)) {
            m_fs.unlinkat(m_fd.get(), name.c_str(), 0);
        }
    }

private:
    // Gives the helpers in other files the seam and this folder's descriptor, which stays open as
    // long as this object lives.
    Dir dir() { return {&m_fs, m_fd.get()}; }

    FileSystem& m_fs;
    std::string m_name;
    Fd m_fd;
};

}  // namespace

std::string PosixLogDisk::replacementTarget(const std::string& path) {
    struct stat status;
    // Only a symbolic link is resolved; a missing path or any other kind is returned as given.
    if (m_fs.fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(status.st_mode)) {
        return path;
    }
    std::string target;
    // Where realPath fails, as for a dangling link, the path itself is returned, so the link is
    // what gets replaced.
    if (m_fs.realPath(path.c_str(), target) != 0) return path;
    return target;
}

std::unique_ptr<LogFolder> PosixLogDisk::openFolder(const std::string& path) {
    // Example: "/var/log/x.fig" opens "/var/log" and keeps "x.fig" as the log's name.
    const auto [folder, name] = splitPath(path);
    return std::make_unique<PosixLogFolder>(m_fs, folder, name);
}

std::string PosixLogDisk::nameOf(const std::string& path) { return splitPath(path).second; }

std::string PosixLogDisk::besideLog(const std::string& logPath, const std::string& name) {
    // Example: a bare "a.fig" with name "b" gives "./b"; "/a.fig" gives "//b".
    return splitPath(logPath).first + "/" + name;
}

FileInfo PosixLogDisk::lookAt(const std::string& path, Links links, TooLongName tooLong) {
    struct stat status;
    const int result = links == Links::Follow
                           ? m_fs.stat(path.c_str(), &status)
                           : m_fs.fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW);
    if (result == 0) return infoFrom(status);
    // ENOTDIR: a part of the path is a file, so nothing can be at the path.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    // ENAMETOOLONG means nothing is there only when the caller asks for that; otherwise it throws
    // below.
    if (errno == ENAMETOOLONG && tooLong == TooLongName::MeansNothingThere) return {};
    throwErrno();
}

// Unlike openToRead, no O_NOFOLLOW is passed, so a symbolic link at the path is followed.
std::unique_ptr<ReadFile> PosixLogDisk::openPath(const std::string& path) {
    // O_NONBLOCK keeps a pipe at the path from hanging the program.
    const int fd = m_fs.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) throwErrno();
    return std::make_unique<PosixReadFile>(m_fs, fd);
}

}  // namespace tankrel::posix
