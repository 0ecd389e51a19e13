// SPDX-License-Identifier: MIT
#pragma once
// The POSIX lock of a log (loglock.h): flock on the log opened for writing,
// or on the folder while there is no log.

#include <memory>
#include <string>

#include "storage/loglock.h"
#include "storage/syscalls_posix.h"

namespace tankrel::posix {

// Locks the log `name` in `dir`. The folder's lock, taken while there is no
// log, is held by the folder's descriptor, which must outlive the lock.
std::unique_ptr<LogLock> lockLog(Dir dir, const std::string& name);

}  // namespace tankrel::posix
