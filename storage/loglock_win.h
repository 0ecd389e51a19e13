// SPDX-License-Identifier: MIT
#pragma once
// The Windows lock of a log (loglock.h), in two parts:
// - between the saves of this program: a named mutex for the log's name in
//   its folder (the folder's identity and the name, case folded), so that it
//   holds whether or not a log is there yet, and goes with a process that
//   dies; a second save in the same process is refused as well;
// - against every other program: the log is opened as a reader that lets
//   nobody write it, so that one that holds it open for writing makes the
//   save fail at once with ERROR_SHARING_VIOLATION ("I/O error 32"). The
//   new log then takes the name by a rename, which Windows refuses over a
//   file that anyone holds open: nobody's open file is replaced under them.
//
// Called by: WinLogFolder::lockLog. Errors: FileError from the failed call's
// GetLastError() code, ERROR_SHARING_VIOLATION ("I/O error 32") while
// another save holds the lock; the promises are those of loglock.h.

#include <memory>
#include <string>

#include "storage/fileinfo.h"
#include "storage/loglock.h"

namespace tankrel::win {

// Locks the log `name` in the folder `folderPath`, whose identity is `folder`.
// A log with the read-only attribute is refused (ERROR_ACCESS_DENIED): no
// save may replace it.
std::unique_ptr<LogLock> lockLog(const std::string& folderPath, const FileId& folder,
                                 const std::string& name);

}  // namespace tankrel::win
