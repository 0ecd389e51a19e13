// SPDX-License-Identifier: MIT
#pragma once
// mkdtemp for the Windows test programs: the template's trailing "XXXXXX"
// replaced and the folder made, or nullptr.

#ifdef __cplusplus
#include <direct.h>

#include <cstdio>
#include <cstring>
#include <random>

inline char* mkdtemp(char* pattern) {
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) return nullptr;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(pattern + length - 6, 7, "%06x", random() & 0xffffff);
        if (::_mkdir(pattern) == 0) return pattern;
    }
    return nullptr;
}
#endif
