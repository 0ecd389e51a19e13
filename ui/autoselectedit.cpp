// SPDX-License-Identifier: MIT
#include "ui/autoselectedit.h"

#include <QFocusEvent>

namespace tankrel {

void AutoSelectEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // QLineEdit alone keeps a partial selection on Tab; the whole text is wanted.
    // Window activation and the return from a popup or dialog keep the selection.
    switch (event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            selectAll();
            break;
        default:
            break;
    }
}

}  // namespace tankrel
