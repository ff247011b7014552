// Rasters, 8-bit BMP files and textures with frames and masks.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/bytes.h"
#include "platform/kit3d/kit_internal.h"

namespace {
// Caps each side of a BMP read here, and a texture's width, frame height and frame count. A
// texture's total height (frame height times frames) may reach four times this, 16384.
constexpr int32_t picture_side_limit = 4096;

// Head of a singly linked list of every texture rw_texture_create makes, newest first. The list
// owns them until kit_textures_free deletes them.
rw_texture* g_textures = nullptr;
// kit_textures_free restores these defaults. Dithering is kept in 1..3 and gamma is 1 or 2; load
// mode and remap are stored without checks.
int g_dithering = 2, g_gamma = 1, g_load_mode = 0, g_remap = 0;

// Compares without regard to case and is true only when both strings also end together. "Wall.BMP"
// matches "wall.bmp", but "wall" does not match "wall.bmp".
bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops when either string ends, so the strings are equal only if both are at their
    // terminator.
    return *a == *b;
}

// Reads an uncompressed 8-bit BMP. 0 ok, rw_err_texture_name when the file is
// not found, rw_err_bad_file when it is not a picture we read.
int read_bmp(const char* name, rw_raster** out) {
    *out = nullptr;
    FILE* f = kit_open_file(name);
    if (f == nullptr) return rw_err_texture_name;
    int result = rw_err_bad_file;
    uint8_t head[54];
    rw_raster* r = nullptr;
    do {
        // The 54 bytes are the 14-byte file header plus the 40-byte info header. Fields are read
        // little-endian at fixed offsets.
        if (std::fread(head, 1, 54, f) != 54 || head[0] != 'B' || head[1] != 'M') break;
        uint32_t data_offset = le32(head + 10), info_size = le32(head + 14);
        auto width = static_cast<int32_t>(le32(head + 18)), height = static_cast<int32_t>(le32(head + 22));
        uint16_t bits = le16(head + 28);
        uint32_t compression = le32(head + 30), colours = le32(head + 46);
        // Longer info headers pass, because the palette is found through info_size rather than at
        // a fixed offset.
        if (info_size < 40 || bits != 8 || compression != 0) break;
        // A negative height marks rows stored top first. Otherwise the bottom row comes first in
        // the file.
        bool top_down = height < 0;
        if (top_down) height = -height;
        if (width <= 0 || height <= 0 || width > picture_side_limit || height > picture_side_limit) break;
        // A count of 0 means a full palette. Larger counts are cut to 256, so the loop never
        // indexes past the palette.
        if (colours == 0 || colours > 256) colours = 256;
        r = rw_raster_create(width, height);
        if (r == nullptr) {
            // This is the only failure after the header that is not reported as a bad file.
            result = rw_err_no_memory;
            break;
        }
        // The palette follows the info header: 14 bytes of file header plus info_size from the
        // start of the file.
        if (std::fseek(f, 14 + static_cast<long>(info_size), SEEK_SET) != 0) break;
        uint8_t quad[4];
        bool ok = true;
        for (uint32_t i = 0; i < colours && ok; ++i) {
            ok = std::fread(quad, 1, 4, f) == 4;
            // Each BMP entry is stored as blue, green, red, reserved; the raster keeps red, green,
            // blue and a zero.
            r->palette[i][0] = quad[2];
            r->palette[i][1] = quad[1];
            r->palette[i][2] = quad[0];
            r->palette[i][3] = 0;
        }
        if (!ok || std::fseek(f, static_cast<long>(data_offset), SEEK_SET) != 0) break;
        // File rows are padded to a multiple of 4 bytes. Width 5 gives (5+3)&~3 = 8 bytes read per
        // row, of which 5 are kept.
        size_t row_bytes = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
        std::vector<uint8_t> row(row_bytes);
        for (int32_t y = 0; y < height && ok; ++y) {
            ok = std::fread(row.data(), 1, row_bytes, f) == row_bytes;
            // For bottom-up files the first row read lands last. With height 4, y=0 goes to raster
            // row 3 and y=3 to row 0.
            int32_t dest = top_down ? y : height - 1 - y;
            // The raster's stride equals its width here (rw_raster_create), so rows are packed
            // with no gap.
            std::memcpy(r->pixels + static_cast<size_t>(dest) * static_cast<size_t>(width), row.data(),
                        static_cast<size_t>(width));
        }
        if (!ok) break;
        result = 0;
    } while (false);
    // The file is closed on every path once opened. On failure the partly filled raster is
    // destroyed and *out stays null.
    std::fclose(f);
    if (result != 0) {
        rw_raster_destroy(r);
        return result;
    }
    *out = r;
    return 0;
}

