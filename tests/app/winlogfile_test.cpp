// SPDX-License-Identifier: MIT
// The log file beside Tankrel.exe as the Windows program reads and writes it:
// its name, a first start without it, a save read back whole, a log that
// ends early and a damaged line, under Wine in a folder of the test's own.

#include "app/winlogfile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/logstate.h"
#include "platform/unicode_win.h"

namespace tankrel::test {
namespace {

// Each test gets a new folder under the temporary path, with a program path inside it and the log
// path beside it; the program file itself is never created there.
class WinLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        // The process id and tick count keep the name apart between runs and between test
        // processes at once; if the folder already exists, CreateDirectoryW fails and the test
        // stops.
        m_folder = std::wstring(temp) + L"tankrel-logfile-" +
                   std::to_wstring(::GetCurrentProcessId()) + L"-" +
                   std::to_wstring(::GetTickCount64());
        ASSERT_TRUE(::CreateDirectoryW(m_folder.c_str(), nullptr));
        m_exe = toUtf8(m_folder) + "\\Tankrel.exe";
        m_log = m_folder + L"\\Tankrel.fig";
    }
    void TearDown() override {
        // Only files are deleted, so RemoveDirectoryW succeeds only if no test left a subfolder
        // behind.
        for (const std::wstring& name : namesInFolder()) {
            ::DeleteFileW((m_folder + L"\\" + name).c_str());
        }
        ::RemoveDirectoryW(m_folder.c_str());
    }
    // The names in the test's folder, sorted.
    std::vector<std::wstring> namesInFolder() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((m_folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            // FindFirstFileW also lists "." and ".."; they are dropped so that checks see only
            // real entries.
            if (name != L"." && name != L"..") names.push_back(name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        // Sorted so that comparing with an expected vector does not depend on the order in which
        // the file system lists names.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string readLog() const {
        std::ifstream in(toUtf8(m_log), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeLog(const std::string& bytes) const {
        std::ofstream out(toUtf8(m_log), std::ios::binary);
        out << bytes;
    }
    std::wstring m_folder;
    std::string m_exe;
    std::wstring m_log;
};

TEST_F(WinLogFileTest, NoLogGivesTheEmptyLogAndCreatesNothing) {
    auto file = makeFigLogFile(m_exe);
    LogState s;
    // A nonzero count before the read shows that read resets the state rather than leaving it as
    // it was.
    s.EntryCount = 7;
    file->read(s, 45123);
    EXPECT_EQ(s.EntryCount, 0);
    EXPECT_EQ(s.StartDate, 45123);
    // Reading without a log must not create one.
    EXPECT_EQ(::GetFileAttributesW(m_log.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WinLogFileTest, ASaveIsTheLogBesideTheProgramAndReadsBack) {
    auto file = makeFigLogFile(m_exe);
    LogState s;
    SetEmptyLog(s, 45123);
    s.EntryCount = 2;
    s.StartOdo = 1000;
    s.Odo2 = 1300;
    s.Fuel1 = 10;
    s.TotalCost = 30.5L;
    file->write(s, 120, -340);
    const std::string text = readLog();
    // Top and left come first, then the entry count, each ending in CRLF: "120\r\n" (5) +
    // "-340\r\n" (6) + "2\r\n" (3) gives the 14 characters.
    EXPECT_EQ(text.substr(0, 14), "120\r\n-340\r\n2\r\n");
    // 28 line ends, one for each line of a full log.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 28);
    EXPECT_EQ(namesInFolder(), std::vector<std::wstring>{L"Tankrel.fig"})
        << "no temporary file is left";
    LogState back;
    file->read(back, 1);
    EXPECT_EQ(back.SavedTop, 120);
    EXPECT_EQ(back.SavedLeft, -340);
    EXPECT_EQ(back.EntryCount, 2);
    EXPECT_EQ(back.StartOdo, 1000);
    EXPECT_EQ(back.Odo2, 1300);
    EXPECT_EQ(back.TotalCost, 30.5L);
    EXPECT_EQ(back.StartDate, 45123);

    // A second save replaces the first.
    s.EntryCount = 3;
    // The new top, left and count lead the file: "1\r\n2\r\n3\r\n" is the 9 characters checked
    // next.
    file->write(s, 1, 2);
    EXPECT_EQ(readLog().substr(0, 9), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(namesInFolder(), std::vector<std::wstring>{L"Tankrel.fig"})
        << "the log this program wrote is replaced without a kept copy";
}

// A log that ends before its 28th line reads without an error: the lines it
// has are taken, every line after its end reads as 0.
TEST_F(WinLogFileTest, ALogThatEndsEarlyReadsTheRestAsZero) {
    // Only four lines: top, left, entry count and start date.
    writeLog("120\r\n-340\r\n1\r\n45000\r\n");
    auto file = makeFigLogFile(m_exe);
    LogState s;
    SetEmptyLog(s, 45123);
    // Nonzero values set before the read let the later checks show that the missing lines
    // overwrite them with 0.
    s.FillDate2 = 45100;
    s.Fuel1 = 12.5L;
    s.Odo2 = 1300;
    s.EstCostPerYear = 999;
    EXPECT_NO_THROW(file->read(s, 45123));
    EXPECT_EQ(s.SavedTop, 120);
    EXPECT_EQ(s.SavedLeft, -340);
    EXPECT_EQ(s.EntryCount, 1);
    EXPECT_EQ(s.StartDate, 45000);
    // StartDate is skipped because the fourth line gave it 45000.
    for (double LogState::*date : kDateSlots) {
        if (date != &LogState::StartDate) EXPECT_EQ(s.*date, 0.0);
    }
    for (Extended LogState::*number : kNumberSlots) EXPECT_EQ(s.*number, 0.0L);
}

TEST_F(WinLogFileTest, ADamagedLineIsInvalidNumericInput) {
    // The third line is the entry count, and "abc" is not a number.
    writeLog("10\r\n10\r\nabc\r\n");
    auto file = makeFigLogFile(m_exe);
    LogState s;
    try {
        file->read(s, 45123);
        FAIL() << "a damaged log was read";
    } catch (const std::exception& error) {
        // The exception's message text is compared exactly.
        EXPECT_STREQ(error.what(), "Invalid numeric input");
    }
}

}  // namespace
}  // namespace tankrel::test
