// SPDX-License-Identifier: MIT
#include "platform/logplace.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace tankrel {

namespace {

bool isAbsolute(const std::optional<std::string>& path) {
    return path && !path->empty() && path->front() == '/';
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset gives nullopt. A variable that is set but empty gives an empty string, which
    // isAbsolute then rejects.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::string userDataHome(const UserDirs& dirs) {
    if (isAbsolute(dirs.xdgDataHome)) return withoutTrailingSlashes(*dirs.xdgDataHome);
    // $HOME is tried before the passwd home. A relative or empty value is skipped, not treated as
    // an error.
    for (const auto* home : {&dirs.home, &dirs.passwdHome}) {
        if (!isAbsolute(*home)) continue;
        std::string base = withoutTrailingSlashes(**home);
        // This avoids a double slash when the home is the root: "/" gives "/.local/share".
        if (base != "/") base += '/';
        return base + ".local/share";
    }
    return {};
}

LogLocation logLocation(LogPlace place, const std::string& besideProgram, const UserDirs& dirs) {
    if (place == LogPlace::BesideProgram) return {besideProgram, {}};
    std::string data = userDataHome(dirs);
    if (data.empty())
        throw std::runtime_error(
            "No folder for the log: neither XDG_DATA_HOME nor HOME names one, and the user has "
            "no home folder");
    if (data != "/") data += '/';
    return {data + "tankrel/tankrel.fig", data + "tankrel"};
}

UserDirs currentUserDirs() {
    UserDirs dirs{environment("XDG_DATA_HOME"), environment("HOME"), std::nullopt};
    // The passwd lookup is needed only when neither variable is absolute, so otherwise passwdHome
    // stays absent.
    if (isAbsolute(dirs.xdgDataHome) || isAbsolute(dirs.home)) return dirs;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no limit to report; 16384 bytes is then the starting size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer was too small. The buffer doubles up to 1 MiB; past that, found
    // stays null and passwdHome stays absent.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found != nullptr && found->pw_dir != nullptr) dirs.passwdHome = std::string(found->pw_dir);
    return dirs;
}

int createPrivateFolder(const std::string& folder) {
    // Each missing folder from the top down, so that every one the program
    // makes is private; a folder made meanwhile by another copy is fine.
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        // Cuts are made at each '/' after the first character and at the end: "/a/b" gives "/a",
        // then "/a/b".
        if (end < folder.size() && folder[end] != '/') continue;
        const std::string part = folder.substr(0, end);
        // A doubled slash gives a part ending in "/", whose folder the previous part already
        // covered.
        if (part.empty() || part.back() == '/') continue;
        struct stat info {};
        if (stat(part.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return ENOTDIR;
            continue;
        }
        // Any stat failure other than a missing entry, such as EACCES, ends the walk with that
        // errno.
        if (errno != ENOENT) return errno;
        if (mkdir(part.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        // Private whatever the umask.
        if (chmod(part.c_str(), 0700) != 0) return errno;
    }
    return 0;
}

}  // namespace tankrel
