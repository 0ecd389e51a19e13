// SPDX-License-Identifier: MIT
#include "platform/windowplacement.h"

#include <algorithm>
#include <cstdint>

namespace tankrel {

bool titleBarReachable(WindowPoint position, int frameWidth, const ScreenRect& screen) {
    // 64-bit sums: a log may hold any 32-bit position.
    const int64_t stripLeft = position.left;
    // A zero or negative frame width counts as a strip one pixel wide, so the grip required below
    // is then 1.
    const int64_t stripRight = stripLeft + std::max(frameWidth, 1);
    const int64_t stripTop = position.top;
    const int64_t stripBottom = stripTop + kTitleBarHeight;
    const int64_t screenRight = int64_t{screen.left} + screen.width;
    const int64_t screenBottom = int64_t{screen.top} + screen.height;
    // The strip's full height must lie on the screen; only its width may hang off a side.
    if (stripTop < screen.top || stripBottom > screenBottom) return false;
    const int64_t overlap =
        std::min(stripRight, screenRight) - std::max(stripLeft, int64_t{screen.left});
    // Grip is 48 or the whole strip when narrower: an 800-wide frame showing 40 pixels fails, a
    // 30-wide frame needs all 30.
    return overlap >= std::min<int64_t>(kTitleBarGripWidth, stripRight - stripLeft);
}

WindowPoint windowPosition(WindowPoint saved, int frameWidth,
                           const std::vector<ScreenRect>& screens, WindowPoint designed) {
    if (screens.empty()) return saved;
    for (const ScreenRect& screen : screens)
        if (titleBarReachable(saved, frameWidth, screen)) return saved;
    const ScreenRect& primary = screens.front();
    // `designed` is offset from the primary's origin: primary at (0, 30) with designed (100, 100)
    // gives (100, 130).
    return {primary.left + designed.left, primary.top + designed.top};
}

}  // namespace tankrel
