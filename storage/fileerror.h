// SPDX-License-Identifier: MIT
#pragma once
// Errors of the log file, with the numeric code and the text shown to the user.

#include <string>

#include "engine/errors.h"

namespace tankrel {

class FileError : public Error {
public:
    explicit FileError(int code);
    int code() const { return m_code; }
    // The text shown for a code: its own for the named codes, otherwise
    // "I/O error <code>".
    static std::string textFor(int code);
    // The code reported for a failed system call's errno.
    static int codeForErrno(int err);
    // The text for a failed system call's errno. Differs from textFor(codeForErrno(err))
    // where an unnamed errno shares its number with a named code: EIO (5) is
    // "I/O error 5", not "File access denied".
    static std::string textForErrno(int err);
    static FileError fromErrno(int err) { return FileError(codeForErrno(err), textForErrno(err)); }
    // A system's own error code taken as it is (Windows): the named text for
    // 2 to 5, "I/O error <code>" for every other code.
    static FileError fromSystemCode(int code);

private:
    FileError(int code, const std::string& text);

    int m_code;
};

// The code of a token that its line's rule rejects.
inline constexpr int kInvalidNumericInput = 106;

}  // namespace tankrel
