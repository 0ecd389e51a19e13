// SPDX-License-Identifier: MIT
#pragma once
// The POSIX temporary file (tempfile.h): created with O_EXCL beside the log
// under a leftover name (logsiblings.h), committed by fsync, close, renameat
// and an fsync of the folder.
//
// Called by: PosixLogFolder::createTemp. Errors: FileError from the failed
// call's errno; the promises are those of tempfile.h.

#include <memory>
#include <string>

#include "storage/logfolder.h"
#include "storage/syscalls_posix.h"
#include "storage/tempfile.h"

namespace tankrel::posix {

// A new file in `dir` beside the log `logName`. Where the folder's file
// system takes shorter names than the long stem needs (ENAMETOOLONG), the
// short stem is used.
std::unique_ptr<TempFile> createTempFile(Dir dir, const std::string& logName, NewFileAccess access);

}  // namespace tankrel::posix
