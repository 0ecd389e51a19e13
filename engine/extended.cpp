// SPDX-License-Identifier: MIT
#include "engine/extended.h"

#include <cmath>

#include "engine/errors.h"

namespace tankrel {

namespace {

// Classifies a result the way the x87 unit would have trapped it.
Extended checkedResult(Extended a, Extended b, Extended r) {
    if (std::isnan(a) || std::isnan(b) || std::isinf(a) || std::isinf(b) || std::isnan(r)) {
        throw FloatError(FloatError::Kind::Invalid);
    }
    if (std::isinf(r)) throw FloatError(FloatError::Kind::Overflow);
    return r;
}

}  // namespace

Extended checkedAdd(Extended a, Extended b) { return checkedResult(a, b, a + b); }

Extended checkedSub(Extended a, Extended b) { return checkedResult(a, b, a - b); }

Extended checkedMul(Extended a, Extended b) { return checkedResult(a, b, a * b); }

Extended checkedDiv(Extended a, Extended b) {
    // Decided before dividing: no division by zero is ever carried out.
    if (b == 0) {
        if (a == 0 || !std::isfinite(a)) throw FloatError(FloatError::Kind::Invalid);
        throw FloatError(FloatError::Kind::DivisionByZero);
    }
    return checkedResult(a, b, a / b);
}

double checkedToDouble(Extended v) {
    if (std::isnan(v) || std::isinf(v)) throw FloatError(FloatError::Kind::Invalid);
    const double d = static_cast<double>(v);
    if (std::isinf(d)) throw FloatError(FloatError::Kind::Overflow);
    return d;
}

}  // namespace tankrel
