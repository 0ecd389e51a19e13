// SPDX-License-Identifier: MIT
// A log's ACL and extended attributes: carried over to the new file, or the
// log written in place where they cannot be; and a copy that another user
// makes of the log stays readable by the log's owner through the ACL.
// The ACLs are set with setfacl and read back with getfacl (Debian package
// acl); a file system that keeps no ACLs skips these tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "savetestutil.h"
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/filesystem.h"
#include "storage/logsiblings.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

// The output of a shell command.
std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    size_t n;
    while ((n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

// The ACL of the file as getfacl shows it, with numeric ids.
std::string aclOf(const std::string& path) {
    return commandOutput("getfacl --omit-header --numeric --absolute-names '" + path + "'");
}

std::string attributeOf(const std::string& path, const char* name) {
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(n));
}

class AttributesTest : public FigFileTest {
protected:
    // Why ACLs cannot be tried here, or empty where they can.
    std::string whyNoAcls() {
        if (std::system(
                "command -v setfacl >/dev/null 2>&1 && command -v getfacl >/dev/null 2>&1") != 0) {
            return "setfacl and getfacl (Debian package acl) are not installed";
        }
        const std::string probe = m_dir.file("probe");
        test::writeBytes(probe, "");
        const int set = std::system(("setfacl -m u:2001:r '" + probe + "' 2>/dev/null").c_str());
        ::unlink(probe.c_str());
        return set == 0 ? std::string() : "the file system of the temporary folder keeps no ACLs";
    }
    // A log shared with user 2001 through its ACL, its group only reading,
    // and an attribute of the user's own.
    void writeSharedLog() {
        writeKnownLog(path(), kOldBytes);
        ASSERT_EQ(::chmod(path().c_str(), 0640), 0);
        ASSERT_EQ(std::system(("setfacl -m u:2001:rw '" + path() + "'").c_str()), 0);
        if (::setxattr(path().c_str(), "user.tankrel-note", "kept", 4, 0) != 0) {
            GTEST_SKIP() << "the file system keeps no user attributes (errno " << errno << ")";
        }
    }
};

TEST_F(AttributesTest, TheAclAndAttributesGoOverToTheNewLog) {
    if (const std::string why = whyNoAcls(); !why.empty()) GTEST_SKIP() << why;
    writeSharedLog();
    if (IsSkipped()) return;
    const std::string acl = aclOf(path());
    ASSERT_NE(acl.find("user:2001:rw-"), std::string::npos) << acl;
    ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;

    writeFigFile(path(), test::exampleLog(), 10, 10);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    // The group still only reads: the mask did not become its rights.
    EXPECT_EQ(aclOf(path()), acl);
    EXPECT_EQ(attributeOf(path(), "user.tankrel-note"), "kept");
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// Attributes this user may not set (a file system that refuses one, a
// namespace only root may write) are kept by writing the log in place.
class AttributesRefused : public FileSystem {
public:
    int fsetxattr(int, const char*, const void*, size_t, int) override {
        errno = EPERM;
        return -1;
    }
};

TEST_F(AttributesTest, WhereTheyCannotBeCarriedTheLogIsWrittenInPlace) {
    if (const std::string why = whyNoAcls(); !why.empty()) GTEST_SKIP() << why;
    writeSharedLog();
    if (IsSkipped()) return;
    const std::string acl = aclOf(path());
    const ino_t inode = statusOf(path()).st_ino;

    AttributesRefused seam;
    writeFigFile(path(), test::exampleLog(), 10, 10, seam);
    EXPECT_EQ(statusOf(path()).st_ino, inode);
    EXPECT_EQ(test::readBytes(path()), test::exampleFileBytes());
    EXPECT_EQ(aclOf(path()), acl);
    EXPECT_EQ(attributeOf(path(), "user.tankrel-note"), "kept");
    EXPECT_EQ(m_dir.entries(), onlyTheLog());
}

// A save whose last steps fail after it has written the log in place.
class TruncateFails : public FileSystem {
public:
    int ftruncate(int, off_t) override {
        errno = EIO;
        return -1;
    }
};

// Alice owns the log but is not in its group; Bob, who is, saves in place
// and is cut short. The backup he leaves is his, yet Alice reads her log
// from it and her next save ends the matter (keeping the whole log Bob wrote
// in place, which nobody read, beside it).
TEST_F(AttributesTest, AGroupMembersBackupIsReadableByAnOwnerOutsideTheGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking other users' identities needs root";
    if (const std::string why = whyNoAcls(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(::chown(m_dir.path().c_str(), kAlice, kShare), 0);
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 0770), 0);
    test::writeBytes(path(), figFileContents(logWith(7), 10, 10));
    ASSERT_EQ(::chown(path().c_str(), kAlice, kShare), 0);
    ASSERT_EQ(::chmod(path().c_str(), 0660), 0);
    auto asAlice = [&](const std::function<void()>& f) {
        return runAs(kAlice, kAlice, {}, m_dir.path(), f);
    };

    const std::string bob = runAs(kBob, kBob, {kShare}, m_dir.path(), [&] {
        LogState s;
        readFigFile(path(), s, kToday);
        TruncateFails seam;
        writeFigFile(path(), logWith(9), 10, 10, seam);
    });
    if (bob.rfind("skip: ", 0) == 0) GTEST_SKIP() << bob.substr(6);
    EXPECT_EQ(bob, "I/O error 5");
    const std::string backup = m_dir.file(inPlaceBackupName("Tankrel.fig"));
    ASSERT_EQ(statusOf(backup).st_uid, kBob);

    auto entriesReadByAlice = [&] {
        return asAlice([&] {
            LogState s;
            readFigFile(path(), s, kToday);
            throw std::runtime_error("entries " + std::to_string(s.EntryCount));
        });
    };
    EXPECT_EQ(entriesReadByAlice(), "entries 7");
    EXPECT_EQ(asAlice([&] {
                  LogState s;
                  readFigFile(path(), s, kToday);
                  writeFigFile(path(), logWith(8), 10, 10);
              }),
              "done");
    EXPECT_EQ(entriesReadByAlice(), "entries 8");
    const std::string replaced = replacedCopyName("Tankrel.fig", 1);
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{"Tankrel.fig", replaced}));
    EXPECT_EQ(test::readBytes(m_dir.file(replaced)), figFileContents(logWith(9), 10, 10));
}

}  // namespace
}  // namespace tankrel
