// SPDX-License-Identifier: MIT
// Start-up of Tankrel.exe against a bare Win32 window with the same controls
// (barewindow.cpp), in one run, so that the ratio says what Tankrel adds
// whatever the machine or Wine costs. One start is the time from
// CreateProcessW until the program's window is visible and the program waits
// for input (WaitForInputIdle); the window is then closed with WM_CLOSE, as
// the close box does, and the program must end by itself.
//
//   startupbench.exe TANKREL_EXE BARE_EXE [STARTS]
//
// Tankrel runs from a copy in a fresh folder of its own, so it starts
// without a log and writes its log there when closed. Prints the figures
// and their ratios; ends with status 1 when a start fails.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct FoundWindow {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK findVisibleWindow(HWND hwnd, LPARAM data) {
    auto* found = reinterpret_cast<FoundWindow*>(data);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == found->processId && ::IsWindowVisible(hwnd) && !::GetWindow(hwnd, GW_OWNER)) {
        found->window = hwnd;
        return FALSE;
    }
    return TRUE;
}

double secondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Milliseconds to a visible, idle window; a negative value when the start failed.
double startOnce(const std::wstring& exe, const std::wstring& folder) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = L"\"" + exe + L"\"";
    LARGE_INTEGER start;
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &si, &pi)) {
        std::fprintf(stderr, "cannot start %ls: error %lu\n", exe.c_str(), ::GetLastError());
        return -1;
    }
    ::WaitForInputIdle(pi.hProcess, 30000);
    FoundWindow found{pi.dwProcessId, nullptr};
    while (secondsSince(start) < 30) {
        ::EnumWindows(findVisibleWindow, reinterpret_cast<LPARAM>(&found));
        if (found.window) break;
        ::Sleep(1);
    }
    const double ms = secondsSince(start) * 1000.0;
    bool ended = false;
    if (found.window) {
        ::PostMessageW(found.window, WM_CLOSE, 0, 0);
        ended = ::WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
    }
    if (!ended) {
        std::fprintf(stderr, "%ls: %s\n", exe.c_str(),
                     found.window ? "did not end after WM_CLOSE" : "showed no window");
        ::TerminateProcess(pi.hProcess, 1);
        ::WaitForSingleObject(pi.hProcess, 5000);
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return found.window && ended ? ms : -1;
}

struct Figures {
    double median, minimum;
};

Figures summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, ms.front()};
}

std::wstring freshFolder() {
    wchar_t base[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, base);
    std::wstring folder =
        std::wstring(base) + L"tankrel-startup-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startupbench TANKREL_EXE BARE_EXE [STARTS]\n");
        return 2;
    }
    const int starts = argc > 3 ? std::max(1, _wtoi(argv[3])) : 15;
    const std::wstring folder = freshFolder();
    const std::wstring tankrel = folder + L"\\Tankrel.exe";
    const std::wstring log = folder + L"\\Tankrel.fig";
    if (!::CopyFileW(argv[1], tankrel.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy %ls: error %lu\n", argv[1], ::GetLastError());
        return 1;
    }
    std::vector<double> tankrelMs, bareMs;
    bool failed = false;
    // Once each unmeasured, so that both find the system's files in its cache.
    ::DeleteFileW(log.c_str());
    failed |= startOnce(tankrel, folder) < 0;
    failed |= startOnce(argv[2], folder) < 0;
    // Taken in turns, so that a slower stretch of the machine hits both alike.
    for (int i = 0; i < starts && !failed; ++i) {
        ::DeleteFileW(log.c_str());
        const double t = startOnce(tankrel, folder);
        const double b = startOnce(argv[2], folder);
        failed = t < 0 || b < 0;
        tankrelMs.push_back(t);
        bareMs.push_back(b);
    }
    ::DeleteFileW(log.c_str());
    ::DeleteFileW(tankrel.c_str());
    ::RemoveDirectoryW(folder.c_str());
    if (failed) return 1;
    const Figures t = summary(tankrelMs), b = summary(bareMs);
    std::printf("Windows start-up to a visible, idle window (%d starts each, in turns)\n", starts);
    std::printf("  startup_win/tankrel_ms   median %8.1f   min %8.1f\n", t.median, t.minimum);
    std::printf("  startup_win/bare_ms      median %8.1f   min %8.1f\n", b.median, b.minimum);
    std::printf("  startup_win/ratio        median %8.2f   min %8.2f\n", t.median / b.median,
                t.minimum / b.minimum);
    return 0;
}
