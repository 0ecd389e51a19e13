// SPDX-License-Identifier: MIT
// libFuzzer target: TextToExtended on any text.
// The properties are in fuzzchecks.h.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzzchecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tankrel::fuzz::runOrAbort(tankrel::fuzz::checkTextToExtended, data, size);
    return 0;
}
