// SPDX-License-Identifier: MIT
#include "platform/executablepath.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tankrel {
namespace {

// Expects an absolute path whose last component is this test binary's own name, platform_tests,
// and that access() reports as executable.
TEST(ExecutablePath, IsTheAbsolutePathOfThisProgram) {
    const std::string path = executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_tests");
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);
}

}  // namespace
}  // namespace tankrel
