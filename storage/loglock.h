// SPDX-License-Identifier: MIT
#pragma once
// The lock every save of one log holds, and the file it locks.
//
// Promises: while the object lives, no other save of this log (in this or
// another process of this program) gets past LogFolder::lockLog; that one
// fails with Trouble::Busy ("I/O error 11" on POSIX). Only those who may
// write the log can take that lock: a user who may only read the log or its
// folder cannot keep saves from running. The log file is the one at its name
// once the lock is held (no save replaces it meanwhile). The lock and the
// files it holds open go with the object.
//
// Called by: the save order (figfile.cpp) and the kept copies; made by
// LogFolder::lockLog. Errors: FileError with the system's code.

#include <string_view>

#include "storage/fileinfo.h"

namespace tankrel {

class LogLock {
public:
    virtual ~LogLock() = default;

    // The locked log; kind Missing when there was none and the folder is locked.
    virtual const FileInfo& log() const = 0;
    bool logExists() const { return log().exists(); }

    // Writes the bytes over the locked log from its start and makes them
    // durable, then cuts the file to their length and makes that durable: a
    // shorter new log never shows an old tail cut off alone. Throws
    // Trouble::Busy where the name no longer names the locked file.
    virtual void overwrite(std::string_view bytes) = 0;
    // A log that is not a plain file (a device) is written to as a stream.
    virtual void writeToDevice(std::string_view bytes) = 0;
};

}  // namespace tankrel
