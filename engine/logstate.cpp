// SPDX-License-Identifier: MIT
#include "engine/logstate.h"

#include <cmath>

#include "engine/errors.h"

namespace tankrel {

void SetEmptyLog(LogState& s, double today) {
    s.EntryCount = 0;
    for (double LogState::*date : kDateSlots) s.*date = today;
    for (Extended LogState::*number : kNumberSlots) s.*number = 0.0L;
}

// Odo3 and FillDate3 are copied down but not cleared, so Odo2 equals Odo3 afterwards, while Fuel2
// and Cost2 are zeroed for the next entry.
void ShiftRegistersForward(LogState& s) {
    s.FillDate0 = s.FillDate1;
    s.FillDate1 = s.FillDate2;
    s.FillDate2 = s.FillDate3;
    s.Fuel0 = s.Fuel1;
    s.Fuel1 = s.Fuel2;
    s.Fuel2 = 0;
    s.Cost0 = s.Cost1;
    s.Cost1 = s.Cost2;
    s.Cost2 = 0;
    s.Odo0 = s.Odo1;
    s.Odo1 = s.Odo2;
    s.Odo2 = s.Odo3;
}

// Fuel0 and Cost0 become 0 because no older values are kept, and undoLastEntry's Cost0 == 0 check
// then stops a second Undo.
void ShiftRegistersBack(LogState& s) {
    s.FillDate3 = s.FillDate2;
    s.FillDate2 = s.FillDate1;
    s.FillDate1 = s.FillDate0;
    s.Odo3 = s.Odo2;
    s.Odo2 = s.Odo1;
    s.Odo1 = s.Odo0;
    s.Cost2 = s.Cost1;
    s.Cost1 = s.Cost0;
    s.Cost0 = 0;
    s.Fuel2 = s.Fuel1;
    s.Fuel1 = s.Fuel0;
    s.Fuel0 = 0;
}

int64_t truncateDays(Extended days) {
    // 2^63 is exact in extended; anything at or beyond it does not fit.
    constexpr Extended kLimit = 9223372036854775808.0L;
    // -2^63 - 1 is exact in extended, so -2^63 itself passes and truncates to the lowest int64_t.
    if (std::isnan(days) || !(days > -kLimit - 1) || !(days < kLimit)) {
        throw FloatError(FloatError::Kind::Invalid);
    }
    return static_cast<int64_t>(std::trunc(days));
}

}  // namespace tankrel
