// SPDX-License-Identifier: MIT
// A log that does not read as a whole log is kept beside it before a save
// replaces it: its exact bytes, once, never over an earlier copy; a save that
// cannot keep it fails and leaves it. No file at the log's path, however
// large or endless, keeps a read busy.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "engine/errors.h"
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/filesystem.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

const std::string kName = "tankrel.fig";

ino_t inodeOf(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class DamagedLogTest : public ::testing::Test {
protected:
    std::string path() const { return m_dir.file(kName); }
    std::string copy(int number) const { return m_dir.file(damagedCopyName(kName, number)); }
    void save(int32_t top = 10) { writeFigFile(path(), test::exampleLog(), top, 10); }
    std::string saved(int32_t top = 10) const {
        return figFileContents(test::exampleLog(), top, 10);
    }

    test::TempDir m_dir;
};

// Ways a log gets damaged, each one the reader stops at or fails on.
struct Damage {
    const char* name;
    std::string (*make)();
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

std::string replaced(size_t at, size_t count, const std::string& with) {
    std::string bytes = test::exampleFileBytes();
    bytes.replace(at, count, with);
    return bytes;
}

class DamagedLog : public DamagedLogTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedLog, IsKeptBesideTheLogBeforeASaveReplacesIt) {
    const std::string damaged = GetParam().make();
    test::writeBytes(path(), damaged);
    const ino_t damagedInode = inodeOf(path());

    save();
    EXPECT_EQ(test::readBytes(path()), saved());
    EXPECT_EQ(test::readBytes(copy(1)), damaged);
    // A hard link: the damaged file itself, not a copy of its bytes.
    EXPECT_EQ(inodeOf(copy(1)), damagedInode);
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{kName, kName + ".damaged"}));

    // The log is whole now: later saves keep nothing more.
    save(20);
    save(30);
    EXPECT_EQ(test::readBytes(path()), saved(30));
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{kName, kName + ".damaged"}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedLog,
    ::testing::Values(
        Damage{"StrayByteInANumber", [] { return replaced(100, 1, "x"); }},
        Damage{"ByteOrderMark", [] { return "\xEF\xBB\xBF" + test::exampleFileBytes(); }},
        Damage{"LinesEndingInCrOnly",
               [] {
                   std::string bytes = test::exampleFileBytes();
                   std::erase(bytes, '\n');
                   return bytes;
               }},
        Damage{"HalfCopied", [] { return test::exampleFileBytes().substr(0, 318); }},
        Damage{"InvalidUtf8OnALine", [] { return replaced(200, 2, "\xC3\x28"); }},
        Damage{"ByteTwentySixBeforeTheEnd", [] { return replaced(500, 1, "\x1A"); }},
        Damage{"Empty", [] { return std::string(); }},
        Damage{"TooLargeToBeALog",
               [] { return test::exampleFileBytes() + std::string(kMaxLogBytes, ' '); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(DamagedLogTest, TheSameDamageIsKeptOnceAndAnotherUnderTheNextName) {
    const std::string first = replaced(100, 1, "x");
    const std::string second = replaced(300, 1, "y");
    test::writeBytes(path(), first);
    save();
    // Another program writes the same damaged bytes again while we run.
    test::writeBytes(path(), first);
    save();
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{kName, kName + ".damaged"}));

    test::writeBytes(path(), second);
    save();
    EXPECT_EQ(test::readBytes(copy(1)), first);
    EXPECT_EQ(test::readBytes(copy(2)), second);
    test::writeBytes(path(), first);
    save();
    test::writeBytes(path(), second);
    save();
    EXPECT_EQ(m_dir.entries(),
              (std::set<std::string>{kName, kName + ".damaged", kName + ".damaged-2"}));
}

TEST_F(DamagedLogTest, AnEarlierFileUnderTheCopysNameIsNeverOverwritten) {
    test::writeBytes(copy(1), "the user's own file");
    test::writeBytes(copy(2), "another");
    const std::string damaged = replaced(100, 1, "x");
    test::writeBytes(path(), damaged);
    save();
    EXPECT_EQ(test::readBytes(copy(1)), "the user's own file");
    EXPECT_EQ(test::readBytes(copy(2)), "another");
    EXPECT_EQ(test::readBytes(copy(3)), damaged);
}

// The copy's steps fail as the disk or the folder makes them fail.
class CopySeam : public FileSystem {
public:
    int linkErrno = 0;
    int createErrno = 0;
    int linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) override {
        if (linkErrno != 0) return fail(linkErrno);
        return FileSystem::linkat(fromDirFd, from, toDirFd, to, flags);
    }
    std::string unreadable;  // a name whose open is refused
    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        if ((flags & O_CREAT) && createErrno != 0) return fail(createErrno);
        if (name == unreadable) return fail(EACCES);
        return FileSystem::openat(dirFd, name, flags, mode);
    }

