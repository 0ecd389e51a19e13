// SPDX-License-Identifier: MIT
// libFuzzer target: RoundToPlaces and GeneralNumberText on any finite value.
// The properties are in fuzzchecks.h.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzzchecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tankrel::fuzz::runOrAbort(tankrel::fuzz::checkNumberText, data, size);
    return 0;
}
