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

// The new file's name is longer than the log's; a path near the system's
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

// Every name beside a log of each length up to the limit fits, and none is
// the log's own or another sibling's; a name cut short ends on a whole UTF-8
// character.
TEST(SiblingNames, FitTheNameLimitAtEveryLengthOfTheLogsName) {
    for (const std::string unit : {"n", "\xC3\xA9", "\xE2\x82\xAC"}) {
        for (size_t length = 1; length <= kMaxNameBytes; ++length) {
            std::string name;
            while (name.size() + unit.size() <= length) name += unit;
            if (name.empty()) continue;
            const std::set<std::string> names = {name,
                                                 damagedCopyName(name, 1),
                                                 damagedCopyName(name, kMaxKeptCopies),
                                                 replacedCopyName(name, 1),
                                                 replacedCopyName(name, kMaxKeptCopies),
                                                 inPlaceBackupName(name),
                                                 saveLockName(name),
                                                 tempFileName(name, 4194304, 4294967295u)};
            EXPECT_EQ(names.size(), 8u) << "names alike beside a log of " << length << " bytes";
            EXPECT_LE(tempFileName(name, 4194304, 4294967295u, TempStem::Short).size(),
                      kMaxNameBytes);
            for (const std::string& sibling : names) {
                EXPECT_LE(sibling.size(), kMaxNameBytes) << sibling;
                // No cut inside a character: the byte after the cut part is
                // no continuation byte.
                const size_t mark = sibling.find('~');
                if (mark != std::string::npos && mark > 0) {
                    const unsigned char last = static_cast<unsigned char>(sibling[mark - 1]);
                    EXPECT_TRUE(last < 0x80 || (unit.size() > 1 &&
                                                last == static_cast<unsigned char>(unit.back())))
                        << "cut inside a character: " << sibling;
                }
            }
        }
    }
    // Two long names that begin alike keep names of their own.
    const std::string a = std::string(250, 'a') + "1.fig";
    const std::string b = std::string(250, 'a') + "2.fig";
    EXPECT_NE(inPlaceBackupName(a), inPlaceBackupName(b));
    EXPECT_NE(damagedCopyName(a, 1), damagedCopyName(b, 1));
    EXPECT_NE(replacedCopyName(a, 1), replacedCopyName(b, 1));
    EXPECT_NE(saveLockName(a), saveLockName(b));
}

// A log name of every length saves, also once its siblings are needed: a
// damaged copy, a replaced copy and the backup of a save in place.
// The names are what counts here, not durability: no flushes, which would
// make 765 saves slow on a real disk.
class NoFlushes : public FileSystem {
public:
    int fsync(int) override { return 0; }
};

class RenameOntoLogRefused : public NoFlushes {
public:
    std::string log;
    int renameat(int fromDirFd, const char* from, int toDirFd, const char* to) override {
        if (to == log) {
            errno = EBUSY;
            return -1;
        }
        return FileSystem::renameat(fromDirFd, from, toDirFd, to);
    }
};

TEST_F(SiblingNamesTest, ALogOfEveryNameLengthSavesWithEverySibling) {
    const LogState log = test::exampleLog();
    const std::string bytes = figFileContents(log, 10, 10);
    std::string damaged = bytes;
    damaged.replace(100, 1, "x");
    for (size_t length = 1; length <= kMaxNameBytes; ++length) {
        SCOPED_TRACE(length);
        const std::string name(length, length % 2 == 0 ? 'L' : 'l');
        const std::string logPath = m_dir.file(name);
        NoFlushes fast;
        test::writeBytes(logPath, damaged);
        EXPECT_NO_THROW(writeFigFile(logPath, log, 10, 10, fast));
        EXPECT_EQ(test::readBytes(m_dir.file(damagedCopyName(name, 1))), damaged);
        test::writeBytes(logPath, kOldBytes);
        EXPECT_NO_THROW(writeFigFile(logPath, log, 10, 10, fast));
        EXPECT_EQ(test::readBytes(m_dir.file(replacedCopyName(name, 1))), kOldBytes);
        RenameOntoLogRefused inPlace;
        inPlace.log = name;
        test::writeBytes(logPath, damaged + " ");
        EXPECT_NO_THROW(writeFigFile(logPath, log, 20, 10, inPlace));
        EXPECT_EQ(test::readBytes(m_dir.file(damagedCopyName(name, 2))), damaged + " ");
        LogState back;
        EXPECT_NO_THROW(readFigFile(logPath, back, kToday));
        EXPECT_EQ(back.SavedTop, 20);
        EXPECT_EQ(m_dir.entries().size(), 4u);
        std::filesystem::remove_all(m_dir.path());
        std::filesystem::create_directory(m_dir.path());
    }
}

// A file system that takes shorter names than the new file's long stem
// needs: the short stem serves, and the save goes through, also in place.
class ShortNames : public FileSystem {
public:
    size_t longest = 60;
    int openat(int dirFd, const char* name, int flags, mode_t mode) override {
        if ((flags & O_CREAT) != 0 && std::string(name).size() > longest) {
            errno = ENAMETOOLONG;
            return -1;
        }
        return FileSystem::openat(dirFd, name, flags, mode);
    }
};

TEST_F(SiblingNamesTest, ANewFilesNameTooLongForTheFolderTakesTheShortStem) {
    const std::string name(50, 'q');
    const std::string logPath = m_dir.file(name);
    ShortNames seam;
    writeFigFile(logPath, test::exampleLog(), 10, 10, seam);
    writeFigFile(logPath, test::exampleLog(), 20, 10, seam);
    LogState s;
    readFigFile(logPath, s, kToday, seam);
    EXPECT_EQ(s.SavedTop, 20);
    EXPECT_EQ(m_dir.entries(), std::set<std::string>{name});
    // A damaged log is copied under the short stem's new file too.
    std::string damaged = figFileContents(test::exampleLog(), 10, 10);
    damaged.replace(100, 1, "x");
    test::writeBytes(logPath, damaged);
    struct NoLinks : ShortNames {
        int linkat(int, const char*, int, const char*, int) override {
            errno = EPERM;
            return -1;
        }
    } noLinks;
    writeFigFile(logPath, test::exampleLog(), 30, 10, noLinks);
    EXPECT_EQ(test::readBytes(m_dir.file(damagedCopyName(name, 1))), damaged);
    readFigFile(logPath, s, kToday, seam);
    EXPECT_EQ(s.SavedTop, 30);
}

}  // namespace
}  // namespace tankrel
