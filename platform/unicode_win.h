// SPDX-License-Identifier: MIT
#pragma once
// UTF-8 (the program's own strings) to and from UTF-16 (Windows' wide
// strings). Invalid sequences become U+FFFD; no call throws except on
// running out of memory.

#include <string>
#include <string_view>

namespace tankrel {

std::string toUtf8(std::wstring_view wide);
std::wstring toWide(std::string_view utf8);

}  // namespace tankrel
