// SPDX-License-Identifier: MIT
#pragma once
// Fakes for the services the main window is given, and a fixture that points
// the window at a log file in a temporary folder. Message boxes are scripted:
// a box the test did not expect fails the test and returns at once, so no
// test can hang on a modal dialog.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "ui/messageboxes.h"
#include "ui/tankrelu.h"

// Readable failure messages for Qt strings and points.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tankrel::test {

class FakeClock : public Clock {
public:
    double day = 45123;  // 16 July 2023
    double today() const override { return day; }
};

class FakeBeeper : public Beeper {
public:
    int count = 0;
    void beep() override { ++count; }
};

class FakeUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;
    void open(const std::string& url) override { opened.push_back(url); }
};

class FakeDecimalSymbol : public DecimalSymbolSource {
public:
    char symbol = '.';
    char decimalSymbol() const override { return symbol; }
};

enum class BoxKind { Warning, YesNo, YesCancel, Error };

inline const char* boxKindName(BoxKind kind) {
    switch (kind) {
        case BoxKind::Warning:
            return "warning";
        case BoxKind::YesNo:
            return "Yes/No question";
        case BoxKind::YesCancel:
            return "Yes/Cancel question";
        case BoxKind::Error:
            return "error box";
    }
    return "?";
}

class FakeMessageBoxes : public MessageBoxes {
public:
    struct Expected {
        BoxKind kind;
        QString text;
        bool answer;    // for the two questions
        QString title;  // error box only; empty: not checked
    };

    void expect(BoxKind kind, const QString& text, bool answer = false) {
        m_expected.push_back({kind, text, answer, {}});
    }
    void expectError(const QString& title, const QString& text) {
        m_expected.push_back({BoxKind::Error, text, false, title});
    }
    // Every expected box has been shown.
    void verifyAllShown() {
        for (const Expected& e : m_expected)
            ADD_FAILURE() << "expected " << boxKindName(e.kind) << " \"" << e.text.toStdString()
                          << "\" was never shown";
        m_expected.clear();
    }
    int shown = 0;

    void warning(const QString& text) override { take(BoxKind::Warning, {}, text); }
    bool yesNo(const QString& text) override { return take(BoxKind::YesNo, {}, text); }
    bool yesCancel(const QString& text) override { return take(BoxKind::YesCancel, {}, text); }
    void errorBox(const QString& title, const QString& text) override {
        take(BoxKind::Error, title, text);
    }

private:
    bool take(BoxKind kind, const QString& title, const QString& text) {
        ++shown;
        if (m_expected.empty()) {
            ADD_FAILURE() << "unexpected " << boxKindName(kind) << " \"" << text.toStdString()
                          << "\"";
            return false;
        }
        const Expected e = m_expected.front();
        m_expected.pop_front();
        EXPECT_EQ(boxKindName(e.kind), std::string(boxKindName(kind)))
            << "box text \"" << text.toStdString() << "\"";
        EXPECT_EQ(e.text.toStdString(), text.toStdString());
        if (!e.title.isNull()) {
            EXPECT_EQ(e.title.toStdString(), title.toStdString());
        }
        return e.answer;
    }
    std::deque<Expected> m_expected;
};

// A control of a window, found by its designer name; a missing one ends the
// test with a failure instead of a null pointer.
template <class T>
T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no control named ") + name);
    return found;
}

// The window as the engine sees it.
inline LogWindow& logWindow(TTankrelF& window) { return window; }

inline const QString kTestTitle = QStringLiteral("Tankrel_tests");

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { boxes.verifyAllShown(); }

    QString figPath() const { return m_dir.filePath(QStringLiteral("tankrel.fig")); }

    TankrelServices services() {
        return {figPath().toStdString(), kTestTitle, clock, beeper, urls, decimal, boxes};
    }
    // Creates the main window, which runs FormCreate.
    std::unique_ptr<TTankrelF> create() { return std::make_unique<TTankrelF>(services()); }
    // Creates and shows it (FormShow), as the program does at start.
    std::unique_ptr<TTankrelF> start() {
        auto window = create();
        window->show();
        return window;
    }

    void writeFig(const QByteArray& bytes) {
        QFile file(figPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray readFig() const {
        QFile file(figPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
    QList<QByteArray> figLines() const {
        QList<QByteArray> lines = readFig().split('\n');
        for (QByteArray& line : lines) line = line.trimmed();
        return lines;
    }
    bool figExists() const { return QFile::exists(figPath()); }

    FakeClock clock;
    FakeBeeper beeper;
    FakeUrlOpener urls;
    FakeDecimalSymbol decimal;
    FakeMessageBoxes boxes;

private:
    QTemporaryDir m_dir;
};

}  // namespace tankrel::test
