// SPDX-License-Identifier: MIT
#include "storage/logfolder_win.h"

#include <utility>

#include "storage/loglock_win.h"
#include "storage/syscalls_win.h"
#include "storage/tempfile_win.h"

namespace tankrel::win {

namespace {

class WinReadFile : public ReadFile {
public:
    explicit WinReadFile(Handle file) : m_file(std::move(file)), m_info(infoOf(m_file.get())) {}
    const FileInfo& info() const override { return m_info; }
    std::string read(size_t limit) override { return readUpTo(m_file.get(), limit); }

private:
    Handle m_file;
    FileInfo m_info;
};

// What is at the path: kind Missing where nothing is, or where the name is
// too long and `tooLong` says that means nothing.
FileInfo look(const std::string& path, Links links, TooLongName tooLong) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (links == Links::DoNotFollow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    // Attributes only: no share mode of another handle refuses this.
    Handle file = openFile(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, flags);
    if (file.valid()) return infoOf(file.get());
    const DWORD code = ::GetLastError();
    if (isNotFound(code)) return {};
    if ((code == ERROR_FILENAME_EXCED_RANGE || code == ERROR_INVALID_NAME) &&
        tooLong == TooLongName::MeansNothingThere) {
        return {};
    }
    throwCode(code);
}

class WinLogFolder : public LogFolder {
public:
    WinLogFolder(std::string path, std::string name)
        : m_path(std::move(path)), m_name(std::move(name)) {
        // Without FILE_SHARE_DELETE: nobody renames or moves it meanwhile.
        constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
        m_folder = openFile(m_path, GENERIC_READ | GENERIC_WRITE, kShare, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS);
        m_canFlush = m_folder.valid();
        if (!m_folder.valid()) {
            m_folder = openFile(m_path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                kShare, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        }
        // No such folder: the code that creating the log in it would give.
        if (!m_folder.valid()) {
            const DWORD code = ::GetLastError();
            throwCode(code == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code);
        }
        m_info = infoOf(m_folder.get());
        if (m_info.kind != FileKind::Folder) throwCode(ERROR_PATH_NOT_FOUND);
    }

    const std::string& logName() const override { return m_name; }

    FileInfo look(const std::string& name) override {
        return win::look(path(name), Links::DoNotFollow, TooLongName::IsAnError);
    }

    std::unique_ptr<LogLock> lockLog() override { return win::lockLog(m_path, m_info.id, m_name); }

    std::unique_ptr<ReadFile> openToRead(const std::string& name, const FileInfo* expected,
                                         IfCannotOpen ifNot) override {
        Handle file = openFile(path(name), GENERIC_READ, kShareReaders, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT);
        if (!file.valid()) {
            if (ifNot == IfCannotOpen::NothingWhateverWhy) return nullptr;
            if (ifNot == IfCannotOpen::NothingIfDenied && ::GetLastError() == ERROR_ACCESS_DENIED) {
                return nullptr;
            }
            throwLastError();
        }
        auto read = std::make_unique<WinReadFile>(std::move(file));
        if (expected != nullptr && !(read->info().id == expected->id)) {
            throw troubleError(Trouble::Busy);
        }
        return read;
    }

    // Every new file takes the rights its folder gives new files.
    std::unique_ptr<TempFile> createTemp(NewFileAccess) override {
        return createTempFile(*this, m_path, m_name);
    }

    LinkOutcome link(const std::string& from, const std::string& to) override {
        if (::CreateHardLinkW(widePath(path(to)).c_str(), widePath(path(from)).c_str(), nullptr)) {
            return LinkOutcome::Linked;
        }
        const DWORD code = ::GetLastError();
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
            return LinkOutcome::NameTaken;
        // File systems without hard links (FAT, many network shares), too
        // many links, or rules that forbid them: a copy instead.
        if (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
            code == ERROR_TOO_MANY_LINKS || code == ERROR_NOT_SAME_DEVICE ||
            code == ERROR_INVALID_PARAMETER || code == ERROR_ACCESS_DENIED) {
            return LinkOutcome::NotSupported;
        }
        throwCode(code);
    }

    bool remove(const std::string& name) override {
        if (::DeleteFileW(widePath(path(name)).c_str())) return true;
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return false;
        throwLastError();
    }

    // Windows keeps no sticky folders and no per-user owner rule for removing
    // or writing a file: a file's access list decides, and DeleteFileW and
    // CreateFileW report a refusal themselves ("File access denied.").
    bool mayRemove(const FileInfo&) override { return true; }
    bool mayWriteInto(const FileInfo&) override { return true; }

    // NTFS writes every change of the folder to its journal; flushing the
    // folder's handle writes that journal out. File systems that cannot flush
    // a folder refuse it; nothing more can be done there.
    void sync() override {
        if (!m_canFlush || ::FlushFileBuffers(m_folder.get())) return;
        const DWORD code = ::GetLastError();
        if (code == ERROR_INVALID_FUNCTION || code == ERROR_ACCESS_DENIED ||
            code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED) {
            return;
        }
        throwCode(code);
    }

    std::vector<std::string> names() override {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileExW(widePath(path("*")).c_str(), FindExInfoBasic,
                                                 &found, FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring_view name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(toUtf8(name));
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }

    // A save still running holds its new file open, sharing it with readers
    // only: this open, which shares it with nobody, then fails. One that
    // succeeds removes the file when it closes.
    void removeIfAbandoned(const std::string& name) override {
        Handle file = openFile(path(name), DELETE, kShareNothing, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE);
        if (file.valid() && infoOf(file.get()).kind != FileKind::Regular) {
            // Not a save's file after all: keep it.
            FILE_DISPOSITION_INFO keep{FALSE};
            ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &keep, sizeof keep);
        }
    }

private:
    std::string path(const std::string& name) const { return joinPath(m_path, name); }

    std::string m_path;
    std::string m_name;
    Handle m_folder;
    bool m_canFlush = false;
    FileInfo m_info;
};

}  // namespace

std::string WinLogDisk::replacementTarget(const std::string& path) {
    const FileInfo here = look(path, Links::DoNotFollow, TooLongName::IsAnError);
    if (here.kind != FileKind::Other) return path;
    // A symbolic link: the file it names, where it names one.
    Handle target =
        openFile(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!target.valid()) return path;
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            target.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return path;
        if (length < final.size()) {
            final.resize(length);
            break;
        }
        final.resize(length);
    }
    // The \\?\ form it gives is kept: it may be longer than the plain form allows.
    return toUtf8(final);
}

std::unique_ptr<LogFolder> WinLogDisk::openFolder(const std::string& path) {
    auto [folder, name] = splitPath(path);
    return std::make_unique<WinLogFolder>(std::move(folder), std::move(name));
}

std::string WinLogDisk::nameOf(const std::string& path) { return splitPath(path).second; }

std::string WinLogDisk::besideLog(const std::string& logPath, const std::string& name) {
    return joinPath(splitPath(logPath).first, name);
}

FileInfo WinLogDisk::lookAt(const std::string& path, Links links, TooLongName tooLong) {
    return look(path, links, tooLong);
}

std::unique_ptr<ReadFile> WinLogDisk::openPath(const std::string& path) {
    // Others may read it meanwhile, and a save may put a new log in its
    // place; nobody may write it.
    Handle file = openFile(path, GENERIC_READ, kShareReaders, OPEN_EXISTING, 0);
    if (!file.valid()) throwLastError();
    return std::make_unique<WinReadFile>(std::move(file));
}

}  // namespace tankrel::win
