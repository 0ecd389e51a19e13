// SPDX-License-Identifier: MIT
// Replays fuzzing corpora without libFuzzer: every file of the given folders
// (or the given files) goes through the same check as in the fuzzer.
//
//   fuzz_replay <target> <folder or file>...
//
// Fails when a property fails, when a path cannot be read, or when the folders
// hold no input at all (an empty corpus proves nothing).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzzchecks.h"

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...\ntargets:", argv[0]);
        for (const auto& target : tankrel::fuzz::kTargets) std::fprintf(stderr, " %s", target.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const auto* target = std::find_if(
        std::begin(tankrel::fuzz::kTargets), std::end(tankrel::fuzz::kTargets),
        [&](const tankrel::fuzz::Target& t) { return std::strcmp(t.name, argv[1]) == 0; });
    if (target == std::end(tankrel::fuzz::kTargets)) {
        std::fprintf(stderr, "unknown target %s\n", argv[1]);
        return 2;
    }

    std::vector<fs::path> inputs;
    int errors = 0;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        const fs::path path(argv[i]);
        if (fs::is_directory(path, error)) {
            for (const auto& entry : fs::directory_iterator(path, error)) {
                if (entry.is_regular_file()) inputs.push_back(entry.path());
            }
        } else if (fs::is_regular_file(path, error)) {
            inputs.push_back(path);
        } else {
            error = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
        }
        if (error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            ++errors;
        }
    }
    std::sort(inputs.begin(), inputs.end());

    int failures = 0;
    std::string bytes;
    for (const fs::path& input : inputs) {
        // Named first, so that a crash report follows the name of its input.
        std::fprintf(stderr, "%s\n", input.c_str());
        if (!readFile(input, bytes)) {
            std::fprintf(stderr, "  cannot read the file\n");
            ++errors;
            continue;
        }
        const std::string failure =
            target->check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!failure.empty()) {
            std::fprintf(stderr, "  FAILED: %s\n", failure.c_str());
            ++failures;
        }
    }

    std::printf("%s: %zu inputs, %d failed, %d unreadable paths\n", target->name, inputs.size(),
                failures, errors);
    if (inputs.empty()) std::printf("no inputs found\n");
    return failures == 0 && errors == 0 && !inputs.empty() ? 0 : 1;
}
