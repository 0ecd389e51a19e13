// SPDX-License-Identifier: MIT
// Saving on a disk with no room left fails with "I/O error 28" and keeps the
// old log as it was; once there is room again the next save goes through.

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "storage/figfile.h"
#include "storage/filesystem.h"
#include "stressutil.h"

namespace tankrel::stress {
namespace {

// Runs the save, which must fail with the full-disk error.
void expectDiskFull(const std::string& path, const SavedLog& log, FileSystem& fs) {
    try {
        writeFigFile(path, log.state, log.top, log.left, fs);
        ADD_FAILURE() << "the save went through";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), ENOSPC);
        EXPECT_STREQ(e.what(), "I/O error 28");
    }
}

struct FullDiskCase {
    const char* name;
    bool oldLog;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class SaveOnFullTmpfs : public ::testing::TestWithParam<FullDiskCase> {};

// A real file system filled to the last byte: a 64 KiB tmpfs.
TEST_P(SaveOnFullTmpfs, FailsWithErrorTwentyEightAndKeepsTheOldLog) {
    TmpfsMount disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.reason()
                     << "; SaveWithLittleRoom covers the same failure through the FileSystem seam";
    }
    const bool oldLog = GetParam().oldLog;
    const std::string path = disk.file(kLogName);
    const SavedLog old = numberedLog(1, 1);
    const SavedLog fresh = numberedLog(2, 2);
    if (oldLog) writeFigFile(path, old.state, old.top, old.left);
    fillUp(disk.file("filler"));
    struct statvfs space;
    ASSERT_EQ(::statvfs(disk.file("").c_str(), &space), 0);
    ASSERT_EQ(space.f_bavail, 0u) << "the tmpfs is not full";

    expectDiskFull(path, fresh, posixFileSystem());
    EXPECT_EQ(fileBytes(path), oldLog ? std::optional(old.bytes()) : std::nullopt);
    // The failed save removed its new file again.
    const std::set<std::string> expected =
        oldLog ? std::set<std::string>{kLogName, "filler"} : std::set<std::string>{"filler"};
    EXPECT_EQ(disk.entries(), expected);
    if (oldLog) expectReadsBack(path, old);

    ASSERT_EQ(::unlink(disk.file("filler").c_str()), 0);
    ASSERT_NO_THROW(writeFigFile(path, fresh.state, fresh.top, fresh.left));
    EXPECT_EQ(fileBytes(path), fresh.bytes());
    expectReadsBack(path, fresh);
}

INSTANTIATE_TEST_SUITE_P(Disk, SaveOnFullTmpfs,
                         ::testing::Values(FullDiskCase{"OverAnOldLog", true},
                                           FullDiskCase{"FirstSave", false}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) {
                             return info.param.name;
                         });

// A disk with `room` bytes left: writes go through until the room is used up,
// the one that reaches the limit is cut short there, the next fails with
// ENOSPC, as a nearly full disk answers.
class DiskWithRoom : public FileSystem {
public:
    explicit DiskWithRoom(size_t room) : m_room(room) {}
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (m_room == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = FileSystem::write(fd, buffer, std::min(count, m_room));
        if (written > 0) m_room -= static_cast<size_t>(written);
        return written;
    }

private:
    size_t m_room;
};

// Every amount of room short of the whole new log, from none to one byte
// short: the save fails, the old log stays, nothing is left beside it.
TEST(SaveWithLittleRoom, EveryShortfallFailsWithErrorTwentyEightAndKeepsTheOldLog) {
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog old = numberedLog(1, 1);
    const SavedLog fresh = numberedLog(2, 2);
    writeFigFile(path, old.state, old.top, old.left);
    const size_t size = fresh.bytes().size();

    for (size_t room = 0; room < size; ++room) {
        SCOPED_TRACE(testing::Message() << room << " bytes of room");
        DiskWithRoom disk(room);
        expectDiskFull(path, fresh, disk);
        ASSERT_EQ(fileBytes(path), old.bytes());
        ASSERT_EQ(dir.entries(), std::set<std::string>{kLogName});
    }
    DiskWithRoom disk(size);
    ASSERT_NO_THROW(writeFigFile(path, fresh.state, fresh.top, fresh.left, disk));
    EXPECT_EQ(fileBytes(path), fresh.bytes());
    expectReadsBack(path, fresh);
}

}  // namespace
}  // namespace tankrel::stress
