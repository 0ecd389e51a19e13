// SPDX-License-Identifier: MIT
// The program's text-to-number rule against glibc's strtold on the same
// texts, and the log file's number line against snprintf("%.17Le").

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/texttoextended.h"
#include "storage/figformat.h"

namespace tankrel::bench {
namespace {

// A named group of texts: each benchmark iteration parses every text in the group once, so the
// group's name labels both the TextToExtended and the strtold run over the same inputs.
struct TextCase {
    const char* name;
    std::vector<std::string> texts;
};

// Typed volumes and readings, long digit runs, and texts with exponents
// (the log file's own form among them).
const std::vector<TextCase>& textCases() {
    // Built once, on the first call, and handed out by reference; the registration loop below
    // walks it to make one pair of benchmarks per case.
    static const std::vector<TextCase> cases = {
        {"18.72", {"18.72"}},
        {"35123", {"35123"}},
        {"19_digits", {"1234567890123456789", "9.876543210987654321"}},
        {"file_line", {"1.87200000000000E+0001", "-3.33333333333333E-0001"}},
        {"exponent", {"6.02214076E23", "1.5E-300", "2.5e+4000"}},
        {"mix",
         {"18.72", "35123", "1234567890123456789", "9.876543210987654321", "1.87200000000000E+0001",
          "-3.33333333333333E-0001", "6.02214076E23", "1.5E-300", "2.5e+4000", "0.001"}},
    };
    return cases;
}

void textToExtended(benchmark::State& state, const TextCase& c) {
    for (auto _ : state) {
        for (const std::string& text : c.texts) {
            TextNumber number = TextToExtended(text);
            // Keeps each parse result alive so the compiler cannot drop the call whose time is
            // measured.
            benchmark::DoNotOptimize(number);
        }
    }
    // Items are texts, not iterations: "mix" holds 10 texts, so 1000 iterations report 10000
    // items, and rates compare per text across groups and against strtold.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.texts.size()));
}

void strtoldGlibc(benchmark::State& state, const TextCase& c) {
    for (auto _ : state) {
        for (const std::string& text : c.texts) {
            char* end = nullptr;
            // The end pointer is kept as well as the value, so both outputs of strtold count as
            // used.
            long double value = std::strtold(text.c_str(), &end);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(end);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.texts.size()));
}

// Both numberLine and snprintfLe format these same eight values each iteration, so their item
// rates compare directly.
const std::vector<long double> kLineValues = {
    18.72L,  35123.0L, 1.0L / 3.0L, -0.5L, 0.001L, 12.3456789012345678L, 9.999999999999999L,
    45123.0L};

void numberLine(benchmark::State& state) {
    for (auto _ : state) {
        for (long double v : kLineValues) {
            std::string line = formatNumberLine(v);
            benchmark::DoNotOptimize(line);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLineValues.size()));
}

void snprintfLe(benchmark::State& state) {
    // Room for the longest "%.17Le" text: sign, one digit, point, 17 digits and an exponent up to
    // "e+4932" make 26 characters plus the terminator.
    char line[64];
    for (auto _ : state) {
        for (long double v : kLineValues) {
            const int n = std::snprintf(line, sizeof line, "%.17Le", v);
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(line);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLineValues.size()));
}

// The lambda runs during static initialisation, before main, so every benchmark here is registered
// without any call from the benchmark's main.
const bool kRegistered = [] {
    for (const TextCase& c : textCases()) {
        benchmark::RegisterBenchmark((std::string("TextToExtended/") + c.name).c_str(),
                                     textToExtended, c);
        benchmark::RegisterBenchmark((std::string("strtold/") + c.name).c_str(), strtoldGlibc, c);
    }
    benchmark::RegisterBenchmark("formatNumberLine/mix", numberLine);
    benchmark::RegisterBenchmark("snprintf_%.17Le/mix", snprintfLe);
    return true;
}();

}  // namespace
}  // namespace tankrel::bench
