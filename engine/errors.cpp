// SPDX-License-Identifier: MIT
#include "engine/errors.h"

namespace tankrel {

FloatError::FloatError(Kind kind) : Error(textFor(kind)), m_kind(kind) {}

const char* FloatError::textFor(Kind kind) {
    switch (kind) {
        case Kind::DivisionByZero:
            return kDivisionByZeroText;
        case Kind::Overflow:
            return kOverflowText;
        case Kind::Invalid:
            // Invalid falls through to the shared return, so an out-of-range enumerator value also
            // gets the invalid-operation text.
            break;
    }
    return kInvalidOperationText;
}

}  // namespace tankrel
