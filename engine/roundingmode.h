// SPDX-License-Identifier: MIT
#pragma once
// Sets the floating-point rounding mode for one scope and restores the old one.

#include <cfenv>

namespace tankrel {

class RoundingModeScope {
public:
    explicit RoundingModeScope(int mode) : m_saved(std::fegetround()) { std::fesetround(mode); }
    ~RoundingModeScope() { std::fesetround(m_saved); }
    RoundingModeScope(const RoundingModeScope&) = delete;
    RoundingModeScope& operator=(const RoundingModeScope&) = delete;

private:
    int m_saved;
};

}  // namespace tankrel
