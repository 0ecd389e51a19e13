// SPDX-License-Identifier: MIT
// The log file's save and read through Windows' own file calls: a read sees
// one whole log while saves replace it, a damaged log and a whole log this
// copy has not seen are kept, share modes keep other writers out ("I/O error
// 32"), and the errors carry Windows' codes into the error texts.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/errors.h"
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/fileerror.h"
#include "storage/logfolder_win.h"
#include "storage/logsiblings.h"
#include "storagetestutil.h"

namespace tankrel {
namespace {

using test::exampleFileBytes;
using test::exampleLog;

std::wstring wide(const std::string& utf8) {
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          size);
    return text;
}

std::string utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    return bytes;
}

// The \\?\ form, which takes paths of any length.
std::wstring longForm(const std::string& path) { return L"\\\\?\\" + wide(path); }

// Opens a file as another program would; closed when it goes.
struct Held {
    Held(const std::string& path, DWORD access, DWORD share)
        : handle(::CreateFileW(longForm(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0,
                               nullptr)) {}
    ~Held() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    HANDLE handle;
};

std::string fileBytes(const std::string& path) {
    Held file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (file.handle == INVALID_HANDLE_VALUE)
        return "<cannot open: " + std::to_string(::GetLastError()) + ">";
    std::string bytes;
    char buffer[4096];
    DWORD count = 0;
    while (::ReadFile(file.handle, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        bytes.append(buffer, count);
    }
    return bytes;
}

void putBytes(const std::string& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileW(longForm(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ::CloseHandle(file);
}

// Puts the bytes at the path and reads them as the program does at start:
// this copy of the program then knows the log, and a save replacing it keeps
// no copy of it (replacedCopyName).
void putKnownLog(const std::string& path, const std::string& bytes) {
    putBytes(path, bytes);
    LogState s;
    readFigFile(path, s, 45200);
}

// Removes a folder with everything in it, read-only files too.
void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// A second log, other than exampleLog(): one fill-up entered.
LogState secondLog() {
    LogState s = exampleLog();
    s.EntryCount = 2;
    s.Fuel1 = 12.5L;
    s.Cost1 = 40.25L;
    s.Odo2 = 35456;
    return s;
}

void expectFileError(const std::function<void()>& call, int code, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(std::string(e.what()), text);
    }
}

class WinSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 0u);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_folder.empty(); ++attempt) {
            const std::string name = utf8(temp) + "tankrel-winsave-" + std::to_string(random());
            if (::CreateDirectoryW(longForm(name).c_str(), nullptr)) m_folder = name;
        }
        ASSERT_FALSE(m_folder.empty()) << "no scratch folder: " << ::GetLastError();
    }
    void TearDown() override { removeTree(longForm(m_folder)); }

    const std::string& folder() const { return m_folder; }
    std::string file(const std::string& name) const { return m_folder + "\\" + name; }
    std::string log() const { return file("Tankrel.fig"); }

    std::set<std::string> names() const {
        std::set<std::string> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((longForm(m_folder) + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.insert(utf8(name));
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }

private:
    std::string m_folder;
};

TEST_F(WinSaveTest, FirstSaveWritesTheWholeLogAndLeavesNothingElse) {
    writeFigFile(log(), exampleLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), exampleFileBytes());
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig"}));
}

TEST_F(WinSaveTest, SaveReplacesTheLogAndReadsBack) {
    putKnownLog(log(), exampleFileBytes());
    writeFigFile(log(), secondLog(), -1280, 20);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), -1280, 20));
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig"}));

    LogState read;
    readFigFile(log(), read, 45200);
    LogState expected = secondLog();
    expected.SavedTop = -1280;
    expected.SavedLeft = 20;
    EXPECT_TRUE(test::sameLineValues(test::lineValues(read), test::lineValues(expected)));
}

TEST_F(WinSaveTest, NoLogReadsAsTheEmptyLog) {
    LogState read = secondLog();
    readFigFile(log(), read, 45200);
    EXPECT_EQ(read.EntryCount, 0);
    EXPECT_EQ(read.StartDate, 45200);
    EXPECT_EQ(read.Odo2, 0);
    // A folder under the log's name is no log either.
    ASSERT_TRUE(::CreateDirectoryW(longForm(log()).c_str(), nullptr));
    read = secondLog();
    readFigFile(log(), read, 45201);
    EXPECT_EQ(read.EntryCount, 0);
    EXPECT_EQ(read.FillDate3, 45201);
}

