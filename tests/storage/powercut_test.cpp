// SPDX-License-Identifier: MIT
// A power cut at every step of a save. A model file system stands in for the
// disk: it keeps, per file and for the folder, what has reached the disk and
// the changes that are only cached. At a cut the disk may have kept any
// subset of the cached changes; every such state must hold the complete old
// log or the complete new one (the new one for certain once the save has
// reported success), and a kept copy of a damaged log must be whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"
#include "storage/knownlogs.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

const std::string kFolder = "/disk";
const std::string kLogName = "tankrel.fig";
const std::string kLogPath = kFolder + "/" + kLogName;

// What the disk holds: the folder's names and each file's bytes.
struct DiskState {
    std::map<std::string, int> names;    // name -> file number
    std::map<int, std::string> content;  // file number -> bytes
    std::optional<std::string> bytesOf(const std::string& name) const {
        const auto found = names.find(name);
        if (found == names.end()) return std::nullopt;
        return content.at(found->second);
    }
};

// A change not yet on the disk: one to the folder, or one to a file's data.
struct Change {
    enum Kind { Add, Remove, Rename, Write, Truncate } kind;
    std::string name;  // Add, Remove, Rename (from)
    std::string to;    // Rename
    int file = -1;     // Add (the file named), Write, Truncate
    size_t offset = 0;
    std::string bytes;  // Write

    void applyTo(DiskState& disk) const {
        switch (kind) {
            case Add:
                disk.names[name] = file;
                break;
            case Remove:
                disk.names.erase(name);
                break;
            case Rename: {
                const auto found = disk.names.find(name);
                if (found == disk.names.end()) break;
                const int moved = found->second;
                disk.names.erase(found);
                disk.names[to] = moved;
                break;
            }
            case Write: {
                std::string& data = disk.content[file];
                if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size(), '\0');
                data.replace(offset, bytes.size(), bytes);
                break;
            }
            case Truncate:
                disk.content[file].resize(offset, '\0');
                break;
        }
    }
};

// One folder on a disk with a cache. The cached view is what the program
// sees; `durable` plus some of `pending` is what a power cut leaves.
class ModelDisk : public FileSystem {
public:
    explicit ModelDisk(DiskState start) : m_durable(start), m_cached(std::move(start)) {
        for (const auto& [file, bytes] : m_durable.content)
            m_nextFile = std::max(m_nextFile, file + 1);
    }

    // The power goes just before the step with this number (1 = the first).
    int cutAt = 0;
    // Renaming onto the log fails with EBUSY, as on a file bind-mounted there.
    bool logIsMountPoint = false;
    // No hard links, as on some file systems.
    bool noHardLinks = false;
    // The backup of a save in place may not be removed or replaced, as
    // another user's in a folder with the sticky bit.
    bool backupStays = false;
    int steps = 0;

    bool cut() const { return m_cut; }
    const DiskState& durable() const { return m_durable; }
    const std::vector<Change>& pending() const { return m_pending; }

    // Every state the disk may be in after the cut: the durable one with any
    // subset of the pending changes, applied in order.
    // The most pending changes whose subsets are tried; the test asserts it
    // before asking for them.
    static constexpr size_t kMostPending = 16;

