// SPDX-License-Identifier: MIT
// The log file's path: the executable's path with its extension replaced by
// ".fig", or ".fig" appended where the last component has no ".".

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "storage/figfile.h"

namespace tankrel {
namespace {

struct PathCase {
    const char* name;
    const char* executable;
    const char* fig;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.executable << '"'; }

class FigPathOf : public ::testing::TestWithParam<PathCase> {};

TEST_P(FigPathOf, ReplacesOrAppendsTheExtension) {
    EXPECT_EQ(FigPath(GetParam().executable), GetParam().fig);
}

INSTANTIATE_TEST_SUITE_P(
    Executables, FigPathOf,
    ::testing::Values(
        PathCase{"opt_t_Tankrel_exe", "/opt/t/Tankrel.exe", "/opt/t/Tankrel.fig"},
        PathCase{"opt_t_Tankrel", "/opt/t/Tankrel", "/opt/t/Tankrel.fig"},
        PathCase{"dot_in_the_folder", "/a/b.c/prog", "/a/b.c/prog.fig"},
        PathCase{"two_dots_in_the_name", "/a/b.c.exe", "/a/b.c.fig"},
        PathCase{"name_ending_in_a_dot", "/x.", "/x.fig"},
        PathCase{"no_folder", "prog", "prog.fig"},
        PathCase{"usr_local_bin_tankrel", "/usr/local/bin/tankrel", "/usr/local/bin/tankrel.fig"},
        PathCase{"hidden_folder", "/home/u/.apps/tankrel", "/home/u/.apps/tankrel.fig"},
        PathCase{"hidden_file", "/home/u/apps/.tankrel", "/home/u/apps/.fig"},
        // A backslash is an ordinary character of a Linux file name.
        PathCase{"backslashes_in_the_name", "/opt/we\\ird.d\\prog", "/opt/we\\ird.fig"},
        PathCase{"backslash_after_the_dot", "/opt/a.b\\c", "/opt/a.fig"},
        PathCase{"folder_only", "/dir.d/", "/dir.d/.fig"}, PathCase{"empty", "", ".fig"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tankrel
