// SPDX-License-Identifier: MIT
#pragma once
// The folder that holds the log, and the disk the reader reaches it through:
// the operations the shared save and read rules need from a system. Each
// system implements them over its own calls (logfolder_posix.cpp over the
// FileSystem seam); the rules (figfile.cpp, keptcopies.cpp) say only in what
// order they happen.
//
// Promises: one LogFolder is one open folder, taken once, so that every name
// the save touches is in that same folder even if the path is moved
// meanwhile; sync() makes its entries (new names, renames, removals) durable.
// Errors: every call throws FileError with the system's code, except where a
// named choice asks for another answer.

#include <memory>
#include <string>
#include <vector>

#include "storage/fileinfo.h"
#include "storage/loglock.h"
#include "storage/tempfile.h"

namespace tankrel {

// A file open for reading from its start.
class ReadFile {
public:
    virtual ~ReadFile() = default;
    // What the file was when opened.
    virtual const FileInfo& info() const = 0;
    // Up to `limit` bytes, fewer only at the end of the data.
    virtual std::string read(size_t limit) = 0;
};

// What openToRead gives where the file cannot be opened.
enum class IfCannotOpen {
    Fail,               // the system's error
    NothingIfDenied,    // nullptr where this user may not read it; other errors fail
    NothingWhateverWhy  // nullptr for every failure
};

// What link gives.
enum class LinkOutcome {
    Linked,
    NameTaken,    // a file is already under the new name
    NotSupported  // no hard link here (file system, rules, link count): copy instead
};

class LogFolder {
public:
    virtual ~LogFolder() = default;

    // The log's name in this folder.
    virtual const std::string& logName() const = 0;
    // What is under the name, links not followed; kind Missing when nothing.
    virtual FileInfo look(const std::string& name) = 0;
    // Locks the log (LogLock says what that holds).
    virtual std::unique_ptr<LogLock> lockLog() = 0;
    // Opens the file under the name, links not followed. With `expected`, it
    // must still be that file, or Trouble::Busy.
    virtual std::unique_ptr<ReadFile> openToRead(const std::string& name, const FileInfo* expected,
                                                 IfCannotOpen ifNot) = 0;
    // A new file under a name of the log's leftovers (logsiblings.h); where
    // the folder refuses the long name, under the short one.
    virtual std::unique_ptr<TempFile> createTemp(NewFileAccess access) = 0;
    // A second name for the file `from`, not yet durable (sync() makes it so).
    virtual LinkOutcome link(const std::string& from, const std::string& to) = 0;
    // Removes the name, not yet durable; false when nothing was there.
    virtual bool remove(const std::string& name) = 0;
    // Whether this user may remove `file` from the folder (a folder with the
    // sticky bit lets only the file's or the folder's owner remove it).
    virtual bool mayRemove(const FileInfo& file) = 0;
    // Whether a save of this user may write into the log `log` in place. Not
    // where another user owns it in a folder in which anyone may create files
    // or files are kept from each other's users (sticky): that user may have
    // made it to read or change what is saved into it.
    virtual bool mayWriteInto(const FileInfo& log) = 0;
    // Makes the folder's entries durable.
    virtual void sync() = 0;
    // The names in the folder; empty where it cannot be listed.
    virtual std::vector<std::string> names() = 0;
    // Removes the leftover new file of a save, unless that save is still
    // running (it holds the file's lock). Fails nothing.
    virtual void removeIfAbandoned(const std::string& name) = 0;
};

// Whether a look at a path follows a symbolic link there.
enum class Links { Follow, DoNotFollow };
// Whether a name too long for the system means that nothing is there.
enum class TooLongName { IsAnError, MeansNothingThere };

// The paths the reader uses, and the folder a save opens.
class LogDisk {
public:
    virtual ~LogDisk() = default;

    // The path a save replaces: a symbolic link there is followed, so that
    // the file it names is replaced and the link stays; a dangling link is
    // replaced itself.
    virtual std::string replacementTarget(const std::string& path) = 0;
    // The folder of `path` (already a replacement target) and the name in it.
    virtual std::unique_ptr<LogFolder> openFolder(const std::string& path) = 0;
    // The last part of the path: the log's name in its folder.
    virtual std::string nameOf(const std::string& path) = 0;
    // The path of the file `name` in the folder of the log at `logPath`.
    virtual std::string besideLog(const std::string& logPath, const std::string& name) = 0;
    // What is at the path; kind Missing also where a part of it is no folder.
    virtual FileInfo lookAt(const std::string& path, Links links, TooLongName tooLong) = 0;
    // Opens the path for reading. A pipe there does not keep the call waiting.
    virtual std::unique_ptr<ReadFile> openPath(const std::string& path) = 0;
};

}  // namespace tankrel
