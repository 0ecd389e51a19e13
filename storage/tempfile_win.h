// SPDX-License-Identifier: MIT
#pragma once
// The Windows temporary file (tempfile.h): created new beside the log under a
// leftover name (logsiblings.h), open for writing with others allowed only to
// read it; committed by FlushFileBuffers, then MoveFileExW with
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH: one rename, over the
// old file where there is one. What ReplaceFileW would keep of the old log
// (its access list and attributes) takeOverFrom gives the new file first.
//
// Called by: WinLogFolder::createTemp. Errors: FileError from the failed
// call's GetLastError() code; the promises are those of tempfile.h.

#include <memory>
#include <string>

#include "storage/logfolder.h"
#include "storage/tempfile.h"

namespace tankrel::win {

// A new file in `folder` beside the log `logName`. Where the folder refuses
// the long stem's name (ERROR_FILENAME_EXCED_RANGE, ERROR_INVALID_NAME), the
// short stem is used. A commit ends with folder.sync().
std::unique_ptr<TempFile> createTempFile(LogFolder& folder, const std::string& folderPath,
                                         const std::string& logName);

}  // namespace tankrel::win
