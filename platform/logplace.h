// SPDX-License-Identifier: MIT
#pragma once
// Where the log lives: beside the program, or in the user's own data folder.
//
// The place is chosen when the program is built (TANKREL_LOG_PLACE), never
// guessed at run time: a program in a folder of its own keeps its log beside
// it; a program installed for all users keeps each user's log in that user's
// data folder by the XDG base directory rules, $XDG_DATA_HOME/tankrel, by
// default ~/.local/share/tankrel. The functions here compute paths only; the
// folder is created by createPrivateFolder before the first save.

#include <optional>
#include <string>

namespace tankrel {

enum class LogPlace { BesideProgram, UserData };

// What the user data folder is made from. Each is absent when unset.
struct UserDirs {
    std::optional<std::string> xdgDataHome;  // $XDG_DATA_HOME
    std::optional<std::string> home;         // $HOME
    std::optional<std::string> passwdHome;   // the home folder of the user's passwd entry
};

struct LogLocation {
    std::string path;    // the log file
    std::string folder;  // the folder to create before a save; empty: none
};

// The user's data folder: $XDG_DATA_HOME when it is an absolute path,
// otherwise <home>/.local/share with home taken from $HOME when that is an
// absolute path, otherwise from the passwd entry. Empty when none of them
// gives an absolute path.
std::string userDataHome(const UserDirs& dirs);

// The log's location for a place. BesideProgram: besideProgram (the path
// beside the executable), no folder to create. UserData:
// <userDataHome>/tankrel/tankrel.fig with the folder <userDataHome>/tankrel.
// Throws std::runtime_error for UserData when no data folder can be found.
LogLocation logLocation(LogPlace place, const std::string& besideProgram, const UserDirs& dirs);

// The running user's UserDirs, from the environment and the passwd database.
UserDirs currentUserDirs();

// Creates folder and every missing folder above it, each private to the user
// (mode 0700, as the XDG rules ask); folders already there are left as they
// are. Returns 0, or the errno of the step that failed (ENOTDIR where a path
// component is not a folder).
int createPrivateFolder(const std::string& folder);

}  // namespace tankrel