    std::vector<DiskState> possibleStates() const {
        std::vector<DiskState> states;
        const size_t n = m_pending.size();
        if (n > kMostPending) return states;
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            DiskState disk = m_durable;
            for (size_t i = 0; i < n; ++i) {
                if (mask & (1u << i)) m_pending[i].applyTo(disk);
            }
            states.push_back(std::move(disk));
        }
        return states;
    }

    int open(const char* path, int flags, mode_t mode) override {
        if (!step()) return -1;
        const std::string p = path;
        if (p == kFolder) return newFd(kFolderFile);
        if (p.compare(0, kFolder.size() + 1, kFolder + "/") != 0) return fail(ENOENT);
        return openIn(p.substr(kFolder.size() + 1), flags, mode);
    }
    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        if (!step()) return -1;
        if (!isFolder(dirFd)) return fail(EBADF);
        return openIn(name, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t count) override {
        if (!step()) return -1;
        Open* open = fileOf(fd);
        if (open == nullptr) return fail(EBADF);
        const std::string& data = m_cached.content[open->file];
        const size_t n =
            open->offset < data.size() ? std::min(count, data.size() - open->offset) : 0;
        std::memcpy(buffer, data.data() + open->offset, n);
        open->offset += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (!step()) return -1;
        Open* open = fileOf(fd);
        if (open == nullptr) return fail(EBADF);
        // Two halves: the disk may keep one without the other.
        const std::string bytes(static_cast<const char*>(buffer), count);
        const size_t half = count / 2;
        record({Change::Write, {}, {}, open->file, open->offset, bytes.substr(0, half)});
        record({Change::Write, {}, {}, open->file, open->offset + half, bytes.substr(half)});
        open->offset += count;
        return static_cast<ssize_t>(count);
    }
    int ftruncate(int fd, off_t length) override {
        if (!step()) return -1;
        Open* open = fileOf(fd);
        if (open == nullptr) return fail(EBADF);
        record({Change::Truncate, {}, {}, open->file, static_cast<size_t>(length), {}});
        return 0;
    }
    int fsync(int fd) override {
        if (!step()) return -1;
        if (isFolder(fd)) {
            flushWhere([](const Change& c) { return c.kind <= Change::Rename; });
            return 0;
        }
        Open* open = fileOf(fd);
        if (open == nullptr) return fail(EBADF);
        const int file = open->file;
        flushWhere([file](const Change& c) { return c.kind > Change::Rename && c.file == file; });
        return 0;
    }
    int close(int fd) override {
        if (!step()) return -1;
        return m_fds.erase(fd) == 1 ? 0 : fail(EBADF);
    }
    int renameat(int, const char* from, int, const char* to) override {
        if (!step()) return -1;
        if (!m_cached.names.count(from)) return fail(ENOENT);
        if (logIsMountPoint && to == kLogName) return fail(EBUSY);
        if (backupStays &&
            (inPlaceBackupName(kLogName) == from || inPlaceBackupName(kLogName) == to))
            return fail(EPERM);
        record({Change::Rename, from, to, -1, 0, {}});
        return 0;
    }
    int rename(const char*, const char*) override { return fail(EXDEV); }
    int linkat(int, const char* from, int, const char* to, int) override {
        if (!step()) return -1;
        if (noHardLinks) return fail(EPERM);
        const auto found = m_cached.names.find(from);
        if (found == m_cached.names.end()) return fail(ENOENT);
        if (m_cached.names.count(to)) return fail(EEXIST);
        record({Change::Add, to, {}, found->second, 0, {}});
        return 0;
    }
    int unlinkat(int, const char* name, int) override {
        if (!step()) return -1;
        if (!m_cached.names.count(name)) return fail(ENOENT);
        if (backupStays && inPlaceBackupName(kLogName) == name) return fail(EPERM);
        record({Change::Remove, name, {}, -1, 0, {}});
        return 0;
    }
    int unlink(const char*) override { return fail(EPERM); }
    int stat(const char* path, struct stat* status) override {
        if (!step()) return -1;
        const std::string p = path;
        if (p.compare(0, kFolder.size() + 1, kFolder + "/") != 0) return fail(ENOENT);
        return statName(p.substr(kFolder.size() + 1), status);
    }
    int fstatat(int, const char* name, struct stat* status, int) override {
        if (!step()) return -1;
        // A name in the folder, or the whole path.
        std::string n = name;
        if (n.compare(0, kFolder.size() + 1, kFolder + "/") == 0) n.erase(0, kFolder.size() + 1);
        return statName(n, status);
    }
    int fstat(int fd, struct stat* status) override {
        if (!step()) return -1;
        if (isFolder(fd)) {
            // Root's folder; with the sticky bit where the backup stays.
            *status = {};
            status->st_mode = S_IFDIR | (backupStays ? 01777 : 0755);
            return 0;
        }
        Open* open = fileOf(fd);
        if (open == nullptr) return fail(EBADF);
        fill(open->file, status);
        return 0;
    }
    // The files are root's; the saver is another user who may write the folder.
    uid_t effectiveUserId() override { return 1000; }
    int faccessat(int dirFd, const char*, int, int) override {
        if (!step()) return -1;
        return isFolder(dirFd) ? 0 : fail(EBADF);
    }
    // No extended attributes on this disk.
    ssize_t flistxattr(int, char*, size_t) override { return step() ? 0 : -1; }
    ssize_t fgetxattr(int, const char*, void*, size_t) override {
        return step() ? fail(ENODATA) : -1;
    }
    int fsetxattr(int, const char*, const void*, size_t, int) override {
        return step() ? fail(ENOTSUP) : -1;
    }
    int fchmod(int, mode_t) override { return step() ? 0 : -1; }
    int fchown(int, uid_t, gid_t) override { return step() ? 0 : -1; }
    int flock(int, int) override { return step() ? 0 : -1; }
    int listFolder(int, std::vector<std::string>& names) override {
        if (!step()) return -1;
        names.clear();
        for (const auto& [name, file] : m_cached.names) names.push_back(name);
        return 0;
    }

