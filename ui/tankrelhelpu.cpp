// SPDX-License-Identifier: MIT
#include "ui/tankrelhelpu.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>
#include <iterator>

#include "ui/systemcolors.h"
#include "ui/windowstyle.h"

#ifndef TANKREL_CONTACT_EMAIL
#error "TANKREL_CONTACT_EMAIL must be defined by the build"
#endif

namespace tankrel {

namespace {

// clang-format off
const char* const kHelpLines[] = {
    "                                INSTRUCTIONS FOR TANKREL",
    "",
    "This utility calculates fuel usage costs. After just a month or two, it will forcast your annual fuel",
    "expense. It has three inputs: fuel volume, fuel cost and odometer reading. Each purchase of",
    "fuel should be recorded. Data can be entered using any set of units. If U.S. units are entered",
    "then the outputs are current miles per gallon, number of days since last fill, total fuel purchased",
    "to date and the total cost to date. It also provides average miles per gallon over the recording",
    "period, average cost per gallon, average cost per day and a projection of the total fuel cost per",
    "year.",
    "",
    "Three buttons are provided [Setup/Enter], [Undo] and [Reset]. The dual purpose [Setup/Enter]",
    "button should first be used for the single entry of the starting odometer reading. It then becomes",
    "a group [Enter] button for sets of fuel volume, purchase cost and subsequent odometer",
    "readings. Each data set is checked for consistency. The [Enter] button is locked when required",
    "to prevent unintended double entries. The [Undo] button removes the last data set. The [Reset]",
    "button clears ALL entered values. It is protected against accidental use. ",
    "",
    "PROGRAM INPUTS:",
    "  1-Fuel Volume:           Fuel..............(Gallons) ",
    "  2-Fuel Cost:                Purchase.....(   $   )",
    "  3-Odometer reading:   Odometer....( Miles )",
    "",
    "PROGRAM RESULTS: (Assuming U.S. units are entered)",
    "  1-Current..........................(  MPG  )",
    "  2-Average........................(  MPG  ) ",
    "  3-Last Fill..........................(  Days  )",
    "  4-Total Fuel......................(Gallons)",
    "  5-Total Cost......................(Dollars )",
    "  6-Total Distance...............(  Miles  )",
    "  7-Average.........................( $/Gal  )",
    "  8-Average.........................( $/Day )",
    "  9-Estimated.......................( $/Year)",
    "",
    "RECOMMENDATIONS and LIMITATIONS:",
    "Record the first odometer reading just after the fuel tank is filled. Use the [Setup] button to enter",
    "the reading.  This sets the starting distance and date for subsequent entries. It is recommended",
    "that the fuel tank be filled before each data group recording. A partially filled tank can cause the",
    "calculation of current MPG to be erratic, even with this, a fair estimate for average MPG and",
    "actual costs is still provided. After notifying the user, the calculator can compensate for skipped",
    "or missed data groups. Note, trip mileage should NOT be used for any entries.",
    "",
    "MORVANE GRAPHICS EMAIL:",
    "  " TANKREL_CONTACT_EMAIL,
    "",
};
// clang-format on

static_assert(std::size(kHelpLines) == 44);

}  // namespace

QStringList helpLines() {
    QStringList lines;
    for (const char* line : kHelpLines) lines << QString::fromUtf8(line);
    return lines;
}

QPoint helpWindowFirstPosition(const QSize& desktop) {
    const int left = (desktop.width() - kHelpWindowSize.width()) / 2;
    const int top = (desktop.height() - kHelpWindowSize.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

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
    Memo1->setPlainText(helpLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
}

void TTankrelFhelp::setVisible(bool visible) {
    if (visible && !m_placed) {
        m_placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(helpWindowFirstPosition(screen->virtualGeometry().size()));
    }
    QWidget::setVisible(visible);
}

}  // namespace tankrel
