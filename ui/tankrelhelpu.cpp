// SPDX-License-Identifier: MIT
#include "ui/tankrelhelpu.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>
#include <iterator>

#include "display/helptext.h"
#include "ui/systemcolors.h"
#include "ui/windowstyle.h"

namespace tankrel {

QStringList helpLines() {
    QStringList lines;
    for (const char* line : kHelpLines) lines << QString::fromUtf8(line);
    return lines;
}

// Centres the window on the desktop; a negative offset is clamped to 0, so a window 10 pixels
// wider than the desktop gets left -5, which becomes 0.
QPoint helpWindowFirstPosition(const QSize& desktop) {
    const int left = (desktop.width() - kHelpWindowSize.width()) / 2;
    const int top = (desktop.height() - kHelpWindowSize.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

// Qt::Window makes it a top-level window even with a parent.
TTankrelFhelp::TTankrelFhelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TankrelFhelp"));
    setWindowTitle(QStringLiteral("Morvane  Help"));
    setFixedSize(kHelpClientSize);
    setFont(helpFont(QStringLiteral("Liberation Sans"), 13));
    // Only the main window's close ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Instructions"));
    Memo1->setGeometry(14, 15, 459, 570);
    Memo1->setFont(helpFont(QStringLiteral("Liberation Sans Narrow"), 11));
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, kMoneyGreen);  // clMoneyGreen
    palette.setColor(QPalette::Text, kWindowText);
    Memo1->setPalette(palette);
    Memo1->setReadOnly(true);
    // Read-only, yet the caret moves and text can be selected and copied.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WordWrap);
    // Without scroll bars the rest of the text is reached by the caret or the wheel.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines joined with LF and ended by one more, so the last line is terminated like the others.
    Memo1->setPlainText(helpLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The caret goes to the start so the memo opens showing the top of the text, and the memo
    // takes the keyboard focus.
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
}

// Placed only on the first show; later shows leave it where it was. virtualGeometry covers every
// screen of the primary screen's virtual desktop. With no primary screen it is not moved, yet
// m_placed is still set.
void TTankrelFhelp::setVisible(bool visible) {
    if (visible && !m_placed) {
        m_placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(helpWindowFirstPosition(screen->virtualGeometry().size()));
    }
    QWidget::setVisible(visible);
}

}  // namespace tankrel
