// SPDX-License-Identifier: MIT
// The log file's entry points on Windows: the save and the read through the
// Windows folder and disk (logfolder_win.h).

#include "storage/figfile.h"
#include "storage/logfolder_win.h"

namespace tankrel {

std::string_view pathSeparators() { return "\\/:"; }

void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop,
                  int32_t windowLeft) {
    win::WinLogDisk disk;
    writeFigFile(path, s, windowTop, windowLeft, disk);
}

void readFigFile(const std::string& path, LogState& s, double today) {
    win::WinLogDisk disk;
    readFigFile(path, s, today, disk);
}

}  // namespace tankrel
