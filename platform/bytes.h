// Little-endian fields read out of file bytes, whatever the alignment, and
// written onto the end of a byte buffer (the data generator and the tests build
// files with these).
#pragma once
#include <cstdint>

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline int16_t le16s(const uint8_t* p) { return static_cast<int16_t>(le16(p)); }
inline int32_t le32s(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

// Appends v little-endian to any byte buffer with push_back (std::string,
// std::vector<uint8_t>).
template <class Buffer>
inline void put_le16(Buffer& out, uint32_t v) {
    out.push_back(static_cast<typename Buffer::value_type>(v & 0xFF));
    out.push_back(static_cast<typename Buffer::value_type>((v >> 8) & 0xFF));
}
template <class Buffer>
inline void put_le32(Buffer& out, uint32_t v) {
    put_le16(out, v & 0xFFFF);
    put_le16(out, v >> 16);
}
