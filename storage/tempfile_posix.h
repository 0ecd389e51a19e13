// SPDX-License-Identifier: MIT
#pragma once
// The POSIX temporary file (tempfile.h): created with O_EXCL beside the log
// under a leftover name (logsiblings.h), committed by fsync, close, renameat
// and an fsync of the folder.

#include <memory>
#include <string>

#include "storage/logfolder.h"
#include "storage/syscalls_posix.h"
#include "storage/tempfile.h"

namespace tankrel::posix {

// A new file in `dir` beside the log `logName`; nullptr only where the name is
// too long and `ifTooLong` is IfNameTooLong::Nothing.
std::unique_ptr<TempFile> createTempFile(Dir dir, const std::string& logName, NewFileAccess access,
                                         IfNameTooLong ifTooLong);

}  // namespace tankrel::posix
