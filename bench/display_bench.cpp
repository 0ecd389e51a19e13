// SPDX-License-Identifier: MIT
// The refresh of the fields: the twelve texts GeneralNumberText(RoundToPlaces())
// on their own, and the main window's own UpdateDisplay on Qt's offscreen
// platform, alone and with the repaint it causes.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchsupport.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/qtdesktop.h"
#include "storage/figfile.h"
#include "ui/messageboxes.h"
#include "ui/tankrelu.h"

namespace tankrel::bench {
namespace {

void displayEquivalent(benchmark::State& state) {
    const LogState logs[2] = {sampleLog(20), sampleLog(21)};
    std::string texts[12];
    long i = 0;
    for (auto _ : state) {
        displayTexts(logs[i++ & 1], texts);
        benchmark::DoNotOptimize(texts);
    }
}

class FixedClock : public Clock {
public:
    double today() const override { return 45123 + 21 * 7; }
};

class NoBeep : public Beeper {
public:
    void beep() override {}
};

class NoUrl : public UrlOpener {
public:
    void open(const std::string&) override {}
};

// A box would wait for a click that never comes: the benchmark stops instead.
class NoBoxes : public MessageBoxes {
public:
    void warning(const QString& text) override { fail(text); }
    bool yesNo(const QString& text) override { return fail(text), false; }
    bool yesCancel(const QString& text) override { return fail(text), false; }
    void errorBox(const QString&, const QString& text) override { fail(text); }

private:
    [[noreturn]] static void fail(const QString& text) {
        std::fprintf(stderr, "unexpected message box: %s\n", text.toUtf8().constData());
        std::abort();
    }
};

// The real main window, shown, alternating between two logs so that every
// refresh changes the texts; with `paint` the events it posted (the repaint
// of the changed fields) are processed too.
void windowUpdateDisplay(benchmark::State& state, bool paint) {
    ScratchDir dir;
    const LogState logs[2] = {sampleLog(20), sampleLog(21)};
    const std::string path = dir.file("tankrel.fig");
    writeFigFile(path, logs[1], 10, 10);
    FixedClock clock;
    NoBeep beeper;
    NoUrl urls;
    QtDecimalSymbolSource decimal;
    NoBoxes boxes;
    const TankrelServices services{
        path, QStringLiteral("Tankrel_bench"), clock, beeper, urls, decimal, boxes};
    TTankrelF window(services);
    window.show();
    QApplication::processEvents();
    long i = 0;
    for (auto _ : state) {
        window.logState() = logs[i++ & 1];
        static_cast<LogWindow&>(window).UpdateDisplay();
        if (paint) QApplication::processEvents();
    }
    window.hide();
    QApplication::processEvents();
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("UpdateDisplay/equivalent_12_texts", displayEquivalent)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UpdateDisplay/TTankrelF_offscreen", windowUpdateDisplay, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UpdateDisplay/TTankrelF_offscreen+repaint", windowUpdateDisplay,
                                 true)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace tankrel::bench