// Windows renames nothing over a file that is open. A reader that opened the
// old log reads it whole; a save meanwhile waits for it a moment and then
// puts the new log in place; a reader that keeps it open past that makes the
// save fail with "File access denied", the old log untouched.
TEST_F(WinSaveTest, AReaderOfTheOldLogReadsItWholeAndASaveWaitsForIt) {
    const std::string oldBytes = exampleFileBytes();
    putKnownLog(log(), oldBytes);
    {
        Held reader(log(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
        ASSERT_NE(reader.handle, INVALID_HANDLE_VALUE);
        expectFileError([&] { writeFigFile(log(), secondLog(), 10, 10); }, 5, "File access denied");
        EXPECT_EQ(fileBytes(log()), oldBytes);
        EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig"}));
    }

    auto reader = std::make_unique<Held>(log(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_NE(reader->handle, INVALID_HANDLE_VALUE);
    char first[100];
    DWORD count = 0;
    ASSERT_TRUE(::ReadFile(reader->handle, first, sizeof first, &count, nullptr));
    std::string seen(first, count);
    std::thread finish([&] {
        ::Sleep(100);
        char rest[4096];
        while (::ReadFile(reader->handle, rest, sizeof rest, &count, nullptr) && count > 0) {
            seen.append(rest, count);
        }
        reader.reset();
    });
    writeFigFile(log(), secondLog(), 10, 10);
    finish.join();
    EXPECT_EQ(seen, oldBytes);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
}

// Saves of two logs in turn while another thread reads, as a second copy of
// the program would at each click: every read gives one of the two whole
// logs (never no log, never a part), and neither side fails.
TEST_F(WinSaveTest, ReadsDuringSavesSeeOneWholeLogAndNeitherSideFails) {
    writeFigFile(log(), exampleLog(), 10, 10);
    std::atomic<bool> saving{true};
    std::vector<std::string> saveErrors;
    std::thread saver([&] {
        for (int i = 0; i < 40; ++i) {
            try {
                writeFigFile(log(), i % 2 == 0 ? secondLog() : exampleLog(), 10, 10);
            } catch (const Error& e) {
                saveErrors.push_back(e.what());
            }
        }
        saving = false;
    });
    int reads = 0;
    std::vector<std::string> readErrors;
    std::set<int32_t> counts;
    while (saving || reads < 20) {
        LogState read;
        try {
            readFigFile(log(), read, 1);
            counts.insert(read.EntryCount);
            if (read.EntryCount == 2) {
                EXPECT_EQ(read.Odo2, 35456);
                EXPECT_EQ(read.Fuel1, 12.5L);
            } else {
                EXPECT_EQ(read.EntryCount, 1);
                EXPECT_EQ(read.Odo2, 35123);
                EXPECT_EQ(read.Fuel1, 0);
            }
        } catch (const Error& e) {
            readErrors.push_back(e.what());
        }
        ++reads;
        ::Sleep(2);
    }
    saver.join();
    EXPECT_TRUE(saveErrors.empty())
        << saveErrors.size() << " saves failed, first: " << saveErrors[0];
    EXPECT_TRUE(readErrors.empty())
        << readErrors.size() << " reads failed, first: " << readErrors[0];
    EXPECT_EQ(counts, (std::set<int32_t>{1, 2}));
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig"}));
}

TEST_F(WinSaveTest, ADamagedLogIsKeptBeforeItIsReplaced) {
    const std::string damaged = "10\r\n10\r\nabc\r\n";
    putBytes(log(), damaged);
    writeFigFile(log(), exampleLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), exampleFileBytes());
    EXPECT_EQ(fileBytes(file("Tankrel.fig.damaged")), damaged);

    // Another damaged log gets the next name; the same bytes again no copy.
    const std::string cut = exampleFileBytes().substr(0, 300);
    putBytes(log(), cut);
    writeFigFile(log(), exampleLog(), 10, 10);
    putBytes(log(), cut);
    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(file("Tankrel.fig.damaged")), damaged);
    EXPECT_EQ(fileBytes(file("Tankrel.fig.damaged-2")), cut);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig", "Tankrel.fig.damaged",
                                              "Tankrel.fig.damaged-2"}));
}

