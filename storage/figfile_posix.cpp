// SPDX-License-Identifier: MIT
// The log file's entry points on POSIX systems: the save and the read through
// the FileSystem seam, the real system calls unless a test gives others.

#include "storage/figfile.h"
#include "storage/filesystem.h"
#include "storage/logfolder_posix.h"

namespace tankrel {

std::string_view pathSeparators() { return "/"; }

void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop, int32_t windowLeft,
                  FileSystem& fs) {
    posix::PosixLogDisk disk(fs);
    writeFigFile(path, s, windowTop, windowLeft, disk);
}

void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop,
                  int32_t windowLeft) {
    writeFigFile(path, s, windowTop, windowLeft, posixFileSystem());
}

void readFigFile(const std::string& path, LogState& s, double today, FileSystem& fs) {
    posix::PosixLogDisk disk(fs);
    readFigFile(path, s, today, disk);
}

void readFigFile(const std::string& path, LogState& s, double today) {
    readFigFile(path, s, today, posixFileSystem());
}

}  // namespace tankrel
