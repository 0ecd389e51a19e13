// SPDX-License-Identifier: MIT
#pragma once
// Where the main window opens: at the position saved in the log, unless that
// would leave its title bar out of the user's reach on every screen.
//
// A log written on another screen layout (a monitor since unplugged, a
// smaller or scaled screen) can hold a position from which the window could
// never be dragged back. Such a position is replaced by the designed one;
// every other position, negative ones on a screen left of or above the
// primary one included, is used exactly as saved.

#include <vector>

namespace tankrel {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct WindowPoint {
    int left = 0;
    int top = 0;
    bool operator==(const WindowPoint&) const = default;
};

// The strip at the top of the frame that the user grabs to move the window,
// and how much of it must lie on one screen: its full height and this width.
inline constexpr int kTitleBarHeight = 24;
inline constexpr int kTitleBarGripWidth = 48;

// Whether the title bar of a frame of the given width at (left, top) can be
// grabbed on the screen whose available area (without panels) is `screen`:
// a piece of the strip kTitleBarHeight high and kTitleBarGripWidth wide (or
// the whole frame width, when narrower) lies inside it.
bool titleBarReachable(WindowPoint position, int frameWidth, const ScreenRect& screen);

// The position to open at: `saved` when the title bar is reachable on one of
// `screens` (the available areas of the current layout, the primary one
// first); otherwise `designed`, taken relative to the primary screen's
// available area. With no screen known, `saved`.
WindowPoint windowPosition(WindowPoint saved, int frameWidth,
                           const std::vector<ScreenRect>& screens, WindowPoint designed);

}  // namespace tankrel
