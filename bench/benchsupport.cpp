// SPDX-License-Identifier: MIT
#include "bench/benchsupport.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "display/displaytable.h"
#include "platform/executablepath.h"
#include "storage/figfile.h"

namespace tankrel::bench {

// With an empty base the folder is the benchmark program's own. mkdtemp replaces the trailing
// XXXXXX with a unique name and creates the folder in place, and a failure throws.
ScratchDir::ScratchDir(const std::string& base) {
    const std::filesystem::path folder = base.empty()
                                             ? std::filesystem::path(executablePath()).parent_path()
                                             : std::filesystem::path(base);
    std::string pattern = (folder / "tankrel-scratch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

// The error_code overload keeps the destructor from throwing; anything left behind is ignored.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

DiskLogWindow::DiskLogWindow(LogState& log, std::string path, FileSystem& fs)
    : m_log(log), m_path(std::move(path)), m_fs(fs) {}

std::string DiskLogWindow::fieldText(InputField field) {
    switch (field) {
        case InputField::Fuel:
            return fuel;
        case InputField::Cost:
            return cost;
        case InputField::Odometer:
            return odometer;
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

void DiskLogWindow::setFieldText(InputField field, const std::string& text) {
    switch (field) {
        case InputField::Fuel:
            fuel = text;
            break;
        case InputField::Cost:
            cost = text;
            break;
        case InputField::Odometer:
            odometer = text;
            break;
    }
}

void DiskLogWindow::UpdateDisplay() { displayTexts(m_log, texts); }

void DiskLogWindow::readcfg() { readFigFile(m_path, m_log, day, m_fs); }

// The window position is always written as 10, 10.
void DiskLogWindow::writecfg() { writeFigFile(m_path, m_log, 10, 10, m_fs); }

void displayTexts(const LogState& s, std::string (&texts)[12]) {
    forEachDisplayText(s, '.',
                       [&texts](std::size_t row, const std::string& text) { texts[row] = text; });
}

// Fill-up 0 types 10.50 gallons, 38.20 dollars and odometer 35123 + 300 × 1 = 35423; fill-up 1
// types 10.25, 37.90 and 35723.
void typeFillUp(DiskLogWindow& w, long fillUp) {
    const bool odd = fillUp % 2 != 0;
    w.fuel = odd ? "10.25" : "10.50";
    w.cost = odd ? "37.90" : "38.20";
    w.odometer = std::to_string(35123 + 300 * (fillUp + 1));
}

// The first call, with only the odometer typed, is the Setup, and each later one comes a week on.
// The scratch file goes with dir, while the returned log is a value.
LogState sampleLog(int fillUps) {
    ScratchDir dir;
    LogState log;
    DiskLogWindow w(log, dir.file("sample.fig"), posixFileSystem());
    w.odometer = "35123";
    setupOrEnter(log, w);  // Setup
    for (int i = 0; i < fillUps; ++i) {
        w.day += 7;
        typeFillUp(w, i);
        setupOrEnter(log, w);
    }
    // Setup counts as an entry, so 3 fill-ups must give EntryCount 4, and any warning or question
    // shown counts as a failure.
    if (w.boxes != 0 || log.EntryCount != fillUps + 1) {
        throw std::logic_error("the sample fill-ups were not all accepted");
    }
    return log;
}

// A function-local static, created on first use and shared by every caller.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> collected;
    return collected;
}

}  // namespace tankrel::bench