private:
    static int fail(int err) {
        errno = err;
        return -1;
    }
};

// Where no hard link can be made, the copy gets data of its own.
TEST_F(DamagedLogTest, WithoutHardLinksTheBytesAreCopied) {
    const std::string damaged = replaced(100, 1, "x");
    test::writeBytes(path(), damaged);
    const ino_t damagedInode = inodeOf(path());
    CopySeam seam;
    seam.linkErrno = EPERM;
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(test::readBytes(path()), saved());
    EXPECT_EQ(test::readBytes(copy(1)), damaged);
    EXPECT_NE(inodeOf(copy(1)), damagedInode);
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{kName, kName + ".damaged"}));
}

// A copy with data of its own gets the log's owner, group and bits, so that
// its owner can read it when someone else's save made it.
TEST_F(DamagedLogTest, ACopiedDamagedLogKeepsTheLogsOwnerGroupAndBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const std::string damaged = replaced(100, 1, "x");
    test::writeBytes(path(), damaged);
    ASSERT_EQ(::chown(path().c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    CopySeam seam;
    seam.linkErrno = EPERM;
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    struct stat status;
    ASSERT_EQ(::stat(copy(1).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readBytes(copy(1)), damaged);
}

// A file under a copy's name that cannot be read is another file, not the
// same damage: the log goes under the next name.
TEST_F(DamagedLogTest, AnUnreadableFileUnderTheCopysNameIsSkipped) {
    const std::string damaged = replaced(100, 1, "x");
    test::writeBytes(copy(1), damaged);
    CopySeam seam;
    seam.unreadable = damagedCopyName(kName, 1);
    test::writeBytes(path(), damaged);
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(test::readBytes(copy(2)), damaged);
    EXPECT_EQ(test::readBytes(path()), saved());
}

struct CopyFault {
    const char* name;
    int linkErrno;
    int createErrno;
    const char* text;
};

void PrintTo(const CopyFault& c, std::ostream* os) { *os << c.name; }

class CopyFails : public DamagedLogTest, public ::testing::WithParamInterface<CopyFault> {};

// A refused save is better than a lost log.
TEST_P(CopyFails, TheSaveFailsAndTheDamagedLogStays) {
    const CopyFault& c = GetParam();
    const std::string damaged = replaced(100, 1, "x");
    test::writeBytes(path(), damaged);
    CopySeam seam;
    seam.linkErrno = c.linkErrno;
    seam.createErrno = c.createErrno;
    try {
        writeFigFile(path(), test::exampleLog(), 10, 10, seam);
        ADD_FAILURE() << "the save went through";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(test::readBytes(path()), damaged);
    EXPECT_EQ(m_dir.entries(), std::set<std::string>{kName});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CopyFails,
    ::testing::Values(CopyFault{"LinkOnAFullDisk", ENOSPC, 0, "I/O error 28"},
                      CopyFault{"LinkInAFolderWithoutWriteAccess", EACCES, 0, "File access denied"},
                      CopyFault{"CopyOnAFullDisk", EPERM, ENOSPC, "I/O error 28"},
                      CopyFault{"CopyOverQuota", EXDEV, EDQUOT, "I/O error 122"}),
    [](const ::testing::TestParamInfo<CopyFault>& info) { return info.param.name; });

// ---- no read without end ----

TEST_F(DamagedLogTest, AHugeSparseFileIsAFileErrorAndKeptWhenSaved) {
    test::writeBytes(path(), test::exampleFileBytes());
    ASSERT_EQ(::truncate(path().c_str(), off_t{4} << 30), 0);
    LogState s;
    try {
        readFigFile(path(), s, 45000);
        ADD_FAILURE() << "read a 4 GiB file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), EFBIG);
        EXPECT_STREQ(e.what(), "I/O error 27");
    }
    const ino_t hugeInode = inodeOf(path());
    save();
    EXPECT_EQ(test::readBytes(path()), saved());
    EXPECT_EQ(inodeOf(copy(1)), hugeInode);
    EXPECT_EQ(std::filesystem::file_size(copy(1)), uintmax_t{4} << 30);
}

TEST_F(DamagedLogTest, AnEndlessDeviceAtThePathIsAFileError) {
    std::filesystem::create_symlink("/dev/zero", path());
    LogState s;
    try {
        readFigFile(path(), s, 45000);
        ADD_FAILURE() << "read /dev/zero";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "I/O error 27");
    }
    // Saving writes to the device, as to any device, and replaces nothing.
    EXPECT_NO_THROW(save());
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    EXPECT_EQ(m_dir.entries(), std::set<std::string>{kName});
}

// ---- the backup of a save in place ----

// A save writing in place that was cut short leaves its backup of the old
// log; readers take it until the next save ends, which removes it.
TEST_F(DamagedLogTest, TheBackupOfASaveInPlaceIsReadUntilASaveEnds) {
    LogState old = test::exampleLog();
    old.EntryCount = 5;
    const std::string backup = m_dir.file(inPlaceBackupName(kName));
    test::writeBytes(backup, figFileContents(old, 1, 2));
    test::writeBytes(path(), saved().substr(0, 300) + std::string(336, '0'));

    LogState s;
    readFigFile(path(), s, 45000);
    EXPECT_EQ(s.EntryCount, 5);
    EXPECT_EQ(s.SavedTop, 1);

    save();
    readFigFile(path(), s, 45000);
    EXPECT_EQ(s.EntryCount, 1);
    EXPECT_EQ(test::readBytes(path()), saved());
    EXPECT_FALSE(std::filesystem::exists(backup));
}

// ---- files larger than any log: kept by a hard link or refused ----

// The system calls of a save, with hard links refused or the log not
// renamable onto as asked, counting the bytes read.
class BoundSeam : public FileSystem {
public:
    bool noHardLinks = false;
    bool logIsMountPoint = false;
    size_t bytesRead = 0;
    int linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) override {
        if (noHardLinks) return fail(EPERM);
        return FileSystem::linkat(fromDirFd, from, toDirFd, to, flags);
    }
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        if (logIsMountPoint && to == kName) return fail(EBUSY);
        return FileSystem::renameat(fromDirFd, from, toDirFd, to);
    }
    ssize_t read(int fd, void* buffer, size_t count) override {
        const ssize_t n = FileSystem::read(fd, buffer, count);
        if (n > 0) bytesRead += static_cast<size_t>(n);
        return n;
    }

private:
    static int fail(int err) {
        errno = err;
        return -1;
    }
};

struct LargeCase {
    const char* name;
    bool noHardLinks;
    bool logIsMountPoint;
    bool refused;  // else kept by a hard link
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeDamagedLog : public DamagedLogTest, public ::testing::WithParamInterface<LargeCase> {};

// Under a lowered limit, a damaged log of 10000 bytes is "too large": no
// save copies it.
TEST_P(LargeDamagedLog, IsKeptByALinkOrTheSaveFailsWithErrorTwentySeven) {
    const LargeCase& c = GetParam();
    const LogSizeLimitForTests limit(4096);
    const std::string large = test::exampleFileBytes() + std::string(10000, 'z');
    test::writeBytes(path(), large);
    const ino_t inode = inodeOf(path());
    BoundSeam seam;
    seam.noHardLinks = c.noHardLinks;
    seam.logIsMountPoint = c.logIsMountPoint;
    if (c.refused) {
        try {
            writeFigFile(path(), test::exampleLog(), 10, 10, seam);
            ADD_FAILURE() << "the save went through";
        } catch (const FileError& e) {
            EXPECT_STREQ(e.what(), "I/O error 27");
        }
        EXPECT_EQ(test::readBytes(path()), large);
        EXPECT_EQ(inodeOf(path()), inode);
        // Nothing written: at most a hard link of the file was made.
        for (const std::string& entry : m_dir.entries()) {
            EXPECT_EQ(inodeOf(m_dir.file(entry)), inode) << entry;
        }
    } else {
        writeFigFile(path(), test::exampleLog(), 10, 10, seam);
        EXPECT_EQ(test::readBytes(path()), saved());
        EXPECT_EQ(inodeOf(copy(1)), inode);
    }
    EXPECT_LE(seam.bytesRead, size_t{2 * 4096 + 2});
}

INSTANTIATE_TEST_SUITE_P(Ways, LargeDamagedLog,
                         ::testing::Values(LargeCase{"Replaced", false, false, false},
                                           LargeCase{"ReplacedWithoutHardLinks", true, false, true},
                                           LargeCase{"WrittenInPlace", false, true, true}),
                         [](const ::testing::TestParamInfo<LargeCase>& info) {
                             return info.param.name;
                         });

// The 4 GiB sparse file, where the log must be written in place (a file
// bind-mounted there, or another user's log): refused at once, nothing
// written.
TEST_F(DamagedLogTest, AHugeSparseFileWrittenInPlaceIsRefusedNotCopied) {
    test::writeBytes(path(), test::exampleFileBytes());
    ASSERT_EQ(::truncate(path().c_str(), off_t{4} << 30), 0);
    BoundSeam seam;
    seam.logIsMountPoint = true;
    try {
        writeFigFile(path(), test::exampleLog(), 10, 10, seam);
        ADD_FAILURE() << "the save went through";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), EFBIG);
    }
    EXPECT_EQ(std::filesystem::file_size(path()), uintmax_t{4} << 30);
    // Nothing written: at most a hard link of the file was made.
    for (const std::string& entry : m_dir.entries()) {
        EXPECT_EQ(inodeOf(m_dir.file(entry)), inodeOf(path())) << entry;
    }
    EXPECT_LE(seam.bytesRead, kMaxLogBytes + 1);
}

