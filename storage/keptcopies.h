// SPDX-License-Identifier: MIT
#pragma once
// The copies a save keeps beside the log (names in logsiblings.h): a file
// that does not read as a whole log, and a whole log that differs from what
// this copy of the program knows, each kept before it is replaced; and the
// backup of the old log while a save writes in place, with the settling of
// one that a save cut short left behind.
//
// Promises: a kept copy is durable, under its name, before the call returns,
// and never replaces an earlier copy of other bytes; when it cannot be kept,
// the call throws and nothing has been replaced. No file larger than
// logSizeLimit() is copied or compared byte by byte: it is kept by a hard
// link, or the call fails with Trouble::TooLarge. The rules here are the same
// on every system: they reach the disk only through LogFolder.
//
// Called by: the save order (figfile.cpp), with the log locked; mayBeOurs
// also by the reader (which backup it may read) and the POSIX lock (whose
// lock file it may use). Errors: FileError, from the system or as a Trouble.

#include <optional>
#include <string>

#include "storage/fileinfo.h"
#include "storage/logfolder.h"
#include "storage/loglock.h"

namespace tankrel {

// The log that a save is about to replace, or the in-place backup that
// readers take instead of it.
struct OldLog {
    FileInfo info;
    std::string bytes;      // its first bytes, up to one more than the largest log
    bool readable = false;  // bytes holds the whole file
    bool complete = false;  // reads as a whole log
};

// Reads the file `name`, which must still be the file `expected`. With
// IfCannotOpen::NothingIfDenied a file this user may not read gives an OldLog
// that is neither readable nor complete.
OldLog readOldLog(LogFolder& folder, const std::string& name, const FileInfo& expected,
                  IfCannotOpen ifNot = IfCannotOpen::Fail);

// Whether `file` beside the log can be one this program made for `log`:
// owned by the log's owner or by root, or by a user whom the log's
// permission bits let write it (a member of its group where the group may
// write it, anyone where everyone may). A file another user put there is
// neither read as the log nor written over it.
bool mayBeOurs(const FileInfo& file, const FileInfo& log);

// How a damaged log is kept.
enum class DamagedCopy {
    LinkOrCopy,  // a hard link where the folder allows one, else a copy
    OwnData      // a copy with data of its own (the save writes in place);
                 // an earlier link becomes such a copy
};

// Which names a kept copy takes.
enum class KeptCopy {
    Damaged,  // damagedCopyName: no whole log
    Replaced  // replacedCopyName: a whole log this copy has not seen
};

// Keeps the file `source` (the log or its in-place backup) under the first
// free name of its kind, unless one of the copies already holds the same
// bytes. Only a copy that the owner of `log` owns counts as kept: another
// user's copy under that name could be removed by that user at any time.
void keepCopy(LogFolder& folder, const std::string& source, const OldLog& old, KeptCopy kind,
              DamagedCopy how, const FileInfo& log);

// A backup left by a save in place that did not end is the log readers see,
// whatever the log file holds, if it may be ours (mayBeOurs); any other file
// under its name is left alone. Before the save touches anything, it becomes
// the log again (its bytes written over the log, durable), then it goes. One
// that does not read as a whole log, or that this user may not read, is first
// kept as a damaged copy. A whole log in the log file that differs from the
// backup and from `known` (what this copy last read or wrote: a copy the user
// restored there, say) is kept as a replaced copy before the backup's bytes
// go over it. Where the backup cannot be removed, the save fails before the
// log changes and readers still see what they saw. With no log, a backup is
// a leftover and goes too, before a new log would bring it back into view;
// one this user may not remove is another user's file and stays.
void settleBackup(LogFolder& folder, LogLock& lock, const std::optional<std::string>& known);

// Keeps the old log's bytes, durable, as the in-place backup (readers take it
// from then on), readable by whoever may read the log.
void keepInPlaceBackup(LogFolder& folder, const LogLock& lock, const OldLog& old);
// Once the new log is durable, the backup goes, durably: the save has not
// succeeded before, since readers take it while it is there.
void removeInPlaceBackup(LogFolder& folder);

}  // namespace tankrel
