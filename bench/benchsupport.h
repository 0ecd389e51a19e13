// SPDX-License-Identifier: MIT
#pragma once
// What the benchmarks share: a scratch folder beside the benchmark program
// (where the program keeps its own log, so on the same disk), a LogWindow that
// keeps the log in a real file, sample logs, and the figures collected for
// the summary.

#include <map>
#include <string>

#include "engine/logbook.h"
#include "storage/filesystem.h"

namespace tankrel::bench {

// A fresh folder beside the benchmark program, or in `base`, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& base = "");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The engine's view of a window without the window: typed texts, no boxes
// (any box counts as a fault of the benchmark), the twelve field texts that
// UpdateDisplay forms, and readcfg/writecfg on a real log file through the
// given system calls.
class DiskLogWindow : public LogWindow {
public:
    DiskLogWindow(LogState& log, std::string path, FileSystem& fs);

    std::string fuel, cost, odometer;
    std::string texts[12];  // Edit1, Edit2, Edit9, then the nine results
    int boxes = 0;          // warnings and questions shown; 0 in a good run
    double day = 45123;

    std::string fieldText(InputField field) override;
    void setFieldText(InputField field, const std::string& text) override;
    void selectFieldText(InputField) override {}
    void warn(const std::string&) override { ++boxes; }
    bool askYesNo(const std::string&) override { return ++boxes, false; }
    bool askYesCancel(const std::string&) override { return ++boxes, false; }
    void beep() override {}
    void setButton3Caption(const std::string&) override {}
    void UpdateDisplay() override;
    void readcfg() override;
    void writecfg() override;
    double today() override { return day; }

private:
    LogState& m_log;
    std::string m_path;
    FileSystem& m_fs;
};

// The twelve field texts of the display for a log, '.' as decimal symbol.
void displayTexts(const LogState& s, std::string (&texts)[12]);

// Types one fill-up of a steady run: 300 miles more each time, volume and
// price alternating so that no entry is a duplicate and none looks skipped.
void typeFillUp(DiskLogWindow& w, long fillUp);

// A log after Setup and `fillUps` Enter clicks of that steady run.
LogState sampleLog(int fillUps);

// Median real time per iteration in nanoseconds, by benchmark name.
std::map<std::string, double>& figures();

}  // namespace tankrel::bench
