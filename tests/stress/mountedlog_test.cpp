// SPDX-License-Identifier: MIT
// A log that is a single file bind-mounted at its path, as containers give
// them: nothing can be renamed onto it, so saves write it in place.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "storage/figfile.h"
#include "stressutil.h"

namespace tankrel::stress {
namespace {

// `source` mounted over the file `target` until the object goes.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& target) : m_target(target) {
        if (::geteuid() != 0) {
            m_reason = "bind mounts need root";
        } else if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_reason = std::string("mount --bind refused: ") + std::strerror(errno);
        } else {
            m_mounted = true;
        }
    }
    ~BindMount() {
        if (m_mounted) ::umount2(m_target.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_target;
    std::string m_reason;
    bool m_mounted = false;
};

class BindMountedLog : public ::testing::Test {
protected:
    std::string path() const { return m_dir.file(kLogName); }
    std::string real() const { return m_dir.file("real.fig"); }

    test::TempDir m_dir;
};

TEST_F(BindMountedLog, SavesInPlaceAndReadsBack) {
    const SavedLog old = numberedLog(1, 1);
    const SavedLog fresh = numberedLog(2, 2);
    test::writeBytes(real(), std::string(2000, ' ') + old.bytes());
    test::writeBytes(path(), "");
    BindMount mount(real(), path());
    if (!mount.mounted()) GTEST_SKIP() << mount.reason();
    // Read first, as the program does at start: no copy of it is kept.
    LogState seen;
    ASSERT_NO_THROW(readFigFile(path(), seen, 45000));

    ASSERT_NO_THROW(writeFigFile(path(), fresh.state, fresh.top, fresh.left));
    EXPECT_EQ(fileBytes(path()), fresh.bytes());
    EXPECT_EQ(fileBytes(real()), fresh.bytes());
    expectReadsBack(path(), fresh);
    EXPECT_EQ(m_dir.entries(), (std::set<std::string>{kLogName, "real.fig"}));
}

// The damaged log is kept with data of its own: a hard link would be
// overwritten by the write in place.
TEST_F(BindMountedLog, DamagedLogIsCopiedBeforeItIsOverwritten) {
    const SavedLog fresh = numberedLog(2, 2);
    const std::string damaged = "10\r\n10\r\n1x\r\n";
    test::writeBytes(real(), damaged);
    test::writeBytes(path(), "");
    BindMount mount(real(), path());
    if (!mount.mounted()) GTEST_SKIP() << mount.reason();

    ASSERT_NO_THROW(writeFigFile(path(), fresh.state, fresh.top, fresh.left));
    EXPECT_EQ(fileBytes(path()), fresh.bytes());
    EXPECT_EQ(fileBytes(m_dir.file(damagedCopyName(kLogName, 1))), damaged);
    EXPECT_EQ(m_dir.entries(),
              (std::set<std::string>{kLogName, "real.fig", damagedCopyName(kLogName, 1)}));
}

}  // namespace
}  // namespace tankrel::stress
