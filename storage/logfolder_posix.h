// SPDX-License-Identifier: MIT
#pragma once
// The POSIX folder and disk of the log (logfolder.h), over the FileSystem
// seam: the folder is one descriptor, opened once per save, and every name
// is reached through it (openat, renameat, linkat, unlinkat).

#include <memory>
#include <string>

#include "storage/filesystem.h"
#include "storage/logfolder.h"

namespace tankrel::posix {

class PosixLogDisk : public LogDisk {
public:
    explicit PosixLogDisk(FileSystem& fs) : m_fs(fs) {}

    std::string replacementTarget(const std::string& path) override;
    std::unique_ptr<LogFolder> openFolder(const std::string& path) override;
    std::string nameOf(const std::string& path) override;
    std::string besideLog(const std::string& logPath, const std::string& name) override;
    FileInfo lookAt(const std::string& path, Links links, TooLongName tooLong) override;
    std::unique_ptr<ReadFile> openPath(const std::string& path) override;

private:
    FileSystem& m_fs;
};

}  // namespace tankrel::posix
