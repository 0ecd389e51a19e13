// SPDX-License-Identifier: MIT
#pragma once
// Setup, Enter, Undo and Reset: the four operations that change the fuel log.
// They work on LogState and reach the window only through LogWindow, so every
// rule runs the same against the real main window and against a scripted fake.

#include <string>

#include "engine/logstate.h"

namespace tankrel {

// The three input fields of the main window.
enum class InputField { Fuel /*Edit1*/, Cost /*Edit2*/, Odometer /*Edit9*/ };

class LogWindow {
public:
    virtual ~LogWindow() = default;

    virtual std::string fieldText(InputField field) = 0;
    virtual void setFieldText(InputField field, const std::string& text) = 0;
    virtual void selectFieldText(InputField field) = 0;

    // Warning box with one "OK" button; returns once it is dismissed.
    virtual void warn(const std::string& message) = 0;
    // Yes/No question; true only when "&Yes" was chosen.
    virtual bool askYesNo(const std::string& message) = 0;
    // Yes/Cancel question; false only when "Cancel" was chosen (Esc, close box).
    virtual bool askYesCancel(const std::string& message) = 0;
    virtual void beep() = 0;

    virtual void setButton3Caption(const std::string& caption) = 0;
    // Shows LogState in the window's fields.
    virtual void UpdateDisplay() = 0;
    // Replace LogState with the log file's contents / write it with the window position.
    virtual void readcfg() = 0;
    virtual void writecfg() = 0;
    // Today's local date as a day number.
    virtual double today() = 0;
};

// Setup/Enter button: reloads the log file, then records the start reading
// (count 0) or one fill-up.
void setupOrEnter(LogState& s, LogWindow& w);
// Reset button: empties the log, asking first when it holds fill-ups.
void resetLog(LogState& s, LogWindow& w);
// Undo button: takes back the latest fill-up, one step only.
void undoLastEntry(LogState& s, LogWindow& w);

// Enter suspects a skipped entry when the latest distance per volume exceeds
// the average times this factor: 1.6 rounded to extended, a little above 1.6.
inline constexpr Extended kSkippedEntryFactor = 1.6L;

// Message texts of the Setup/Enter checks and the two questions.
inline constexpr const char* kSetupZeroText = "Odometer reading should be greater then zero.";
inline constexpr const char* kSetupOdometerText = "Error in Odometer reading.";
inline constexpr const char* kFuelText = "Error in Fuel Volume.";
inline constexpr const char* kCostText = "Error in Fuel Cost.";
inline constexpr const char* kOdometerText = "Error in Odometer Reading.";
inline constexpr const char* kDuplicateText = "Error, duplicate entry.";
inline constexpr const char* kSkippedEntryText =
    "You may have skipped an entry.\r\nClick [Yes] to allow auto correction.\r\n"
    "click [No] to continue with current entry.";
inline constexpr const char* kResetQuestionText =
    "Are you sure you want to Reset? All Data will be lost!";

}  // namespace tankrel
