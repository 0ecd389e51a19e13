// SPDX-License-Identifier: MIT
#pragma once
// The Windows system-call helpers of the log file: handles closed on every
// way out, paths turned from the program's UTF-8 into the wide form the W
// calls take (with the \\?\ prefix where a path is too long for the plain
// form), writes written in full, flushes.
//
// Promises: each helper either does all of its job or throws FileError with
// the failed call's GetLastError() code (FileError::fromSystemCode); a Handle
// closes what it holds whatever happens, without reporting a failure to close.
//
// Called by: the *_win files only.
//
// The share modes of every open are named here, once:
//   kShareReaders  others may read (and delete or rename the name, so that a
//                  save can put a new log in place), never write
//   kShareNothing  nobody else may open it at all

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "storage/fileinfo.h"

namespace tankrel::win {

inline constexpr DWORD kShareReaders = FILE_SHARE_READ | FILE_SHARE_DELETE;
inline constexpr DWORD kShareNothing = 0;
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void throwLastError();
[[noreturn]] void throwCode(DWORD code);

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);
// The wide path for a W call: "/" becomes "\", and a path too long for the
// plain form is made absolute and given the \\?\ (or \\?\UNC\) prefix.
std::wstring widePath(std::string_view utf8);

// The folder part of a path ("." for a bare name) and the name in it; "\",
// "/" and a drive's ":" end a folder's name.
std::pair<std::string, std::string> splitPath(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);

// A handle closed when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : m_h(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    HANDLE get() const { return m_h; }
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE release() { return std::exchange(m_h, INVALID_HANDLE_VALUE); }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (valid()) ::CloseHandle(m_h);
        m_h = h;
    }
    // Closes it, reporting a failure.
    void closeOrThrow();

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
};

// CreateFileW on a UTF-8 path; an invalid Handle with GetLastError() set on failure.
Handle openFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

void writeAll(HANDLE h, std::string_view data);
// Up to `limit` bytes, fewer only at the end of the data.
std::string readUpTo(HANDLE h, size_t limit);
// FlushFileBuffers: the data and the file's size are durable after it.
void flush(HANDLE h);
// What an open handle is: identity (volume serial number, file index), kind, size.
FileInfo infoOf(HANDLE h);

// Whether a failed open's code means that nothing is at the path (the file
// or a folder on its way is missing).
inline bool isNotFound(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace tankrel::win
