// SPDX-License-Identifier: MIT
#pragma once
// A scripted stand-in for the main window: input texts, recorded boxes and
// beeps, answers queued in advance, and a log file kept in memory in the real
// 28-line form, so that every value passes the file's 15-digit rounding just
// as it does in the program.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "display/displaytable.h"
#include "engine/logbook.h"
#include "storage/figformat.h"
#include "storage/figreader.h"

namespace tankrel::test {

class FakeLogWindow : public LogWindow {
public:
    explicit FakeLogWindow(LogState& log) : m_log(log) {}

    // What the user sees and does.
    std::map<InputField, std::string> fields{
        {InputField::Fuel, "18.72"}, {InputField::Cost, "72.63"}, {InputField::Odometer, "35123"}};
    std::map<InputField, bool> selected;
    std::string button3 = "Setup";
    std::string counter = "#14";
    std::array<std::string, 9> results{};  // Edit3, Edit10, Edit4, Edit6, Edit8, Edit7, Edit11..13
    std::deque<bool> answers;              // queued replies to questions
    double day = 45123;
    char decimalSymbol = '.';

    // What the program did, in order: "warn:<text>", "beep", "ask:<text>",
    // "askReset", "caption:<text>", "display", "read", "write".
    std::vector<std::string> events;
    std::optional<std::string> file;  // the log file's bytes; nullopt: no file
    int32_t windowTop = 10, windowLeft = 10;

    void type(const std::string& fuel, const std::string& cost, const std::string& odometer) {
        fields[InputField::Fuel] = fuel;
        fields[InputField::Cost] = cost;
        fields[InputField::Odometer] = odometer;
    }
    void clearEvents() { events.clear(); }
    int count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : events) n += e == event;
        return n;
    }

    std::string fieldText(InputField field) override { return fields[field]; }
    void setFieldText(InputField field, const std::string& text) override {
        fields[field] = text;
        selected[field] = false;
    }
    void selectFieldText(InputField field) override { selected[field] = true; }
    void warn(const std::string& message) override { events.push_back("warn:" + message); }
    bool askYesNo(const std::string& message) override {
        events.push_back("ask:" + message);
        return nextAnswer();
    }
    bool askYesCancel(const std::string& message) override {
        EXPECT_EQ(message, kResetQuestionText);
        events.push_back("askReset");
        return nextAnswer();
    }
    void beep() override { events.push_back("beep"); }
    void setButton3Caption(const std::string& caption) override {
        button3 = caption;
        events.push_back("caption:" + caption);
    }
    void UpdateDisplay() override {
        events.push_back("display");
        counter = entryCounterText(m_log);
        if (m_log.EntryCount > 0) button3 = "Enter";
        forEachDisplayText(m_log, decimalSymbol, [this](std::size_t row, const std::string& text) {
            if (row < kInputFields.size())
                fields[kInputFields[row]] = text;
            else
                results[row - kInputFields.size()] = text;
        });
    }
    void readcfg() override {
        events.push_back("read");
        if (!file) return SetEmptyLog(m_log, day);
        parseFigBytes(*file, m_log);
    }
    void writecfg() override {
        events.push_back("write");
        file = figFileContents(m_log, windowTop, windowLeft);
    }
    double today() override { return day; }

private:
    bool nextAnswer() {
        if (answers.empty()) {
            ADD_FAILURE() << "a question was asked that the test did not expect";
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The display table's first rows, in its order.
    static constexpr std::array<InputField, 3> kInputFields{InputField::Fuel, InputField::Cost,
                                                            InputField::Odometer};

    LogState& m_log;
};

}  // namespace tankrel::test
