// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/executablepath.h"

namespace tankrel {
namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.path; }

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, FileNameCutAtFirstDotRestLowerCase) {
    EXPECT_EQ(applicationTitle(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitleTest,
                         ::testing::Values(
                             TitleCase{"/usr/bin/tankrel", "tankrel"},
                             TitleCase{"/opt/TANKREL.EXE", "Tankrel"},
                             TitleCase{"/home/u/TankRel.Old.bin", "Tankrel"},
                             TitleCase{"/rel.2/prog", "prog"},  // a dot in the folder does not cut
                             TitleCase{"/x/T", "T"}, TitleCase{"TANKREL", "Tankrel"},
                             TitleCase{"/x/.hidden", ""},  // cut at its first character
                             TitleCase{"/x/dir/", ""},
                             // Letters beyond ASCII, the first one kept as it is.
                             TitleCase{"/opt/ÉCOLE.bin", "École"},
                             TitleCase{"/opt/TANKRÉL", "Tankrél"}, TitleCase{"/opt/ŁÓDŹ", "Łódź"},
                             TitleCase{"/opt/ΔΕΛΤΑ", "Δελτα"}, TitleCase{"/opt/БЕНЗИН", "Бензин"},
                             TitleCase{"/opt/ЁЖ", "Ёж"},
                             TitleCase{"/opt/A×B", "A×b"},  // × is no letter
                             TitleCase{"/opt/AB汽車", "Ab汽車"},
                             // Bytes that are not UTF-8 stay; the letters around them are lowered.
                             TitleCase{"/opt/AB\xFF"
                                       "CD",
                                       "Ab\xFF"
                                       "cd"},
                             TitleCase{"/opt/A\xC3", "A\xC3"},
#ifdef _WIN32
                             TitleCase { "C:\\Program Files\\Tankrel\\TANKREL.EXE", "Tankrel" }
#else
                             // A backslash is part of a file name here.
                             TitleCase{"/opt/A\\B", "A\\b"}
#endif
                             ));

// The title the running program gets: this test program's own.
TEST(ApplicationTitle, OfThisProgram) {
    EXPECT_EQ(applicationTitle(executablePath()), "platform_tests");
}

}  // namespace
}  // namespace tankrel