private:
    static constexpr int kFolderFile = -2;
    struct Open {
        int file;
        size_t offset = 0;
    };

    // False, with errno EIO, from the step where the power goes: nothing
    // changes any more.
    bool step() {
        if (!m_cut && ++steps == cutAt) m_cut = true;
        if (m_cut) fail(EIO);
        return !m_cut;
    }
    static int fail(int err) {
        errno = err;
        return -1;
    }
    int newFd(int file) {
        const int fd = m_nextFd++;
        m_fds[fd] = Open{file};
        return fd;
    }
    bool isFolder(int fd) const {
        const auto found = m_fds.find(fd);
        return found != m_fds.end() && found->second.file == kFolderFile;
    }
    Open* fileOf(int fd) {
        const auto found = m_fds.find(fd);
        return found == m_fds.end() || found->second.file == kFolderFile ? nullptr : &found->second;
    }
    int openIn(const std::string& name, int flags, mode_t) {
        const auto found = m_cached.names.find(name);
        if (found == m_cached.names.end()) {
            if ((flags & O_CREAT) == 0) return fail(ENOENT);
            const int file = m_nextFile++;
            m_cached.content[file];
            m_durable.content[file];  // an empty file until its data is flushed
            record({Change::Add, name, {}, file, 0, {}});
            return newFd(file);
        }
        if ((flags & O_CREAT) && (flags & O_EXCL)) return fail(EEXIST);
        if (flags & O_TRUNC) record({Change::Truncate, {}, {}, found->second, 0, {}});
        return newFd(found->second);
    }
    int statName(const std::string& name, struct stat* status) {
        const auto found = m_cached.names.find(name);
        if (found == m_cached.names.end()) return fail(ENOENT);
        fill(found->second, status);
        return 0;
    }
    void fill(int file, struct stat* status) {
        *status = {};
        status->st_dev = 1;
        status->st_ino = static_cast<ino_t>(file + 100);
        status->st_mode = S_IFREG | 0644;
        status->st_nlink = 1;
        status->st_size = static_cast<off_t>(m_cached.content[file].size());
    }
    void record(const Change& change) {
        change.applyTo(m_cached);
        m_pending.push_back(change);
    }
    template <class Which>
    void flushWhere(Which which) {
        std::vector<Change> still;
        for (const Change& change : m_pending) {
            if (which(change)) {
                change.applyTo(m_durable);
            } else {
                still.push_back(change);
            }
        }
        m_pending = std::move(still);
    }

    DiskState m_durable;
    DiskState m_cached;
    std::vector<Change> m_pending;
    std::map<int, Open> m_fds;
    int m_nextFd = 3;
    int m_nextFile = 1;
    bool m_cut = false;
};

