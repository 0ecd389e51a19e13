// SPDX-License-Identifier: MIT
// A log shared between users: the save keeps the owner, group and bits, a
// user who may not give them writes in place, and the backup of a save in
// place stays readable by, and is never lost to, the log's owner.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "savetestutil.h"
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

class OwnershipTest : public FigFileTest {};

// ---- owner, group and saves in place ----

// Root replaces the file and hands the new one to the old owner and group.
TEST_F(OwnershipTest, SaveKeepsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    writeKnownLog(path(), kOldBytes);
    ASSERT_EQ(::chown(path().c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
    writeFigFile(path(), test::exampleLog(), 10, 10);
    const struct stat status = statusOf(path());
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A user who may write the log but not give a file to its owner writes it in
// place; the file keeps its owner, group and bits, and nothing is left over.
TEST_F(OwnershipTest, SaveByAnotherUserWritesInPlaceAndKeepsTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking another user's identity needs root";
    // A folder the log's users share through a group.
    ASSERT_EQ(::chown(m_dir.path().c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 0770), 0);
    writeKnownLog(path(), kOldBytes);
    ASSERT_EQ(::chown(path().c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0666), 0);
    const ino_t inode = statusOf(path()).st_ino;

    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(result[0]);
        std::string outcome = "saved";
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            outcome = "skip: the system refuses to switch to user 65534";
        } else if (::access(m_dir.path().c_str(), W_OK | X_OK) != 0) {
            outcome = "skip: user 65534 cannot reach the temporary folder";
        } else {
            try {
                writeFigFile(path(), test::exampleLog(), 10, 10);
            } catch (const std::exception& e) {
                outcome = e.what();
            }
        }
        (void)!::write(result[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(result[1]);
    char buffer[128];
    const ssize_t n = ::read(result[0], buffer, sizeof buffer);
    ::close(result[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_GT(n, 0);
    const std::string outcome(buffer, static_cast<size_t>(n));
    if (outcome.rfind("skip: ", 0) == 0) GTEST_SKIP() << outcome.substr(6);
    EXPECT_EQ(outcome, "saved");

    const struct stat after = statusOf(path());
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// ---- other users of a shared log ----

// A save whose last steps fail after it has written the log in place.
class TruncateFails : public FileSystem {
public:
    int ftruncate(int, off_t) override {
        errno = EIO;
        return -1;
    }
};

class SharedLogTest : public FigFileTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "taking other users' identities needs root";
        // A folder the log's users share through a group.
        ASSERT_EQ(::chown(m_dir.path().c_str(), 0, kShare), 0);
        ASSERT_EQ(::chmod(m_dir.path().c_str(), 0770), 0);
    }
    std::string backup() const { return m_dir.file(inPlaceBackupName("Tankrel.fig")); }
    void writeFile(const std::string& p, const std::string& bytes, uid_t uid, gid_t gid,
                   mode_t mode) {
        test::writeBytes(p, bytes);
        ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    }
    std::string as(uid_t uid, const std::function<void()>& f) {
        return runAs(uid, uid, {kShare}, m_dir.path(), f);
    }
    int entriesReadBy(uid_t uid) {
        int entries = -1;
        const std::string outcome = as(uid, [&] {
            LogState s;
            readFigFile(path(), s, kToday);
            throw std::runtime_error("entries " + std::to_string(s.EntryCount));
        });
        if (outcome.rfind("entries ", 0) == 0) entries = std::stoi(outcome.substr(8));
        return entries;
    }
};

// Bob's save in place is cut short after writing: the backup it leaves keeps
// the log's group and bits, so Alice still reads her log, and her next save
// ends the matter. The whole log Bob wrote, which nobody read, is kept
// beside it rather than lost.
TEST_F(SharedLogTest, AGroupMembersBackupStaysReadableByTheOwner) {
    writeFile(path(), figFileContents(logWith(7), 10, 10), kAlice, kShare, 0660);
    const std::string bob = as(kBob, [&] {
        LogState s;
        readFigFile(path(), s, kToday);
        TruncateFails seam;
        writeFigFile(path(), logWith(9), 10, 10, seam);
    });
    if (bob.rfind("skip: ", 0) == 0) GTEST_SKIP() << bob.substr(6);
    EXPECT_EQ(bob, "I/O error 5");
    const struct stat left = statusOf(backup());
    EXPECT_EQ(left.st_gid, kShare);
    EXPECT_EQ(left.st_mode & 0777, 0660u);
    EXPECT_EQ(entriesReadBy(kAlice), 7);

    EXPECT_EQ(as(kAlice,
                 [&] {
                     LogState s;
                     readFigFile(path(), s, kToday);
                     writeFigFile(path(), logWith(8), 10, 10);
                 }),
              "done");
    EXPECT_EQ(entriesReadBy(kAlice), 8);
    const std::string replaced = replacedCopyName("Tankrel.fig", 1);
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{"Tankrel.fig", replaced}));
    EXPECT_EQ(test::readBytes(m_dir.file(replaced)), figFileContents(logWith(9), 10, 10));
}

// A backup the saver may not read is the log readers see: it is kept or the
// save fails, it is never removed unseen.
TEST_F(SharedLogTest, ABackupTheSaverCannotReadIsNeverLost) {
    const std::string seven = figFileContents(logWith(7), 10, 10);
    writeFile(path(), figFileContents(logWith(9), 10, 10), kAlice, kShare, 0660);
    writeFile(backup(), seven, kBob, kShare, 0600);
    const std::string alice = as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); });
    if (alice.rfind("skip: ", 0) == 0) GTEST_SKIP() << alice.substr(6);
    if (alice == "done") {
        EXPECT_EQ(test::readBytes(m_dir.file(damagedCopyName("Tankrel.fig", 1))), seven);
    } else {
        EXPECT_EQ(alice, "File access denied");
        EXPECT_EQ(test::readBytes(backup()), seven);
    }
}

