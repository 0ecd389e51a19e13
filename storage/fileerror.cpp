// SPDX-License-Identifier: MIT
#include "storage/fileerror.h"

#include <cerrno>

namespace tankrel {

namespace {

// The codes that have a text of their own.
constexpr int kFileNotFound = 2;
constexpr int kInvalidFilename = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kFileAccessDenied = 5;
constexpr int kReadBeyondEndOfFile = 100;
constexpr int kDiskFull = 101;

// The fallback text of textFor, fromSystemCode and textForErrno: code 42 gives "I/O error 42".
std::string ioErrorText(int code) { return "I/O error " + std::to_string(code); }

// The errno values that have a code of their own; 0 for every other errno.
int namedCodeForErrno(int err) {
    // Several errno values share a code: ENOTDIR and ENAMETOOLONG give 3, while EACCES, EPERM,
    // EROFS and EISDIR all give 5. Any errno not listed gives 0, which the callers read as "no
    // named code".
    switch (err) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return kInvalidFilename;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return kFileAccessDenied;
        default:
            return 0;
    }
}

}  // namespace

// The text comes from textFor, so FileError(106) says "Invalid numeric input" and FileError(42)
// says "I/O error 42".
FileError::FileError(int code) : Error(textFor(code)), m_code(code) {}

FileError::FileError(int code, const std::string& text) : Error(text), m_code(code) {}

std::string FileError::textFor(int code) {
    switch (code) {
        case kFileNotFound:
            return "File not found";
        case kInvalidFilename:
            return "Invalid filename";
        case kTooManyOpenFiles:
            return "Too many open files";
        case kFileAccessDenied:
            return "File access denied";
        case kReadBeyondEndOfFile:
            return "Read beyond end of file";
        case kDiskFull:
            return "Disk full";
        case kInvalidNumericInput:
            return "Invalid numeric input";
        default:
            return ioErrorText(code);
    }
}

int FileError::codeForErrno(int err) {
    const int named = namedCodeForErrno(err);
    // An unlisted errno is reported as its own number: ENOENT becomes 2, while EIO keeps its
    // value.
    return named != 0 ? named : err;
}

FileError FileError::fromSystemCode(int code) {
    // Only 2 to 5 count as named here, so a system code of 100, 101 or 106 gets "I/O error <code>"
    // rather than the texts textFor gives those codes.
    const bool named = code >= kFileNotFound && code <= kFileAccessDenied;
    return FileError(code, named ? textFor(code) : ioErrorText(code));
}

std::string FileError::textForErrno(int err) {
    const int named = namedCodeForErrno(err);
    // The text follows the mapped code when there is one and the raw errno otherwise. This is why
    // an errno that merely equals a named code's number still reads "I/O error <n>".
    return named != 0 ? textFor(named) : ioErrorText(err);
}

}  // namespace tankrel
