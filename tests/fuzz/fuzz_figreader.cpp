// SPDX-License-Identifier: MIT
// libFuzzer target: The log file reader on any bytes.
// The properties are in fuzzchecks.h.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzzchecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tankrel::fuzz::runOrAbort(tankrel::fuzz::checkFigReader, data, size);
    return 0;
}
