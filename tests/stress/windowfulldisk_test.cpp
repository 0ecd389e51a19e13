// SPDX-License-Identifier: MIT
// The main window on a disk with no room left: the error box says
// "I/O error 28.", closing leaves the window open and the log file as it was,
// and once there is room again the next close saves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLineEdit>
#include <memory>
#include <string>

#include "storage/figfile.h"
#include "storage/figformat.h"
#include "stressutil.h"
#include "tests/ui/uitestfixture.h"
#include "ui/tankrelu.h"

namespace tankrel::stress {
namespace {

class WindowOnAFullDisk : public test::WindowTest {
protected:
    // Creates and shows the main window with its log file at `path`.
    std::unique_ptr<TTankrelF> startAt(const std::string& path) {
        const TankrelServices s{path, test::kTestTitle, clock, beeper, urls, decimal, boxes};
        auto window = std::make_unique<TTankrelF>(s);
        window->show();
        return window;
    }
    // The log a close writes: the log in memory and the window's position.
    static std::string closingBytes(const TTankrelF& window) {
        const QRect frame = window.frameGeometry();
        return figFileContents(window.logState(), frame.top(), frame.left());
    }
};

// A 64 KiB tmpfs filled to the last byte.
TEST_F(WindowOnAFullDisk, CloseOnAFullTmpfsShowsTheErrorAndKeepsTheWindowAndTheLog) {
    TmpfsMount disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.reason() << "; CloseOnADeviceWithNoRoom covers the window's side";
    }
    const std::string path = disk.file(kLogName);
    const SavedLog old = numberedLog(1, 1);
    writeFigFile(path, old.state, old.top, old.left);
    auto window = startAt(path);
    ASSERT_EQ(window->logState().EntryCount, old.state.EntryCount);
    fillUp(disk.file("filler"));

    boxes.expectError(test::kTestTitle, "I/O error 28.");
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    boxes.verifyAllShown();
    EXPECT_EQ(fileBytes(path), old.bytes());

    ASSERT_EQ(::unlink(disk.file("filler").c_str()), 0);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fileBytes(path), closingBytes(*window));
}

// The disk fills up while the program runs: the fill-up is shown but not
// saved, the error box says why, and the close saves it once there is room.
TEST_F(WindowOnAFullDisk, EnterOnAFullTmpfsShowsTheResultsButKeepsTheOldLog) {
    TmpfsMount disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const std::string path = disk.file(kLogName);
    const SavedLog old{test::exampleLog(), 10, 10};  // set up at 35123
    writeFigFile(path, old.state, old.top, old.left);
    auto window = startAt(path);
    fillUp(disk.file("filler"));

    test::control<QLineEdit>(*window, "Edit1")->setText("10");
    test::control<QLineEdit>(*window, "Edit2")->setText("30");
    test::control<QLineEdit>(*window, "Edit9")->setText("35423");
    boxes.expectError(test::kTestTitle, "I/O error 28.");
    window->Button3Click();
    boxes.verifyAllShown();
    EXPECT_EQ(window->logState().EntryCount, 2);
    EXPECT_EQ(test::control<QLineEdit>(*window, "Edit3")->text(), "30") << "current MPG";
    EXPECT_EQ(fileBytes(path), old.bytes());

    ASSERT_EQ(::unlink(disk.file("filler").c_str()), 0);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(fileBytes(path), closingBytes(*window));
    LogState read;
    readFigFile(path, read, 0);
    EXPECT_EQ(read.EntryCount, 2);
}

// Where no tmpfs can be mounted: the log's path is made a link to /dev/full,
// a device that answers every write with ENOSPC, after the window has read
// the real log.
TEST_F(WindowOnAFullDisk, CloseOnADeviceWithNoRoomShowsTheErrorAndKeepsTheWindow) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog old = numberedLog(1, 1);
    writeFigFile(path, old.state, old.top, old.left);
    auto window = startAt(path);
    ASSERT_EQ(window->logState().EntryCount, old.state.EntryCount);
    const std::string link = dir.file("full.link");
    ASSERT_EQ(::symlink("/dev/full", link.c_str()), 0);
    ASSERT_EQ(::rename(link.c_str(), path.c_str()), 0);

    boxes.expectError(test::kTestTitle, "I/O error 28.");
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    boxes.verifyAllShown();

    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(fileBytes(path), closingBytes(*window));
}

}  // namespace
}  // namespace tankrel::stress
