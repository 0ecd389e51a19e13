// SPDX-License-Identifier: MIT
#include "storage/syscalls_posix.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tankrel {

// Turns each Trouble into the errno a failed call would give, so callers catch one FileError type.
// Busy gives EWOULDBLOCK, the same error lockNow throws when another holder has the lock.
// NoProgress, and any value the switch does not name, gives EIO.
FileError troubleError(Trouble trouble) {
    switch (trouble) {
        case Trouble::Busy:
            return FileError::fromErrno(EWOULDBLOCK);
        case Trouble::NoFreeName:
            return FileError::fromErrno(EEXIST);
        case Trouble::TooLarge:
            return FileError::fromErrno(EFBIG);
        case Trouble::NotAllowed:
            return FileError::fromErrno(EACCES);
        case Trouble::NoProgress:
            break;
    }
    return FileError::fromErrno(EIO);
}

namespace posix {

// Reads errno when it is called, so it must come straight after the failed call, before anything
// else can change errno.
void throwErrno() { throw FileError::fromErrno(errno); }

void Fd::closeOrThrow() {
    // Released before closing, so the destructor never closes this descriptor a second time, even
    // when the close fails and throws.
    const int fd = release();
    if (m_fs->close(fd) != 0 && errno != EINTR) throwErrno();
}

// Loops over partial writes. For example, with 10 bytes, a write that returns 4 drops those 4, and
// the next write is given the remaining 6.
void writeAll(FileSystem& fs, int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = fs.write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno();
        }
        // A write that makes no progress would loop for ever.
        if (written == 0) throw troubleError(Trouble::NoProgress);
        // Here `written` is positive and at most data.size(), so the view only ever shrinks toward
        // empty.
        data.remove_prefix(static_cast<size_t>(written));
    }
}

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
        // A read of 0 is the end of the data; that is the only way to return fewer than `limit`
        // bytes.
        if (count == 0) break;
        bytes.append(buffer.data(), static_cast<size_t>(count));
    }
    return bytes;
}

