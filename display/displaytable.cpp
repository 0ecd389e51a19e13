// SPDX-License-Identifier: MIT
#include "display/displaytable.h"

#include "display/numbertext.h"

namespace tankrel {

void forEachDisplayText(const LogState& log, char decimalSymbol,
                        const std::function<void(std::size_t row, const std::string& text)>& show) {
    for (std::size_t row = 0; row < kDisplayRows.size(); ++row) {
        const DisplayRow& r = kDisplayRows[row];
        // The member is read through the row's pointer to member, rounded to its places, then
        // written in general form; for example, 31.96 at 1 place becomes 32, shown as "32".
        show(row, GeneralNumberText(RoundToPlaces(log.*r.slot, r.places), decimalSymbol));
    }
}

std::string entryCounterText(const LogState& log) {
    // Built in place: GCC 12 warns falsely (-Wrestrict) on "#" + std::string.
    std::string text = std::to_string(log.EntryCount);
    // Prepending keeps the digits unchanged, so a count of 7 gives "#7" and a wrapped negative
    // count gives "#-3".
    text.insert(text.begin(), '#');
    return text;
}

}  // namespace tankrel
