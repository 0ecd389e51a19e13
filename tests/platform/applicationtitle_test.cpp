// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/executablepath.h"

namespace tankrel {
namespace {

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, FileNameCutAtFirstDotRestLowerCase) {
    EXPECT_EQ(applicationTitle(GetParam().path), GetParam().title);
}

const TitleCase kTitleCases[] = {
    {"lower_case", "/usr/bin/tankrel", "tankrel"},
    {"upper_case_with_extension", "/opt/TANKREL.EXE", "Tankrel"},
    {"two_dots", "/home/u/TankRel.Old.bin", "Tankrel"},
    {"dot_in_the_folder", "/rel.2/prog", "prog"},  // does not cut
    {"one_letter", "/x/T", "T"},
    {"no_folder", "TANKREL", "Tankrel"},
    {"hidden_file", "/x/.hidden", ""},  // cut at its first character
    {"folder_only", "/x/dir/", ""},
    // Letters beyond ASCII, the first one kept as it is.
    {"latin_first_letter", "/opt/ÉCOLE.bin", "École"},
    {"latin_letter_lowered", "/opt/TANKRÉL", "Tankrél"},
    {"latin_extended", "/opt/ŁÓDŹ", "Łódź"},
    {"greek", "/opt/ΔΕΛΤΑ", "Δελτα"},
    {"cyrillic", "/opt/БЕНЗИН", "Бензин"},
    {"cyrillic_io", "/opt/ЁЖ", "Ёж"},
    {"y_with_diaeresis", "/opt/AŸ", "Aÿ"},
    {"capital_i_with_dot", "/opt/AİB", "Aib"},
    {"greek_with_tonos", "/opt/ΑΆΈΏ", "Αάέώ"},
    {"kra_has_no_capital", "/opt/Aĸ", "Aĸ"},
    {"multiplication_sign", "/opt/A×B", "A×b"},  // no letter
    {"cjk", "/opt/AB汽車", "Ab汽車"},
    // Bytes that are not UTF-8 stay; the letters around them are lowered.
    {"byte_that_is_not_utf8",
     "/opt/AB\xFF"
     "CD",
     "Ab\xFF"
     "cd"},
    {"cut_utf8_sequence", "/opt/A\xC3", "A\xC3"},
#ifdef _WIN32
    {"windows_path", "C:\\Program Files\\Tankrel\\TANKREL.EXE", "Tankrel"},
#else
    {"backslash_is_part_of_the_name", "/opt/A\\B", "A\\b"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitleTest, ::testing::ValuesIn(kTitleCases),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                             return std::string(info.param.name);
                         });

// The title the running program gets: this test program's own.
TEST(ApplicationTitle, OfThisProgram) {
    EXPECT_EQ(applicationTitle(executablePath()), "platform_tests");
}

}  // namespace
}  // namespace tankrel