// A whole log that this copy of the program has neither read nor written
// (another copy saved it, or the user copied a backup back) is kept beside
// the log before the save replaces it; a log this copy knows is not.
TEST_F(WinSaveTest, AWholeLogThisCopyHasNotSeenIsKeptBeforeItIsReplaced) {
    putBytes(log(), exampleFileBytes());
    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
    EXPECT_EQ(fileBytes(file("Tankrel.fig.replaced")), exampleFileBytes());

    // What this copy wrote last is replaced without a copy.
    writeFigFile(log(), exampleLog(), 10, 10);
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig", "Tankrel.fig.replaced"}));

    // Another copy's log gets the next name; the kept one stays as it was.
    const std::string other = figFileContents(secondLog(), 30, 40);
    putBytes(log(), other);
    writeFigFile(log(), exampleLog(), 10, 10);
    EXPECT_EQ(fileBytes(file("Tankrel.fig.replaced")), exampleFileBytes());
    EXPECT_EQ(fileBytes(file("Tankrel.fig.replaced-2")), other);
    EXPECT_EQ(fileBytes(log()), exampleFileBytes());
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig", "Tankrel.fig.replaced",
                                              "Tankrel.fig.replaced-2"}));
}

// Another program that holds the log open for writing: the save fails with
// Windows' sharing violation and leaves the log as it was; so does a read,
// which lets nobody write the log while it reads.
TEST_F(WinSaveTest, ALogHeldOpenForWritingGivesIoError32) {
    putBytes(log(), exampleFileBytes());
    for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE},
                              DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
        SCOPED_TRACE(share);
        Held writer(log(), GENERIC_WRITE, share);
        ASSERT_NE(writer.handle, INVALID_HANDLE_VALUE);
        expectFileError([&] { writeFigFile(log(), secondLog(), 10, 10); }, 32, "I/O error 32");
        LogState read = secondLog();
        expectFileError([&] { readFigFile(log(), read, 1); }, 32, "I/O error 32");
        EXPECT_EQ(read.EntryCount, 2);  // a failed open changes no slot
    }
    EXPECT_EQ(fileBytes(log()), exampleFileBytes());
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig"}));
    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
}

// While a save holds the log's lock, another save of it fails with the same
// code, with or without a log there; reads go on.
TEST_F(WinSaveTest, ASecondSaveWhileOneHoldsTheLockGivesIoError32) {
    for (const bool logThere : {false, true}) {
        SCOPED_TRACE(logThere);
        if (logThere) putBytes(log(), exampleFileBytes());
        {
            win::WinLogDisk disk;
            const auto logFolder = disk.openFolder(log());
            const auto lock = logFolder->lockLog();
            EXPECT_EQ(lock->logExists(), logThere);
            expectFileError([&] { writeFigFile(log(), secondLog(), 10, 10); }, 32, "I/O error 32");
            LogState read;
            readFigFile(log(), read, 1);
            EXPECT_EQ(read.EntryCount, logThere ? 1 : 0);
        }
        EXPECT_EQ(names().count("Tankrel.fig"), logThere ? 1u : 0u);
        writeFigFile(log(), secondLog(), 10, 10);
        EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
        ASSERT_TRUE(::DeleteFileW(longForm(log()).c_str()));
    }
}

// The lock between two copies of the program: another process holds it.
TEST_F(WinSaveTest, AnotherProcessHoldingTheLockGivesIoError32) {
    putBytes(log(), exampleFileBytes());
    const std::wstring tag =
        std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64());
    const HANDLE ready =
        ::CreateEventW(nullptr, TRUE, FALSE, (L"Local\\tankrel-ready-" + tag).c_str());
    const HANDLE release =
        ::CreateEventW(nullptr, TRUE, FALSE, (L"Local\\tankrel-release-" + tag).c_str());
    ASSERT_TRUE(ready && release);

    wchar_t program[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring command =
        L"\"" + std::wstring(program) + L"\" --gtest_filter=WinSaveChild.HoldsTheLockUntilReleased";
    ::SetEnvironmentVariableW(L"TANKREL_TEST_LOCK_LOG", wide(log()).c_str());
    ::SetEnvironmentVariableW(L"TANKREL_TEST_LOCK_TAG", tag.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &child));
    ::SetEnvironmentVariableW(L"TANKREL_TEST_LOCK_LOG", nullptr);
    ::SetEnvironmentVariableW(L"TANKREL_TEST_LOCK_TAG", nullptr);

    const HANDLE waitFor[] = {ready, child.hProcess};
    const DWORD woke = ::WaitForMultipleObjects(2, waitFor, FALSE, 30000);
    EXPECT_EQ(woke, WAIT_OBJECT_0) << "the other process did not take the lock";
    if (woke == WAIT_OBJECT_0) {
        expectFileError([&] { writeFigFile(log(), secondLog(), 10, 10); }, 32, "I/O error 32");
        EXPECT_EQ(fileBytes(log()), exampleFileBytes());
    }
    ::SetEvent(release);
    EXPECT_EQ(::WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(child.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(ready);
    ::CloseHandle(release);

    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
}

// The other process of the test above; skipped when run on its own.
TEST(WinSaveChild, HoldsTheLockUntilReleased) {
    const char* const logPath = std::getenv("TANKREL_TEST_LOCK_LOG");
    const char* const tag = std::getenv("TANKREL_TEST_LOCK_TAG");
    if (logPath == nullptr || tag == nullptr) GTEST_SKIP() << "run by AnotherProcessHoldingTheLock";
    win::WinLogDisk disk;
    const auto logFolder = disk.openFolder(logPath);
    const auto lock = logFolder->lockLog();
    const HANDLE ready =
        ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (L"Local\\tankrel-ready-" + wide(tag)).c_str());
    const HANDLE release =
        ::OpenEventW(SYNCHRONIZE, FALSE, (L"Local\\tankrel-release-" + wide(tag)).c_str());
    ASSERT_TRUE(ready && release);
    ::SetEvent(ready);
    EXPECT_EQ(::WaitForSingleObject(release, 30000), WAIT_OBJECT_0);
    ::CloseHandle(ready);
    ::CloseHandle(release);
}

