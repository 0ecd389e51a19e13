#include "storage/fileerror.h"

#include <cerrno>

namespace tankrel {

FileError::FileError(int code) : Error(textFor(code)), m_code(code) {}

FileError::FileError(int code, const std::string& text) : Error(text), m_code(code) {}

std::string FileError::textFor(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Invalid filename";
        case 4:
            return "Too many open files";
        case 5:
            return "File access denied";
        case 100:
            return "Read beyond end of file";
        case 101:
            return "Disk full";
        case kInvalidNumericInput:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
}

namespace {

// The errno values that have a code of their own; 0 for every other errno.
int namedCodeForErrno(int err) {
    switch (err) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return 5;
        default:
            return 0;
    }
}

}  // namespace

int FileError::codeForErrno(int err) {
    const int named = namedCodeForErrno(err);
    return named != 0 ? named : err;
}

std::string FileError::textForErrno(int err) {
    const int named = namedCodeForErrno(err);
    return named != 0 ? textFor(named) : "I/O error " + std::to_string(err);
}

}  // namespace tankrel
