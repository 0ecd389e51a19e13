// SPDX-License-Identifier: MIT
#include "storage/loglock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace tankrel::posix {

namespace {

class PosixLogLock : public LogLock {
public:
    // `file` is the locked log, or -1 where the folder is locked.
    PosixLogLock(Dir dir, std::string name, int file, const FileInfo& info)
        : m_dir(dir), m_name(std::move(name)), m_file(*dir.fs, file), m_info(info) {}

    const FileInfo& log() const override { return m_info; }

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
    Fd m_file;
    FileInfo m_info;
};

}  // namespace

std::unique_ptr<LogLock> lockLog(Dir dir, const std::string& name) {
    FileSystem& fs = *dir.fs;
    // After locking, the name must still be the locked file, or still be
    // missing: another copy may have put a new file in place in between, and
    // then that one has to be locked instead.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd =
            fs.openat(dir.fd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
        struct stat now;
        if (fd < 0) {
            if (errno != ENOENT) throwErrno();
            lockNow(fs, dir.fd);
            if (fs.fstatat(dir.fd, name.c_str(), &now, 0) != 0 && errno == ENOENT) {
                return std::make_unique<PosixLogLock>(dir, name, -1, FileInfo{});
            }
            fs.flock(dir.fd, LOCK_UN);
            continue;
        }
        Fd file(fs, fd);
        lockNow(fs, fd);
        struct stat locked;
        if (fs.fstat(fd, &locked) != 0) throwErrno();
        if (fs.fstatat(dir.fd, name.c_str(), &now, 0) == 0 &&
            infoFrom(now).id == infoFrom(locked).id) {
            return std::make_unique<PosixLogLock>(dir, name, file.release(), infoFrom(locked));
        }
    }
    throw troubleError(Trouble::Busy);
}

}  // namespace tankrel::posix
