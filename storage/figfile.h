// SPDX-License-Identifier: MIT
#pragma once
// The log file on disk: its path beside the executable, the save and the load.
//
// How it is called: writeFigFile and readFigFile, by the window on every save
// and read; the overloads with a FileSystem run the same through the system
// calls a test gives (POSIX), those with a LogDisk through another system's
// mechanics. Errors flow as C++ exceptions: FileError with the code and text
// the user sees, FloatError for a number out of range; nothing is caught here.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/logstate.h"
#include "storage/fileerror.h"
#include "storage/logsiblings.h"

namespace tankrel {

class FileSystem;
class LogDisk;

// The executable's path with its extension replaced by ".fig" (or ".fig"
// appended when the last path component has no ".").
std::string FigPath(std::string_view executablePath);
// The characters that end a folder's name in a path on this system: "/" on
// POSIX; "\", "/" and a drive's ":" on Windows.
std::string_view pathSeparators();

// The largest file taken for a log. A written log is under 1 KiB; anything
// beyond this is not one, and reading it is a file error (EFBIG).
inline constexpr size_t kMaxLogBytes = 1 << 20;
// The limit in force: kMaxLogBytes, unless a test has lowered it. Reads,
// copies and comparisons of files beside the log stop there.
size_t logSizeLimit();
// Lowers the limit while it lives (tests: the power-cut model and files
// "too large" without writing megabytes).
class LogSizeLimitForTests {
public:
    explicit LogSizeLimitForTests(size_t bytes);
    ~LogSizeLimitForTests();
    LogSizeLimitForTests(const LogSizeLimitForTests&) = delete;
    LogSizeLimitForTests& operator=(const LogSizeLimitForTests&) = delete;

private:
    size_t m_previous;
};

// Replaces the file at path with the log and the window position. Throws
// FileError (the old log stays, unless only making the new one durable
// failed), or FloatError for a slot that cannot be written, before any file
// is touched; LogState is not touched.
//
// What it promises: a read gives at every moment, power cuts included,
// either the old log or the new one; a file at the path that does not
// read as a whole log is first kept beside it (damagedCopyName), and so is a
// whole log that differs from what this copy of the program last read or
// wrote there (replacedCopyName), also one a left-over in-place backup hid;
// when that fails the save fails; a file larger than logSizeLimit() is kept
// by a hard link or the save fails with EFBIG, it is never copied; the file
// keeps its owner, group, permission bits, ACL and extended attributes
// (written in place where the new file cannot be given them); two saves of
// one log never run at once (the later one fails with EWOULDBLOCK, "I/O error
// 11"), and only the log's writers can keep a save waiting; a symbolic link
// at the path stays and the file it names is replaced. Files another user put
// beside the log are no part of it: a backup or kept copy that cannot be this
// program's is neither read, written over the log nor counted as kept, and a
// log another user owns in a sticky or world-writable folder is not written
// into ("File access denied", EACCES, before anything changes).
void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop,
                  int32_t windowLeft);
// The same through the given system calls (tests use it to make a step fail).
void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop, int32_t windowLeft,
                  FileSystem& fs);
void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop, int32_t windowLeft,
                  LogDisk& disk);

// Loads the file into s (SavedTop, SavedLeft, EntryCount, dates, numbers), or
// sets the empty log for `today` when no file is there. Throws FileError for
// a failed system call, and what parseFigStream throws for the file's text.
// A file larger than logSizeLimit(), or a device that gives more, is EFBIG.
// Where a save that writes in place is under way or was cut short, the copy
// of the old log that it keeps (inPlaceBackupName) is read instead, if it
// can be that save's (mayBeOurs in keptcopies.h). A plain file is read twice,
// and again while the two reads differ, so that a save in place that starts
// and ends during a read never gives a mix of two logs.
void readFigFile(const std::string& path, LogState& s, double today);
// The same through the given system calls.
void readFigFile(const std::string& path, LogState& s, double today, FileSystem& fs);
void readFigFile(const std::string& path, LogState& s, double today, LogDisk& disk);

}  // namespace tankrel
