// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the tests of the save and the read: a log other than the
// example, a fixture with a scratch folder, a check that a call throws a
// FileError, a file's status, and running a step as another user.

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
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/filesystem.h"
#include "storagetestutil.h"

namespace tankrel {

inline constexpr double kToday = 45200;
// A whole log other than the example, so that a save replacing it keeps no copy.
inline const std::string kOldBytes = [] {
    LogState old = test::exampleLog();
    old.EntryCount = 7;
    return figFileContents(old, 1, 2);
}();

// Runs f, which must throw FileError; returns it.
inline FileError expectFileError(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "no FileError";
    return FileError(0);
}

class FigFileTest : public ::testing::Test {
protected:
    std::string path() const { return m_dir.file("Tankrel.fig"); }
    std::set<std::string> onlyTheLog() const { return {"Tankrel.fig"}; }

    test::TempDir m_dir;
};

inline struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// Runs f in a child process as user `uid` with primary group `gid` and the
// extra groups given; returns "done", the text of what f threw, or
// "skip: <reason>" where the system refuses that user.
inline std::string runAs(uid_t uid, gid_t gid, std::vector<gid_t> groups, const std::string& folder,
                         const std::function<void()>& f) {
    int result[2];
    if (::pipe(result) != 0) return "skip: no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "skip: no fork";
    if (child == 0) {
        ::close(result[0]);
        std::string outcome = "done";
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            outcome = "skip: the system refuses to switch users";
        } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            outcome = "skip: the other user cannot reach the temporary folder";
        } else {
            try {
                f();
            } catch (const std::exception& e) {
                outcome = e.what();
            }
        }
        (void)!::write(result[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(result[1]);
    std::string outcome;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(result[0], buffer, sizeof buffer)) > 0) outcome.append(buffer, n);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return outcome.empty() ? "child died" : outcome;
}

inline constexpr uid_t kAlice = 1234;  // owns the log
inline constexpr uid_t kBob = 2001;    // shares it through the group
inline constexpr gid_t kShare = 3000;

inline LogState logWith(int entries) {
    LogState s = test::exampleLog();
    s.EntryCount = entries;
    return s;
}

}  // namespace tankrel
