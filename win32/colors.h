// SPDX-License-Identifier: MIT
#pragma once
// The colours of the two windows. The windows are fixed designs: the input
// fields are white and the memo is money green whatever the desktop's colour
// scheme, so the system colours drawn with them are fixed as well, to the
// shades of the Windows default scheme; each text colour goes with its
// background.

#include <windows.h>

namespace tankrel {

inline constexpr COLORREF kAppWorkSpace = RGB(0xAB, 0xAB, 0xAB);  // clAppWorkSpace
inline constexpr COLORREF kWindowText = RGB(0x00, 0x00, 0x00);    // clWindowText
inline constexpr COLORREF kBtnFace = RGB(0xF0, 0xF0, 0xF0);       // clBtnFace
inline constexpr COLORREF kRed = RGB(0xFF, 0x00, 0x00);
inline constexpr COLORREF kNavy = RGB(0x00, 0x00, 0x80);
inline constexpr COLORREF kGray = RGB(0x80, 0x80, 0x80);
inline constexpr COLORREF kBlue = RGB(0x00, 0x00, 0xFF);
inline constexpr COLORREF kAqua = RGB(0x00, 0xFF, 0xFF);
inline constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
inline constexpr COLORREF kMoneyGreen = RGB(0xC0, 0xDC, 0xC0);  // clMoneyGreen

}  // namespace tankrel
