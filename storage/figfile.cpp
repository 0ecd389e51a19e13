// SPDX-License-Identifier: MIT
// The log file on disk, through the system calls of FileSystem.

#include "storage/figfile.h"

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
#include <vector>

#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"

namespace tankrel {

namespace {

// The most damaged copies kept beside one log; a save that would need one
// more fails rather than overwrite one.
constexpr int kMaxDamagedCopies = 1000;
// Leftover names are shortened to this many characters of the log's name, so
// that a long name still leaves room for the rest.
constexpr size_t kTempNameStem = 128;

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
    void reset(int fd) {
        if (m_fd >= 0) m_fs.close(m_fd);
        m_fd = fd;
    }

private:
    FileSystem& m_fs;
    int m_fd;
};

[[noreturn]] void throwErrno() { throw FileError::fromErrno(errno); }

// A new file in the log's folder while it is written: removed again unless it
// has been renamed into place.
class TempFile {
public:
    TempFile(FileSystem& fs, int dirFd, std::string name, int fd)
        : m_fs(fs), m_dirFd(dirFd), m_name(std::move(name)), m_fd(fd) {}
    ~TempFile() {
        if (m_fd >= 0) m_fs.close(m_fd);
        if (!m_renamed && !m_name.empty()) m_fs.unlinkat(m_dirFd, m_name.c_str(), 0);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool valid() const { return !m_name.empty(); }
    int fd() const { return m_fd; }
    const std::string& name() const { return m_name; }
    // Closes the descriptor, reporting a failure (on some file systems the
    // last write errors only show up here). EINTR still closes it on Linux.
    void close() {
        const int fd = std::exchange(m_fd, -1);
        if (m_fs.close(fd) != 0 && errno != EINTR) throwErrno();
    }
    void markRenamed() { m_renamed = true; }

private:
    FileSystem& m_fs;
    int m_dirFd;
    std::string m_name;
    int m_fd;
    bool m_renamed = false;
};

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

// Makes the folder's entries durable. File systems that cannot sync a folder
// answer EINVAL; nothing more can be done there.
void syncFolder(FileSystem& fs, int dirFd) {
    while (fs.fsync(dirFd) != 0) {
        if (errno == EINVAL) return;
        if (errno != EINTR) throwErrno();
    }
}

// Reads up to `limit` bytes, fewer only at the end of the data.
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

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string tempStem(const std::string& name) {
    std::string stem = ".";
    stem.append(name, 0, kTempNameStem);
    stem += '.';
    return stem;
}

// Whether `candidate` is the name of a save's new file beside the log `name`:
// the stem, the saver's process id, "-", a counter and ".tmp".
bool isTempOf(const std::string& candidate, const std::string& name) {
    const std::string stem = tempStem(name);
    const std::string tail = ".tmp";
    if (candidate.size() <= stem.size() + tail.size() ||
        candidate.compare(0, stem.size(), stem) != 0 ||
        candidate.compare(candidate.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::string middle =
        candidate.substr(stem.size(), candidate.size() - stem.size() - tail.size());
    const size_t dash = middle.find('-');
    auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string::npos && digits(std::string_view(middle).substr(0, dash)) &&
           digits(std::string_view(middle).substr(dash + 1));
}

// With `nameTooLongIsNoFile`, a folder where the new name is too long gives
// a TempFile without a file (valid() false) instead of the error.
TempFile createTempBeside(FileSystem& fs, int dirFd, const std::string& name, mode_t mode,
                          bool nameTooLongIsNoFile = false) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix = tempStem(name) + std::to_string(::getpid()) + "-";
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string tempName = prefix + std::to_string(counter++) + ".tmp";
        const int fd = fs.openat(dirFd, tempName.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) return TempFile(fs, dirFd, std::move(tempName), fd);
        if (errno == ENAMETOOLONG && nameTooLongIsNoFile) return TempFile(fs, dirFd, {}, -1);
        if (errno != EEXIST) throwErrno();
    }
    throw FileError::fromErrno(EEXIST);
}

// Opens a save's new file to hold its lock. For writing: flock on NFS is
// emulated with a byte-range lock, which needs a file open for writing. A
// file this user may only read is locked through a descriptor for reading.
int openToLock(FileSystem& fs, int dirFd, const std::string& name, int flags) {
    const int fd = fs.openat(dirFd, name.c_str(), O_WRONLY | flags, 0);
    if (fd >= 0 || (errno != EACCES && errno != EPERM)) return fd;
    return fs.openat(dirFd, name.c_str(), O_RDONLY | flags, 0);
}

// The lock that every save of one log holds: the existing log file, locked,
// or, while there is none, the folder.
struct LogLock {
    int fd = -1;  // the log opened for writing; -1 when there is no log yet
    struct stat status {};
};

LogLock lockLog(FileSystem& fs, int dirFd, const std::string& name) {
    auto lockOrThrow = [&fs](int fd) {
        while (fs.flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR) throwErrno();
        }
    };
    // After locking, the name must still be the locked file, or still be
    // missing: another copy may have put a new file in place in between, and
    // then that one has to be locked instead.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd =
            fs.openat(dirFd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        struct stat now;
        if (fd < 0) {
            if (errno != ENOENT) throwErrno();
            lockOrThrow(dirFd);
            if (fs.fstatat(dirFd, name.c_str(), &now, 0) != 0 && errno == ENOENT) return {};
            fs.flock(dirFd, LOCK_UN);
            continue;
        }
        ScopedFd file(fs, fd);
        lockOrThrow(fd);
        LogLock lock;
        if (fs.fstat(fd, &lock.status) != 0) throwErrno();
        if (fs.fstatat(dirFd, name.c_str(), &now, 0) == 0 && sameFile(now, lock.status)) {
            lock.fd = file.release();
            return lock;
        }
    }
    throw FileError::fromErrno(EWOULDBLOCK);
}

// The log that a save is about to replace, or the in-place backup that
// readers take instead of it.
struct OldLog {
    struct stat status {};
    std::string bytes;      // its first kMaxLogBytes + 1 bytes
    bool readable = false;  // bytes holds the whole file
    bool complete = false;  // reads as a whole log
};

// Reads the file `name`, which must still be the file `expected`. With
// `mayBeUnreadable`, a file this user may not read gives an OldLog that is
// neither readable nor complete instead of the error.
OldLog readOldLog(FileSystem& fs, int dirFd, const std::string& name, const struct stat& expected,
                  bool mayBeUnreadable = false) {
    OldLog old;
    old.status = expected;
    const int fd = fs.openat(dirFd, name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fd < 0) {
        if (mayBeUnreadable && (errno == EACCES || errno == EPERM)) return old;
        throwErrno();
    }
    ScopedFd file(fs, fd);
    struct stat status;
    if (fs.fstat(fd, &status) != 0) throwErrno();
    if (!sameFile(status, expected)) throw FileError::fromErrno(EWOULDBLOCK);
    old.status = status;
    if (static_cast<size_t>(status.st_size) > kMaxLogBytes) return old;
    old.bytes = readUpTo(fs, fd, kMaxLogBytes + 1);
    old.readable = old.bytes.size() <= kMaxLogBytes;
    old.complete = old.readable && isCompleteLog(old.bytes);
    return old;
}

// Best effort: the log's owner, or where this user may not give that, at
// least its group, and its read and write bits. A copy of the log is then
// readable by whoever may read the log.
void shareLikeTheLog(FileSystem& fs, int fd, const struct stat& log) {
    if (fs.fchown(fd, log.st_uid, log.st_gid) != 0 && errno == EPERM) {
        fs.fchown(fd, static_cast<uid_t>(-1), log.st_gid);
    }
    // After fchown, which may clear bits.
    fs.fchmod(fd, log.st_mode & 0666);
}

// Whether the file `copy` holds the same bytes as the log `name`. A copy this
// user cannot read counts as another file.
bool sameContent(FileSystem& fs, int dirFd, const std::string& name, const std::string& copy) {
    const int fdLog =
        fs.openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fdLog < 0) throwErrno();
    ScopedFd log(fs, fdLog);
    const int fdCopy = fs.openat(dirFd, copy.c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fdCopy < 0) return false;
    ScopedFd other(fs, fdCopy);
    constexpr size_t kPiece = 1 << 16;
    for (;;) {
        const std::string piece = readUpTo(fs, fdLog, kPiece);
        std::string otherPiece;
        try {
            otherPiece = readUpTo(fs, fdCopy, kPiece);
        } catch (const FileError&) {
            return false;
        }
        if (piece != otherPiece) return false;
        if (piece.size() < kPiece) return true;
    }
}

