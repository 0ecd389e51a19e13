// SPDX-License-Identifier: MIT
#include "platform/displayplatform.h"

#include <cstdlib>
#include <cstring>

namespace tankrel {

namespace {

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

DisplayEnvironment currentDisplayEnvironment() {
    DisplayEnvironment env;
    env.qtQpaPlatform = std::getenv("QT_QPA_PLATFORM");
    env.waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    env.xdgSessionType = std::getenv("XDG_SESSION_TYPE");
    env.display = std::getenv("DISPLAY");
    return env;
}

std::string displayPlatformFor(const DisplayEnvironment& env, bool platformArgumentGiven) {
    if (isSet(env.qtQpaPlatform) || platformArgumentGiven) return {};
    const bool wayland = isSet(env.waylandDisplay) ||
                         (env.xdgSessionType && std::strcmp(env.xdgSessionType, "wayland") == 0);
    if (wayland && isSet(env.display)) return "xcb;wayland";
    return {};
}

PlatformArguments::PlatformArguments(int argc, char** argv, const DisplayEnvironment& env) {
    bool platformGiven = false;
    for (int i = 0; i < argc; ++i) {
        m_strings.emplace_back(argv[i] ? argv[i] : "");
        // Qt reads "-platform" and "--platform" alike.
        if (i > 0 && (m_strings.back() == "-platform" || m_strings.back() == "--platform"))
            platformGiven = true;
    }
    // Without the program's name in front, Qt would take the first argument for it.
    if (!m_strings.empty()) m_chosen = displayPlatformFor(env, platformGiven);
    if (!m_chosen.empty()) {
        // Right after the program's name, before every argument of the user's.
        m_strings.insert(m_strings.begin() + 1, {"-platform", m_chosen});
    }
    for (std::string& s : m_strings) m_argv.push_back(s.data());
    m_argv.push_back(nullptr);
    m_argc = static_cast<int>(m_strings.size());
}

}  // namespace tankrel
