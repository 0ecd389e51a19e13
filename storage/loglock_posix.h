// SPDX-License-Identifier: MIT
#pragma once
// The POSIX lock of a log (loglock.h): flock on a lock file beside the log
// (saveLockName), opened for writing and made so that only the log's writers
// may open it, there while a save runs. The log itself, or its folder, would
// let anyone who may read them hold a lock on them. Only where another
// user's file under that name cannot be removed (a folder with the sticky
// bit) is the log locked itself (or the folder, should the log go meanwhile);
// a reader of the log who may also create files in that folder can then hold
// saves up. With no log yet, every user's file counts as a writer's: there
// is no log whose writers could tell.
//
// Called by: PosixLogFolder::lockLog. Errors: FileError from the failed call's
// errno, EWOULDBLOCK ("I/O error 11") while another save holds the lock; the
// promises are those of loglock.h.

#include <memory>
#include <string>

#include "storage/loglock.h"
#include "storage/syscalls_posix.h"

namespace tankrel::posix {

// Locks the log `name` in `dir`; the folder's descriptor must outlive the lock.
std::unique_ptr<LogLock> lockLog(Dir dir, const std::string& name);

}  // namespace tankrel::posix
