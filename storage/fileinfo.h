// SPDX-License-Identifier: MIT
#pragma once
// What the shared save rules know of a file beside the log, whatever system
// holds it: its identity, kind, size and how it is shared.
//
// Promises: nothing but plain values; every system fills FileInfo its own way
// (see the *_posix files). Errors: troubleError() gives the FileError, with
// the system's code and text, for the few failures the shared rules find
// themselves rather than receive from a system call.

#include <cstdint>

#include "storage/fileerror.h"

namespace tankrel {

// The identity of a file: equal ids name the same file (the same data).
struct FileId {
    uint64_t volume = 0;
    uint64_t index = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

enum class FileKind {
    Missing,  // nothing under the name
    Regular,  // a plain file
    Folder,
    Other  // a device, a pipe, a link not followed
};

struct FileInfo {
    FileId id;
    FileKind kind = FileKind::Missing;
    uint64_t size = 0;
    // Who owns the file and who may use it. Filled where the system has these
    // (POSIX: user, group and the permission bits); 0 elsewhere.
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t permissions = 0;

    bool exists() const { return kind != FileKind::Missing; }
    bool isRegular() const { return kind == FileKind::Regular; }
};

// Failures the shared rules find themselves.
enum class Trouble {
    Busy,        // another save holds the log, or the file changed under this one
    NoFreeName,  // every kept copy's name is taken
    TooLarge,    // a file beyond the largest log
    NoProgress,  // the system took no byte of a write
    NotAllowed   // this user may not do a step the save needs (another user's file)
};

// The error shown for a trouble, in the system's own codes (POSIX: EWOULDBLOCK
// "I/O error 11", EEXIST, EFBIG "I/O error 27", EIO, EACCES "File access
// denied"). One definition per system.
FileError troubleError(Trouble trouble);

}  // namespace tankrel