// In a folder with the sticky bit, Alice may not remove the backup of Bob,
// who shares the log through its group: her save fails before it changes
// anything, rather than write a log that every reader overlooks.
TEST_F(SharedLogTest, ABackupThatCannotBeRemovedFailsTheSaveBeforeTheLogChanges) {
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 01777), 0);
    const std::string seven = figFileContents(logWith(7), 10, 10);
    const std::string nine = figFileContents(logWith(9), 10, 10);
    writeFile(path(), nine, kAlice, kShare, 0664);
    writeFile(backup(), seven, kBob, kShare, 0664);
    const std::string alice = as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); });
    if (alice.rfind("skip: ", 0) == 0) GTEST_SKIP() << alice.substr(6);
    EXPECT_EQ(alice, "File access denied");
    EXPECT_EQ(entriesReadBy(kAlice), 7);
    EXPECT_EQ(test::readBytes(path()), nine);
    EXPECT_EQ(test::readBytes(backup()), seven);
}

// ---- files another user puts beside the log ----

inline constexpr uid_t kEve = 2002;  // in no group of the log

class PlantedFileTest : public SharedLogTest {
protected:
    void SetUp() override {
        SharedLogTest::SetUp();
        if (IsSkipped()) return;
        // A shared folder as /tmp is: everyone may create files, only their
        // owners remove them.
        ASSERT_EQ(::chmod(m_dir.path().c_str(), 01777), 0);
    }
    std::string asEve(const std::function<void()>& f) {
        return runAs(kEve, kEve, {}, m_dir.path(), f);
    }
};

// Eve puts a whole log of her own under the backup's name, in a folder where
// Alice may not remove it. Alice still reads her own log, and her save
// replaces it with hers, never with Eve's; the log Alice read is the one her
// save replaces, so no copy of it is kept.
TEST_F(PlantedFileTest, AnotherUsersBackupIsNeitherReadNorWrittenOverTheLog) {
    const std::string eves = figFileContents(logWith(3), 10, 10);
    writeFile(path(), figFileContents(logWith(9), 10, 10), kAlice, kAlice, 0644);
    const std::string eve = asEve([&] { test::writeBytes(backup(), eves); });
    if (eve.rfind("skip: ", 0) == 0) GTEST_SKIP() << eve.substr(6);
    ASSERT_EQ(statusOf(backup()).st_uid, kEve);

    EXPECT_EQ(entriesReadBy(kAlice), 9);
    EXPECT_EQ(as(kAlice,
                 [&] {
                     LogState s;
                     readFigFile(path(), s, kToday);
                     if (s.EntryCount != 9) throw std::runtime_error("read Eve's log");
                     writeFigFile(path(), logWith(8), 10, 10);
                 }),
              "done");
    EXPECT_EQ(test::readBytes(path()), figFileContents(logWith(8), 10, 10));
    EXPECT_EQ(statusOf(path()).st_uid, kAlice);
    EXPECT_EQ(entriesReadBy(kAlice), 8);
    EXPECT_EQ(test::readBytes(backup()), eves);
    EXPECT_EQ(m_dir.entries(),
              (std::set<std::string>{"Tankrel.fig", inPlaceBackupName("Tankrel.fig")}));
}

