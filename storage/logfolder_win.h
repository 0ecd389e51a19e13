// SPDX-License-Identifier: MIT
#pragma once
// The Windows folder and disk of the log (logfolder.h). The folder is held
// open for the whole save without sharing the right to delete it, so that
// it cannot be renamed or moved while the save works in it; names in it are
// reached through its path. Files are opened with others allowed to read
// them, never to write them (syscalls_win.h).
//
// Called by: figfile_win.cpp, which hands a WinLogDisk to the shared save and
// read. Errors: FileError from the failed call's GetLastError() code; the
// promises are those of logfolder.h.

#include <memory>
#include <string>

#include "storage/logfolder.h"

namespace tankrel::win {

class WinLogDisk : public LogDisk {
public:
    std::string replacementTarget(const std::string& path) override;
    std::unique_ptr<LogFolder> openFolder(const std::string& path) override;
    std::string nameOf(const std::string& path) override;
    std::string besideLog(const std::string& logPath, const std::string& name) override;
    FileInfo lookAt(const std::string& path, Links links, TooLongName tooLong) override;
    std::unique_ptr<ReadFile> openPath(const std::string& path) override;
};

}  // namespace tankrel::win
