/*
 * Builds the 14-byte file header, the 40-byte info header and a 256-entry blue, green, red, zero
 * palette in memory. It then writes the pixel rows bottom row first, each padded to a multiple of
 * four bytes.
 */
#include "platform/bmp8.h"

#include <cstdio>
#include <vector>

bool write_bmp8(const char* path, const uint8_t* pixels, int width, int height, int stride, const uint8_t* palette,
                int entry_bytes, int bits) {
    if (width < 0 || height < 0) return false;
    // A width of 321 gives rows of 324 bytes.
    const uint32_t row = (static_cast<uint32_t>(width) + 3) & ~3u;  // rows are whole 32-bit words
    const uint32_t data = row * static_cast<uint32_t>(height);
    constexpr uint32_t header_bytes = 14 + 40, palette_bytes = 256 * 4;
    std::vector<uint8_t> head;
    head.reserve(header_bytes + palette_bytes);
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) head.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    head.push_back('B');
    head.push_back('M');
    put(header_bytes + palette_bytes + data, 4);
    put(0, 4);
    put(header_bytes + palette_bytes, 4);  // where the pixels start
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);  // positive: bottom row first
    put(1, 2);
    put(8, 2);
    put(0, 4);  // no compression
    put(data, 4);
    put(2835, 4);  // 72 dots per inch
    put(2835, 4);
    put(256, 4);
    put(0, 4);
    for (int i = 0; i < 256; ++i) {
        for (int c : {2, 1, 0}) {
            const int v = palette[i * entry_bytes + c];
            // Widens a 6-bit value by copying its top bits into the new low bits: 63 becomes 252 |
            // 3 = 255, and 0 stays 0.
            head.push_back(static_cast<uint8_t>(bits == 6 ? ((v & 63) << 2) | ((v & 63) >> 4) : v));
        }
        head.push_back(0);
    }
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    std::vector<uint8_t> line(row, 0);
    // Stops at the first short write.
    for (int y = height - 1; ok && y >= 0; --y) {
        if (pixels != nullptr)
            for (int x = 0; x < width; ++x) line[x] = pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + x];
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    // Also checks fclose, so a failure to flush the last data makes the call fail.
    return std::fclose(f) == 0 && ok;
}
