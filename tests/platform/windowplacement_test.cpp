// SPDX-License-Identifier: MIT
#include "platform/windowplacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace tankrel {
namespace {

// Every row uses this width. A saved position that fails the check falls back to kDesigned, taken
// from the primary screen's area.
constexpr int kWidth = 343;                 // the window's frame width
constexpr WindowPoint kDesigned{157, 197};  // left, top

// Available areas (panels left out) of a few screen layouts.
const std::vector<ScreenRect> kLaptop{{0, 0, 1366, 740}};
// Each rect is left, top, width, height, and the first one is the primary screen. Here the second
// screen spans x from -1280 to 0.
const std::vector<ScreenRect> kSecondLeft{{0, 0, 1920, 1040}, {-1280, 0, 1280, 1024}};
const std::vector<ScreenRect> kSecondAbove{{0, 0, 1920, 1080}, {0, -1080, 1920, 1080}};
const std::vector<ScreenRect> kPanelOnTop{{0, 32, 1920, 1048}};
const std::vector<ScreenRect> kPrimaryRight{{1920, 0, 1920, 1080}, {0, 0, 1920, 1080}};
const std::vector<ScreenRect> kTiny{{0, 0, 100, 100}};

// One row: the saved top-left, the screens now present, and the position expected to be applied.
struct PlacementCase {
    const char* name;
    WindowPoint saved;
    std::vector<ScreenRect> screens;
    WindowPoint expected;
};

// The row's name, not its bytes, in messages.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class WindowPosition : public ::testing::TestWithParam<PlacementCase> {};

// The rows fit this rule: the title bar counts as reachable when at least min(48, width) pixels
// across and 24 down lie on one screen, with top not above that screen. With width 343, left -295
// leaves 48 pixels visible and is kept, but 1366-47 leaves 47 and falls back. Falling back adds
// kDesigned to the primary's left and top: 1920+157 = 2077, and a panel at 32 gives 32+197 = 229.
// The INT_MAX and INT_MIN rows also expect the fallback.
TEST_P(WindowPosition, KeepsTheTitleBarWithinReach) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(windowPosition(c.saved, kWidth, c.screens, kDesigned), c.expected)
        << "saved left " << c.saved.left << ", top " << c.saved.top;
}

// Reachable: applied exactly as saved.
INSTANTIATE_TEST_SUITE_P(
    Reachable, WindowPosition,
    ::testing::Values(
        PlacementCase{"first_start_ten_ten", {10, 10}, kLaptop, {10, 10}},
        PlacementCase{"top_left_corner", {0, 0}, kLaptop, {0, 0}},
        PlacementCase{"mostly_off_the_left_edge", {-295, 300}, kLaptop, {-295, 300}},
        PlacementCase{"mostly_off_the_right_edge", {1366 - 48, 300}, kLaptop, {1366 - 48, 300}},
        PlacementCase{"title_bar_on_the_bottom_row", {500, 740 - 24}, kLaptop, {500, 740 - 24}},
        PlacementCase{"on_a_screen_to_the_left", {-1000, 200}, kSecondLeft, {-1000, 200}},
        PlacementCase{"straddling_two_screens", {-100, 50}, kSecondLeft, {-100, 50}},
        PlacementCase{"on_a_screen_above", {400, -900}, kSecondAbove, {400, -900}},
        PlacementCase{"below_a_top_panel", {10, 32}, kPanelOnTop, {10, 32}},
        PlacementCase{"second_screen_not_first", {10, 10}, kPrimaryRight, {10, 10}},
        PlacementCase{"wider_than_a_tiny_screen", {-100, 0}, kTiny, {-100, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unreachable on every screen: the designed position on the primary screen.
INSTANTIATE_TEST_SUITE_P(
    Unreachable, WindowPosition,
    ::testing::Values(
        PlacementCase{"far_off_screen", {-1280, -5000}, kLaptop, {157, 197}},
        PlacementCase{"unplugged_screen_to_the_left", {-1000, 200}, kLaptop, {157, 197}},
        PlacementCase{"beyond_the_right_edge", {1366 - 47, 300}, kLaptop, {157, 197}},
        PlacementCase{"title_bar_above_the_top", {10, -1}, kLaptop, {157, 197}},
        PlacementCase{"title_bar_under_a_top_panel", {10, 20}, kPanelOnTop, {157, 229}},
        PlacementCase{"title_bar_cut_by_the_bottom", {500, 740 - 23}, kLaptop, {157, 197}},
        PlacementCase{"smaller_screen_since", {1800, 900}, kLaptop, {157, 197}},
        PlacementCase{"in_the_gap_of_two_screens", {100, -900}, kSecondLeft, {157, 197}},
        PlacementCase{"primary_screen_right", {5000, 10}, kPrimaryRight, {2077, 197}},
        PlacementCase{"largest_values", {INT_MAX, INT_MAX}, kSecondLeft, {157, 197}},
        PlacementCase{"smallest_values", {INT_MIN, INT_MIN}, kSecondLeft, {157, 197}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no screens there is nothing to check against, so even a far-off saved position is applied
// as is.
TEST(WindowPositionWithoutScreens, AppliesTheSavedPosition) {
    EXPECT_EQ(windowPosition({-5000, -5000}, kWidth, {}, kDesigned), (WindowPoint{-5000, -5000}));
}

// A window narrower than 48 needs all its width on the screen. Left 770 ends exactly at 800, while
// 771 leaves one of its 30 columns off.
TEST(TitleBarReachable, ANarrowWindowNeedsItsWholeWidthOnTheScreen) {
    const ScreenRect screen{0, 0, 800, 600};
    EXPECT_TRUE(titleBarReachable({770, 10}, 30, screen));
    EXPECT_FALSE(titleBarReachable({771, 10}, 30, screen));
}

}  // namespace
}  // namespace tankrel
