// SPDX-License-Identifier: MIT
#include "storage/loglock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "storage/keptcopies.h"
#include "storage/logsiblings.h"

namespace tankrel::posix {

namespace {

class PosixLogLock : public LogLock {
public:
    // `lockFile` is the lock file, held locked, or -1 where the log is a
    // device, which is written to and never replaced.
    PosixLogLock(Dir dir, std::string name, Fd lockFile, const FileInfo& lockInfo)
        : m_dir(dir),
          m_name(std::move(name)),
          m_lockFile(std::move(lockFile)),
          m_lockInfo(lockInfo),
          m_file(*dir.fs, -1) {}
    // The lock file goes while still locked: a save that opened it meanwhile
    // then finds it gone from its name and makes a new one.
    ~PosixLogLock() override {
        if (!m_lockFile.valid()) return;
        FileSystem& fs = *m_dir.fs;
        const std::string lockName = saveLockName(m_name);
        struct stat there;
        if (fs.fstatat(m_dir.fd, lockName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            infoFrom(there).id == m_lockInfo.id) {
            fs.unlinkat(m_dir.fd, lockName.c_str(), 0);
        }
    }

    // Opens the log for writing, now that no other save can replace it.
    void openLog() {
        FileSystem& fs = *m_dir.fs;
        const int fd =
            fs.openat(m_dir.fd, m_name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        if (fd < 0) {
            if (errno == ENOENT) return;
            throwErrno();
        }
        m_file.reset(fd);
        struct stat status;
        if (fs.fstat(fd, &status) != 0) throwErrno();
        m_info = infoFrom(status);
    }

    const FileInfo& log() const override { return m_info; }
    int descriptor() const { return m_file.get(); }
    // Takes the log, opened for writing and locked itself.
    void adoptLockedLog(Fd file, const FileInfo& info) {
        m_file = std::move(file);
        m_info = info;
    }

    void overwrite(std::string_view bytes) override {
        FileSystem& fs = *m_dir.fs;
        // A descriptor of its own, written from the start.
        const int fd =
            fs.openat(m_dir.fd, m_name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        if (fd < 0) throwErrno();
        Fd log(fs, fd);
        struct stat now;
        if (fs.fstat(fd, &now) != 0) throwErrno();
        if (!(infoFrom(now).id == m_info.id)) throw troubleError(Trouble::Busy);
        writeAll(fs, fd, bytes);
        flush(fs, fd);
        truncate(fs, fd, static_cast<off_t>(bytes.size()));
        flush(fs, fd);
    }

    void writeToDevice(std::string_view bytes) override {
        writeAll(*m_dir.fs, m_file.get(), bytes);
    }

private:
    Dir m_dir;
    std::string m_name;
    Fd m_lockFile;
    FileInfo m_lockInfo;
    Fd m_file;
    FileInfo m_info;
};

// A new lock file beside an existing log may be opened by the log's writers
// and by nobody else: the log's group, its write bits, and an ACL entry for
// its owner where another user made the lock file. Best effort: a writer it
// leaves out is told "File access denied" while this save runs.
void shareWithWriters(FileSystem& fs, int fd, const struct stat& made, const FileInfo& log) {
    if (made.st_gid != log.group) fs.fchown(fd, static_cast<uid_t>(-1), log.group);
    const mode_t mode = log.permissions & 0222;
    if ((made.st_mode & 07777) != mode) fs.fchmod(fd, mode);
    if (made.st_uid != log.owner) grantUser(fs, fd, log.owner, kMayWrite);
}

// Where another user's lock file is in the way and cannot be removed (a
// folder with the sticky bit), the log is locked itself, or the folder while
// there is no log; what is locked is checked to be still at the log's name.
std::unique_ptr<LogLock> lockTheLogItself(Dir dir, const std::string& name) {
    FileSystem& fs = *dir.fs;
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        auto held = std::make_unique<PosixLogLock>(dir, name, Fd(fs, -1), FileInfo{});
        const int fd =
            fs.openat(dir.fd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        struct stat now;
        if (fd < 0) {
            if (errno != ENOENT) throwErrno();
            lockNow(fs, dir.fd);
            if (fs.fstatat(dir.fd, name.c_str(), &now, 0) != 0 && errno == ENOENT) return held;
            fs.flock(dir.fd, LOCK_UN);
            continue;
        }
        Fd file(fs, fd);
        lockNow(fs, fd);
        struct stat locked;
        if (fs.fstat(fd, &locked) != 0) throwErrno();
        if (fs.fstatat(dir.fd, name.c_str(), &now, 0) == 0 &&
            infoFrom(now).id == infoFrom(locked).id) {
            held->adoptLockedLog(std::move(file), infoFrom(locked));
            return held;
        }
    }
    throw troubleError(Trouble::Busy);
}

}  // namespace

std::unique_ptr<LogLock> lockLog(Dir dir, const std::string& name) {
    FileSystem& fs = *dir.fs;
    const std::string lockName = saveLockName(name);
    // For writing: flock on NFS needs that, and only writers may open it.
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The log's writers are the ones who may hold its lock.
        FileInfo log;
        struct stat status;
        if (fs.fstatat(dir.fd, name.c_str(), &status, 0) == 0) {
            log = infoFrom(status);
        } else if (errno != ENOENT) {
            throwErrno();
        }

        if (log.exists() && !log.isRegular()) {
            // A device or pipe: nothing beside it is made; it is locked itself.
            auto held = std::make_unique<PosixLogLock>(dir, name, Fd(fs, -1), FileInfo{});
            held->openLog();
            if (held->log().exists()) lockNow(fs, held->descriptor());
            return held;
        }

        // A lock file that no writer of the log can have made is another
        // user's, made to keep saves out: it goes where this user may remove
        // it, else the log is locked itself.
        auto anotherUsers = [&](const FileInfo& lockInfo) {
            return log.exists() && !mayBeOurs(lockInfo, log);
        };
        auto setAside = [&](const FileInfo& lockInfo) {
            if (!mayRemoveFrom(dir, lockInfo)) return false;
            fs.unlinkat(dir.fd, lockName.c_str(), 0);
            return true;
        };

        bool made = false;
        int fd = fs.openat(dir.fd, lockName.c_str(), kFlags, 0);
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM) {
                const int err = errno;
                if (fs.fstatat(dir.fd, lockName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    anotherUsers(infoFrom(status))) {
                    if (setAside(infoFrom(status))) continue;
                    return lockTheLogItself(dir, name);
                }
                errno = err;
            }
            if (errno != ENOENT) throwErrno();
            // Writable by whom a new log of this user would be (the umask),
            // readable by nobody.
            fd = fs.openat(dir.fd, lockName.c_str(), kFlags | O_CREAT | O_EXCL, 0222);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                throwErrno();
            }
            made = true;
        }
        Fd lockFile(fs, fd);
        struct stat locked;
        if (fs.fstat(fd, &locked) != 0) throwErrno();
        const FileInfo lockInfo = infoFrom(locked);
        if (made && log.exists()) shareWithWriters(fs, fd, locked, log);

        int result;
        while ((result = fs.flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (result != 0) {
            if (errno != EWOULDBLOCK) throwErrno();
            if (anotherUsers(lockInfo)) {
                lockFile.reset(-1);
                if (setAside(lockInfo)) continue;
                return lockTheLogItself(dir, name);
            }
            throw troubleError(Trouble::Busy);
        }
        // Still under its name: the save that held it may have removed it
        // between our open and our lock.
        if (fs.fstatat(dir.fd, lockName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(infoFrom(status).id == lockInfo.id)) {
            continue;
        }
        auto held = std::make_unique<PosixLogLock>(dir, name, std::move(lockFile), lockInfo);
        held->openLog();
        return held;
    }
    throw troubleError(Trouble::Busy);
}

}  // namespace tankrel::posix