TEST_F(WinSaveTest, AReadOnlyLogIsFileAccessDeniedUntilMadeWritable) {
    putBytes(log(), exampleFileBytes());
    ASSERT_TRUE(::SetFileAttributesW(longForm(log()).c_str(), FILE_ATTRIBUTE_READONLY));
    expectFileError([&] { writeFigFile(log(), secondLog(), 10, 10); }, 5, "File access denied");
    EXPECT_EQ(fileBytes(log()), exampleFileBytes());
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig"}));

    ASSERT_TRUE(::SetFileAttributesW(longForm(log()).c_str(), FILE_ATTRIBUTE_NORMAL));
    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
}

// The new log takes the old one's attributes, as ReplaceFileW would.
TEST_F(WinSaveTest, TheLogKeepsItsAttributes) {
    putBytes(log(), exampleFileBytes());
    ASSERT_TRUE(::SetFileAttributesW(longForm(log()).c_str(), FILE_ATTRIBUTE_HIDDEN));
    writeFigFile(log(), secondLog(), 10, 10);
    const DWORD attributes = ::GetFileAttributesW(longForm(log()).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
}

// The access list of the log goes over to the new log, as ReplaceFileW
// would carry it: here a protected list of its own (nothing inherited from
// the folder) with one entry for everyone and one for the owner.
TEST_F(WinSaveTest, TheLogKeepsItsAccessList) {
    putBytes(log(), exampleFileBytes());
    PSECURITY_DESCRIPTOR given = nullptr;
    // Protected (P); everyone may read (WD: FR), the owner anything (OW: FA).
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FR;;;WD)(A;;FA;;;OW)", SDDL_REVISION_1, &given, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(given, &present, &dacl, &defaulted));
    ASSERT_EQ(
        ::SetNamedSecurityInfoW(longForm(log()).data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr),
        DWORD{ERROR_SUCCESS});
    ::LocalFree(given);
    auto accessList = [&] {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        EXPECT_EQ(::GetNamedSecurityInfoW(longForm(log()).c_str(), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                          nullptr, &descriptor),
                  DWORD{ERROR_SUCCESS});
        wchar_t* text = nullptr;
        std::wstring result;
        if (descriptor &&
            ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
                descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
            result = text;
            ::LocalFree(text);
        }
        ::LocalFree(descriptor);
        return utf8(result);
    };
    const std::string before = accessList();
    if (before.find("D:P") == std::string::npos) {
        // Wine keeps no access list of a file: it shows one made from the
        // Unix permission bits. Only Windows itself can show this.
        GTEST_SKIP() << "this system kept no access list given to a file: " << before;
    }

    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
    EXPECT_EQ(accessList(), before);
}

TEST_F(WinSaveTest, FailedStepsCarryWindowsCodes) {
    // ERROR_PATH_NOT_FOUND: the log's folder is not there.
    expectFileError([&] { writeFigFile(file("missing\\Tankrel.fig"), exampleLog(), 10, 10); }, 3,
                    "Invalid filename");
    // ERROR_ACCESS_DENIED: a folder stands under the log's name.
    ASSERT_TRUE(::CreateDirectoryW(longForm(log()).c_str(), nullptr));
    expectFileError([&] { writeFigFile(log(), exampleLog(), 10, 10); }, 5, "File access denied");
    ASSERT_TRUE(::RemoveDirectoryW(longForm(log()).c_str()));
    // ERROR_SHARING_VIOLATION: a program that lets nobody else open it.
    putBytes(log(), exampleFileBytes());
    Held exclusive(log(), GENERIC_READ, 0);
    ASSERT_NE(exclusive.handle, INVALID_HANDLE_VALUE);
    LogState read;
    expectFileError([&] { readFigFile(log(), read, 1); }, 32, "I/O error 32");
}