// A copy of the file `from` with its own data, under the name `to`, durable
// before it gets that name. `to` is replaced when it exists. The copy is made
// under a new-file name of the log `name`, and shared like the file it copies.
void copyFile(FileSystem& fs, int dirFd, const std::string& name, const std::string& from,
              const std::string& to, const struct stat& fromStatus) {
    const int in = fs.openat(dirFd, from.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0);
    if (in < 0) throwErrno();
    ScopedFd input(fs, in);
    TempFile copy = createTempBeside(fs, dirFd, name, 0600);
    shareLikeTheLog(fs, copy.fd(), fromStatus);
    constexpr size_t kPiece = 1 << 16;
    for (;;) {
        const std::string piece = readUpTo(fs, in, kPiece);
        writeAll(fs, copy.fd(), piece);
        if (piece.size() < kPiece) break;
    }
    fsyncOrThrow(fs, copy.fd());
    copy.close();
    if (fs.renameat(dirFd, copy.name().c_str(), dirFd, to.c_str()) != 0) throwErrno();
    copy.markRenamed();
}

// Keeps the file `source` (the log `name` or its in-place backup), which does
// not read as a whole log, under the first free damaged-copy name of the log,
// unless one of the copies already holds the same bytes. A hard link serves
// unless `ownData`: a save that writes in place needs a copy with data of its
// own, and turns an earlier link into one. Throws when the copy cannot be
// made; nothing has been replaced then.
void keepDamaged(FileSystem& fs, int dirFd, const std::string& name, const std::string& source,
                 const OldLog& old, bool ownData) {
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const std::string copy = damagedCopyName(name, number);
        struct stat status;
        if (fs.fstatat(dirFd, copy.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (sameFile(status, old.status)) {
                if (!ownData) return;
                copyFile(fs, dirFd, name, source, copy, old.status);
                syncFolder(fs, dirFd);
                return;
            }
            if (S_ISREG(status.st_mode) && status.st_size == old.status.st_size &&
                sameContent(fs, dirFd, source, copy)) {
                return;
            }
            continue;
        }
        if (errno != ENOENT) throwErrno();

        if (!ownData) {
            if (fs.linkat(dirFd, source.c_str(), dirFd, copy.c_str(), 0) == 0) {
                // Still the locked log, unless another program swapped it.
                if (fs.fstatat(dirFd, copy.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    sameFile(status, old.status)) {
                    syncFolder(fs, dirFd);
                    return;
                }
                fs.unlinkat(dirFd, copy.c_str(), 0);
                throw FileError::fromErrno(EWOULDBLOCK);
            }
            if (errno == EEXIST) continue;
            // File systems or rules that allow no hard link here get a copy.
            if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != EOPNOTSUPP &&
                errno != ENOSYS) {
                throwErrno();
            }
        }
        copyFile(fs, dirFd, name, source, copy, old.status);
        syncFolder(fs, dirFd);
        return;
    }
    throw FileError::fromErrno(EEXIST);
}