// A large file planted as the in-place backup: kept by a link, never copied;
// where no link can be made the save fails and changes nothing.
TEST_F(DamagedLogTest, ALargePlantedBackupIsLinkedOrTheSaveFails) {
    const LogSizeLimitForTests limit(4096);
    const std::string backup = m_dir.file(inPlaceBackupName(kName));
    const std::string large = std::string(10000, 'z');
    for (bool noHardLinks : {true, false}) {
        SCOPED_TRACE(noHardLinks ? "without hard links" : "with hard links");
        test::writeBytes(path(), saved(7));
        test::writeBytes(backup, large);
        const ino_t inode = inodeOf(backup);
        BoundSeam seam;
        seam.noHardLinks = noHardLinks;
        if (noHardLinks) {
            EXPECT_THROW(writeFigFile(path(), test::exampleLog(), 10, 10, seam), FileError);
            EXPECT_EQ(test::readBytes(backup), large);
            EXPECT_EQ(test::readBytes(path()), saved(7));
        } else {
            writeFigFile(path(), test::exampleLog(), 10, 10, seam);
            EXPECT_EQ(inodeOf(copy(1)), inode);
            EXPECT_FALSE(std::filesystem::exists(backup));
            EXPECT_EQ(test::readBytes(path()), saved());
        }
        EXPECT_LE(seam.bytesRead, size_t{3 * 4096});
    }
}

