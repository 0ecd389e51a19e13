// SPDX-License-Identifier: MIT
// The main window's fault tests: a mount namespace of their own (entered
// before Qt starts any thread), then Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include <gtest/gtest.h>

#include <QApplication>

#include "stressutil.h"

int main(int argc, char* argv[]) {
    tankrel::stress::enterPrivateMountNamespace();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tests close windows without running an event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
