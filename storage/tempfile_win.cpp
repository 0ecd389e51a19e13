// SPDX-License-Identifier: MIT
#include "storage/tempfile_win.h"

#include <aclapi.h>

#include <atomic>

#include "storage/logsiblings.h"
#include "storage/syscalls_win.h"

namespace tankrel::win {

namespace {

// A file's owner and access list, as the system gives them.
struct Security {
    explicit Security(HANDLE file) {
        const DWORD got = ::GetSecurityInfo(file, SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                            &owner, nullptr, &dacl, nullptr, &descriptor);
        if (got != ERROR_SUCCESS) throwCode(got);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (::GetSecurityDescriptorControl(descriptor, &control, &revision)) {
            protectedDacl = (control & SE_DACL_PROTECTED) != 0;
        }
    }
    ~Security() { ::LocalFree(descriptor); }
    Security(const Security&) = delete;
    Security& operator=(const Security&) = delete;

    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool protectedDacl = false;
};

class WinTempFile : public TempFile {
public:
    WinTempFile(LogFolder& folder, std::string folderPath, std::string name, Handle file)
        : m_folder(folder),
          m_folderPath(std::move(folderPath)),
          m_name(std::move(name)),
          m_file(std::move(file)) {}
    ~WinTempFile() override {
        m_file.reset();
        if (!m_committed) ::DeleteFileW(widePath(joinPath(m_folderPath, m_name)).c_str());
    }

    const std::string& name() const override { return m_name; }

    void write(std::string_view bytes) override { writeAll(m_file.get(), bytes); }

    // A new file takes the rights its folder gives new files, as the log
    // itself did when it was first saved.
    void shareLike(const FileInfo&) override {}

    // The log's owner must be this user (no other may be given away); its
    // access list and its attributes (hidden, system, archive, not indexed)
    // are carried over, as ReplaceFileW would.
    bool takeOverFrom(const FileInfo& log) override {
        Handle old = openFile(joinPath(m_folderPath, m_folder.logName()),
                              READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT);
        if (!old.valid()) throwLastError();
        if (!(infoOf(old.get()).id == log.id)) throw troubleError(Trouble::Busy);
        const Security oldSecurity(old.get());
        const Security newSecurity(m_file.get());
        if (!oldSecurity.owner || !newSecurity.owner ||
            !::EqualSid(oldSecurity.owner, newSecurity.owner)) {
            return false;
        }
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION |
            (oldSecurity.protectedDacl ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
        const DWORD set = ::SetSecurityInfo(m_file.get(), SE_FILE_OBJECT, what, nullptr, nullptr,
                                            oldSecurity.dacl, nullptr);
        if (set == ERROR_ACCESS_DENIED || set == ERROR_PRIVILEGE_NOT_HELD) return false;
        if (set != ERROR_SUCCESS) throwCode(set);

        FILE_BASIC_INFO basic{};
        if (!::GetFileInformationByHandleEx(old.get(), FileBasicInfo, &basic, sizeof basic)) {
            throwLastError();
        }
        constexpr DWORD kCarried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        FILE_BASIC_INFO attributes{};  // times of 0 stay as they are
        attributes.FileAttributes = basic.FileAttributes & kCarried;
        if (attributes.FileAttributes == 0) attributes.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!::SetFileInformationByHandle(m_file.get(), FileBasicInfo, &attributes,
                                          sizeof attributes)) {
            throwLastError();
        }
        return true;
    }

    // The save's lock (loglock_win.cpp) is taken on the log's name in its
    // folder, not on a file, so it covers this file from the moment it
    // becomes the log until the save ends. Until then nobody else may open
    // it for writing or remove it: its handle shares it with readers only.
    void holdSaveLock() override {}

    bool commit(const std::string& finalName, IfNotRenamable ifNot) override {
        flush(m_file.get());
        m_file.closeOrThrow();
        const std::wstring from = widePath(joinPath(m_folderPath, m_name));
        const std::wstring to = widePath(joinPath(m_folderPath, finalName));
        // One rename over the old file: a reader opens either the old file
        // or the new one, never no file. (ReplaceFileW takes the old file
        // away first under Wine, so that a read in between finds no log.)
        // Windows refuses to rename over a file that anyone holds open
        // (ERROR_ACCESS_DENIED): a reader of the log is done in a moment, so
        // the rename is tried again for a second before the refusal counts.
        constexpr int kAttempts = 40;
        constexpr DWORD kPauseMs = 25;
        for (int attempt = 1;; ++attempt) {
            if (::MoveFileExW(from.c_str(), to.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                break;
            }
            const DWORD code = ::GetLastError();
            if (ifNot == IfNotRenamable::GiveUp && code == ERROR_NOT_SAME_DEVICE) return false;
            if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) ||
                attempt == kAttempts ||
                ::GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES) {
                throwCode(code);
            }
            ::Sleep(kPauseMs);
        }
        m_committed = true;
        m_folder.sync();
        return true;
    }

private:
    LogFolder& m_folder;
    std::string m_folderPath;
    std::string m_name;
    Handle m_file;
    bool m_committed = false;
};

}  // namespace

std::unique_ptr<TempFile> createTempFile(LogFolder& folder, const std::string& folderPath,
                                         const std::string& logName) {
    static std::atomic<unsigned> counter{0};
    const long pid = static_cast<long>(::GetCurrentProcessId());
    constexpr int kAttempts = 100;
    TempStem stem = TempStem::Long;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = tempFileName(logName, pid, counter++, stem);
        // READ_CONTROL and WRITE_DAC: the log's access list goes over to it.
        Handle file = openFile(joinPath(folderPath, name), GENERIC_WRITE | READ_CONTROL | WRITE_DAC,
                               FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (file.valid()) {
            return std::make_unique<WinTempFile>(folder, folderPath, std::move(name),
                                                 std::move(file));
        }
        const DWORD code = ::GetLastError();
        // The path is too long for the system, or the name for the folder's
        // file system: the short stem, once.
        if ((code == ERROR_FILENAME_EXCED_RANGE || code == ERROR_INVALID_NAME) &&
            stem == TempStem::Long) {
            stem = TempStem::Short;
            continue;
        }
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) throwCode(code);
    }
    throwCode(ERROR_FILE_EXISTS);
}

}  // namespace tankrel::win
