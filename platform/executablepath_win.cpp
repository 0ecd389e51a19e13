// SPDX-License-Identifier: MIT
// The executable's path on Windows: GetModuleFileNameW, with a buffer that
// grows until the whole path fits (long paths go past MAX_PATH), in UTF-8.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/executablepath.h"
#include "platform/unicode_win.h"

namespace tankrel {

std::string executablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            throw std::runtime_error("Cannot find the program's own path: error " +
                                     std::to_string(::GetLastError()));
        }
        // A path that filled the buffer may have been cut short.
        if (n < buffer.size()) return toUtf8(std::wstring_view(buffer.data(), n));
        if (buffer.size() >= 32768 * 2) {
            throw std::runtime_error("Cannot find the program's own path: it is too long");
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tankrel
