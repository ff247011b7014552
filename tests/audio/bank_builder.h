// Builders of small sound-bank files for the bank tests.
#pragma once
#include <cstdint>
#include <string>

#include "platform/bytes.h"

namespace bank {

// Appends v to s through put_le32; every length and count field in these chunks is written this
// way.
inline void put32(std::string& s, uint32_t v) { put_le32(s, v); }
// Cuts names to 32 bytes and pads shorter ones with NULs, so the name field is always exactly 32
// bytes.
inline std::string name_field(const std::string& name) {
    std::string f = name.substr(0, 32);
    f.resize(32, '\0');
    return f;
}
// A sample chunk; `length_field` 0 = the exact length.
inline std::string smpl(const std::string& name, const std::string& data, uint32_t loop_start,
                        uint32_t length_field = 0, const char* tag = "SMPL", int32_t samples = -1) {
    std::string s = tag;
    // The 48 covers the tag, the length field, the 32-byte name, the loop start and the sample
    // count. The exact length therefore spans the whole chunk: 1040 data bytes give 1088.
    put32(s, length_field ? length_field : 48 + static_cast<uint32_t>(data.size()));
    s += name_field(name);
    put32(s, loop_start);
    // A negative samples value, the default, writes the data's byte count.
    put32(s, samples >= 0 ? static_cast<uint32_t>(samples) : static_cast<uint32_t>(data.size()));
    return s + data;
}
inline std::string spl2(const std::string& name, const std::string& codes, uint32_t samples) {
    // Builds an SPL2 chunk whose loop start and sample count are both set to samples.
    return smpl(name, codes, samples, 0, "SPL2", static_cast<int32_t>(samples));
}
inline std::string beep(const std::string& name, uint32_t count, uint32_t loop, uint32_t value = 7) {
    std::string s = "BEEP";
    // 52 is the tag, length, name and three 32-bit fields. Each entry adds 4 bytes, and the
    // entries count up from 100.
    put32(s, 52 + count * 4);
    s += name_field(name);
    put32(s, value);
    put32(s, count);
    put32(s, loop);
    for (uint32_t i = 0; i < count; ++i) put32(s, 100 + i);
    return s;
}
inline std::string song(const std::string& name, uint32_t count, uint32_t extra = 0) {
    std::string s = "SONG";
    put32(s, 1108 + extra);
    s += name_field(name);
    // Zero padding puts the count at byte 1096. The 'x' fill then brings the chunk to 1108 + extra
    // bytes, matching its length field.
    s.resize(1096, '\0');
    put32(s, count);
    s.resize(1108 + extra, 'x');
    return s;
}
// The length field is written as given, whatever the body's size, so tests can build chunks whose
// stated length disagrees with their bytes.
inline std::string chunk(const char* tag, uint32_t length, const std::string& body = "") {
    std::string s = tag;
    put32(s, length);
    return s + body;
}

}  // namespace bank
