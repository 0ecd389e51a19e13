// SPDX-License-Identifier: MIT
#pragma once
// A single-line edit box that selects its whole text whenever it receives the
// focus from the keyboard (Tab, Shift+Tab, a shortcut, or the program moving
// it there), but not when it is clicked.

#include <QLineEdit>

namespace tankrel {

class AutoSelectEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace tankrel
