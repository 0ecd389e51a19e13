// SPDX-License-Identifier: MIT
#include "storage/tempfile_posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "storage/logsiblings.h"

namespace tankrel::posix {

namespace {

class PosixTempFile : public TempFile {
public:
    PosixTempFile(Dir dir, std::string name, std::string logName, int fd)
        : m_dir(dir),
          m_name(std::move(name)),
          m_logName(std::move(logName)),
          m_fd(*dir.fs, fd),
          m_held(*dir.fs, -1) {}
    ~PosixTempFile() override {
        m_fd.reset(-1);
        if (!m_committed) m_dir.fs->unlinkat(m_dir.fd, m_name.c_str(), 0);
    }

    const std::string& name() const override { return m_name; }

    void write(std::string_view bytes) override { writeAll(*m_dir.fs, m_fd.get(), bytes); }

    void shareLike(const FileInfo& file) override {
        FileSystem& fs = *m_dir.fs;
        if (fs.fchown(m_fd.get(), file.owner, file.group) != 0 && errno == EPERM) {
            fs.fchown(m_fd.get(), static_cast<uid_t>(-1), file.group);
        }
        // After fchown, which may clear bits.
        fs.fchmod(m_fd.get(), file.permissions & 0666);
        // Made by another user than the file's owner, it is still the owner's
        // to read: through the ACL, or through the bits where they let all read.
        struct stat now;
        if (fs.fstat(m_fd.get(), &now) != 0) throwErrno();
        if (now.st_uid != file.owner && !grantUser(fs, m_fd.get(), file.owner, kMayRead) &&
            (file.permissions & S_IROTH) == 0) {
            throw troubleError(Trouble::NotAllowed);
        }
    }

    bool takeOverFrom(const FileInfo& log) override {
        FileSystem& fs = *m_dir.fs;
        struct stat now;
        if (fs.fstat(m_fd.get(), &now) != 0) throwErrno();
        if (now.st_uid != log.owner || now.st_gid != log.group) {
            if (fs.fchown(m_fd.get(), log.owner, log.group) != 0) {
                if (errno == EPERM) return false;
                throwErrno();
            }
        }
        // The ACL and the other extended attributes, before the bits: the
        // group bits of a log with an ACL are its mask, which on a file
        // without one would become the rights of the group.
        if (!carryAttributesOf(log)) return false;
        // After fchown, which clears the set-id bits.
        if (fs.fchmod(m_fd.get(), log.permissions & 07777) != 0) throwErrno();
        return true;
    }

    void holdSaveLock() override {
        const int fd = openToLock(m_dir, m_name, O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0) throwErrno();
        m_held.reset(fd);
        lockNow(*m_dir.fs, fd);
    }

    bool commit(const std::string& finalName, IfNotRenamable ifNot) override {
        FileSystem& fs = *m_dir.fs;
        flush(fs, m_fd.get());
        m_fd.closeOrThrow();
        if (fs.renameat(m_dir.fd, m_name.c_str(), m_dir.fd, finalName.c_str()) != 0) {
            if (ifNot == IfNotRenamable::GiveUp && (errno == EBUSY || errno == EXDEV)) return false;
            throwErrno();
        }
        m_committed = true;
        flushFolder(m_dir);
        return true;
    }

private:
    // False where the log's attributes cannot all be given to this file.
    bool carryAttributesOf(const FileInfo& log) {
        FileSystem& fs = *m_dir.fs;
        const int fd = openToLock(m_dir, m_logName, O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) throwErrno();
        const Fd file(fs, fd);
        struct stat status;
        if (fs.fstat(fd, &status) != 0) throwErrno();
        if (!(infoFrom(status).id == log.id)) throw troubleError(Trouble::Busy);
        Attributes attributes;
        return readAttributes(fs, fd, attributes) && giveAttributes(fs, m_fd.get(), attributes);
    }

    Dir m_dir;
    std::string m_name;
    std::string m_logName;
    Fd m_fd;
    Fd m_held;  // the lock on the new file, kept until the save ends
    bool m_committed = false;
};

}  // namespace

std::unique_ptr<TempFile> createTempFile(Dir dir, const std::string& logName,
                                         NewFileAccess access) {
    static std::atomic<unsigned> counter{0};
    const mode_t mode = access == NewFileAccess::AsANewLog ? 0666 : 0600;
    const long pid = dir.fs->processId();
    constexpr int kAttempts = 100;
    TempStem stem = TempStem::Long;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = tempFileName(logName, pid, counter++, stem);
        const int fd = dir.fs->openat(dir.fd, name.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) return std::make_unique<PosixTempFile>(dir, std::move(name), logName, fd);
        if (errno == ENAMETOOLONG && stem == TempStem::Long) {
            stem = TempStem::Short;
            continue;
        }
        if (errno != EEXIST) throwErrno();
    }
    throw FileError::fromErrno(EEXIST);
}

}  // namespace tankrel::posix