// Eve puts the damaged log's bytes under the damaged copy's name, to remove
// them once Alice's save has replaced the log. That copy is not Alice's:
// her save keeps one of its own.
TEST_F(PlantedFileTest, AnotherUsersCopyOfTheDamagedLogIsNotTheKeptCopy) {
    const std::string damaged = figFileContents(logWith(9), 10, 10).substr(0, 300);
    const std::string planted = m_dir.file(damagedCopyName("Tankrel.fig", 1));
    writeFile(path(), damaged, kAlice, kAlice, 0644);
    const std::string eve = asEve([&] { test::writeBytes(planted, damaged); });
    if (eve.rfind("skip: ", 0) == 0) GTEST_SKIP() << eve.substr(6);

    EXPECT_EQ(as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); }), "done");
    EXPECT_EQ(asEve([&] { std::filesystem::remove(planted); }), "done");
    const std::string kept = m_dir.file(damagedCopyName("Tankrel.fig", 2));
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(test::readBytes(kept), damaged);
    EXPECT_EQ(statusOf(kept).st_uid, kAlice);
}

// Alice restores a copy of her log while the program runs; Eve, who reads
// the folder, puts the same bytes under the name of the replaced copy, to
// remove them once Alice's save has replaced the log. That copy is not
// Alice's either: her save keeps one of its own.
TEST_F(PlantedFileTest, AnotherUsersCopyOfTheReplacedLogIsNotTheKeptCopy) {
    const std::string restored = figFileContents(logWith(5), 10, 10);
    const std::string planted = m_dir.file(replacedCopyName("Tankrel.fig", 1));
    writeFile(path(), figFileContents(logWith(9), 10, 10), kAlice, kAlice, 0644);
    const std::string eve = asEve([&] { test::writeBytes(planted, restored); });
    if (eve.rfind("skip: ", 0) == 0) GTEST_SKIP() << eve.substr(6);

    EXPECT_EQ(as(kAlice,
                 [&] {
                     LogState s;
                     readFigFile(path(), s, kToday);
                     test::writeBytes(path(), restored);
                     writeFigFile(path(), logWith(8), 10, 10);
                 }),
              "done");
    EXPECT_EQ(test::readBytes(path()), figFileContents(logWith(8), 10, 10));
    EXPECT_EQ(asEve([&] { std::filesystem::remove(planted); }), "done");
    const std::string kept = m_dir.file(replacedCopyName("Tankrel.fig", 2));
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(test::readBytes(kept), restored);
    EXPECT_EQ(statusOf(kept).st_uid, kAlice);
}

// Eve makes the log's file before Alice's first save, writable by all, to
// read what Alice saves into it. Alice's save writes nothing into it.
TEST_F(PlantedFileTest, ASaveWritesNothingIntoALogAnotherUserMade) {
    const std::string eves = figFileContents(logWith(3), 10, 10);
    const std::string eve = asEve([&] {
        test::writeBytes(path(), eves);
        if (::chmod(path().c_str(), 0666) != 0) throw std::runtime_error("chmod failed");
    });
    if (eve.rfind("skip: ", 0) == 0) GTEST_SKIP() << eve.substr(6);
    ASSERT_EQ(eve, "done");

    EXPECT_EQ(as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); }), "File access denied");
    EXPECT_EQ(test::readBytes(path()), eves);
    EXPECT_EQ(statusOf(path()).st_uid, kEve);
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// Eve puts a file of her own under the name of the save's lock file, in a
// folder where Alice may not remove it: Alice's saves still go on.
TEST_F(PlantedFileTest, AnotherUsersLockFileDoesNotKeepSavesOut) {
    writeFile(path(), figFileContents(logWith(9), 10, 10), kAlice, kAlice, 0644);
    const std::string lock = m_dir.file(saveLockName("Tankrel.fig"));
    const std::string eve = asEve([&] { test::writeBytes(lock, ""); });
    if (eve.rfind("skip: ", 0) == 0) GTEST_SKIP() << eve.substr(6);
    ASSERT_EQ(statusOf(lock).st_uid, kEve);

    EXPECT_EQ(as(kAlice, [&] { writeFigFile(path(), logWith(8), 10, 10); }), "done");
    EXPECT_EQ(as(kAlice, [&] { writeFigFile(path(), logWith(7), 10, 10); }), "done");
    EXPECT_EQ(entriesReadBy(kAlice), 7);
    EXPECT_EQ(statusOf(lock).st_uid, kEve);
}

// The same file in a folder that only the log's group may write, without the
// sticky bit: a member who may write it saves into it, as ever.
TEST_F(SharedLogTest, AGroupMemberStillSavesIntoTheOwnersLogInAGroupFolder) {
    writeFile(path(), figFileContents(logWith(3), 10, 10), kAlice, kShare, 0664);
    EXPECT_EQ(as(kBob, [&] { writeFigFile(path(), logWith(8), 10, 10); }), "done");
    EXPECT_EQ(test::readBytes(path()), figFileContents(logWith(8), 10, 10));
    EXPECT_EQ(statusOf(path()).st_uid, kAlice);
}

}  // namespace
}  // namespace tankrel
