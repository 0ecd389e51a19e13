// SPDX-License-Identifier: MIT
#pragma once
// The log file beside Tankrel.exe, as the Windows program's main window reads
// and writes it.

#include <memory>
#include <string>

#include "win32/logfile.h"

namespace tankrel {

// The log file beside the executable at `executablePath` (UTF-8): its name
// with the extension ".fig" (Tankrel.exe: Tankrel.fig).
std::unique_ptr<LogFile> makeFigLogFile(const std::string& executablePath);

}  // namespace tankrel