void flush(FileSystem& fs, int fd) {
    while (fs.fsync(fd) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

void flushFolder(Dir dir) {
    while (dir.fs->fsync(dir.fd) != 0) {
        // EINVAL ends the loop without an error. Any other errno except EINTR is thrown.
        if (errno == EINVAL) return;
        if (errno != EINTR) throwErrno();
    }
}

void truncate(FileSystem& fs, int fd, off_t length) {
    while (fs.ftruncate(fd, length) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

void lockNow(FileSystem& fs, int fd) {
    // With LOCK_NB, a lock held elsewhere fails with EWOULDBLOCK. Only EINTR is retried, so that
    // failure is thrown at once.
    while (fs.flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) throwErrno();
    }
}

int openToLock(Dir dir, const std::string& name, int flags) {
    const int fd = dir.fs->openat(dir.fd, name.c_str(), O_WRONLY | flags, 0);
    // Falls back to a read-only open only when writing is refused for permission. Other failures,
    // such as ENOENT, return -1 with errno as the first open left it.
    if (fd >= 0 || (errno != EACCES && errno != EPERM)) return fd;
    return dir.fs->openat(dir.fd, name.c_str(), O_RDONLY | flags, 0);
}

bool mayRemoveFrom(Dir dir, const FileInfo& file) {
    FileSystem& fs = *dir.fs;
    // Asks about the folder itself ("."), using the effective ids (AT_EACCESS). Without write and
    // search rights on it, nothing can be removed, whatever the sticky bit says.
    if (fs.faccessat(dir.fd, ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
    struct stat folder;
    if (fs.fstat(dir.fd, &folder) != 0) throwErrno();
    const uid_t me = fs.effectiveUserId();
    // Without the sticky bit, write and search rights are enough. With it, only root, the file's
    // owner or the folder's owner may remove the file.
    return (folder.st_mode & S_ISVTX) == 0 || me == 0 || me == file.owner || me == folder.st_uid;
}

FileInfo infoFrom(const struct stat& status) {
    FileInfo info;
    info.id = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    info.kind = S_ISREG(status.st_mode)   ? FileKind::Regular
                : S_ISDIR(status.st_mode) ? FileKind::Folder
                                          : FileKind::Other;
    // A negative st_size is clamped to 0, so the unsigned size never wraps.
    info.size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    info.owner = status.st_uid;
    info.group = status.st_gid;
    // Keeps the permission, setuid, setgid and sticky bits, and drops the file type bits.
    info.permissions = status.st_mode & 07777;
    return info;
}

namespace {

// An attribute's value; false with errno where it cannot be read.
bool attributeValue(FileSystem& fs, int fd, const char* name, std::string& value) {
    // Asks for the size first, then reads into a buffer of that size. If the value grew in
    // between, the read fails with ERANGE and is tried again, up to four times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fs.fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return false;
        value.assign(static_cast<size_t>(size), '\0');
        const ssize_t got = fs.fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
    }
    return false;
}

// These errnos mean the file system keeps no extended attributes. readAttributes then reports
// success with an empty list.
bool noAttributesHere(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// The access ACL as the kernel keeps it in its attribute: a version, then
// entries of a tag, the rights and a user or group id, sorted by tag and id.
// The kernel keeps it little-endian.
static_assert(std::endian::native == std::endian::little);
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr uint32_t kAclVersion = 2;
// The tag values rise in the order the entries are sorted, which the sort in grantUser relies on.
enum AclTag : uint16_t {
    kUserObj = 0x01,
    kUser = 0x02,
    kGroupObj = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOther = 0x20
};
// The id field of entries that name no particular user or group.
constexpr uint32_t kNoId = UINT32_MAX;
struct AclEntry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
};

}  // namespace

bool readAttributes(FileSystem& fs, int fd, Attributes& attributes) {
    attributes.clear();
    std::string names;
    // The same size-then-read steps as attributeValue. On attempt 3, the fourth one, an ERANGE
    // gives up.
    for (int attempt = 0;; ++attempt) {
        const ssize_t size = fs.flistxattr(fd, nullptr, 0);
        if (size < 0) return noAttributesHere(errno);
        names.assign(static_cast<size_t>(size), '\0');
        const ssize_t got = fs.flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE || attempt == 3) return false;
    }
    // The names come separated by NUL bytes. A last name without a closing NUL is taken up to the
    // end through npos.
    for (size_t start = 0; start < names.size();) {
        const size_t end = names.find('\0', start);
        const std::string name = names.substr(start, end - start);
        start = end == std::string::npos ? names.size() : end + 1;
        if (name.empty()) continue;
        std::string value;
        if (!attributeValue(fs, fd, name.c_str(), value)) {
            // An attribute that was listed but is gone before it can be read is skipped, not
            // counted as a failure.
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        attributes.emplace_back(name, std::move(value));
    }
    return true;
}

bool giveAttributes(FileSystem& fs, int fd, const Attributes& attributes) {
    for (const auto& [name, value] : attributes) {
        std::string now;
        // An attribute whose value already matches is not written again. fsetxattr with flags 0
        // creates the attribute or replaces it.
        if (attributeValue(fs, fd, name.c_str(), now) && now == value) continue;
        if (fs.fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

bool grantUser(FileSystem& fs, int fd, uid_t user, uint16_t rights) {
    std::vector<AclEntry> entries;
    std::string value;
    if (attributeValue(fs, fd, kAccessAcl, value)) {
        uint32_t version = 0;
        // The value must be a 4-byte version followed by whole 8-byte entries. For example, 28
        // bytes is the version and three entries.
        if (value.size() < sizeof version || (value.size() - sizeof version) % 8 != 0) {
            return false;
        }
        std::memcpy(&version, value.data(), sizeof version);
        if (version != kAclVersion) return false;
        for (size_t at = sizeof version; at < value.size(); at += 8) {
            AclEntry entry;
            std::memcpy(&entry.tag, value.data() + at, 2);
            std::memcpy(&entry.perm, value.data() + at + 2, 2);
            std::memcpy(&entry.id, value.data() + at + 4, 4);
            entries.push_back(entry);
        }
    } else if (errno == ENODATA) {
        // No ACL yet: the one the permission bits stand for.
        struct stat status;
        if (fs.fstat(fd, &status) != 0) return false;
        const auto bits = [&](int shift) {
            return static_cast<uint16_t>((status.st_mode >> shift) & 7);
        };
        // Mode 0640, for example, gives user_obj 6, group_obj 4 and other 0.
        entries = {
            {kUserObj, bits(6), kNoId}, {kGroupObj, bits(3), kNoId}, {kOther, bits(0), kNoId}};
    } else {
        return false;
    }

    // The rights the group class has now stay the most any of its entries
    // gets, while the mask is widened by reading for the new entry.
    uint16_t mask = 0;
    bool hasMask = false;
    for (const AclEntry& entry : entries) {
        // Takes the mask entry's rights where there is one, and otherwise the group_obj rights.
        // hasMask stops a group_obj entry from overriding a mask already found.
        if (entry.tag == kGroupObj && !hasMask) mask = entry.perm;
        if (entry.tag == kMask) {
            mask = entry.perm;
            hasMask = true;
        }
    }
    bool found = false;
    for (AclEntry& entry : entries) {
        if (entry.tag == kUser || entry.tag == kGroupObj || entry.tag == kGroup) {
            // Caps each group-class entry at the old mask, so widening the mask gives them nothing
            // new. For example, group_obj 6 under mask 4 becomes 4.
            entry.perm &= mask;
        }
        // The cap runs first, so this user ends with its masked rights plus `rights`. For example,
        // 2 under mask 4 becomes 0, then 0|4 gives 4.
        if (entry.tag == kUser && entry.id == user) {
            entry.perm |= rights;
            found = true;
        }
        if (entry.tag == kMask) entry.perm = static_cast<uint16_t>(mask | rights);
    }
    if (!found) entries.push_back({kUser, rights, static_cast<uint32_t>(user)});
    // From mode 0640 with rights 4, the result is user_obj 6, user 4, group_obj 4, mask 4 and
    // other 0.
    if (!hasMask) entries.push_back({kMask, static_cast<uint16_t>(mask | rights), kNoId});
    // Entries are ordered by tag, then by id. Entries with kNoId are the only ones of their tag,
    // so their id never decides the order.
    std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });

    std::string acl(sizeof kAclVersion, '\0');
    std::memcpy(acl.data(), &kAclVersion, sizeof kAclVersion);
    for (const AclEntry& entry : entries) {
        char raw[8];
        std::memcpy(raw, &entry.tag, 2);
        std::memcpy(raw + 2, &entry.perm, 2);
        std::memcpy(raw + 4, &entry.id, 4);
        acl.append(raw, sizeof raw);
    }
    // Replaces the whole ACL in one call, so the file never has a partly written ACL.
    return fs.fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) == 0;
}

}  // namespace posix
}  // namespace tankrel
