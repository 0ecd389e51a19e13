// SPDX-License-Identifier: MIT
#include "storage/fileerror.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tankrel {
namespace {

// Checks how FileError turns a numeric code into message text, and how it maps errno values onto
// those codes. A table of code and text pairs drives the static text lookup, the constructor,
// code() and what(). Codes 2, 3, 4, 5, 100, 101 and 106 are expected to read as named messages,
// and any other number, including 0 and negatives, as "I/O error n". A parameterised suite feeds
// errno values through the three errno functions. There, an errno that lands on a named code by
// coincidence still yields the generic text.
struct CodeText {
    int code;
    const char* text;
};

// The static lookup and a constructed error are checked against the same text, so the two paths
// cannot drift apart; for example, 28 has no name here and reads "I/O error 28".
TEST(FileErrorText, EachCodeHasItsText) {
    const CodeText cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
        {28, "I/O error 28"},
        {0, "I/O error 0"},
        {1, "I/O error 1"},
        {-1, "I/O error -1"},
        {107, "I/O error 107"},
    };
    for (const CodeText& c : cases) {
        // One loop covers every case, so the trace tags any failure with the code that caused it.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FileError::textFor(c.code), c.text);
        const FileError error(c.code);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_STREQ(error.what(), c.text);
    }
}

TEST(FileErrorText, IsAnErrorOfTheProgram) {
    try {
        // Catching through the base Error reference shows that what() still returns the derived
        // message.
        throw FileError(kInvalidNumericInput);
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid numeric input");
    }
}

struct ErrnoCase {
    const char* name;
    int err;
    int code;
    const char* text;
};

// Lets gtest print a failing parameter as its errno symbol instead of dumping the struct's bytes.
void PrintTo(const ErrnoCase& c, std::ostream* os) { *os << c.name; }

class FileErrorFromErrno : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(FileErrorFromErrno, MapsToCodeAndText) {
    const ErrnoCase& c = GetParam();
    // The code and the text are checked apart: EIO maps to code 5 yet must read "I/O error 5", not
    // "File access denied".
    EXPECT_EQ(FileError::codeForErrno(c.err), c.code);
    EXPECT_EQ(FileError::textForErrno(c.err), c.text);
    const FileError error = FileError::fromErrno(c.err);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_STREQ(error.what(), c.text);
}

// errno numbers that coincide with the named codes (EIO is 5, ENETDOWN 100,
// EISCONN 106) still read as "I/O error n".
INSTANTIATE_TEST_SUITE_P(
    Linux, FileErrorFromErrno,
    ::testing::Values(ErrnoCase{"ENOENT", ENOENT, 2, "File not found"},
                      ErrnoCase{"ENOTDIR", ENOTDIR, 3, "Invalid filename"},
                      ErrnoCase{"ENAMETOOLONG", ENAMETOOLONG, 3, "Invalid filename"},
                      ErrnoCase{"EMFILE", EMFILE, 4, "Too many open files"},
                      ErrnoCase{"ENFILE", ENFILE, 4, "Too many open files"},
                      ErrnoCase{"EACCES", EACCES, 5, "File access denied"},
                      ErrnoCase{"EPERM", EPERM, 5, "File access denied"},
                      ErrnoCase{"EROFS", EROFS, 5, "File access denied"},
                      ErrnoCase{"EISDIR", EISDIR, 5, "File access denied"},
                      ErrnoCase{"ENOSPC", ENOSPC, 28, "I/O error 28"},
                      ErrnoCase{"EDQUOT", EDQUOT, 122, "I/O error 122"},
                      ErrnoCase{"EAGAIN", EAGAIN, 11, "I/O error 11"},
                      ErrnoCase{"ELOOP", ELOOP, 40, "I/O error 40"},
                      ErrnoCase{"EIO", EIO, 5, "I/O error 5"},
                      ErrnoCase{"ESRCH", ESRCH, 3, "I/O error 3"},
                      ErrnoCase{"EINTR", EINTR, 4, "I/O error 4"},
                      ErrnoCase{"ENETDOWN", ENETDOWN, 100, "I/O error 100"},
                      ErrnoCase{"ENETUNREACH", ENETUNREACH, 101, "I/O error 101"},
                      ErrnoCase{"EISCONN", EISCONN, 106, "I/O error 106"}),
    [](const ::testing::TestParamInfo<ErrnoCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tankrel