// The first match wins. Since new textures go to the front of the list, the newest one with a name
// shadows older ones.
rw_texture* find(const char* name) {
    for (rw_texture* t = g_textures; t; t = t->next)
        if (same_name(t->name, name)) return t;
    return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- rasters
rw_raster* rw_raster_create(int32_t width, int32_t height) {
    // This limit is 8192, independent of picture_side_limit. The pixels are zero-filled by the ()
    // in the allocation.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    auto* r = new (std::nothrow) rw_raster{};
    uint8_t* p = new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)]();
    // If either allocation fails, the other is released, so nothing is kept when null is returned.
    if (r == nullptr || p == nullptr) {
        delete r;
        delete[] p;
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    r->width = width;
    r->height = height;
    // The stride equals the width, so row y starts at y*width.
    r->stride = width;
    r->pixels = p;
    return r;
}

rw_raster* rw_raster_read_file(const char* name) {
    if (name == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    rw_raster* r = nullptr;
    // read_bmp leaves r null on any failure, so the caller gets null with the error recorded.
    int e = read_bmp(name, &r);
    if (e) rw_error_set(e);
    return r;
}

int rw_raster_destroy(rw_raster* r) {
    // Returns 0 for null and 1 after freeing both the pixel buffer and the raster.
    if (r == nullptr) return 0;
    delete[] r->pixels;
    delete r;
    return 1;
}

uint8_t* rw_raster_pixels(rw_raster* r) {
    if (r == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // Handing out a writable pointer marks the raster changed, since the caller may write through
    // it.
    r->changed = 1;
    return r->pixels;
}

// ---------------------------------------------------------------- textures
rw_texture* rw_texture_create(const char* name, int32_t width, int32_t frame_height, int32_t frames,
                              const uint8_t* pixels) {
    if (name == nullptr || pixels == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // The total height is computed in 64 bits so the product cannot overflow. With 64-high frames,
    // at most 256 frames pass.
    if (width <= 0 || frame_height <= 0 || frames <= 0 || width > picture_side_limit ||
        frame_height > picture_side_limit || frames > picture_side_limit ||
        static_cast<int64_t>(frame_height) * frames > picture_side_limit * 4) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    auto* t = new (std::nothrow) rw_texture{};
    if (t == nullptr) {
        rw_error_set(rw_err_no_memory);
        return nullptr;
    }
    // snprintf cuts the name to fit the field and always terminates it.
    std::snprintf(t->name, sizeof t->name, "%s", name);
    t->width = width;
    t->height = frame_height;
    t->frames = frames;
    t->frame = 0;
    // Copies width*frame_height*frames bytes. Frames are stacked vertically, so frame f starts at
    // f*width*frame_height.
    t->pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(frame_height) * frames);
    t->pixels.resize(t->pixels.size() + 3);  // so that a word can be read at the last texel (the fill does)
    // The texture is pushed onto the front of the global list, which owns it from here on.
    t->next = g_textures;
    g_textures = t;
    return t;
}

rw_texture* rw_texture_find(const char* name) {
    if (name == nullptr) return nullptr;
    rw_texture* t = find(name);
    // A name without a dot is retried with ".bmp" appended, so "wall" finds a texture made as
    // "wall.bmp". The retry is skipped if the result would not fit in 40 bytes.
    if (t == nullptr && std::strchr(name, '.') == nullptr) {
        char with[40];
        if (std::snprintf(with, sizeof with, "%s.bmp", name) < static_cast<int>(sizeof with)) t = find(with);
    }
    return t;
}

rw_texture* rw_texture_get(const char* name) {
    // Unlike rw_texture_find, which quietly returns null, a null or empty name is reported as an
    // error here.
    if (name == nullptr || name[0] == '\0') {
        rw_error_set(rw_err_texture_name);
        return nullptr;
    }
    // An already-loaded texture is returned as it is and is not read again.
    if (rw_texture* t = rw_texture_find(name)) return t;
    if (std::strlen(name) > 26) {  // the kit's name field
        rw_error_set(rw_err_texture_name);
        return nullptr;
    }
    char file[40];
    // Only the file name gains ".bmp"; the texture keeps the name exactly as given. With at most
    // 26 characters plus ".bmp", the file name fits the buffer.
    std::snprintf(file, sizeof file, std::strchr(name, '.') ? "%s" : "%s.bmp", name);
    rw_raster* r = nullptr;
    int e = read_bmp(file, &r);
    if (e) {
        rw_error_set(e);
        return nullptr;
    }
    // Each colour of the picture's palette matched once to the device's.
    uint8_t remap[256];
    // All 256 entries are matched whatever the file's colour count, with each channel scaled from
    // 0..255 to 0..1.
    for (int i = 0; i < 256; ++i)
        remap[i] = kit_match_colour(r->palette[i][0] / 255.0f, r->palette[i][1] / 255.0f, r->palette[i][2] / 255.0f);
    size_t n = static_cast<size_t>(r->width) * static_cast<size_t>(r->height);
    // Each pixel index is replaced through the table, so the texture holds the device's palette
    // indices.
    for (size_t i = 0; i < n; ++i) r->pixels[i] = remap[r->pixels[i]];
    // A picture taller than wide whose height is an exact multiple of its width is a strip of
    // square frames. 32x128 gives 4 frames of 32x32; 32x100 gives one 32x100 frame.
    int32_t frames = (r->height > r->width && r->height % r->width == 0) ? r->height / r->width : 1;
    // rw_texture_create copies the pixels, so the raster can be destroyed at once. If creation
    // fails, null comes back with its error already set.
    rw_texture* t = rw_texture_create(name, r->width, r->height / frames, frames, r->pixels);
    rw_raster_destroy(r);
    return t;
}

// These getters return "" or 0 for a null texture without setting an error.
const char* rw_texture_name(const rw_texture* t) { return t ? t->name : ""; }
int32_t rw_texture_width(const rw_texture* t) { return t ? t->width : 0; }
int32_t rw_texture_height(const rw_texture* t) { return t ? t->height : 0; }
int32_t rw_texture_frame_count(const rw_texture* t) { return t ? t->frames : 0; }
int32_t rw_texture_frame(const rw_texture* t) { return t ? t->frame : 0; }

rw_texture* rw_texture_set_frame(rw_texture* t, int32_t frame) {
    if (t == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // The frame must lie in 0..frames-1; an out-of-range value leaves the current frame unchanged.
    if (frame < 0 || frame >= t->frames) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    t->frame = frame;
    return t;
}

rw_texture* rw_texture_next_frame(rw_texture* t) {
    if (t == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    // Wraps after the last frame: with 4 frames, frame 3 goes to 0, and a single frame stays at 0.
    t->frame = t->frame + 1 >= t->frames ? 0 : t->frame + 1;
    return t;
}

rw_texture* rw_texture_apply_mask(rw_texture* t, const rw_raster* mask) {
    if (t == nullptr || mask == nullptr || mask->pixels == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    if (mask->width <= 0 || mask->height <= 0) {
        rw_error_set(rw_err_bad_value);
        return nullptr;
    }
    // The mask is worked out for one frame and written into every frame. 1 keeps a texel; 0 masks
    // it out.
    size_t frame_size = static_cast<size_t>(t->width) * static_cast<size_t>(t->height);
    // assign replaces any earlier mask completely, starting with every texel kept.
    t->mask.assign(frame_size * static_cast<size_t>(t->frames), 1);
    for (int32_t y = 0; y < t->height; ++y) {
        // Nearest-sample scaling done in 64 bits. With a texture height of 64 and a mask height of
        // 32, y=63 gives mask row 63*32/64 = 31.
        int32_t my = static_cast<int32_t>(static_cast<int64_t>(y) * mask->height / t->height);
        for (int32_t x = 0; x < t->width; ++x) {
            int32_t mx = static_cast<int32_t>(static_cast<int64_t>(x) * mask->width / t->width);
            // The mask's own palette turns the index into a colour, and its stride is used, so a
            // mask of any size works.
            const uint8_t* c = mask->palette[mask->pixels[static_cast<size_t>(my) * static_cast<size_t>(mask->stride) +
                                                          static_cast<size_t>(mx)]];
            // Brightness is weighted 3:4:2 for red, green and blue (total 9) and is dark below an
            // average of 128. For example, (100,100,100) gives 900, which is less than 1152, so it
            // is dark.
            bool dark = c[0] * 3 + c[1] * 4 + c[2] * 2 < 128 * 9;
            if (!dark) continue;
            for (int32_t f = 0; f < t->frames; ++f)
                t->mask[static_cast<size_t>(f) * frame_size + static_cast<size_t>(y) * static_cast<size_t>(t->width) +
                        static_cast<size_t>(x)] = 0;
        }
    }
    return t;
}

int rw_texture_set_dithering(int mode) {
    // A rejected mode keeps the previous setting and returns 0.
    if (mode < 1 || mode > 3) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    g_dithering = mode;
    return 1;
}
int rw_texture_dithering() { return g_dithering; }
int rw_texture_set_gamma_correction(int mode) {
    if (mode != 1 && mode != 2) {
        rw_error_set(rw_err_bad_value);
        return 0;
    }
    g_gamma = mode;
    return 1;
}
int rw_texture_gamma_correction() { return g_gamma; }
// Any value is accepted and the call returns 1; the same holds for the index remap below.
int rw_texture_set_load_mode(int mode) {
    g_load_mode = mode;
    return 1;
}
int rw_texture_load_mode() { return g_load_mode; }
int rw_texture_set_index_remap(int mode) {
    g_remap = mode;
    return 1;
}
int rw_texture_index_remap() { return g_remap; }

// Deletes every listed texture, so a later rw_texture_get reads the file again, and resets all
// four settings to their defaults.
void kit_textures_free() {
    while (g_textures) {
        rw_texture* n = g_textures->next;
        delete g_textures;
        g_textures = n;
    }
    g_dithering = 2;
    g_gamma = 1;
    g_load_mode = 0;
    g_remap = 0;
}
