// SPDX-License-Identifier: MIT
#include "platform/unicode_win.h"

#include <windows.h>

#include <climits>

namespace tankrel {

std::string toUtf8(std::wstring_view wide) {
    // Empty input gives empty output without a system call, and so does input longer than INT_MAX,
    // whose length cannot be passed as int.
    if (wide.empty() || wide.size() > INT_MAX) return {};
    // A null buffer with size 0 makes the call return the needed byte count. The input length is
    // explicit, so no terminating zero is counted.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    // When the sizing call fails, n is 0 and the result stays empty.
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                              nullptr, nullptr);
    }
    return out;
}

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    // This uses the same two-pass sizing, counted in UTF-16 units.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                              n);
    }
    return out;
}

}  // namespace tankrel
