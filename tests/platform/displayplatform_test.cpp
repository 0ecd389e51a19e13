// SPDX-License-Identifier: MIT
// The choice of Qt's window-system platform from the environment and the
// program's arguments.

#include "platform/displayplatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tankrel {
namespace {

// One row: the four variables in the order given above the instantiation (nullptr is unset),
// whether the arguments already name a platform, and the expected result, where "" means no
// choice.
struct ChoiceCase {
    const char* name;
    DisplayEnvironment env;
    bool platformArgument;
    const char* expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DisplayPlatformChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The rows expect "xcb;wayland" only when all of these hold: QT_QPA_PLATFORM is unset or empty,
// there is no platform argument, and the session is Wayland. A Wayland session means a non-empty
// WAYLAND_DISPLAY or XDG_SESSION_TYPE "wayland". DISPLAY must also be non-empty. For example,
// {nullptr, nullptr, "wayland", ":0"} chooses, while a "tty" session or an empty DISPLAY does not.
TEST_P(DisplayPlatformChoice, ChoosesAsExpected) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(displayPlatformFor(c.env, c.platformArgument), c.expected);
}

// Fields: QT_QPA_PLATFORM, WAYLAND_DISPLAY, XDG_SESSION_TYPE, DISPLAY.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayPlatformChoice,
    ::testing::Values(
        ChoiceCase{"X11Session", {nullptr, nullptr, "x11", ":0"}, false, ""},
        ChoiceCase{"NothingSet", {}, false, ""},
        ChoiceCase{
            "WaylandWithXWayland", {nullptr, "wayland-0", "wayland", ":0"}, false, "xcb;wayland"},
        ChoiceCase{"WaylandDisplayOnlyWithXWayland",
                   {nullptr, "wayland-0", nullptr, ":1"},
                   false,
                   "xcb;wayland"},
        ChoiceCase{"SessionTypeOnlyWithXWayland",
                   {nullptr, nullptr, "wayland", ":0"},
                   false,
                   "xcb;wayland"},
        ChoiceCase{"WaylandWithoutXWayland", {nullptr, "wayland-0", "wayland", nullptr}, false, ""},
        ChoiceCase{"WaylandWithEmptyDisplay", {nullptr, "wayland-0", "wayland", ""}, false, ""},
        ChoiceCase{"UserChoseWayland", {"wayland", "wayland-0", "wayland", ":0"}, false, ""},
        ChoiceCase{"UserChoseOffscreen", {"offscreen", "wayland-0", "wayland", ":0"}, false, ""},
        ChoiceCase{
            "EmptyUserChoiceIsNoChoice", {"", "wayland-0", "wayland", ":0"}, false, "xcb;wayland"},
        ChoiceCase{"UserGavePlatformArgument", {nullptr, "wayland-0", "wayland", ":0"}, true, ""},
        ChoiceCase{"EmptyWaylandDisplayX11Session", {nullptr, "", "x11", ":0"}, false, ""},
        ChoiceCase{"TtySessionWithDisplay", {nullptr, nullptr, "tty", ":0"}, false, ""}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Copies the argc strings out of the arguments. It also checks that argv[argc] is the null pointer
// that ends an argv, as in main's own arguments.
std::vector<std::string> argumentsOf(PlatformArguments& a) {
    std::vector<std::string> result;
    for (int i = 0; i < a.argc(); ++i) result.emplace_back(a.argv()[i]);
    EXPECT_EQ(a.argv()[a.argc()], nullptr) << "argv ends with a null pointer";
    return result;
}

// Wayland with an XWayland DISPLAY, so each test below gets "xcb;wayland" unless its arguments
// already name a platform.
const DisplayEnvironment kWaylandWithX{nullptr, "wayland-0", "wayland", ":0"};

// The choice goes in as two entries at indexes 1 and 2, so argc grows from 3 to 5. The user's own
// arguments keep their order after it.
TEST(PlatformArguments, AddsTheChoiceRightAfterTheProgramName) {
    char program[] = "tankrel";
    char style[] = "-style";
    char fusion[] = "fusion";
    char* argv[] = {program, style, fusion, nullptr};
    PlatformArguments a(3, argv, kWaylandWithX);
    EXPECT_EQ(a.chosen(), "xcb;wayland");
    EXPECT_EQ(argumentsOf(a), (std::vector<std::string>{"tankrel", "-platform", "xcb;wayland",
                                                        "-style", "fusion"}));
}

// Both the single- and double-dash spellings count as the user's choice: chosen() is empty and
// argv passes through unchanged. flagText gives a writable buffer because argv holds char*, not
// const char*.
TEST(PlatformArguments, UserPlatformArgumentIsKept) {
    for (const char* flag : {"-platform", "--platform"}) {
        char program[] = "tankrel";
        std::string flagText = flag;
        char wayland[] = "wayland";
        char* argv[] = {program, flagText.data(), wayland, nullptr};
        PlatformArguments a(3, argv, kWaylandWithX);
        EXPECT_EQ(a.chosen(), "") << flag;
        EXPECT_EQ(argumentsOf(a), (std::vector<std::string>{"tankrel", flag, "wayland"}));
    }
}

// An X11 session makes no choice, so argv stays one entry long.
TEST(PlatformArguments, NothingChosenLeavesTheArgumentsAlone) {
    char program[] = "tankrel";
    char* argv[] = {program, nullptr};
    PlatformArguments a(1, argv, DisplayEnvironment{nullptr, nullptr, "x11", ":0"});
    EXPECT_EQ(a.chosen(), "");
    EXPECT_EQ(argumentsOf(a), std::vector<std::string>{"tankrel"});
}

// With argc 0 there is no program name to insert after. Even in this Wayland environment nothing
// is chosen, and argv[0] stays null.
TEST(PlatformArguments, NoArgumentsAtAllStayNone) {
    char* argv[] = {nullptr};
    PlatformArguments a(0, argv, kWaylandWithX);
    EXPECT_EQ(a.chosen(), "");
    EXPECT_EQ(a.argc(), 0);
    EXPECT_EQ(a.argv()[0], nullptr);
}

}  // namespace
}  // namespace tankrel
