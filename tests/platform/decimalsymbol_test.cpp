// SPDX-License-Identifier: MIT
#include "platform/decimalsymbol.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace tankrel {
namespace {

// One row of the table: a name for messages, the locale's decimal-symbol text as UTF-16 code
// units, and the char expected back for it.
struct SymbolCase {
    const char* name;
    std::u16string_view localeText;
    char symbol;
};

// gtest prints this name for a failing row, not the bytes of the struct.
void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class DecimalSymbolTest : public ::testing::TestWithParam<SymbolCase> {};

// The rows expect the text itself only when it is exactly one UTF-16 unit from U+0001 to U+007F
// ('\x7F' included). Empty text, two units, a lone NUL, a non-ASCII unit or a surrogate pair all
// expect '.'.
TEST_P(DecimalSymbolTest, OneAsciiCharacterElseFullStop) {
    EXPECT_EQ(decimalSymbolFromLocaleText(GetParam().localeText), GetParam().symbol);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, DecimalSymbolTest,
    ::testing::Values(SymbolCase{"comma", u",", ','}, SymbolCase{"full_stop", u".", '.'},
                      SymbolCase{"apostrophe", u"'", '\''}, SymbolCase{"empty", u"", '.'},
                      SymbolCase{"two_commas", u",,", '.'},
                      SymbolCase{"nul", std::u16string_view(u"\0", 1), '.'},
                      SymbolCase{"delete", u"\u007F", '\x7F'},
                      SymbolCase{"arabic_separator", u"\u066B", '.'},
                      SymbolCase{"middle_dot", u"\u00B7", '.'},
                      SymbolCase{"one_character_in_two_units", u"\U0001D7CE", '.'}),
    [](const ::testing::TestParamInfo<SymbolCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tankrel
