// SPDX-License-Identifier: MIT
// The fault tests run in a mount namespace of their own where the system
// allows it, so a tmpfs that a test mounts goes away with the process.

#include <gtest/gtest.h>

#include "stressutil.h"

int main(int argc, char* argv[]) {
    tankrel::stress::enterPrivateMountNamespace();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
