// SPDX-License-Identifier: MIT
#pragma once
// The help window: the program's instructions in a read-only memo. Created
// hidden at start-up; the main window's Help command shows it. Closing only
// hides it.

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace tankrel {

class TTankrelFhelp : public QWidget {
    Q_OBJECT
public:
    explicit TTankrelFhelp(QWidget* parent = nullptr);

    // The first showing places the window centred on the desktop; later
    // showings leave it where it was last.
    void setVisible(bool visible) override;

    QPlainTextEdit* Memo1;

private:
    bool m_placed = false;
};

// The 44 lines of the instructions, without line breaks.
QStringList helpLines();

// Top-left corner of the window's first showing on a desktop of this size
// (the rectangle enclosing all screens): centred, whole-number halves, never
// above or left of 0.
QPoint helpWindowFirstPosition(const QSize& desktop);

// The window's whole size as designed (frame included) and the client area
// Qt is given for it: the designed size less the Windows sizing frame it was
// laid out with (4 px on each side, a 19 px caption). On X11 and Wayland the
// window manager draws its own frame around the client area.
inline constexpr QSize kHelpWindowSize{500, 639};
inline constexpr QSize kHelpClientSize{500 - 8, 639 - 27};

}  // namespace tankrel
