// SPDX-License-Identifier: MIT
#pragma once
// Errors that end an event handler. The message is the exact text shown in the
// error box, before the box appends its full stop.

#include <stdexcept>
#include <string>

namespace tankrel {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FloatError : public Error {
public:
    enum class Kind { DivisionByZero, Overflow, Invalid };
    explicit FloatError(Kind kind);
    Kind kind() const { return m_kind; }
    static const char* textFor(Kind kind);

private:
    Kind m_kind;
};

inline constexpr const char* kDivisionByZeroText = "Floating point division by zero";
inline constexpr const char* kOverflowText = "Floating point overflow";
inline constexpr const char* kInvalidOperationText = "Invalid floating point operation";

}  // namespace tankrel
