// SPDX-License-Identifier: MIT
// `make bench`: the start-up comparison, then every benchmark, then a summary
// that sets the figures side by side against the goals:
//   TextToExtended no slower than strtold;
//   an Enter click well under a millisecond before the final fsync (taken
//   as under 250 us from the click to where the final fsync begins);
//   start-up to the first shown window within 1.15 x the bare window's,
//   peak memory within 1.1 x; the closing save is set against its floor,
//   one durable replace of the log in the same folder.
// The window benchmarks use Qt's offscreen platform unless QT_QPA_PLATFORM
// names another.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/startup.h"

namespace tankrel::bench {
namespace {

// Shows the runs as usual and keeps each benchmark's real time per iteration,
// the median of the repetitions where there are several.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                // By the registered name, without "/iterations:300" and the like.
                const std::string& name = run.run_name.function_name;
                const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                figures()[name] = run.GetAdjustedRealTime() * toNs;
                figures()[name + "#cpu"] = run.GetAdjustedCPUTime() * toNs;
                const auto clickCpu = run.counters.find("click_cpu_us");
                if (clickCpu != run.counters.end())
                    figures()[name + "#cpu"] = clickCpu->second * 1e3;
            }
        }
    }
};

double figure(const std::string& name) {
    const auto found = figures().find(name);
    return found == figures().end() ? -1 : found->second;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

void printSummary() {
    std::printf("\n==== Summary (median real time) ====\n");

    if (figure("TextToExtended/mix") > 0) {
        std::printf("\nTextToExtended against glibc strtold, ns per text (goal: no slower)\n");
        std::printf("%-12s %16s %12s %8s  %s\n", "texts", "TextToExtended", "strtold", "ratio", "");
        bool allFaster = true;
        for (const char* c : {"18.72", "35123", "19_digits", "file_line", "exponent", "mix"}) {
            const double ours = figure(std::string("TextToExtended/") + c);
            const double glibc = figure(std::string("strtold/") + c);
            if (ours < 0 || glibc < 0) continue;
            const bool met = ours <= glibc;
            allFaster = allFaster && met;
            std::printf("%-12s %16.1f %12.1f %8.2f  %s\n", c, ours, glibc, ours / glibc,
                        verdict(met));
        }
        std::printf("-> goal %s\n", verdict(allFaster));
    }

    const double line = figure("formatNumberLine/mix");
    const double le = figure("snprintf_%.17Le/mix");
    if (line > 0 && le > 0) {
        std::printf(
            "\nNumber line of the log file, ns per 8 values: formatNumberLine %.1f, "
            "snprintf(\"%%.17Le\") %.1f, ratio %.2f\n",
            line, le, line / le);
    }

    const char* const clicks[][2] = {
        {"EnterClick/to_final_fsync/no_fsync", "to the final fsync, no fsync"},
        {"EnterClick/to_final_fsync", "to the final fsync"},
        {"EnterClick/whole/no_fsync", "whole click, no fsync"},
        {"EnterClick/whole", "whole click"},
        {"EnterClick/whole/no_fsync/back_to_back", "whole, no fsync, back to back"},
        {"EnterClick/tmpfs", "whole, log on a tmpfs"},
    };
    if (figure(clicks[0][0]) > 0) {
        std::printf(
            "\nOne Enter click without a window (read, check, compute, 12 texts, write), "
            "us\n%-34s %10s %18s\n",
            "", "real", "CPU (whole click)");
        for (const auto& [name, label] : clicks) {
            if (figure(name) < 0) continue;
            std::printf("  %-32s %10.1f %18.1f\n", label, figure(name) / 1e3,
                        figure(std::string(name) + "#cpu") / 1e3);
        }
        // "Well under a millisecond": a quarter of one at most, from the click
        // to where the final fsync begins, with no flush to disk waited for.
        std::printf("-> goal (click to the final fsync, no fsync waited for, under 250 us) %s\n",
                    verdict(figure(clicks[0][0]) < 250e3));
        std::printf("   (the same with the new file's own fsync waited for, under 1 ms: %s)\n",
                    verdict(figure(clicks[1][0]) < 1e6));
    }

    const double texts = figure("UpdateDisplay/equivalent_12_texts");
    const double window = figure("UpdateDisplay/TTankrelF_offscreen");
    const double repaint = figure("UpdateDisplay/TTankrelF_offscreen+repaint");
    if (texts > 0 && window > 0 && repaint > 0) {
        std::printf(
            "\nUpdateDisplay, us: the 12 texts %.2f; TTankrelF::UpdateDisplay offscreen "
            "%.2f; with its repaint %.2f\n",
            texts / 1e3, window / 1e3, repaint / 1e3);
    }

    const double shownMs = figure("startup/tankrel_shown_ms");
    const double bareShownMs = figure("startup/bare_shown_ms");
    const double tankrelRss = figure("startup/tankrel_rss_kib");
    const double bareRss = figure("startup/bare_rss_kib");
    if (shownMs > 0 && bareShownMs > 0) {
        std::printf(
            "\nStart-up to the first shown window (median): Tankrel %.2f ms, bare window "
            "%.2f ms, ratio %.3f -> goal (<= 1.15) %s\n",
            shownMs, bareShownMs, shownMs / bareShownMs, verdict(shownMs / bareShownMs <= 1.15));
        std::printf("  fastest runs %.2f / %.2f ms, ratio %.3f\n",
                    figure("startup/tankrel_shown_min_ms"), figure("startup/bare_shown_min_ms"),
                    figure("startup/tankrel_shown_min_ms") / figure("startup/bare_shown_min_ms"));
        const double closeMs = figure("startup/tankrel_close_ms");
        const double floorMs = figure("startup/floor_ms");
        std::printf(
            "Closing save (median): Tankrel's close %.3f ms (the bare window's close %.3f ms) "
            "against one durable replace %.3f ms, ratio %.2f\n",
            closeMs, figure("startup/bare_close_ms"), floorMs, closeMs / floorMs);
        std::printf(
            "Whole process, fork to exit (median): %.2f / %.2f ms, ratio %.3f; CPU time "
            "%.2f / %.2f ms, ratio %.3f\n",
            figure("startup/tankrel_ms"), figure("startup/bare_ms"),
            figure("startup/tankrel_ms") / figure("startup/bare_ms"),
            figure("startup/tankrel_cpu_ms"), figure("startup/bare_cpu_ms"),
            figure("startup/tankrel_cpu_ms") / figure("startup/bare_cpu_ms"));
        std::printf(
            "Peak memory: Tankrel %.0f KiB, bare window %.0f KiB, ratio %.3f -> goal "
            "(<= 1.10) %s\n",
            tankrelRss, bareRss, tankrelRss / bareRss, verdict(tankrelRss / bareRss <= 1.10));
    }
}

}  // namespace
}  // namespace tankrel::bench

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // QApplication takes the user's locale for the C library; strtold has to
    // read "." as the program does.
    std::setlocale(LC_NUMERIC, "C");

    // Five repetitions of each benchmark unless told otherwise; the median counts.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregatesOnly = "--benchmark_display_aggregates_only=true";
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i) {
        repetitionsGiven =
            repetitionsGiven || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    }
    if (!repetitionsGiven) {
        args.push_back(repetitions.data());
        args.push_back(aggregatesOnly.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    // Start-up first, before the benchmarks below have queued writes on the disk.
    if (!tankrel::bench::compareStartUp(40)) return 1;

    tankrel::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    tankrel::bench::printSummary();
    return 0;
}
