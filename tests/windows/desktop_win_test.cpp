// SPDX-License-Identifier: MIT
#include "platform/desktop_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/unicode_win.h"

namespace tankrel {
namespace {

struct SymbolCase {
    const wchar_t* text;
    char expected;
};

TEST(DecimalSymbolOnWindows, OneAsciiCharacterStandsForItself) {
    const SymbolCase cases[] = {
        {L".", '.'},  {L",", ','},      {L"'", '\''},     {L"", '.'},
        {L",,", '.'}, {L"\u066b", '.'}, {L"\u00b7", '.'},
    };
    for (const SymbolCase& c : cases) {
        EXPECT_EQ(decimalSymbolFromLocaleText(c.text), c.expected) << toUtf8(c.text);
    }
}

// Changes the user's decimal symbol for one test and puts it back.
class UserDecimalSymbol : public ::testing::Test {
protected:
    void SetUp() override { m_saved = userDecimalSymbolText(); }
    void TearDown() override {
        if (!m_saved.empty())
            ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, m_saved.c_str());
    }
    std::wstring m_saved;
};

TEST_F(UserDecimalSymbol, IsReadWhenMadeAndAgainOnReload) {
    ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    Win32DecimalSymbolSource source;
    EXPECT_EQ(source.decimalSymbol(), ',');
    ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"."));
    // Until the window hears of the change, the symbol read at start holds.
    EXPECT_EQ(source.decimalSymbol(), ',');
    source.reload();
    EXPECT_EQ(source.decimalSymbol(), '.');
}

TEST(Utf8OnWindows, RoundTripsEveryPlane) {
    const std::wstring wide = L"Tankrel \u00e9 \u6f22 \U0001F697";
    const std::string utf8 = "Tankrel \xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x9A\x97";
    EXPECT_EQ(toUtf8(wide), utf8);
    EXPECT_EQ(toWide(utf8), wide);
    EXPECT_EQ(toUtf8(L""), "");
    EXPECT_EQ(toWide(""), L"");
    // An invalid byte becomes U+FFFD rather than ending the text.
    EXPECT_EQ(toWide("a\xFF"
                     "b"),
              L"a\uFFFDb");
}

}  // namespace
}  // namespace tankrel
