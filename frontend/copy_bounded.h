// The front end's one way of putting a text into a fixed field.
#pragma once
#include <cstddef>
#include <cstring>

// Copies src (null reads as empty) into dst, cut to size - 1 characters and
// always ended.
inline void copy_bounded(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    const size_t n = src ? strnlen(src, size - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}
