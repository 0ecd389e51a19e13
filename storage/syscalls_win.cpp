// SPDX-License-Identifier: MIT
#include "storage/syscalls_win.h"

#include <algorithm>

#include "storage/fileerror.h"

namespace tankrel {

// Windows' own codes: another save holds the log is a sharing violation, as
// when another program holds it open for writing ("I/O error 32").
FileError troubleError(Trouble trouble) {
    switch (trouble) {
        case Trouble::Busy:
            return FileError::fromSystemCode(ERROR_SHARING_VIOLATION);
        case Trouble::NoFreeName:
            return FileError::fromSystemCode(ERROR_FILE_EXISTS);
        case Trouble::TooLarge:
            return FileError::fromSystemCode(ERROR_FILE_TOO_LARGE);
        case Trouble::NotAllowed:
            return FileError::fromSystemCode(ERROR_ACCESS_DENIED);
        case Trouble::NoProgress:
            break;
    }
    return FileError::fromSystemCode(ERROR_WRITE_FAULT);
}

}  // namespace tankrel

namespace tankrel::win {

namespace {

// Paths from this length on get the \\?\ prefix: the plain form ends at
// MAX_PATH, and a folder's path must leave room for a 12-character name.
constexpr size_t kLongPath = MAX_PATH - 12;

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A symbolic link or junction opened as itself. Other reparse points (files
// of a cloud folder, deduplicated files) are plain files to their users.
bool isLink(HANDLE h, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return true;
    return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

}  // namespace

[[noreturn]] void throwLastError() { throwCode(::GetLastError()); }

[[noreturn]] void throwCode(DWORD code) { throw FileError::fromSystemCode(static_cast<int>(code)); }

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

std::string toUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                          nullptr, nullptr);
    return utf8;
}

std::wstring widePath(std::string_view utf8) {
    std::wstring path = toWide(utf8);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.size() < kLongPath || path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
        return path;
    }
    // The prefix turns off the system's own clean-up of the path ("..", ".",
    // relative paths), so the full path is formed first.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::pair<std::string, std::string> splitPath(const std::string& path) {
    const size_t end = path.find_last_of("\\/:");
    if (end == std::string::npos) return {".", path};
    if (path[end] == ':') return {path.substr(0, end + 1) + ".", path.substr(end + 1)};
    // The root of a drive ("C:\") or of the path ("\") keeps its separator.
    const bool root = end == 0 || (end == 2 && path[1] == ':');
    return {path.substr(0, root ? end + 1 : end), path.substr(end + 1)};
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && isSeparator(static_cast<wchar_t>(folder.back()))) return folder + name;
    return folder + "\\" + name;
}

void Handle::closeOrThrow() {
    const HANDLE h = release();
    if (h != INVALID_HANDLE_VALUE && h != nullptr && !::CloseHandle(h)) throwLastError();
}

Handle openFile(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flags) {
    return Handle(
        ::CreateFileW(widePath(path).c_str(), access, share, nullptr, disposition, flags, nullptr));
}

void writeAll(HANDLE h, std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) throwLastError();
        if (written == 0) throw troubleError(Trouble::NoProgress);
        data.remove_prefix(written);
    }
}

std::string readUpTo(HANDLE h, size_t limit) {
    std::string bytes;
    char buffer[16384];
    while (bytes.size() < limit) {
        DWORD count = 0;
        const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
        if (!::ReadFile(h, buffer, want, &count, nullptr)) {
            // The write end of a pipe has gone: its end of data.
            if (::GetLastError() == ERROR_BROKEN_PIPE) break;
            throwLastError();
        }
        if (count == 0) break;
        bytes.append(buffer, count);
    }
    return bytes;
}

void flush(HANDLE h) {
    if (!::FlushFileBuffers(h)) throwLastError();
}

FileInfo infoOf(HANDLE h) {
    FileInfo info;
    BY_HANDLE_FILE_INFORMATION status;
    const DWORD type = ::GetFileType(h);
    if (type != FILE_TYPE_DISK) {
        // A console, a pipe or another device: no identity of its own.
        info.kind = FileKind::Other;
        return info;
    }
    if (!::GetFileInformationByHandle(h, &status)) throwLastError();
    info.id.volume = status.dwVolumeSerialNumber;
    info.id.index = (static_cast<uint64_t>(status.nFileIndexHigh) << 32) | status.nFileIndexLow;
    info.size = (static_cast<uint64_t>(status.nFileSizeHigh) << 32) | status.nFileSizeLow;
    if (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        info.kind = FileKind::Folder;
    } else if (isLink(h, status.dwFileAttributes)) {
        info.kind = FileKind::Other;
    } else {
        info.kind = FileKind::Regular;
    }
    return info;
}

}  // namespace tankrel::win
