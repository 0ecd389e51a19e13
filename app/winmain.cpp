// SPDX-License-Identifier: MIT
// Tankrel for Windows: a running log of one vehicle's fuel purchases.

#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>

#include "app/winlogfile.h"
#include "platform/clock.h"
#include "platform/desktop_win.h"
#include "platform/executablepath.h"
#include "win32/messageboxes.h"
#include "win32/tankrelhelpu.h"
#include "win32/tankrelu.h"

namespace {

// Returns 1 when the executable path is unknown; otherwise it returns the exit code carried by the
// message that ended the loop.
int run(HINSTANCE instance, int showCommand) {
    using namespace tankrel;
    // Registers the standard control classes from the common-controls library before any window is
    // made.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    Win32MessageBoxes boxes;
    std::string exePath;
    try {
        exePath = executablePath();
    } catch (const std::exception& error) {
        // Without its own path the program cannot find its log file.
        boxes.errorBox("Tankrel", errorBoxText(error.what()));
        return 1;
    }
    // Declared before services and mainWindow, so the log file they refer to is destroyed after
    // them.
    const std::unique_ptr<LogFile> logFile = makeFigLogFile(exePath);
    SystemClock clock;
    Win32Beeper beeper;
    Win32UrlOpener urlOpener;
    Win32DecimalSymbolSource decimalSymbol;
    // The last member captures decimalSymbol by reference, which stays valid because decimalSymbol
    // is declared before the window and outlives it.
    const TankrelServices services{applicationTitle(exePath),
                                   *logFile,
                                   clock,
                                   beeper,
                                   urlOpener,
                                   decimalSymbol,
                                   boxes,
                                   [&decimalSymbol] { decimalSymbol.reload(); }};

    // Registered before the main window is constructed; the next lines rely on its handle already
    // existing.
    TTankrelF::registerClasses(instance);
    TTankrelF mainWindow(services, true);
    // The boxes and the shell's "open" belong to the main window.
    boxes.setOwner(mainWindow.hwnd());
    urlOpener.setOwnerWindow(mainWindow.hwnd());
    TTankrelFhelp help;
    mainWindow.setHelpWindow(&help);

    mainWindow.show(showCommand);
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on failure, and either ends the loop. Messages that
    // the main window's preTranslateMessage claims skip translation and dispatch.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (mainWindow.preTranslateMessage(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

// Any exception escaping run, including one thrown before a window exists, is shown in an
// ownerless box, and the exit code is 1.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    try {
        return run(instance, showCommand);
    } catch (const std::exception& error) {
        ::MessageBoxA(nullptr, error.what(), "Tankrel", MB_OK | MB_ICONERROR);
    } catch (...) {
        ::MessageBoxA(nullptr, "Unknown error", "Tankrel", MB_OK | MB_ICONERROR);
    }
    return 1;
}