// Gives the new file the old one's owner, group and permission bits; false
// when this user may not give that owner or group.
bool takeOverOwnerAndMode(FileSystem& fs, int fd, const struct stat& old) {
    struct stat now;
    if (fs.fstat(fd, &now) != 0) throwErrno();
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (fs.fchown(fd, old.st_uid, old.st_gid) != 0) {
            if (errno == EPERM) return false;
            throwErrno();
        }
    }
    // After fchown, which clears the set-id bits.
    if (fs.fchmod(fd, old.st_mode & 07777) != 0) throwErrno();
    return true;
}

// The new log written beside the old one, flushed and renamed over it. False,
// with nothing changed, where that cannot keep the old file's owner or group
// or cannot rename onto the name (a file bind-mounted there); then the log
// has to be written in place.
//
// The new file is locked before it takes the log's place, and `newLock` keeps
// it locked until the save has ended: no other save starts on it meanwhile.
bool replaceAtomically(FileSystem& fs, int dirFd, const std::string& name, const LogLock& lock,
                       std::string_view content, ScopedFd& newLock) {
    const bool oldExists = lock.fd >= 0;
    TempFile temp = createTempBeside(fs, dirFd, name, oldExists ? 0600 : 0666, oldExists);
    if (!temp.valid()) return false;
    // Opened before the file takes the log's permission bits, which may not
    // let this user open it for writing.
    const int held = openToLock(fs, dirFd, temp.name(), O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (held < 0) throwErrno();
    newLock.reset(held);
    while (fs.flock(held, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) throwErrno();
    }
    if (oldExists && !takeOverOwnerAndMode(fs, temp.fd(), lock.status)) {
        newLock.reset(-1);
        return false;
    }
    writeAll(fs, temp.fd(), content);
    fsyncOrThrow(fs, temp.fd());
    temp.close();
    if (fs.renameat(dirFd, temp.name().c_str(), dirFd, name.c_str()) != 0) {
        if (oldExists && (errno == EBUSY || errno == EXDEV)) return false;
        throwErrno();
    }
    temp.markRenamed();
    syncFolder(fs, dirFd);
    return true;
}

void truncateOrThrow(FileSystem& fs, int fd, off_t length) {
    while (fs.ftruncate(fd, length) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

// Overwrites the locked log. The old content is first kept, durable, as the
// in-place backup, which readers take instead of the log as long as it
// exists (settleBackup has removed any earlier one). A file too large to be
// a log gets no backup (its damaged copy is kept).
void writeInPlace(FileSystem& fs, int dirFd, const std::string& name, const LogLock& lock,
                  const OldLog& old, std::string_view content) {
    if (old.readable) {
        TempFile copy = createTempBeside(fs, dirFd, name, 0600);
        // Readable by whoever can read the log: readers take it instead.
        shareLikeTheLog(fs, copy.fd(), lock.status);
        writeAll(fs, copy.fd(), old.bytes);
        fsyncOrThrow(fs, copy.fd());
        copy.close();
        const std::string backup = inPlaceBackupName(name);
        if (fs.renameat(dirFd, copy.name().c_str(), dirFd, backup.c_str()) != 0) throwErrno();
        copy.markRenamed();
        syncFolder(fs, dirFd);
    }
    // Written first and flushed, then cut to length: a shorter new log never
    // shows the old one's tail cut off alone.
    writeAll(fs, lock.fd, content);
    fsyncOrThrow(fs, lock.fd);
    truncateOrThrow(fs, lock.fd, static_cast<off_t>(content.size()));
    fsyncOrThrow(fs, lock.fd);
}

// A backup left by a save in place that did not end is the log readers see,
// whatever the log file holds. Before this save touches anything, it becomes
// the log again: its bytes are written over the log and made durable, then
// it goes. One that does not read as a whole log, or that this user may not
// read, is first kept as a damaged copy. Where it cannot be removed, the
// save fails here, and readers still see what they saw.
//
// With no log, readers see none and the backup is a leftover; it goes too,
// before a new log would bring it back into view.
void settleBackup(FileSystem& fs, int dirFd, const std::string& name, const LogLock& lock) {
    const std::string backup = inPlaceBackupName(name);
    struct stat status;
    if (fs.fstatat(dirFd, backup.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        throwErrno();
    }
    // Readers take only a plain file; anything else there is no backup.
    if (!S_ISREG(status.st_mode)) return;
    if (lock.fd >= 0) {
        const OldLog old = readOldLog(fs, dirFd, backup, status, true);
        if (!old.complete) keepDamaged(fs, dirFd, name, backup, old, false);
        if (old.readable) {
            const int fd =
                fs.openat(dirFd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
            if (fd < 0) throwErrno();
            ScopedFd log(fs, fd);
            struct stat now;
            if (fs.fstat(fd, &now) != 0) throwErrno();
            if (!sameFile(now, lock.status)) throw FileError::fromErrno(EWOULDBLOCK);
            writeAll(fs, fd, old.bytes);
            truncateOrThrow(fs, fd, static_cast<off_t>(old.bytes.size()));
            fsyncOrThrow(fs, fd);
        }
    }
    if (fs.unlinkat(dirFd, backup.c_str(), 0) != 0 && errno != ENOENT) throwErrno();
    syncFolder(fs, dirFd);
}

// Once the new log is durable, the in-place backup goes. Readers take it
// while it is there, so the save has not succeeded before it has gone.
void removeBackup(FileSystem& fs, int dirFd, const std::string& name) {
    if (fs.unlinkat(dirFd, inPlaceBackupName(name).c_str(), 0) != 0) {
        if (errno == ENOENT) return;
        throwErrno();
    }
    syncFolder(fs, dirFd);
}

// Removes the new files of earlier saves of this log that were killed before
// they finished. A file whose lock another process holds belongs to a save
// still running and stays. Failures here fail no save.
void removeLeftovers(FileSystem& fs, int dirFd, const std::string& name) {
    std::vector<std::string> names;
    if (fs.listFolder(dirFd, names) != 0) return;
    for (const std::string& candidate : names) {
        if (!isTempOf(candidate, name)) continue;
        const int fd =
            openToLock(fs, dirFd, candidate, O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) continue;
        ScopedFd file(fs, fd);
        struct stat status;
        if (fs.flock(fd, LOCK_EX | LOCK_NB) == 0 && fs.fstat(fd, &status) == 0 &&
            S_ISREG(status.st_mode)) {
            fs.unlinkat(dirFd, candidate.c_str(), 0);
        }
    }
}

void replaceFile(FileSystem& fs, const std::string& path, std::string_view content) {
    const auto [folder, name] = splitPath(replacementTarget(path));
    // The folder is needed open for its fsync; a save that could not make
    // the new name durable would report success for what a power cut undoes.
    const int dirFd = fs.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dirFd < 0) throwErrno();
    ScopedFd dir(fs, dirFd);

    const LogLock lock = lockLog(fs, dirFd, name);
    ScopedFd locked(fs, lock.fd);
    if (lock.fd >= 0 && !S_ISREG(lock.status.st_mode)) {
        // A device or pipe is written to, not replaced by a file.
        writeAll(fs, lock.fd, content);
        return;
    }

    settleBackup(fs, dirFd, name, lock);
    OldLog old;
    if (lock.fd >= 0) {
        old = readOldLog(fs, dirFd, name, lock.status);
        if (!old.complete) keepDamaged(fs, dirFd, name, name, old, false);
    }
    ScopedFd newLock(fs, -1);
    if (!replaceAtomically(fs, dirFd, name, lock, content, newLock)) {
        if (!old.complete) keepDamaged(fs, dirFd, name, name, old, true);
        writeInPlace(fs, dirFd, name, lock, old, content);
        removeBackup(fs, dirFd, name);
    }
    removeLeftovers(fs, dirFd, name);
}

// Reads the log file at path into s.
void readLogFile(const std::string& path, LogState& s, FileSystem& fs) {
    // O_NONBLOCK keeps a pipe at the path from hanging the program.
    const int fd = fs.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) throwErrno();
    ScopedFd file(fs, fd);
    struct stat status;
    if (fs.fstat(fd, &status) != 0) throwErrno();
    if (S_ISREG(status.st_mode) && static_cast<size_t>(status.st_size) > kMaxLogBytes) {
        throw FileError::fromErrno(EFBIG);
    }
    // A device can give bytes without end; no log is that long.
    size_t total = 0;
    std::array<char, 4096> buffer;
    FigByteStream in({}, [&]() -> std::string_view {
        for (;;) {
            const ssize_t count = fs.read(fd, buffer.data(), buffer.size());
            if (count < 0) {
                if (errno == EINTR) continue;
                throwErrno();
            }
            total += static_cast<size_t>(count);
            if (total > kMaxLogBytes) throw FileError::fromErrno(EFBIG);
            return {buffer.data(), static_cast<size_t>(count)};
        }
    });
    parseFigStream(in, s);
}

}  // namespace

std::string FigPath(std::string_view executablePath) {
    // Only "/" separates folders here; a "." in a folder name never counts.
    const size_t last = executablePath.find_last_of("./");
    if (last != std::string_view::npos && executablePath[last] == '.') {
        executablePath = executablePath.substr(0, last);
    }
    return std::string(executablePath) + ".fig";
}

std::string damagedCopyName(const std::string& name, int number) {
    return name + ".damaged" + (number > 1 ? "-" + std::to_string(number) : std::string());
}

std::string inPlaceBackupName(const std::string& name) { return "." + name + ".old"; }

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

    // While a save writes in place, or after one was cut short, the log is
    // the backup that save kept, until a save ends and removes it. A save
    // may start or end while this reads: a backup that has gone means the
    // log is whole again, and one that appeared while the log was read means
    // that read may have seen a log half written.
    const auto [folder, name] = splitPath(replacementTarget(path));
    const std::string backup = folder + "/" + inPlaceBackupName(name);
    auto haveBackup = [&] {
        struct stat backupStatus;
        if (fs.fstatat(AT_FDCWD, backup.c_str(), &backupStatus, AT_SYMLINK_NOFOLLOW) == 0) {
            return S_ISREG(backupStatus.st_mode);
        }
        // A path at the length limit has no room for the backup's longer name.
        if (errno != ENOENT && errno != ENAMETOOLONG) throwErrno();
        return false;
    };
    // Each attempt reads into a copy; the one that counts is handed over,
    // also when it fails part way (s then holds what was read up to there).
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        LogState read = s;
        if (haveBackup()) {
            try {
                readLogFile(backup, read, fs);
            } catch (const FileError& e) {
                if (e.code() == FileError::codeForErrno(ENOENT) && attempt < kAttempts) continue;
                s = read;
                throw;
            } catch (const Error&) {
                s = read;
                throw;
            }
            s = read;
            return;
        }
        try {
            readLogFile(path, read, fs);
        } catch (const Error&) {
            if (attempt < kAttempts && haveBackup()) continue;
            s = read;
            throw;
        }
        if (attempt < kAttempts && haveBackup()) continue;
        s = read;
        return;
    }
}

void readFigFile(const std::string& path, LogState& s, double today) {
    readFigFile(path, s, today, posixFileSystem());
}

}  // namespace tankrel
