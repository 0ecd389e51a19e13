// SPDX-License-Identifier: MIT
#pragma once
// Which of Qt's window-system platforms the program asks for. The window opens
// at its saved place only where the program may place its own windows: under
// X11, which a Wayland session usually offers through XWayland. A Wayland
// compositor places every window itself.

#include <string>
#include <vector>

namespace tankrel {

// The variables of the environment that decide the platform; nullptr: unset.
struct DisplayEnvironment {
    const char* qtQpaPlatform = nullptr;   // QT_QPA_PLATFORM, the user's own choice
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* xdgSessionType = nullptr;  // XDG_SESSION_TYPE
    const char* display = nullptr;         // DISPLAY, set when X11 is offered
};

// The environment of this process.
DisplayEnvironment currentDisplayEnvironment();

// The platform to ask Qt for, or "" to leave the choice to Qt. A platform the
// user names (QT_QPA_PLATFORM, or `-platform` among the arguments) always
// wins. In a Wayland session that offers X11 the answer is "xcb;wayland": X11
// first, native Wayland if the X server cannot be reached.
std::string displayPlatformFor(const DisplayEnvironment& env, bool platformArgumentGiven);

// The program's arguments with the chosen platform added as `-platform` when
// there is one; owns the strings that the returned argv points into.
class PlatformArguments {
public:
    PlatformArguments(int argc, char** argv, const DisplayEnvironment& env);
    PlatformArguments(const PlatformArguments&) = delete;
    PlatformArguments& operator=(const PlatformArguments&) = delete;

    int& argc() { return m_argc; }
    char** argv() { return m_argv.data(); }
    // The platform added, or "" when none was.
    const std::string& chosen() const { return m_chosen; }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_argv;  // into m_strings, ending with nullptr
    int m_argc = 0;
    std::string m_chosen;
};

}  // namespace tankrel
