// Little-endian bytes for the binary files the tests write.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

struct le_bytes {
    std::string data;
    le_bytes& u8(uint8_t v) {
        data.push_back(static_cast<char>(v));
        return *this;
    }
    le_bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    le_bytes& i32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        return u16(u & 0xFFFF).u16(u >> 16);
    }
    le_bytes& f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(static_cast<int32_t>(u));
    }
    le_bytes& f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return i32(static_cast<int32_t>(u & 0xFFFFFFFFu)).i32(static_cast<int32_t>(u >> 32));
    }
    // A fixed-size text field, cut or padded with zeros.
    le_bytes& text(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    // Bytes as they lie in memory (the tests run little-endian).
    le_bytes& raw(const void* p, size_t n) {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};
