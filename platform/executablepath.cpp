// SPDX-License-Identifier: MIT
#include "platform/executablepath.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tankrel {

std::string executablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink returns a byte count and adds no terminating zero. A count equal to the buffer
        // size may mean the path was cut short, so only a shorter count is taken.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            throw std::runtime_error(std::string("Cannot find the program's own path: ") +
                                     std::strerror(errno));
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(n));
        }
        // The buffer grows as 4096, 8192 and so on until the link fits.
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tankrel