// What a read of the log gives: the 28 values, or the error's text.
std::string readOutcome(ModelDisk& disk) {
    LogState s;
    try {
        readFigFile(kLogPath, s, 45000, disk);
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
    std::ostringstream values;
    values.precision(21);
    for (long double value : test::lineValues(s))
        values << value << (std::signbit(value) ? "-" : "") << ' ';
    return values.str();
}

std::string readOutcome(const DiskState& state) {
    ModelDisk disk(state);
    return readOutcome(disk);
}

// The disk before the save: the log, and the backup of a save in place that
// was cut short.
DiskState startState(const std::optional<std::string>& logBytes,
                     const std::optional<std::string>& backupBytes) {
    DiskState state;
    if (logBytes) {
        state.names[kLogName] = 1;
        state.content[1] = *logBytes;
    }
    if (backupBytes) {
        state.names[inPlaceBackupName(kLogName)] = 2;
        state.content[2] = *backupBytes;
    }
    return state;
}

struct CutCase {
    const char* name;
    std::optional<std::string> oldBytes;  // nullopt: no log yet
    bool inPlace;                         // the log cannot be renamed onto
    std::optional<std::string> backupBytes = std::nullopt;
    bool noHardLinks = false;
    bool backupStays = false;  // the backup cannot be removed: the save must fail
    bool refused = false;      // the save must fail and change nothing
    bool unread = false;       // this copy has not read the log before the save
    size_t sizeLimit = 0;      // the largest log, lowered for the case (0: as it is)
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

std::string newLogBytes() {
    LogState s = test::exampleLog();
    s.EntryCount = 2;
    s.TotalFuel = 12.5L;
    return figFileContents(s, 10, 10);
}

std::string wholeOldLog() {
    LogState s = test::exampleLog();
    s.Fuel1 = 3.25L;
    // Longer than the new log, so that writing in place also has to cut it.
    return std::string(40, ' ') + figFileContents(s, 1, 2);
}

// Half of a new log over an old one.
const std::string kTornLog = newLogBytes().substr(0, 300) + wholeOldLog().substr(300);
// Another whole log, put back by the user.
const std::string kRestoredLog = [] {
    LogState s = test::exampleLog();
    s.EntryCount = 5;
    return figFileContents(s, 3, 4);
}();
// A damaged file of over 3000 bytes: "too large" under the limit of 1000.
const std::string kLargeDamagedLog = "x" + wholeOldLog() + std::string(3000, ' ');

class PowerCutDuringSave : public ::testing::TestWithParam<CutCase> {};

TEST_P(PowerCutDuringSave, LeavesTheWholeOldOrNewLog) {
    const CutCase& c = GetParam();
    std::optional<LogSizeLimitForTests> limit;
    if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
    const std::string fresh = newLogBytes();
    // What readers see before the save: the backup where there is one.
    const std::optional<std::string> seen = c.backupBytes ? c.backupBytes : c.oldBytes;
    const bool oldIsWhole = seen && isCompleteLog(*seen);
    const DiskState start = startState(c.oldBytes, c.backupBytes);
    LogState log;
    parseFigBytes(fresh, log);
    const std::string newOutcome = readOutcome(startState(fresh, std::nullopt));
    const std::string oldOutcome = readOutcome(start);
    const bool byRead = c.inPlace || c.backupBytes;

    int cuts = 0;
    size_t statesChecked = 0;
    for (int cutAt = 1;; ++cutAt) {
        ModelDisk disk(start);
        disk.cutAt = cutAt;
        disk.logIsMountPoint = c.inPlace;
        disk.noHardLinks = c.noHardLinks;
        disk.backupStays = c.backupStays;
        // What this copy knows of the log: what it read before the save,
        // unless the case has it unread.
        forgetKnownLogs();
        if (!c.unread) readOutcome(start);
        // A save that reports success must have made the new log durable,
        // also where the power went during its last steps.
        bool saved = false;
        try {
            writeFigFile(kLogPath, log, 10, 10, disk);
            saved = true;
        } catch (const Error&) {
        }
        if (c.backupStays || c.refused) {
            ASSERT_FALSE(saved) << "a save succeeded that it should have refused";
        } else {
            ASSERT_TRUE(saved || disk.cut()) << "the save failed without a cut at step " << cutAt;
        }
        const bool lastRound = !disk.cut();
        ++cuts;
        ASSERT_LE(disk.pending().size(), ModelDisk::kMostPending)
            << "too many pending changes to try every subset, at step " << cutAt;
        for (const DiskState& state : disk.possibleStates()) {
            ++statesChecked;
            SCOPED_TRACE(testing::Message() << "power cut at step " << cutAt << " of " << disk.steps
                                            << (saved ? " (after the save)" : ""));
            // Byte for byte where the log is replaced; where it is written in
            // place, what a read gives counts, and the reader may take the backup.
            const std::optional<std::string> onDisk = state.bytesOf(kLogName);
            const std::string read = byRead ? readOutcome(state) : std::string();
            const bool isNew = byRead ? read == newOutcome : onDisk == fresh;
            const bool isOld = byRead ? read == oldOutcome : onDisk == c.oldBytes;
            if (saved) {
                EXPECT_TRUE(isNew) << "the save reported success, the disk holds:\n"
                                   << onDisk.value_or("(no file)") << "\nread: " << read;
            } else if (c.backupStays || c.refused) {
                EXPECT_TRUE(isOld) << "a failed save changed the log, read: " << read;
                // Nor does the log file itself hold the new log, hidden
                // behind the backup.
                EXPECT_NE(onDisk, fresh);
            } else {
                EXPECT_TRUE(isNew || isOld) << "the disk holds:\n"
                                            << onDisk.value_or("(no file)") << "\nread: " << read;
            }
            // A whole log this copy had not seen is on the disk itself (as
            // the log or its backup) or whole in a replaced copy.
            const std::optional<std::string> backupOnDisk =
                state.bytesOf(inPlaceBackupName(kLogName));
            auto unseen = [&](const std::optional<std::string>& bytes) {
                return bytes && isCompleteLog(*bytes) && (c.unread || bytes != seen);
            };
            for (const std::optional<std::string>& whole : {seen, c.oldBytes}) {
                if (!unseen(whole) || onDisk == whole || backupOnDisk == whole) continue;
                bool kept = false;
                for (int number = 1; number <= 3; ++number) {
                    kept = kept || state.bytesOf(replacedCopyName(kLogName, number)) == whole;
                }
                EXPECT_TRUE(kept) << "a whole log is lost:\n" << *whole;
            }
            // A replaced copy, where there is one, is whole.
            if (const auto copy = state.bytesOf(replacedCopyName(kLogName, 1))) {
                EXPECT_TRUE(*copy == seen || *copy == c.oldBytes)
                    << "the replaced copy is not whole";
            }
            // A damaged log is on the disk itself (as the log or its
            // backup) or whole in its copy.
            if (seen && !oldIsWhole) {
                const std::optional<std::string> copy = state.bytesOf(damagedCopyName(kLogName, 1));
                if (copy) {
                    EXPECT_EQ(*copy, *seen) << "the kept copy is not whole";
                }
                if (onDisk != seen && state.bytesOf(inPlaceBackupName(kLogName)) != seen) {
                    EXPECT_TRUE(copy) << "the damaged log is lost";
                }
            }
        }
        if (lastRound) break;
    }
    EXPECT_GT(cuts, 10);
    std::cout << "[ info     ] " << cuts << " cuts, " << statesChecked << " disk states\n";
}

INSTANTIATE_TEST_SUITE_P(
    Saves, PowerCutDuringSave,
    ::testing::Values(
        CutCase{"FirstSave", std::nullopt, false}, CutCase{"OverAWholeLog", wholeOldLog(), false},
        CutCase{"OverADamagedLog", std::string("10\r\n10\r\n1x\r\n"), false},
        CutCase{"InPlaceOverAWholeLog", wholeOldLog(), true},
        CutCase{"InPlaceOverADamagedLog", std::string("10\r\n10\r\n1x\r\n"), true},
        CutCase{"OverADamagedLogWithoutHardLinks", std::string("10\r\n10\r\n1x\r\n"), false,
                std::nullopt, true},
        // An earlier save in place was cut short: readers see its backup.
        CutCase{"OverATornLogWithBackup", kTornLog, false, wholeOldLog()},
        CutCase{"InPlaceOverATornLogWithBackup", kTornLog, true, wholeOldLog()},
        // The backup itself is damaged: it is the log that is kept.
        CutCase{"OverATornLogWithDamagedBackup", kTornLog, false,
                std::string("10\r\n10\r\n1x\r\n")},
        CutCase{"InPlaceOverATornLogWithDamagedBackup", kTornLog, true,
                std::string("10\r\n10\r\n1x\r\n")},
        CutCase{"OverATornLogWithBackupWithoutHardLinks", kTornLog, false,
                std::string("10\r\n10\r\n1x\r\n"), true},
        // A backup that cannot be removed would hide every later
        // save: the save fails, and readers see what they saw.
        CutCase{"BackupThatCannotBeRemoved", kTornLog, false, wholeOldLog(), false, true},
        CutCase{"InPlaceWithBackupThatCannotBeRemoved", kTornLog, true, wholeOldLog(), false, true},
        // A whole log this copy has not read is kept before it goes.
        CutCase{
            .name = "OverAnUnreadLog", .oldBytes = wholeOldLog(), .inPlace = false, .unread = true},
        CutCase{.name = "InPlaceOverAnUnreadLog",
                .oldBytes = wholeOldLog(),
                .inPlace = true,
                .unread = true},
        // A copy the user restored over the log, behind the
        // backup of a save in place cut short.
        CutCase{.name = "RestoredLogBehindABackup",
                .oldBytes = kRestoredLog,
                .inPlace = false,
                .backupBytes = wholeOldLog()},
        CutCase{.name = "InPlaceRestoredLogBehindABackup",
                .oldBytes = kRestoredLog,
                .inPlace = true,
                .backupBytes = wholeOldLog()},
        // A file larger than the limit is kept by a hard link,
        // never copied: where that cannot be, the save fails.
        CutCase{.name = "OverALargeDamagedLog",
                .oldBytes = kLargeDamagedLog,
                .inPlace = false,
                .sizeLimit = 1000},
        CutCase{.name = "OverALargeDamagedLogWithoutHardLinks",
                .oldBytes = kLargeDamagedLog,
                .inPlace = false,
                .noHardLinks = true,
                .refused = true,
                .sizeLimit = 1000},
        // In place with no backup to write: refused, not written.
        CutCase{.name = "InPlaceOverALargeDamagedLog",
                .oldBytes = kLargeDamagedLog,
                .inPlace = true,
                .refused = true,
                .sizeLimit = 1000}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tankrel
