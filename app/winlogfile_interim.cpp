// SPDX-License-Identifier: MIT
// The log file while storage/ has no Windows file mechanics yet: the same
// text through storage's format and reader, read whole and written to a
// temporary file beside the log that is flushed and then moved over it. It
// keeps no copy of a damaged log and does not lock out a second copy of the
// program; the file layer of storage/ replaces it as soon as that builds for
// Windows (app/CMakeLists.txt chooses).
#include <windows.h>

#include <string>

#include "app/winlogfile.h"
#include "engine/logstate.h"
#include "platform/unicode_win.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/fileerror.h"

namespace tankrel {

namespace {

constexpr int kReadBeyondEndOfFile = 100;
constexpr DWORD kMaxLogBytes = 1 << 20;

class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() {
        if (m_h != INVALID_HANDLE_VALUE) ::CloseHandle(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_h; }
    bool valid() const { return m_h != INVALID_HANDLE_VALUE; }
    // Closes now; false when closing failed.
    bool close() {
        const bool ok = ::CloseHandle(m_h) != FALSE;
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_h;
};

[[noreturn]] void throwLastError() { throw FileError(static_cast<int>(::GetLastError())); }

class InterimLogFile : public LogFile {
public:
    explicit InterimLogFile(const std::string& path) : m_path(toWide(path)) {}

    void read(LogState& s, double today) override {
        Handle file(::CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                SetEmptyLog(s, today);
                return;
            }
            throw FileError(static_cast<int>(error));
        }
        std::string bytes;
        char buffer[4096];
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) throwLastError();
            if (got == 0) break;
            bytes.append(buffer, got);
            if (bytes.size() > kMaxLogBytes)
                throw FileError(static_cast<int>(ERROR_FILE_TOO_LARGE));
        }
        if (!parseFigBytes(bytes, s)) throw FileError(kReadBeyondEndOfFile);
    }

    void write(const LogState& s, int32_t windowTop, int32_t windowLeft) override {
        const std::string text = figFileContents(s, windowTop, windowLeft);
        const std::wstring temporary = m_path + L".new";
        {
            Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.valid()) throwLastError();
            DWORD written = 0;
            if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr) ||
                written != text.size() || !::FlushFileBuffers(file.get())) {
                const DWORD error = ::GetLastError();
                file.close();
                ::DeleteFileW(temporary.c_str());
                throw FileError(static_cast<int>(error));
            }
            if (!file.close()) throwLastError();
        }
        if (!::MoveFileExW(temporary.c_str(), m_path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD error = ::GetLastError();
            ::DeleteFileW(temporary.c_str());
            throw FileError(static_cast<int>(error));
        }
    }

private:
    std::wstring m_path;
};

}  // namespace

std::unique_ptr<LogFile> makeFigLogFile(const std::string& executablePath) {
    // The extension of the last path component replaced, or ".fig" appended.
    std::string path = executablePath;
    const std::size_t name =
        path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1;
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= name) path.erase(dot);
    return std::make_unique<InterimLogFile>(path + ".fig");
}

}  // namespace tankrel
