// Builders of small BMP and IFF files for the picture tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace pic {

inline void put16(std::string& s, uint32_t v) { put_le16(s, v); }
inline void put32(std::string& s, uint32_t v) { put_le32(s, v); }
inline void be16(std::string& s, uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}
inline void be32(std::string& s, uint32_t v) {
    be16(s, v >> 16);
    be16(s, v & 0xFFFF);
}

// Palette entry i: R = i, G = 255 - i, B = i / 2.
inline uint8_t red(int i) { return static_cast<uint8_t>(i); }
inline uint8_t green(int i) { return static_cast<uint8_t>(255 - i); }
inline uint8_t blue(int i) { return static_cast<uint8_t>(i / 2); }

// An 8-bit BMP: `data` is the pixel data as stored (bottom row first, or RLE8).
inline std::string bmp(int32_t w, int32_t h, const std::string& data, uint32_t compression = 0, uint16_t bits = 8) {
    std::string s = "BM";
    put32(s, 1078 + static_cast<uint32_t>(data.size()));
    put32(s, 0);
    put32(s, 1078);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(w));
    put32(s, static_cast<uint32_t>(h));
    put16(s, 1);
    put16(s, bits);
    put32(s, compression);
    put32(s, static_cast<uint32_t>(data.size()));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 256);
    put32(s, 0);
    for (int i = 0; i < 256; ++i) {
        s += static_cast<char>(blue(i));
        s += static_cast<char>(green(i));
        s += static_cast<char>(red(i));
        s += '\0';
    }
    return s + data;
}

// Plain BMP pixel data from top-first rows.
inline std::string bmp_rows(const std::vector<std::string>& top_first) {
    std::string d;
    for (auto it = top_first.rbegin(); it != top_first.rend(); ++it) d += *it;
    return d;
}

inline std::string chunk(const char* id, const std::string& body) {
    std::string s = id;
    be32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() & 1) s += '\0';
    return s;
}

inline std::string bmhd(int w, int h, int compression) {
    std::string b;
    be16(b, w);
    be16(b, h);
    be16(b, 0);
    be16(b, 0);
    b += '\x08';  // planes
    b += '\0';    // masking
    b += static_cast<char>(compression);
    b += '\0';
    be16(b, 0);
    b += '\x0A';
    b += '\x0B';
    be16(b, w);
    be16(b, h);
    return b;
}

inline std::string cmap(int entries = 256) {
    std::string c;
    for (int i = 0; i < entries; ++i) {
        c += static_cast<char>(red(i));
        c += static_cast<char>(green(i));
        c += static_cast<char>(blue(i));
    }
    return c;
}

// An IFF picture from its chunks.
inline std::string iff(const std::string& chunks) {
    std::string s = "FORM";
    be32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "PBM " + chunks;
}

// ByteRun1 of one row (already padded to even length): literal runs only.
inline std::string byterun_literal(const std::string& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); i += 128) {
        std::string part = row.substr(i, 128);
        out += static_cast<char>(part.size() - 1);
        out += part;
    }
    return out;
}

}  // namespace pic
