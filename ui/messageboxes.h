// SPDX-License-Identifier: MIT
#pragma once
// The program's four message boxes: the warning box and the two questions that
// the fill-up operations show, and the error box that reports an error which
// ended an event handler. Behind an interface so window tests answer them.

#include <QString>

namespace tankrel {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Title "Warning", warning icon, one button "OK"; returns once dismissed.
    virtual void warning(const QString& text) = 0;
    // Buttons "&Yes" (default) and "&No"; Esc and the close box count as No.
    virtual bool yesNo(const QString& text) = 0;
    // Buttons "&Yes" (default) and "Cancel"; Esc and the close box count as Cancel.
    virtual bool yesCancel(const QString& text) = 0;
    // Error icon, one button "OK"; text as shown (see errorBoxText).
    virtual void errorBox(const QString& title, const QString& text) = 0;
};

// Modal QMessageBox dialogs centred on the screen.
class QtMessageBoxes : public MessageBoxes {
public:
    void warning(const QString& text) override;
    bool yesNo(const QString& text) override;
    bool yesCancel(const QString& text) override;
    void errorBox(const QString& title, const QString& text) override;
};

// The error box's text: the message with a full stop appended when the
// message is not empty and its last character's code is above that of ".".
QString errorBoxText(const QString& message);

}  // namespace tankrel
