// SPDX-License-Identifier: MIT
// The yardstick of the start-up benchmark: a plain Qt main window with the
// same widgets as Tankrel's (menu bar with one menu and two commands, 14
// labels, 12 single-line edits, a panel, 3 buttons), made by the windows' own
// style helpers with the same fonts, colours, texts and places, and a hidden
// second window holding a read-only text of the help text's size in its fonts;
// no log file, no engine. Shown, then an orderly quit at the first turn of the
// event loop, reported to the benchmark as the start-up probe reports it.

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "bench/probereport.h"
#include "ui/systemcolors.h"
#include "ui/windowstyle.h"

using namespace tankrel;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    auto* bar = new QMenuBar(&window);
    bar->setNativeMenuBar(false);
    window.setMenuBar(bar);
    bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Exit"));
    bar->addAction(QStringLiteral("&Help"));
    bar->addAction(QStringLiteral("&Home Page"));

    auto* client = new QWidget(&window);
    client->setFont(windowFont());
    client->setAutoFillBackground(true);
    setColors(client, kWindowText, QPalette::WindowText, kAppWorkSpace, QPalette::Window);
    window.setCentralWidget(client);

    const QColor& text = kWindowText;
    const QColor& back = kAppWorkSpace;
    makeLabel(client, "Label1", 57, 5, QStringLiteral("Tankrel"), arialBold(29, true), text, back);
    makeLabel(client, "Label9", 145, 43, QStringLiteral("#14"), arialBold(21), kRed, back);
    const QFont font = arialBold(16);
    makeLabel(client, "Label2", 24, 83, QStringLiteral("Fuel..................(Gallons)"), font,
              text, back);
    makeLabel(client, "Label4", 24, 115, QStringLiteral("Purchase........( Dollars)"), font, text,
              back);
    makeLabel(client, "Label12", 24, 146, QStringLiteral("Odometer........(  Miles  )"), font, text,
              back);
    QLineEdit* first = makeEdit(client, "Edit1", 199, 78, QStringLiteral("18.72"));
    QLineEdit* second = makeEdit(client, "Edit2", 199, 110, QStringLiteral("72.63"));
    QLineEdit* third = makeEdit(client, "Edit9", 199, 141, QStringLiteral("35123"));
    for (QLineEdit* edit : {first, second, third}) {
        edit->setFocusPolicy(Qt::StrongFocus);
        setColors(edit, text, QPalette::Text, kWhite, QPalette::Base);
    }

    auto* panel = new QFrame(client);
    panel->setGeometry(13, 182, 316, 278);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    setColors(panel, kNavy, QPalette::WindowText, kGray, QPalette::Window);
    const char* const captions[9] = {
        "Current...........(   MPG  )",   "Average..........(   MPG  )",
        "Last Fill...........(  Days  )", "Total Fuel.......(Gallons)",
        "Total Cost ......(Dollars)",     "Total Distance( Miles  )",
        "Average.........($/Gallon)",     "Average.........(  $/Day  )",
        "Estimated......( $/Year  )"};
    const char* const values[9] = {"23.5", "22.9", "6",     "255.6", "958.50",
                                   "5953", "3.75", "11.41", "4165"};
    for (int i = 0; i < 9; ++i) {
        makeLabel(panel, "", 15, 11 + 29 * i, QString::fromLatin1(captions[i]), font, kNavy, kGray);
        makeResultEdit(panel, "", 187, 5 + 29 * i, QString::fromLatin1(values[i]));
    }
    makeButton(client, "Button3", 225, 472, QStringLiteral("Setup"), Qt::StrongFocus);
    makeButton(client, "Button1", 44, 473, QStringLiteral("Reset"), Qt::ClickFocus);
    makeButton(client, "Button2", 134, 473, QStringLiteral("Undo"), Qt::ClickFocus);
    window.resize(343, 513 + bar->sizeHint().height());
    window.move(10, 10);
    first->setFocus();
    first->selectAll();

    // The second window, hidden, with the help window's fonts and a read-only
    // text of the same size (44 lines, some 2.5 KB).
    QWidget help(nullptr, Qt::Window);
    help.setFixedSize(492, 612);
    help.setFont(helpFont(QStringLiteral("Liberation Sans"), 13));
    auto* memo = new QPlainTextEdit(&help);
    memo->setGeometry(14, 15, 459, 570);
    memo->setFont(helpFont(QStringLiteral("Liberation Sans Narrow"), 11));
    setColors(memo, kWindowText, QPalette::Text, kMoneyGreen, QPalette::Base);
    memo->setReadOnly(true);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString body;
    for (int line = 0; line < 44; ++line) {
        body += QStringLiteral("A line of the help text, of about the usual length: %1.\n")
                    .arg(line, 2);
    }
    memo->setPlainText(body);

    window.show();
    QTimer::singleShot(0, &app, [] {
        tankrel::bench::reportProbeEvent("shown");
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [] { tankrel::bench::reportProbeEvent("closed"); });
    return app.exec();
}