// A kept copy of the same size beyond the limit is not compared byte by
// byte: it counts as another file, and the damaged log gets the next name.
TEST_F(DamagedLogTest, LargeCopiesAreNeverComparedByteByByte) {
    const LogSizeLimitForTests limit(4096);
    const std::string large = test::exampleFileBytes() + std::string(10000, 'z');
    test::writeBytes(copy(1), large);
    test::writeBytes(path(), large);
    const ino_t inode = inodeOf(path());
    BoundSeam seam;
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(inodeOf(copy(2)), inode);
    EXPECT_LE(seam.bytesRead, size_t{2 * 4096 + 2});
}

// ---- the real error of a failed check ----

// The check after linking the damaged copy fails: its own error is shown,
// not the "I/O error 11" of another copy saving.
class CheckAfterLinkFails : public FileSystem {
public:
    bool linked = false;
    int linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) override {
        const int result = FileSystem::linkat(fromDirFd, from, toDirFd, to, flags);
        linked = result == 0;
        return result;
    }
    int fstatat(int dirFd, const char* name, struct stat* status, int flags) override {
        if (linked) {
            errno = EIO;
            return -1;
        }
        return FileSystem::fstatat(dirFd, name, status, flags);
    }
};

TEST_F(DamagedLogTest, AFailedCheckWhileKeepingTheCopyReportsItsOwnError) {
    const std::string damaged = replaced(100, 1, "x");
    test::writeBytes(path(), damaged);
    CheckAfterLinkFails seam;
    try {
        writeFigFile(path(), test::exampleLog(), 10, 10, seam);
        ADD_FAILURE() << "the save went through";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "I/O error 5");
    }
    EXPECT_EQ(test::readBytes(path()), damaged);
}

}  // namespace
}  // namespace tankrel