TEST(WinFileErrorTest, WindowsCodesAreTakenAsTheyAre) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{2, "File not found"},     {3, "Invalid filename"}, {4, "Too many open files"},
                 {5, "File access denied"}, {32, "I/O error 32"},    {33, "I/O error 33"},
                 {100, "I/O error 100"},    {101, "I/O error 101"},  {106, "I/O error 106"},
                 {112, "I/O error 112"},    {1175, "I/O error 1175"}};
    for (const auto& c : cases) {
        const FileError e = FileError::fromSystemCode(c.code);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(std::string(e.what()), c.text);
    }
}

// Folders with any Unicode name, and paths beyond MAX_PATH.
TEST_F(WinSaveTest, UnicodeNamesAndLongPaths) {
    std::string deep = folder();
    const std::string part =
        "Fahrtenbuch \xC5\x81\xC3\xB3"
        "d\xC5\xBA \xE2\x98\x83 0123456789";
    while (deep.size() < 300) {
        deep += "\\" + part;
        ASSERT_TRUE(::CreateDirectoryW(longForm(deep).c_str(), nullptr)) << ::GetLastError();
    }
    const std::string path = deep + "\\Tankrel \xE2\x9B\xBD.fig";
    putBytes(path, "garbage");
    writeFigFile(path, secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(path), figFileContents(secondLog(), 10, 10));
    EXPECT_EQ(fileBytes(deep + "\\Tankrel \xE2\x9B\xBD.fig.damaged"), "garbage");
    LogState read;
    readFigFile(path, read, 1);
    EXPECT_EQ(read.EntryCount, 2);
    EXPECT_EQ(read.Odo2, 35456);
}

// A new file of a save that was killed goes at the next save; one that a
// save still running holds open stays.
TEST_F(WinSaveTest, LeftoversOfKilledSavesGoAndThoseOfRunningSavesStay) {
    putKnownLog(log(), exampleFileBytes());
    const std::string killed = tempFileName("Tankrel.fig", 999999, 1);
    const std::string running = tempFileName("Tankrel.fig", 999998, 1);
    putBytes(file(killed), "half a log");
    putBytes(file(running), "half a log");
    Held writing(file(running), GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(writing.handle, INVALID_HANDLE_VALUE);
    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig", running}));
}

// A save that wrote in place and was cut short left the old log as its
// backup: readers take the backup, and the next save puts it back first,
// then replaces it, and removes the backup.
TEST_F(WinSaveTest, ABackupOfASaveInPlaceIsReadAndSettled) {
    putBytes(log(), exampleFileBytes().substr(0, 200));
    putBytes(file(inPlaceBackupName("Tankrel.fig")), exampleFileBytes());
    LogState read;
    readFigFile(log(), read, 1);
    EXPECT_TRUE(test::sameLineValues(test::lineValues(read), test::lineValues(exampleLog())));

    writeFigFile(log(), secondLog(), 10, 10);
    EXPECT_EQ(fileBytes(log()), figFileContents(secondLog(), 10, 10));
    EXPECT_EQ(names(), (std::set<std::string>{"Tankrel.fig"}));
}

TEST(WinFigPathTest, BackslashesAndDriveColonsEndFolderNames) {
    const struct {
        const char* exe;
        const char* fig;
    } cases[] = {{"D:\\Tools\\Tankrel.exe", "D:\\Tools\\Tankrel.fig"},
                 {"D:\\a.b.exe", "D:\\a.b.fig"},
                 {"D:\\x.", "D:\\x.fig"},
                 {"D:\\rel.2\\prog", "D:\\rel.2\\prog.fig"},
                 {"D:/rel.2/prog", "D:/rel.2/prog.fig"},
                 {"D:prog", "D:prog.fig"},
                 {"\\\\server\\share.1\\Tankrel.exe", "\\\\server\\share.1\\Tankrel.fig"}};
    for (const auto& c : cases) EXPECT_EQ(FigPath(c.exe), c.fig) << c.exe;
}

}  // namespace
}  // namespace tankrel
