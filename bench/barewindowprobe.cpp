// SPDX-License-Identifier: MIT
// The yardstick of the start-up benchmark: a plain Qt main window with the
// same widgets as Tankrel's (menu bar with one menu and two commands, 14
// labels, 12 single-line edits, a panel, 3 buttons, with the same fonts,
// colours, texts and places) and a hidden second window holding a read-only
// text of the help text's size in its fonts; no log file, no engine. Shown, then an orderly
// quit at the first turn of the event loop.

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

namespace {

QFont arialBold(int pixelSize, bool underline = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setBold(true);
    font.setUnderline(underline);
    return font;
}

void colour(QWidget* w, QPalette::ColorRole textRole, const QColor& text,
            QPalette::ColorRole backRole, const QColor& back) {
    QPalette palette = w->palette();
    palette.setColor(textRole, text);
    palette.setColor(backRole, back);
    w->setPalette(palette);
}

QLabel* label(QWidget* parent, int left, int top, const char* text, const QFont& font,
              const QColor& fore, const QColor& back) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    l->setAutoFillBackground(true);
    colour(l, QPalette::WindowText, fore, QPalette::Window, back);
    l->move(left, top);
    l->adjustSize();
    return l;
}

QLineEdit* edit(QWidget* parent, int left, int top, const char* text, bool result) {
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setFont(arialBold(16));
    e->setGeometry(left, top, 113, 27);
    if (result) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        colour(e, QPalette::Text, Qt::blue, QPalette::Base, Qt::cyan);
    } else {
        colour(e, QPalette::Text, Qt::black, QPalette::Base, Qt::white);
    }
    return e;
}

QPushButton* button(QWidget* parent, int left, int top, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setFont(arialBold(16));
    b->setGeometry(left, top, 74, 25);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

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
    QFont windowFont;
    windowFont.setFamilies({QStringLiteral("Lucida Handwriting"), QStringLiteral("Z003")});
    windowFont.setPixelSize(35);
    windowFont.setBold(true);
    client->setFont(windowFont);
    client->setAutoFillBackground(true);
    window.setCentralWidget(client);

    const QColor text = Qt::black;
    const QColor back = client->palette().color(QPalette::Dark);
    label(client, 57, 5, "Tankrel", arialBold(29, true), text, back);
    label(client, 145, 43, "#14", arialBold(21), Qt::red, back);
    const QFont font = arialBold(16);
    label(client, 24, 83, "Fuel..................(Gallons)", font, text, back);
    label(client, 24, 115, "Purchase........( Dollars)", font, text, back);
    label(client, 24, 146, "Odometer........(  Miles  )", font, text, back);
    QLineEdit* first = edit(client, 199, 78, "18.72", false);
    edit(client, 199, 110, "72.63", false);
    edit(client, 199, 141, "35123", false);

    auto* panel = new QFrame(client);
    panel->setGeometry(13, 182, 316, 278);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    colour(panel, QPalette::WindowText, QColor(0, 0, 0x80), QPalette::Window, Qt::gray);
    const char* const captions[9] = {
        "Current...........(   MPG  )",   "Average..........(   MPG  )",
        "Last Fill...........(  Days  )", "Total Fuel.......(Gallons)",
        "Total Cost ......(Dollars)",     "Total Distance( Miles  )",
        "Average.........($/Gallon)",     "Average.........(  $/Day  )",
        "Estimated......( $/Year  )"};
    const char* const values[9] = {"23.5", "22.9", "6",     "255.6", "958.50",
                                   "5953", "3.75", "11.41", "4165"};
    for (int i = 0; i < 9; ++i) {
        label(panel, 15, 11 + 29 * i, captions[i], font, QColor(0, 0, 0x80), Qt::gray);
        edit(panel, 187, 5 + 29 * i, values[i], true);
    }
    button(client, 225, 472, "Setup");
    button(client, 44, 473, "Reset");
    button(client, 134, 473, "Undo");
    window.resize(343, 513 + bar->sizeHint().height());
    window.move(10, 10);
    first->setFocus();
    first->selectAll();

    // The second window, hidden, with the help window's fonts and a read-only
    // text of the same size (44 lines, some 2.5 KB).
    QWidget second(nullptr, Qt::Window);
    second.setFixedSize(492, 612);
    QFont secondFont;
    secondFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    secondFont.setPixelSize(13);
    second.setFont(secondFont);
    auto* memo = new QPlainTextEdit(&second);
    memo->setGeometry(14, 15, 459, 570);
    QFont memoFont;
    memoFont.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow")});
    memoFont.setPixelSize(11);
    memo->setFont(memoFont);
    colour(memo, QPalette::Text, Qt::black, QPalette::Base, QColor(0xC0, 0xDC, 0xC0));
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
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
