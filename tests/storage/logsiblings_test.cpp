// SPDX-License-Identifier: MIT
// The names of the files beside the log, and a log whose path is near the
// system's length limit.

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

class SiblingNamesTest : public FigFileTest {};

// limit must still save.
TEST_F(SiblingNamesTest, LogPathNearTheLengthLimitSaves) {
    std::string folder = m_dir.path();
    const std::string part(200, 'd');
    while (folder.size() + part.size() + 20 < PATH_MAX - 1) {
        folder += "/" + part;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder.size();
    }
    const std::string log = folder + "/" + std::string(PATH_MAX - 2 - folder.size(), 'f');
    ASSERT_EQ(log.size(), size_t{PATH_MAX - 1});
    writeFigFile(log, test::exampleLog(), 10, 10);
    LogState s;
    readFigFile(log, s, kToday);
    EXPECT_EQ(s.StartOdo, 35123);
    writeFigFile(log, test::exampleLog(), 20, 10);
    readFigFile(log, s, kToday);
    EXPECT_EQ(s.SavedTop, 20);
}

// With no log yet, the folder is what two first saves lock: the later one

// A log name too long for ".name.lock" still saves: the lock file's name is
// shortened, and it goes when the save ends.
TEST_F(SiblingNamesTest, ALogNameTooLongForTheLockFilesFullNameSaves) {
    const std::string log = m_dir.file(std::string(250, 'f'));
    writeFigFile(log, test::exampleLog(), 10, 10);
    writeFigFile(log, test::exampleLog(), 20, 10);
    LogState s;
    readFigFile(log, s, kToday);
    EXPECT_EQ(s.SavedTop, 20);
    EXPECT_EQ(m_dir.entries(), std::set<std::string>{std::string(250, 'f')});
}

// The sweep of leftovers removes only names a save of this log makes.
TEST(SiblingNames, LeftoverNamesAreRecognisedOnlyForTheirOwnLog) {
    const std::string longName(250, 'n');
    const struct {
        const char* name;
        std::string candidate;
        std::string log;
        bool isLeftover;
    } cases[] = {
        {"own name", tempFileName("Tankrel.fig", 4711, 3), "Tankrel.fig", true},
        {"another log", tempFileName("Tankrel.fig", 4711, 3), "Other.fig", false},
        {"long log name", tempFileName(longName, 1, 0), longName, true},
        {"no counter", ".Tankrel.fig.4711-.tmp", "Tankrel.fig", false},
        {"no dash", ".Tankrel.fig.4711.tmp", "Tankrel.fig", false},
        {"letters", ".Tankrel.fig.47x1-2.tmp", "Tankrel.fig", false},
        {"the log", "Tankrel.fig", "Tankrel.fig", false},
        {"the backup", inPlaceBackupName("Tankrel.fig"), "Tankrel.fig", false},
        {"a damaged copy", damagedCopyName("Tankrel.fig", 2), "Tankrel.fig", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTempOf(c.candidate, c.log), c.isLeftover) << c.name << ": " << c.candidate;
    }
    EXPECT_EQ(damagedCopyName("a.fig", 1), "a.fig.damaged");
    EXPECT_EQ(damagedCopyName("a.fig", 12), "a.fig.damaged-12");
    EXPECT_EQ(inPlaceBackupName("a.fig"), ".a.fig.old");
    EXPECT_EQ(saveLockName("a.fig"), ".a.fig.lock");
    // The lock file's name fits wherever the log's does.
    for (size_t length = 240; length <= 255; ++length) {
        EXPECT_LE(saveLockName(std::string(length, 'n')).size(), 255u) << length;
    }
}

}  // namespace
}  // namespace tankrel
