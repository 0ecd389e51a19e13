// SPDX-License-Identifier: MIT
#include "storage/loglock_win.h"

#include <cwctype>
#include <mutex>
#include <set>

#include "storage/syscalls_win.h"

namespace tankrel::win {

namespace {

// The mutexes this process holds: a Windows mutex lets its owner take it
// again, but a second save of one log in one process must fail as well.
std::mutex heldGuard;
std::set<std::wstring>& heldNames() {
    static std::set<std::wstring> names;
    return names;
}

std::wstring hex(uint64_t value) {
    wchar_t text[17];
    for (int i = 15; i >= 0; --i) {
        text[i] = L"0123456789abcdef"[value & 15];
        value >>= 4;
    }
    text[16] = L'\0';
    return text;
}

// Names differing only in case are one file on Windows.
uint64_t nameHash(const std::string& name) {
    std::wstring wide = toWide(name);
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const wchar_t c : wide) {
        hash = (hash ^ static_cast<uint64_t>(c)) * 1099511628211ULL;
    }
    return hash;
}

// The save lock between copies of this program, as one owned value.
class SaveMutex {
public:
    explicit SaveMutex(std::wstring name) : m_name(std::move(name)) {
        {
            const std::lock_guard<std::mutex> guard(heldGuard);
            if (!heldNames().insert(m_name).second) throw troubleError(Trouble::Busy);
        }
        try {
            // Global: copies of other users' sessions as well. The mutex lives
            // only while a save has it open, so one that this user may not
            // open is another user's save under way.
            m_mutex.reset(::CreateMutexW(nullptr, FALSE, (L"Global\\" + m_name).c_str()));
            if (!m_mutex.valid()) {
                if (::GetLastError() == ERROR_ACCESS_DENIED) throw troubleError(Trouble::Busy);
                m_mutex.reset(::CreateMutexW(nullptr, FALSE, (L"Local\\" + m_name).c_str()));
                if (!m_mutex.valid()) throwLastError();
            }
            const DWORD waited = ::WaitForSingleObject(m_mutex.get(), 0);
            // WAIT_ABANDONED: a save that died; its file steps never touch
            // the log itself, so this save may go on.
            if (waited == WAIT_TIMEOUT) throw troubleError(Trouble::Busy);
            if (waited == WAIT_FAILED) throwLastError();
        } catch (...) {
            forget();
            throw;
        }
    }
    ~SaveMutex() {
        ::ReleaseMutex(m_mutex.get());
        forget();
    }
    SaveMutex(const SaveMutex&) = delete;
    SaveMutex& operator=(const SaveMutex&) = delete;

private:
    void forget() {
        const std::lock_guard<std::mutex> guard(heldGuard);
        heldNames().erase(m_name);
    }

    std::wstring m_name;
    Handle m_mutex;
};

class WinLogLock : public LogLock {
public:
    WinLogLock(std::unique_ptr<SaveMutex> mutex, std::string path, const FileInfo& info)
        : m_mutex(std::move(mutex)), m_path(std::move(path)), m_info(info) {}

    const FileInfo& log() const override { return m_info; }

    void overwrite(std::string_view bytes) override {
        // Open for writing, shared with readers only: nobody else writes meanwhile.
        Handle log = openFile(m_path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 0);
        if (!log.valid()) throwLastError();
        if (!(infoOf(log.get()).id == m_info.id)) throw troubleError(Trouble::Busy);
        writeAll(log.get(), bytes);
        flush(log.get());
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(bytes.size());
        if (!::SetFilePointerEx(log.get(), end, nullptr, FILE_BEGIN) ||
            !::SetEndOfFile(log.get())) {
            throwLastError();
        }
        flush(log.get());
        log.closeOrThrow();
    }

    void writeToDevice(std::string_view bytes) override {
        Handle device = openFile(m_path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 0);
        if (!device.valid()) throwLastError();
        writeAll(device.get(), bytes);
    }

private:
    std::unique_ptr<SaveMutex> m_mutex;
    std::string m_path;
    FileInfo m_info;
};

}  // namespace

std::unique_ptr<LogLock> lockLog(const std::string& folderPath, const FileId& folder,
                                 const std::string& name) {
    auto mutex = std::make_unique<SaveMutex>(L"Tankrel.save." + hex(folder.volume) + L"." +
                                             hex(folder.index) + L"." + hex(nameHash(name)));
    const std::string path = joinPath(folderPath, name);
    // Opened as a reader that lets nobody write: a program that holds the
    // log open for writing refuses this open. It is closed again at once:
    // Windows renames nothing over a file that is open, and the new log
    // takes the name by a rename.
    Handle file = openFile(path, GENERIC_READ, kShareReaders, OPEN_EXISTING, 0);
    if (!file.valid()) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND) throwLastError();
        return std::make_unique<WinLogLock>(std::move(mutex), path, FileInfo{});
    }
    const FileInfo info = infoOf(file.get());
    file.reset();
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        info.isRegular()) {
        throwCode(ERROR_ACCESS_DENIED);
    }
    return std::make_unique<WinLogLock>(std::move(mutex), path, info);
}

}  // namespace tankrel::win
