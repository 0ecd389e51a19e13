// Reading and writing the log file through the system calls of FileSystem.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "storage/figfile.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"

namespace tankrel {

namespace {

// Closes a descriptor on every way out; a failure to close is not reported.
class ScopedFd {
public:
    ScopedFd(FileSystem& fs, int fd) : m_fs(fs), m_fd(fd) {}
    ~ScopedFd() {
        if (m_fd >= 0) m_fs.close(m_fd);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    FileSystem& m_fs;
    int m_fd;
};

// The new file beside the log while it is written: removed again unless it
// has been renamed into place.
class TempFile {
public:
    TempFile(FileSystem& fs, std::string path, int fd)
        : m_fs(fs), m_path(std::move(path)), m_fd(fd) {}
    ~TempFile() {
        if (m_fd >= 0) m_fs.close(m_fd);
        if (!m_renamed) m_fs.unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    // Closes the descriptor, reporting a failure (on some file systems the
    // last write errors only show up here). EINTR still closes it on Linux.
    void close() {
        const int fd = m_fd;
        m_fd = -1;
        if (m_fs.close(fd) != 0 && errno != EINTR) throw FileError::fromErrno(errno);
    }
    void markRenamed() { m_renamed = true; }

private:
    FileSystem& m_fs;
    std::string m_path;
    int m_fd;
    bool m_renamed = false;
};

[[noreturn]] void throwErrno() { throw FileError::fromErrno(errno); }

void writeAll(FileSystem& fs, int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = fs.write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno();
        }
        // A write that makes no progress would loop for ever.
        if (written == 0) throw FileError::fromErrno(EIO);
        data.remove_prefix(static_cast<size_t>(written));
    }
}

void fsyncOrThrow(FileSystem& fs, int fd) {
    while (fs.fsync(fd) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

// The folder part of a path ("." for a bare name) and the name in it.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A symbolic link at the path is followed so that the file it names is
// replaced and the link itself stays. A dangling link is replaced itself.
std::string replacementTarget(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// Opens the existing log for writing and locks it; -1 when there is no file.
// After locking, the path must still name the locked file: a save by another
// copy may have renamed a new file into place in between, and then that one
// has to be locked instead.
int openAndLockExisting(FileSystem& fs, const std::string& path, struct stat& status) {
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = fs.open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        if (fd < 0) {
            if (errno == ENOENT) return -1;
            throwErrno();
        }
        ScopedFd file(fs, fd);
        while (fs.flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR) throwErrno();
        }
        if (fs.fstat(fd, &status) != 0) throwErrno();
        struct stat now;
        if (fs.stat(path.c_str(), &now) == 0 && now.st_dev == status.st_dev &&
            now.st_ino == status.st_ino) {
            return file.release();
        }
    }
    throw FileError::fromErrno(EWOULDBLOCK);
}

TempFile createTempBeside(FileSystem& fs, const std::string& folder, const std::string& name,
                          mode_t mode) {
    static std::atomic<unsigned> counter{0};
    // Hidden, and short enough that a long log name still leaves room.
    const std::string prefix = (folder == "/" ? "" : folder) + "/." + name.substr(0, 128) + "." +
                               std::to_string(::getpid()) + "-";
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = prefix + std::to_string(counter++) + ".tmp";
        const int fd =
            fs.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) return TempFile(fs, std::move(path), fd);
        if (errno != EEXIST) throwErrno();
    }
    throw FileError::fromErrno(EEXIST);
}

// Makes the rename durable. A folder that cannot be opened (no read
// permission) cannot be synced, and file systems that do not sync folders
// answer EINVAL; the rename has happened in both cases.
void syncFolder(FileSystem& fs, const std::string& folder) {
    const int fd = fs.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    ScopedFd dir(fs, fd);
    while (fs.fsync(fd) != 0) {
        if (errno == EINVAL) return;
        if (errno != EINTR) throwErrno();
    }
}

void replaceFile(FileSystem& fs, const std::string& path, std::string_view content) {
    const std::string target = replacementTarget(path);
    struct stat oldStatus;
    ScopedFd old(fs, openAndLockExisting(fs, target, oldStatus));

    if (old.get() >= 0 && !S_ISREG(oldStatus.st_mode)) {
        // A device or pipe is written to, not replaced by a file.
        writeAll(fs, old.get(), content);
        return;
    }

    const auto [folder, name] = splitPath(target);
    // Created private, then given the old file's permission bits; a first save
    // gets 0666 less the umask.
    TempFile temp = createTempBeside(fs, folder, name, old.get() >= 0 ? 0600 : 0666);
    if (old.get() >= 0 && fs.fchmod(temp.fd(), oldStatus.st_mode & 07777) != 0) throwErrno();
    writeAll(fs, temp.fd(), content);
    fsyncOrThrow(fs, temp.fd());
    temp.close();
    if (fs.rename(temp.path().c_str(), target.c_str()) != 0) throwErrno();
    temp.markRenamed();
    syncFolder(fs, folder);
}

}  // namespace

void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop, int32_t windowLeft,
                  FileSystem& fs) {
    // Formed first: a value that cannot be written touches no file.
    const std::string content = figFileContents(s, windowTop, windowLeft);
    replaceFile(fs, path, content);
}

void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop,
                  int32_t windowLeft) {
    writeFigFile(path, s, windowTop, windowLeft, posixFileSystem());
}

void readFigFile(const std::string& path, LogState& s, double today, FileSystem& fs) {
    // Nothing at the path, or a folder there: no log yet. ENOTDIR means a
    // part of the path is a file, so nothing can be at the path either.
    struct stat status;
    if (fs.stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) throwErrno();
        SetEmptyLog(s, today);
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        SetEmptyLog(s, today);
        return;
    }

    // O_NONBLOCK keeps a pipe at the path from hanging the program.
    const int fd = fs.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) throwErrno();
    ScopedFd file(fs, fd);

    std::array<char, 4096> buffer;
    FigByteStream in({}, [&]() -> std::string_view {
        for (;;) {
            const ssize_t count = fs.read(fd, buffer.data(), buffer.size());
            if (count >= 0) return {buffer.data(), static_cast<size_t>(count)};
            if (errno != EINTR) throwErrno();
        }
    });
    parseFigStream(in, s);
}

void readFigFile(const std::string& path, LogState& s, double today) {
    readFigFile(path, s, today, posixFileSystem());
}

}  // namespace tankrel
