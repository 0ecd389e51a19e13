// SPDX-License-Identifier: MIT
#pragma once
// A new file beside the log, written in full and then put in place under its
// final name by one call.
//
// Promises: until commit() has succeeded, nothing under any other name has
// changed, and the file goes again when the object goes (also on every
// exception). After commit() the bytes written are durable under the final
// name, and so is the name itself: a power cut afterwards finds the whole new
// file there, never a part of it and never the file it replaced.
//
// Called by: the save order (figfile.cpp) and the kept copies
// (keptcopies.cpp); made by LogFolder::createTemp. Errors: every failed step
// throws FileError with the system's code; the file has then not replaced
// anything (except a failure to make the folder's entry durable after the
// rename, which is still reported: a power cut may undo that save).

#include <string>
#include <string_view>

#include "storage/fileinfo.h"

namespace tankrel {

// Who may use a new file while it is written.
enum class NewFileAccess {
    AsANewLog,  // the system's rights for a new file of this user (umask)
    OnlyMe      // only this user, until shareLike or takeOverFrom says more
};

// What commit does where the final name cannot be replaced by a rename (a
// file bind-mounted there, another file system).
enum class IfNotRenamable {
    Fail,   // the system's error
    GiveUp  // commit returns false; nothing changed
};

class TempFile {
public:
    virtual ~TempFile() = default;

    // Its name in the log's folder.
    virtual const std::string& name() const = 0;
    // Appends all of the bytes.
    virtual void write(std::string_view bytes) = 0;
    // Best effort: the owner, or failing that the group, and the read and
    // write rights of `file`, so that whoever may read that file may read
    // this one. The owner of `file` may always read it (where this user
    // cannot give it to that owner, through the ACL); where that cannot be
    // given, Trouble::NotAllowed.
    virtual void shareLike(const FileInfo& file) = 0;
    // The owner, group, rights, ACL and other extended attributes of the log
    // it will replace; false where this user may not give them all (the save
    // then writes in place, which keeps them).
    virtual bool takeOverFrom(const FileInfo& log) = 0;
    // Locks the new file until this object goes: once it is the log, no other
    // save starts on it before this save has ended. Called before
    // takeOverFrom, whose rights may not let this user open it any more.
    virtual void holdSaveLock() = 0;
    // Makes the bytes durable, renames the file over `finalName` (replacing
    // what is there) and makes the folder's entry durable. False only with
    // IfNotRenamable::GiveUp, where the rename was refused that way.
    virtual bool commit(const std::string& finalName, IfNotRenamable ifNot) = 0;
};

}  // namespace tankrel
