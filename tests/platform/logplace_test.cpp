// SPDX-License-Identifier: MIT
#include "platform/logplace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tankrel {
namespace {

using std::nullopt;

// One row: the UserDirs fields XDG_DATA_HOME, HOME and the passwd home (nullopt is unset), and the
// data home expected from them.
struct DataHomeCase {
    const char* name;
    UserDirs dirs;
    const char* expected;  // "" : no data folder
};

class UserDataHome : public ::testing::TestWithParam<DataHomeCase> {};

// The rows expect XDG_DATA_HOME if it is absolute, else HOME if absolute, else the passwd home if
// absolute. The latter two get "/.local/share" appended. Relative or empty values are skipped and
// trailing slashes dropped, so a HOME of "/" gives "/.local/share", not "//.local/share". Blanks
// are kept.
TEST_P(UserDataHome, FollowsTheXdgRules) {
    EXPECT_EQ(userDataHome(GetParam().dirs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataHome,
    ::testing::Values(
        DataHomeCase{"xdg_absolute", {"/data/jo", "/home/jo", "/home/pw"}, "/data/jo"},
        DataHomeCase{"xdg_trailing_slash", {"/data/jo/", "/home/jo", nullopt}, "/data/jo"},
        DataHomeCase{
            "xdg_relative_ignored", {"data/jo", "/home/jo", nullopt}, "/home/jo/.local/share"},
        DataHomeCase{"xdg_empty_ignored", {"", "/home/jo", nullopt}, "/home/jo/.local/share"},
        DataHomeCase{"xdg_unset", {nullopt, "/home/jo", "/home/pw"}, "/home/jo/.local/share"},
        DataHomeCase{
            "home_trailing_slash", {nullopt, "/home/jo/", nullopt}, "/home/jo/.local/share"},
        DataHomeCase{"home_is_root", {nullopt, "/", nullopt}, "/.local/share"},
        DataHomeCase{"home_unset_passwd", {nullopt, nullopt, "/home/pw"}, "/home/pw/.local/share"},
        DataHomeCase{"home_empty_passwd", {nullopt, "", "/home/pw"}, "/home/pw/.local/share"},
        DataHomeCase{"home_relative_passwd", {nullopt, "jo", "/home/pw"}, "/home/pw/.local/share"},
        DataHomeCase{
            "blanks_kept", {nullopt, "/home/Jo Doe", nullopt}, "/home/Jo Doe/.local/share"},
        DataHomeCase{"nothing", {nullopt, nullopt, nullopt}, ""},
        DataHomeCase{"nothing_absolute", {"x", "y", "z"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// BesideProgram returns the given path unchanged and an empty folder, so there is nothing to
// create. The data home in dirs plays no part.
TEST(LogLocation, BesideProgramIsThePathGivenWithNoFolderToMake) {
    const UserDirs dirs{"/data/jo", "/home/jo", nullopt};
    const LogLocation where =
        logLocation(LogPlace::BesideProgram, "/home/jo/.local/lib/tankrel/tankrel.fig", dirs);
    EXPECT_EQ(where.path, "/home/jo/.local/lib/tankrel/tankrel.fig");
    EXPECT_EQ(where.folder, "");
}

// UserData puts the file name under <data home>/tankrel. For example, HOME "/home/jo" gives
// "/home/jo/.local/share/tankrel/tankrel.fig". An XDG_DATA_HOME of "/" gives "/tankrel" with no
// doubled slash.
TEST(LogLocation, UserDataIsTheTankrelFolderOfTheDataHome) {
    const LogLocation where =
        logLocation(LogPlace::UserData, "/usr/bin/tankrel.fig", {nullopt, "/home/jo", nullopt});
    EXPECT_EQ(where.path, "/home/jo/.local/share/tankrel/tankrel.fig");
    EXPECT_EQ(where.folder, "/home/jo/.local/share/tankrel");

    const LogLocation xdg =
        logLocation(LogPlace::UserData, "/usr/bin/tankrel.fig", {"/", "/home/jo", nullopt});
    EXPECT_EQ(xdg.path, "/tankrel/tankrel.fig");
    EXPECT_EQ(xdg.folder, "/tankrel");
}

// Here every candidate is skipped, so the data home is "". logLocation throws rather than
// returning a path relative to the working folder.
TEST(LogLocation, UserDataWithoutAnyHomeIsAnError) {
    EXPECT_THROW(logLocation(LogPlace::UserData, "/usr/bin/tankrel.fig", {"rel", "", nullopt}),
                 std::runtime_error);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before the change. A null value unsets the variable. Only the name
    // pointer is kept, so it must outlive this object.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before the test is unset again, not set to "".
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    // Empty when the variable was unset.
    std::optional<std::string> m_old;
};

TEST(CurrentUserDirs, ReadsTheEnvironment) {
    ScopedEnv xdg("XDG_DATA_HOME", "/somewhere/data");
    ScopedEnv home("HOME", "/somewhere/home");
    const UserDirs dirs = currentUserDirs();
    EXPECT_EQ(dirs.xdgDataHome, "/somewhere/data");
    EXPECT_EQ(dirs.home, "/somewhere/home");
}

// With both variables unset, currentUserDirs must still find the passwd home. The assertion fails
// on a test user that has no passwd entry.
TEST(CurrentUserDirs, FallsBackToThePasswdEntryWithoutHome) {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    const UserDirs dirs = currentUserDirs();
    EXPECT_FALSE(dirs.xdgDataHome);
    EXPECT_FALSE(dirs.home);
    ASSERT_TRUE(dirs.passwdHome) << "this user has no passwd entry";
    EXPECT_EQ(dirs.passwdHome->front(), '/');
    EXPECT_FALSE(userDataHome(dirs).empty());
}

class CreatePrivateFolder : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place and creates a folder only this user can enter. Each test
    // works under it.
    void SetUp() override {
        char name[] = "/tmp/tankrel-logplace-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_root = name;
    }
    // Runs even after a failed assertion, so no tree is left in /tmp.
    void TearDown() override { std::filesystem::remove_all(m_root); }
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        // Keeps only the permission, setuid, setgid and sticky bits and drops the file-type bits.
        return info.st_mode & 07777;
    }
    std::string m_root;
};

// With umask 0, mkdir applies its mode as given, so 0700 at every level shows the function itself
// asks for 0700. The umask is restored before the ASSERT, because a failing ASSERT returns at once
// and would leave it at 0 for later tests.
TEST_F(CreatePrivateFolder, MakesEveryMissingFolderPrivateWhateverTheUmask) {
    const mode_t old = umask(0);
    const std::string folder = m_root + "/home/.local/share/tankrel";
    const int result = createPrivateFolder(folder);
    umask(old);
    ASSERT_EQ(result, 0);
    for (const char* part :
         {"/home", "/home/.local", "/home/.local/share", "/home/.local/share/tankrel"})
        EXPECT_EQ(modeOf(m_root + part), 0700u) << part;
}

// The chmod is there because mkdir's 0755 passes through the current umask. The existing folder
// keeps 0755, and only the missing one becomes 0700. A trailing slash is accepted.
TEST_F(CreatePrivateFolder, LeavesFoldersThatAreThereAsTheyAre) {
    ASSERT_EQ(mkdir((m_root + "/share").c_str(), 0755), 0);
    ASSERT_EQ(chmod((m_root + "/share").c_str(), 0755), 0);
    ASSERT_EQ(createPrivateFolder(m_root + "/share/tankrel/"), 0);
    EXPECT_EQ(modeOf(m_root + "/share"), 0755u);
    EXPECT_EQ(modeOf(m_root + "/share/tankrel"), 0700u);
    // Again: nothing to do, no error.
    EXPECT_EQ(createPrivateFolder(m_root + "/share/tankrel"), 0);
}

// The result is the errno value, not -1. ENOTDIR is returned both when a file is a middle
// component and when it is the target itself.
TEST_F(CreatePrivateFolder, AFileInTheWayIsNotAFolder) {
    std::ofstream(m_root + "/share") << "x";
    EXPECT_EQ(createPrivateFolder(m_root + "/share/tankrel"), ENOTDIR);
    EXPECT_EQ(createPrivateFolder(m_root + "/share"), ENOTDIR);
}

}  // namespace
}  // namespace tankrel
