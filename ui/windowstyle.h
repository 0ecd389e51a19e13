// SPDX-License-Identifier: MIT
#pragma once
// The look of the two windows: their colours, fonts and the makers of their
// labels, edit boxes and buttons. One home for the main window, the help
// window and the start-up benchmark's bare window, which shows the same
// widgets without the program behind them.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tankrel {

inline const QColor kRed(0xFF, 0x00, 0x00);
inline const QColor kNavy(0x00, 0x00, 0x80);
inline const QColor kGray(0x80, 0x80, 0x80);
inline const QColor kBlue(0x00, 0x00, 0xFF);
inline const QColor kAqua(0x00, 0xFF, 0xFF);
inline const QColor kWhite(0xFF, 0xFF, 0xFF);
inline const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);  // the help text's background

// "Arial" where it is installed, otherwise its metric twin Liberation Sans.
// Sizes are character heights in pixels. Full hinting rounds every advance to
// whole pixels as the layout was designed with: the captions then have their
// designed widths (173 px for the fuel label) instead of up to 9 px more.
QFont arialBold(int pixelSize, bool underline = false);

// The main window's own font; every control that shows text sets its own.
QFont windowFont();

// The help window's font, "MS Sans Serif", with the font that stands in for
// it: a Windows bitmap font, not installed here. The help text's lines were
// broken to fit the memo in it; at the same pixel height Liberation Sans is
// wider (its longest line 462 px against some 450 px of room), while
// Liberation Sans Narrow keeps every line on one row. The window font shows
// no text, so plain Liberation Sans stands in there.
QFont helpFont(const QString& standIn, int pixelSize);

void setColors(QWidget* w, const QColor& text, QPalette::ColorRole textRole,
               const QColor& background, QPalette::ColorRole backgroundRole);

// A single-line label whose left and top edges stay put and whose size
// follows its text.
QLabel* makeLabel(QWidget* parent, const char* name, int left, int top, const QString& caption,
                  const QFont& font, const QColor& text, const QColor& background);

// An input field, 113 x 27, its whole text selected when Tab brings the focus.
QLineEdit* makeEdit(QWidget* parent, const char* name, int left, int top, const QString& text);

// A result field: read-only, blue on aqua, reached by the mouse only (it can
// still be clicked into and its text selected and copied).
QLineEdit* makeResultEdit(QWidget* parent, const char* name, int left, int top,
                          const QString& text);

QPushButton* makeButton(QWidget* parent, const char* name, int left, int top,
                        const QString& caption, Qt::FocusPolicy focus);

}  // namespace tankrel
