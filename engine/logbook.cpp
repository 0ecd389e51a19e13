// SPDX-License-Identifier: MIT
#include "engine/logbook.h"

#include <cstdint>

#include "engine/texttoextended.h"

namespace tankrel {

namespace {

constexpr Extended kDaysPerYear = 365.0L;

// The count wraps like a 32-bit register instead of overflowing.
int32_t wrapAdd(int32_t count, int32_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(delta));
}

// Days from `from` to `to`, formed in extended and truncated toward zero.
int64_t daysBetween(double to, double from) {
    return truncateDays(checkedSub(static_cast<Extended>(to), static_cast<Extended>(from)));
}

// Reads an input field into its slot. An empty field becomes "0", selected.
// The value is stored whether or not the text was accepted.
TextNumber readField(LogWindow& w, InputField field, Extended& slot) {
    if (w.fieldText(field).empty()) {
        w.setFieldText(field, "0");
        w.selectFieldText(field);
    }
    const TextNumber number = TextToExtended(w.fieldText(field));
    slot = number.value;
    return number;
}

void rejectWith(LogWindow& w, const char* message) {
    w.warn(message);
    w.beep();
}

// Cost per day over the days since Setup, and the year's estimate.
void setDailyCosts(LogState& n, int32_t daysSinceSetup) {
    if (daysSinceSetup >= 1) {
        n.AvgCostPerDay = checkedDiv(n.TotalCost, static_cast<Extended>(daysSinceSetup));
        n.EstCostPerYear = checkedMul(n.AvgCostPerDay, kDaysPerYear);
    } else {
        n.AvgCostPerDay = n.TotalCost;
        n.EstCostPerYear = 0;
    }
}

void setup(LogState& s, LogWindow& w) {
    const TextNumber reading = readField(w, InputField::Odometer, s.Odo3);
    if (!(reading.accepted() && s.Odo3 > s.Odo2 && s.Odo3 != 0)) {
        rejectWith(w, reading.accepted() && s.Odo3 == 0 ? kSetupZeroText : kSetupOdometerText);
        return;
    }
    s.EntryCount = 1;
    s.StartDate = w.today();
    s.FillDate0 = w.today();
    s.FillDate1 = w.today();
    s.FillDate2 = w.today();
    s.FillDate3 = w.today();
    s.StartOdo = s.Odo3;
    s.Odo2 = s.Odo3;
    s.Odo1 = s.Odo3;
    s.Odo0 = s.Odo3;
    w.writecfg();
    w.readcfg();
    w.setButton3Caption("Enter");
    w.UpdateDisplay();
}

void enter(LogState& s, LogWindow& w) {
    if (!(readField(w, InputField::Fuel, s.Fuel2).accepted() && s.Fuel2 > 0)) {
        return rejectWith(w, kFuelText);
    }
    if (!(readField(w, InputField::Cost, s.Cost2).accepted() && s.Cost2 > 0)) {
        return rejectWith(w, kCostText);
    }
    if (!(readField(w, InputField::Odometer, s.Odo3).accepted() && s.Odo3 > s.Odo2)) {
        return rejectWith(w, kOdometerText);
    }
    if (s.Fuel2 == s.Fuel1 && s.Cost2 == s.Cost1) return rejectWith(w, kDuplicateText);

    // Computed on a copy: a log file edited by hand can make a divisor zero or
    // a sum overflow, and such an error must leave the log as it was.
    LogState n = s;
    n.EntryCount = wrapAdd(n.EntryCount, 1);
    n.FillDate3 = w.today();
    n.TotalFuel = checkedAdd(n.TotalFuel, n.Fuel2);
    const Extended distance = checkedSub(n.Odo3, n.Odo2);
    n.CurMpg = checkedDiv(distance, n.Fuel2);
    n.AvgMpg = checkedDiv(checkedSub(n.Odo3, n.StartOdo), n.TotalFuel);

    if (n.CurMpg > checkedMul(kSkippedEntryFactor, n.AvgMpg) && w.askYesNo(kSkippedEntryText)) {
        n.TotalFuel = checkedSub(n.TotalFuel, n.Fuel2);
        n.Fuel2 = checkedDiv(distance, n.AvgMpg);
        n.TotalFuel = checkedAdd(n.TotalFuel, n.Fuel2);
        n.Cost2 = checkedMul(n.Fuel2, n.AvgCostPerGal);  // the average before this entry
        n.CurMpg = n.AvgMpg;
    }

    n.LastFillDays = static_cast<Extended>(daysBetween(n.FillDate3, n.FillDate2));
    n.TotalDist = checkedSub(n.Odo3, n.StartOdo);
    n.TotalCost = checkedAdd(n.TotalCost, n.Cost2);
    n.AvgCostPerGal = checkedDiv(n.TotalCost, n.TotalFuel);
    setDailyCosts(n, static_cast<int32_t>(daysBetween(n.FillDate3, n.StartDate)));
    ShiftRegistersForward(n);

    s = n;
    w.UpdateDisplay();
    w.writecfg();
}

}  // namespace

void setupOrEnter(LogState& s, LogWindow& w) {
    w.readcfg();
    if (s.EntryCount == 0) {
        setup(s, w);
    } else {
        enter(s, w);
    }
}

void resetLog(LogState& s, LogWindow& w) {
    if (s.EntryCount == 0) return;
    if (s.EntryCount != 1 && !w.askYesCancel(kResetQuestionText)) return;

    // A new log, except for four slots that nothing shows: Fuel0, Cost0, Odo3
    // and FillDate3 keep their values (in the file) until Setup and the first
    // Enter overwrite them. Each of the other four dates reads the clock once.
    LogState n = s;
    SetEmptyLog(n, 0);
    n.StartDate = w.today();
    n.FillDate0 = w.today();
    n.FillDate1 = w.today();
    n.FillDate2 = w.today();

    n.FillDate3 = s.FillDate3;
    n.Fuel0 = s.Fuel0;
    n.Cost0 = s.Cost0;
    n.Odo3 = s.Odo3;
    s = n;
    w.setButton3Caption("Setup");
    w.UpdateDisplay();
    w.writecfg();
}

void undoLastEntry(LogState& s, LogWindow& w) {
    if (s.EntryCount == 1) return resetLog(s, w);
    if (s.EntryCount == 0 || s.Cost0 == 0) return;

    // On a copy, as in Enter.
    LogState n = s;
    n.EntryCount = wrapAdd(n.EntryCount, -1);
    ShiftRegistersBack(n);
    n.LastFillDays = static_cast<Extended>(daysBetween(n.FillDate2, n.FillDate1));
    // Only the low 32 bits of the day count are used.
    const auto daysSinceSetup = static_cast<int32_t>(daysBetween(n.FillDate2, n.StartDate));
    n.TotalDist = checkedSub(n.Odo2, n.StartOdo);
    n.TotalCost = checkedSub(n.TotalCost, n.Cost2);
    n.TotalFuel = checkedSub(n.TotalFuel, n.Fuel2);
    n.CurMpg = n.Fuel1 > 0 ? checkedDiv(checkedSub(n.Odo2, n.Odo1), n.Fuel1) : 0;
    n.AvgMpg = n.TotalFuel > 0 ? checkedDiv(n.TotalDist, n.TotalFuel) : 0;
    n.AvgCostPerGal = n.TotalFuel > 0 ? checkedDiv(n.TotalCost, n.TotalFuel) : 0;
    setDailyCosts(n, daysSinceSetup);

    s = n;
    w.UpdateDisplay();
    w.writecfg();
}

}  // namespace tankrel
