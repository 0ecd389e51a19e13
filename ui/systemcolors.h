// SPDX-License-Identifier: MIT
#pragma once
// The shades the windows give the system colours they name. The main window
// and the help window are fixed designs: their input fields are white and the
// memo is money green whatever the desktop's theme, so the system colours
// drawn with them are fixed as well, to the shades of the platform the windows
// were designed on. A dark desktop theme then cannot paint light text on the
// white fields; each text colour is fixed together with its background.

#include <QColor>

namespace tankrel {

inline const QColor kAppWorkSpace(0xAB, 0xAB, 0xAB);  // clAppWorkSpace
inline const QColor kWindowText(0x00, 0x00, 0x00);    // clWindowText
inline const QColor kBtnFace(0xF0, 0xF0, 0xF0);       // clBtnFace, behind the buttons' captions

}  // namespace tankrel
