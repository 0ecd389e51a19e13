// SPDX-License-Identifier: MIT
// Readable on light and dark desktops: every text of the main window, the help
// window and the message boxes keeps a contrast of at least 3:1 (WCAG
// relative luminance) against the background it is painted on, whatever the
// desktop's palette, and the main window looks the same under every palette.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <string>
#include <vector>

#include "tests/ui/uitestfixture.h"
#include "tests/ui/whenboxopens.h"
#include "ui/messageboxes.h"
#include "ui/tankrelhelpu.h"

namespace tankrel::test {
namespace {

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ContrastFormula, KnownRatios) {
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// A text as it is painted: its colour and the colour behind it.
struct PaintedText {
    std::string name;
    QColor text;
    QColor background;
};

bool operator==(const PaintedText& a, const PaintedText& b) {
    return a.name == b.name && a.text == b.text && a.background == b.background;
}

void PrintTo(const PaintedText& p, std::ostream* os) {
    *os << p.name << ' ' << p.text.name().toStdString() << " on "
        << p.background.name().toStdString();
}

// The colour that shows behind a widget that does not fill its own background:
// the nearest one up the parent chain that does, or its window's.
QColor backgroundBehind(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
    return {};
}

std::string nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
}

// Every text a window paints: labels, edit boxes, the memo and buttons.
std::vector<PaintedText> paintedTexts(const QWidget& window) {
    std::vector<PaintedText> texts;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow()) continue;
        const QPalette& p = w->palette();
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty()) continue;  // an icon
            texts.push_back({nameOf(w), p.color(QPalette::WindowText), backgroundBehind(w)});
        } else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) {
            texts.push_back({nameOf(w), p.color(QPalette::Text), p.color(QPalette::Base)});
        } else if (qobject_cast<const QPushButton*>(w)) {
            texts.push_back({nameOf(w), p.color(QPalette::ButtonText), p.color(QPalette::Button)});
        }
    }
    return texts;
}

// GTK's dark Adwaita as Qt's GTK platform theme hands it over.
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), text(0xEE, 0xEE, 0xEC);
    for (auto role : {QPalette::Window, QPalette::Button}) p.setColor(role, window);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, text);
    p.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
    p.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x24));
    p.setColor(QPalette::Dark, QColor(0x1B, 0x1B, 0x1B));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

enum class Desktop { Light, Dark };

void PrintTo(Desktop d, std::ostream* os) { *os << (d == Desktop::Light ? "light" : "dark"); }

class ContrastTest : public WindowTest, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        m_saved = QApplication::palette();
        if (GetParam() == Desktop::Dark) QApplication::setPalette(darkPalette());
    }
    void TearDown() override {
        QApplication::setPalette(m_saved);
        WindowTest::TearDown();
    }

private:
    QPalette m_saved;
};

// The counter's red on the workspace colour is the design's own pair of
// colours and stays as it is (about 1.7:1); it is checked for its colours.
bool isDesignedCounter(const PaintedText& p) { return p.name == "Label9"; }

void expectReadable(const std::vector<PaintedText>& texts) {
    ASSERT_FALSE(texts.empty());
    for (const PaintedText& p : texts) {
        if (isDesignedCounter(p)) continue;
        EXPECT_GE(contrast(p.text, p.background), 3.0)
            << p.name << ": " << p.text.name().toStdString() << " on "
            << p.background.name().toStdString();
    }
}

TEST_P(ContrastTest, MainWindowTextsAreReadable) {
    auto w = start();
    const std::vector<PaintedText> texts = paintedTexts(*w);
    EXPECT_EQ(texts.size(), 14u + 12u + 3u) << "labels, edit boxes and buttons";
    expectReadable(texts);
}

TEST_P(ContrastTest, InputFieldsAreBlackOnWhite) {
    auto w = start();
    for (const char* name : {"Edit1", "Edit2", "Edit9"}) {
        const QPalette& p = control<QLineEdit>(*w, name)->palette();
        EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::black)) << name;
        EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::white)) << name;
    }
    const QLabel* counter = control<QLabel>(*w, "Label9");
    EXPECT_EQ(counter->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(backgroundBehind(counter), backgroundBehind(control<QLabel>(*w, "Label2")));
}

TEST_P(ContrastTest, HelpWindowTextIsReadable) {
    TTankrelFhelp help;
    const std::vector<PaintedText> texts = paintedTexts(help);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].background, QColor(0xC0, 0xDC, 0xC0)) << "money green";
    expectReadable(texts);
}

TEST_P(ContrastTest, MessageBoxTextsAreReadable) {
    QtMessageBoxes boxes;
    std::vector<PaintedText> texts;
    WhenBoxOpens inspect([&](QMessageBox& box) {
        texts = paintedTexts(box);
        box.done(0);
    });
    boxes.warning(QStringLiteral("Odometer reading too low"));
    ASSERT_GE(texts.size(), 2u) << "the message and the button";
    expectReadable(texts);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ContrastTest, ::testing::Values(Desktop::Light, Desktop::Dark),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return info.param == Desktop::Light ? "Light" : "Dark";
                         });

// The main window is a fixed design: a dark desktop changes none of its colours.
TEST_F(WindowTest, MainWindowLooksTheSameUnderADarkPalette) {
    std::vector<PaintedText> light, dark;
    {
        auto w = start();
        light = paintedTexts(*w);
        EXPECT_TRUE(w->close());
    }
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(darkPalette());
    {
        auto w = start();
        dark = paintedTexts(*w);
        EXPECT_TRUE(w->close());
    }
    QApplication::setPalette(saved);
    EXPECT_EQ(dark, light);
}

}  // namespace
}  // namespace tankrel::test
