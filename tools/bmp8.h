// Writes an 8-bit BMP for the project's tools and picture tests: `pixels` rows
// `stride` bytes apart, top row first; `palette` 256 entries of `entry_bytes`
// bytes beginning {R, G, B}, each `bits` wide (8, or 6 for the VGA DAC, widened
// as the DAC shows it).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline bool write_bmp8(const std::string& path, const uint8_t* pixels, int width, int height, int stride,
                       const uint8_t* palette, int entry_bytes = 3, int bits = 8) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 255), f);
    };
    const uint32_t row = (static_cast<uint32_t>(width) + 3) & ~3u;
    std::fputs("BM", f);
    put(54 + 1024 + row * static_cast<uint32_t>(height), 4);
    put(0, 4);
    put(54 + 1024, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(8, 2);
    put(0, 4);
    put(row * static_cast<uint32_t>(height), 4);
    put(2835, 4);
    put(2835, 4);
    put(256, 4);
    put(0, 4);
    for (int i = 0; i < 256; ++i) {
        for (int c : {2, 1, 0}) {
            const int v = palette[i * entry_bytes + c];
            std::fputc(bits == 6 ? ((v & 63) << 2) | ((v & 63) >> 4) : v, f);
        }
        std::fputc(0, f);
    }
    const std::vector<uint8_t> pad(row - static_cast<uint32_t>(width), 0);
    for (int y = height - 1; y >= 0; --y) {
        std::fwrite(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), 1, static_cast<size_t>(width), f);
        if (!pad.empty()) std::fwrite(pad.data(), 1, pad.size(), f);
    }
    return std::fclose(f) == 0;
}
