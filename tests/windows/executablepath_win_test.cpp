// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/executablepath.h"
#include "platform/unicode_win.h"

namespace tankrel {
namespace {

// A copy of this program started with TANKREL_WRITE_EXE_PATH set writes what
// executablePath() returns into that file (UTF-8) and ends at once.
const bool childWritesItsPath = [] {
    // Runs during static initialisation, before main and GoogleTest start, so a copy started as
    // the child writes its report and exits without running any test. The buffer of 32768 wide
    // characters is the largest value an environment variable can hold; a return of 0 means the
    // variable is unset, and an ordinary run goes on to the tests.
    wchar_t out[32768];
    if (::GetEnvironmentVariableW(L"TANKREL_WRITE_EXE_PATH", out, 32768) == 0) return false;
    const std::string path = executablePath();
    if (FILE* f = ::_wfopen(out, L"wb")) {
        std::fwrite(path.data(), 1, path.size(), f);
        std::fclose(f);
    }
    ::ExitProcess(0);
}();

// With a null module handle GetModuleFileNameW names the running program; n counts the characters
// written without the terminator, so the resize trims the buffer to the path.
std::wstring ownPathWide() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), 32768);
    buffer.resize(n);
    return buffer;
}

// A folder of its own under the temporary folder, removed with what it holds.
class TempFolder {
public:
    // The process id in the folder name keeps two test runs running at once from sharing a folder.
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        ::GetTempPathW(MAX_PATH + 1, base);
        m_path =
            std::wstring(base) + L"tankrel-exepath-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~TempFolder() { removeTree(L"\\\\?\\" + m_path); }
    const std::wstring& path() const { return m_path; }

private:
    // Empties each folder before removing it, because RemoveDirectoryW removes only an empty
    // folder; skipping "." and ".." keeps the recursion from looping.
    static void removeTree(const std::wstring& dir) {
        WIN32_FIND_DATAW data;
        HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = dir + L"\\" + name;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(full);
                else
                    ::DeleteFileW(full.c_str());
            } while (::FindNextFileW(h, &data));
            ::FindClose(h);
        }
        ::RemoveDirectoryW(dir.c_str());
    }
    std::wstring m_path;
};

// Copies this program to `exe` (a full path, made of folders that may not
// exist yet), starts the copy and returns what its executablePath() said.
std::string pathReportedByCopyAt(const std::wstring& folder, const std::wstring& exe,
                                 const std::wstring& report) {
    // The search starts at 7 to pass "\\?\C:\": for "\\?\C:\T\sub" it first stops at index 8 and
    // creates "\\?\C:\T", then each deeper parent in turn. CreateDirectoryW failing on a folder
    // that already exists is ignored.
    const std::wstring longFolder = L"\\\\?\\" + folder;
    for (size_t i = longFolder.find(L'\\', 7); i != std::wstring::npos;
         i = longFolder.find(L'\\', i + 1))
        ::CreateDirectoryW(longFolder.substr(0, i).c_str(), nullptr);
    ::CreateDirectoryW(longFolder.c_str(), nullptr);
    const std::wstring target = longFolder + L"\\" + exe;
    // FALSE lets the copy overwrite an existing file of the same name.
    EXPECT_TRUE(::CopyFileW((L"\\\\?\\" + ownPathWide()).c_str(), target.c_str(), FALSE))
        << ::GetLastError();
    ::SetEnvironmentVariableW(L"TANKREL_WRITE_EXE_PATH", report.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Quoted because the name holds spaces; a std::wstring is used because CreateProcessW may
    // write into its command-line buffer.
    std::wstring commandLine = L"\"" + folder + L"\\" + exe + L"\"";
    // A null environment gives the child this process's, which holds the variable just set;
    // clearing it afterwards keeps it out of anything started later.
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(L"TANKREL_WRITE_EXE_PATH", nullptr);
    EXPECT_TRUE(started) << "CreateProcessW failed: " << ::GetLastError();
    if (!started) return {};
    // An empty report means the child wrote nothing or the file could not be opened.
    EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::string text;
    if (FILE* f = ::_wfopen(report.c_str(), L"rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

TEST(ExecutablePathOnWindows, IsTheFullPathOfThisProgram) {
    const std::string path = executablePath();
    EXPECT_EQ(path, toUtf8(ownPathWide()));
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    // 23 is the length of "\platform_win_tests.exe", so the path must end with this test program's
    // name.
    EXPECT_EQ(path.substr(path.size() - 23), "\\platform_win_tests.exe") << path;
}

TEST(ExecutablePathOnWindows, NameOutsideTheCodePageComesBackInUtf8) {
    TempFolder temp;
    // e with acute, two CJK ideographs and a car (outside the BMP).
    const std::wstring name = L"Tankrel \u00e9 \u6f22\u5b57 \U0001F697.exe";
    const std::string reported =
        pathReportedByCopyAt(temp.path() + L"\\sub", name, temp.path() + L"\\report.txt");
    EXPECT_EQ(reported, toUtf8(temp.path() + L"\\sub\\" + name));
    // The expected name's UTF-8 bytes are spelled out so the check does not rest on toUtf8 alone.
    EXPECT_NE(reported.find("Tankrel \xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x9A\x97.exe"),
              std::string::npos)
        << reported;
}

}  // namespace
}  // namespace tankrel
