// SPDX-License-Identifier: MIT
#include "ui/messageboxes.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tankrel {

namespace {

// The engine joins the lines of a message with CR LF; a label wants LF alone.
QString displayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// The icon is a picture, which screen readers announce only by a name. The
// error box's title is the application's, so this name is what tells it is an error.
void nameIcon(QMessageBox& box, const QString& name) {
    for (QLabel* label : box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->pixmap().isNull()) label->setAccessibleName(name);
}

// A parentless box: QDialog centres it on the screen, and exec() makes it
// application modal, so the main window takes no input while it is open.
// Screen readers get it as an alert named by its title, with the text as its
// value and as the name of the text's label.
void prepare(QMessageBox& box, QMessageBox::Icon icon, const QString& title, const QString& text) {
    box.setIcon(icon);
    nameIcon(box,
             icon == QMessageBox::Critical ? QStringLiteral("Error") : QStringLiteral("Warning"));
    box.setWindowTitle(title);
    box.setText(displayText(text));
    box.setTextFormat(Qt::PlainText);
    // The buttons stand centred below the text, in the order they are added:
    // every button takes the same role, so no desktop's button layout reorders
    // them (GNOME's would put "&No" before "&Yes").
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
}

QPushButton* addButton(QMessageBox& box, const QString& caption) {
    return box.addButton(caption, QMessageBox::ActionRole);
}

enum class Answer { First, Second };

// Two buttons: the first is the default, the second answers Esc and the close box.
Answer askTwo(const QString& text, const QString& first, const QString& second) {
    QMessageBox box;
    prepare(box, QMessageBox::Warning, QStringLiteral("Warning"), text);
    QPushButton* firstButton = addButton(box, first);
    QPushButton* secondButton = addButton(box, second);
    box.setDefaultButton(firstButton);
    box.setEscapeButton(secondButton);
    box.exec();
    return box.clickedButton() == firstButton ? Answer::First : Answer::Second;
}

}  // namespace

void QtMessageBoxes::warning(const QString& text) {
    QMessageBox box;
    prepare(box, QMessageBox::Warning, QStringLiteral("Warning"), text);
    QPushButton* ok = addButton(box, QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool QtMessageBoxes::yesNo(const QString& text) {
    return askTwo(text, QStringLiteral("&Yes"), QStringLiteral("&No")) == Answer::First;
}

bool QtMessageBoxes::yesCancel(const QString& text) {
    return askTwo(text, QStringLiteral("&Yes"), QStringLiteral("Cancel")) == Answer::First;
}

void QtMessageBoxes::errorBox(const QString& title, const QString& text) {
    QMessageBox box;
    prepare(box, QMessageBox::Critical, title, text);
    QPushButton* ok = addButton(box, QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
    return message;
}

}  // namespace tankrel
