// SPDX-License-Identifier: MIT
// The window could not read the log at start, so it shows its design values,
// and closing writes them: the whole log that was never read is kept beside
// the log, never lost.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "storage/figfile.h"
#include "storage/figformat.h"
#include "stressutil.h"
#include "tests/ui/uitestfixture.h"
#include "ui/tankrelu.h"

namespace tankrel::stress {
namespace {

class WindowWithAnUnreadLog : public test::WindowTest {};

// A save in place cut short left a damaged backup, which readers take: both
// reads at start fail. The user's whole log behind it was never shown.
TEST_F(WindowWithAnUnreadLog, CloseKeepsTheWholeLogItCouldNotRead) {
    test::TempDir dir;
    const std::string path = dir.file(kLogName);
    const SavedLog whole = numberedLog(1, 7);
    test::writeBytes(path, whole.bytes());
    const std::string damaged = "10\r\n10\r\n1x\r\n";
    test::writeBytes(dir.file(inPlaceBackupName(kLogName)), damaged);

    boxes.expectError(test::kTestTitle, "Invalid numeric input.");
    boxes.expectError(test::kTestTitle, "Invalid numeric input.");
    const TankrelServices s{path, test::kTestTitle, clock, beeper, urls, decimal, boxes};
    auto window = std::make_unique<TTankrelF>(s);
    window->show();
    boxes.verifyAllShown();

    EXPECT_TRUE(window->close());
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(fileBytes(path), figFileContents(window->logState(), frame.top(), frame.left()));
    EXPECT_EQ(fileBytes(dir.file(replacedCopyName(kLogName, 1))), whole.bytes());
    EXPECT_EQ(fileBytes(dir.file(damagedCopyName(kLogName, 1))), damaged);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{kLogName, replacedCopyName(kLogName, 1),
                                                    damagedCopyName(kLogName, 1)}));
}

}  // namespace
}  // namespace tankrel::stress
