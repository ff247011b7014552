// mkdata: writes the demo data set into the data root. Each gen_*.cpp registers
// its generators with MKDATA_GENERATOR; they run in the order of their names,
// after the text sources of data/ have been copied.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace mkdata {

struct context {
    std::string source;  // data/ of the source tree
    std::string root;    // the data root (drive c:)
};

using generator_fn = void (*)(const context&);
int register_generator(const char* name, generator_fn fn);

// Writes a file under the data root ("pilots/pilots.lst"), making its folders.
void write_file(const context& ctx, const std::string& relative, const std::vector<uint8_t>& bytes);
void write_text(const context& ctx, const std::string& relative, const std::string& text);

// Little-endian byte writers.
struct bytes {
    std::vector<uint8_t> data;
    void u8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { put_le16(data, v); }
    void u32(uint32_t v) { put_le32(data, v); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v);
    void f64(double v);
    void raw(const void* p, size_t n);
    void str(const std::string& s, size_t field);  // NUL-padded fixed field
    // A whole packed record of a file, as the game reads it.
    template <typename T>
    void record(const T& r) {
        raw(&r, sizeof r);
    }
};

// A NUL-padded name field of a record (at most N - 1 characters kept).
template <size_t N>
void name_field(char (&field)[N], const std::string& s) {
    for (size_t i = 0; i < N; ++i) field[i] = i < s.size() && i + 1 < N ? s[i] : '\0';
}

}  // namespace mkdata

#define MKDATA_GENERATOR(id)                                                                 \
    static void id(const mkdata::context&);                                                  \
    [[maybe_unused]] static const int id##_registered = mkdata::register_generator(#id, id); \
    static void id(const mkdata::context& ctx)
