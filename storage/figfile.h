#pragma once
// The log file: 28 lines beside the executable, named after it with ".fig".
// Lines 1-3 are integers (window top, window left, EntryCount); lines 4-28
// are 23-character numbers (the five dates, then the twenty numbers of
// LogState in order). Every line ends with CR LF.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/logstate.h"
#include "storage/fileerror.h"

namespace tankrel {

class FileSystem;

// The executable's path with its extension replaced by ".fig" (or ".fig"
// appended when the last path component has no ".").
std::string FigPath(std::string_view executablePath);

// Line texts, without the line end.
std::string formatIntegerLine(int32_t value);
std::string formatNumberLine(Extended value);  // always 23 characters
// A date line: a number line, except that a date next to the largest double
// is cut to 15 digits rather than rounded past the double range.
std::string formatDateLine(double date);

// The whole file as written for this log and window position.
std::string figFileContents(const LogState& s, int32_t windowTop, int32_t windowLeft);

// Replaces the file at path with the log, never losing the previous file:
// the new content goes to a file beside it, is flushed to disk and renamed
// over the old one. Throws FileError; LogState is not touched. An infinite or
// NaN slot (which the program never holds) throws FloatError before any file
// is touched.
void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop,
                  int32_t windowLeft);
// The same through the given system calls (tests use it to make a step fail).
//
// The steps: a log file already at the path must open for writing (a read-only
// file or a directory fails with its errno, as a plain overwrite would); that
// open file is locked with flock(LOCK_EX | LOCK_NB) for the whole save, so two
// copies of the program never replace it at once, and a save that finds it
// locked fails at once with EWOULDBLOCK ("I/O error 11"). The new content goes
// to a file created beside it with O_EXCL, carrying the old file's permission
// bits (0666 less the umask for a first save); it is written in full, fsynced,
// closed and renamed over the old file, and then the folder is fsynced. A
// failure removes the new file and leaves the old one as it was. A symbolic
// link at the path is followed: the file it names is replaced, the link stays.
void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop, int32_t windowLeft,
                  FileSystem& fs);

// Loads the file into s (SavedTop, SavedLeft, EntryCount, dates, numbers), or
// sets the empty log for `today` when no file is there. Throws FileError, or
// FloatError "Floating point overflow" for a number out of its slot's range;
// the slots of the lines before the failing one then hold their new values.
void readFigFile(const std::string& path, LogState& s, double today);
// The same through the given system calls. The file is read in pieces only as
// far as the 28th line's token, so no size limit applies.
void readFigFile(const std::string& path, LogState& s, double today, FileSystem& fs);

// Parses the bytes of a log file into s, with the reader's token and line rules.
// A rejected token throws FileError 106 and a number beyond its slot's range
// FloatError "Floating point overflow"; the slot of the failing line keeps the
// value it had, the slots of the lines before it hold their new values.
void parseFigBytes(std::string_view bytes, LogState& s);

}  // namespace tankrel
