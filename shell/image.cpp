#include "shell/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/vga.h"
#include "shell/error.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"

image_slot image_slots[image_slot_count];
uint8_t master_palette[768];
uint8_t working_palette[768];
uint8_t dac_palette[768];
uint8_t palette_changed = 0;

namespace {

constexpr int32_t low_pool_limit = 310000;

// A picture must fit the back buffer it may be decoded into (with the four
// spare bytes a decode may touch).
constexpr int64_t max_picture_pixels = back_buffer_size - 4;

// The detail of a fatal error must outlive the call that raised it.
char g_error_detail[resolve_path_size];

[[noreturn]] void fail(const char* message, const char* detail, int32_t number) {
    std::snprintf(g_error_detail, sizeof g_error_detail, "%s", detail ? detail : "");
    fatal_error_deslo(message, g_error_detail, number);
}
[[noreturn]] void bmp_corrupt(const char* name) { fail("Load corrupt", name, 15); }

// What the readers find wrong with a picture file. The loader makes each a
// fatal error (the detail is the picture's name, except where `named` is
// false); the check hands back its words.
struct picture_fault {
    const char* message;
    int32_t number;
    bool named;
};
constexpr picture_fault fault_corrupt{"Load corrupt", 15, true};
constexpr picture_fault fault_colour_count{"Incorrect Bitmap colour count!", 15, true};
constexpr picture_fault fault_iff{"image .LBM not a suitable file", 16, true};
constexpr picture_fault fault_compression{"image.c - Unknown BMP Compression", 100, false};

[[noreturn]] void fail(const image_slot& s, const picture_fault* f) {
    fail(f->message, f->named ? s.name : "", f->number);
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
// A chunk's length rounded up to an even number: the next chunk follows it.
int32_t iff_chunk_length(int32_t size) { return (size + 1) & ~1; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

image_slot& slot_ref(int32_t slot) {
    if (slot < 0 || slot >= image_slot_count) fatal_error("image - image_unload_image range");
    return image_slots[slot];
}

bool slot_free(const image_slot& s) { return !s.header && !s.packed && !s.pixels && !s.mask && !s.palette; }

void release(uint8_t*& p) {
    if (p) mfree(p);
    p = nullptr;
}

uint8_t* take(uint8_t*& p, size_t size) {
    if (!p) p = static_cast<uint8_t*>(mmalloc(size));
    return p;
}

// RLE8 from the bottom row up into rows `width` bytes apart. The encoded rows
// may run on into the padding that makes a stored row a multiple of 4 bytes
// long (some writers pack the padded row); those pixels are dropped. Every
// write and every read is checked: a run past the padded row, a row past the
// top, or data that end before the end-of-picture code make the picture corrupt.
bool rle8_decode(const uint8_t* in, int32_t length, uint8_t* out, int32_t width, int32_t height) {
    const int32_t stride = (width + 3) & ~3;
    int32_t pos = 0;
    int32_t row = 0;  // counted from the bottom
    int32_t col = 0;
    auto put = [&](uint8_t v) {
        if (row >= height || col >= stride) return false;
        if (col < width) out[static_cast<size_t>(height - 1 - row) * width + col] = v;
        ++col;
        return true;
    };
    while (pos + 2 <= length) {
        uint8_t count = in[pos], value = in[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                if (!put(value)) return false;
        } else if (value == 0) {
            ++row;
            col = 0;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // Delta: right and up by the two bytes, keeping the column (the
            // published format's reading).
            if (pos + 2 > length) return false;
            // Held just past the picture, where any later pixel is refused.
            col = std::min(col + in[pos], stride + 1);
            row = std::min(row + in[pos + 1], height + 1);
            pos += 2;
        } else {
            if (pos + value > length) return false;
            for (int i = 0; i < value; ++i)
                if (!put(in[pos + i])) return false;
            pos += value + (value & 1);
        }
    }
    return false;
}

// Where the parts of an 8-bit BMP lie. The palette follows the info header,
// whatever that header's size (40 bytes, or the larger later ones), and holds
// the info header's colour count of entries (0 meaning all 256); the pixel data
// start at the file header's data offset. Plain rows are stored padded to a
// multiple of 4 bytes, bottom row first, or top row first when the height is
// negative.
struct bmp_layout {
    int32_t width = 0;
    int32_t rows = 0;  // the height as a count of rows
    bool top_down = false;
    int32_t compression = 0;
    int32_t palette_at = 0;
    int32_t colours = 0;
    int32_t data_at = 0;
    int64_t stride = 0;  // bytes a stored plain row takes
};

// The layout from the 54 header bytes of a file of `length` bytes; false when
// the parts do not fit together: an info header shorter than 40 bytes, more
// than 256 colours, a palette that runs into the pixel data, data that start
// past the end, a compressed picture stored top row first.
bool bmp_layout_of(const uint8_t* header, int64_t length, bmp_layout& l) {
    const int64_t info_size = le32(header + 14);
    const int64_t height = le32s(header + 22);
    const uint32_t used = le32(header + 46);
    l.width = le32s(header + 18);
    l.top_down = height < 0;
    l.rows = height < -INT32_MAX ? 0 : static_cast<int32_t>(height < 0 ? -height : height);
    l.compression = le32s(header + 30);
    l.stride = (int64_t{l.width} + 3) & ~int64_t{3};
    l.colours = used == 0 ? 256 : static_cast<int32_t>(used > 256 ? 257 : used);
    const int64_t palette_at = 14 + info_size;
    const int64_t data_at = le32(header + 10);
    if (height < -INT32_MAX || info_size < 40 || used > 256 || (l.top_down && l.compression == 1)) return false;
    if (palette_at + 4 * int64_t{l.colours} > data_at || data_at > length) return false;
    l.palette_at = static_cast<int32_t>(palette_at);
    l.data_at = static_cast<int32_t>(data_at);
    return true;
}

// Plain pixel data of exactly width x rows bytes hold the rows unpadded, width
// bytes apart: the game's own pictures store them so at widths that are not a
// multiple of 4. Any other length has the padded rows.
void bmp_settle_stride(bmp_layout& l, int64_t data_bytes) {
    if (data_bytes == int64_t{l.width} * l.rows) l.stride = l.width;
}

// Bytes of plain pixel data the rows take (a last row without its padding is whole).
int64_t bmp_plain_bytes(const bmp_layout& l) { return (int64_t{l.rows} - 1) * l.stride + l.width; }

// Row `i` of the file (in file order) is this row of the picture, counted from the top.
int32_t bmp_picture_row(const bmp_layout& l, int32_t i) { return l.top_down ? i : l.rows - 1 - i; }

// ByteRun1, `height` rows of `width` rounded up to even; the pad byte of an odd
// row is overwritten by the next row, so `out` needs width x height + 1 bytes.
bool byterun1_decode(const uint8_t* in, int32_t length, uint8_t* out, int32_t width, int32_t height) {
    const int32_t row_bytes = (width + 1) & ~1;
    int32_t pos = 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * width;
        int32_t done = 0;
        while (done < row_bytes) {
            if (pos >= length) return false;
            uint8_t n = in[pos++];
            if (n < 128) {
                int32_t k = n + 1;
                if (done + k > row_bytes || pos + k > length) return false;
                std::memcpy(row + done, in + pos, k);
                pos += k;
                done += k;
            } else if (n > 128) {
                int32_t k = 257 - n;
                if (done + k > row_bytes || pos >= length) return false;
                std::memset(row + done, in[pos++], k);
                done += k;
            }
        }
    }
    return true;
}

const picture_fault* size_fault(const image_slot& s, bool is_bmp) {
    if (s.width == 0 || s.height == 0) return &fault_corrupt;
    if (s.width < 0 || s.height < 0 || int64_t{s.width} * s.height > max_picture_pixels)
        return is_bmp ? &fault_corrupt : &fault_iff;
    return nullptr;
}

// The parsers fill the slot and return null, or stop at the first fault
// (what they took so far stays in the slot).
const picture_fault* parse_bmp(image_slot& s, const uint8_t* file, int32_t length) {
    if (length < 54) return &fault_corrupt;
    s.header = static_cast<uint8_t*>(mmalloc(14));
    std::memcpy(s.header, file, 14);
    if (le16(file + 28) != 8) return &fault_colour_count;
    bmp_layout l;
    const bool fits = bmp_layout_of(file, length, l);
    s.width = l.width;
    s.height = l.rows;
    s.compression = l.compression;
    if (const picture_fault* f = size_fault(s, true)) return f;
    if (!fits) return &fault_corrupt;
    s.pixel_count = s.width * s.height;
    if (s.compression != 0) {
        s.packed_length = length - l.data_at;
        s.packed = static_cast<uint8_t*>(mmalloc(s.packed_length + 3));
        std::memcpy(s.packed, file + l.data_at, s.packed_length);
    } else {
        s.packed_length = 0;
        bmp_settle_stride(l, length - l.data_at);
        if (length - l.data_at < bmp_plain_bytes(l)) return &fault_corrupt;
        take(s.pixels, s.pixel_count + 4);
        for (int32_t i = 0; i < s.height; ++i)
            std::memcpy(s.pixels + static_cast<size_t>(bmp_picture_row(l, i)) * s.width,
                        file + l.data_at + static_cast<size_t>(i) * l.stride, s.width);
    }
    take(s.palette, 1024);
    // Entries past the file's colour count are black.
    std::memset(s.palette, 0, 768);
    for (int i = 0; i < l.colours; ++i) {
        const uint8_t* e = file + l.palette_at + i * 4;
        s.palette[i * 3 + 0] = e[2];
        s.palette[i * 3 + 1] = e[1];
        s.palette[i * 3 + 2] = e[0];
    }
    return nullptr;
}

const picture_fault* parse_iff(image_slot& s, const uint8_t* file, int32_t length) {
    if (length < 12 || std::memcmp(file, "FORM", 4) != 0) return &fault_iff;
    bool have_header = false, have_body = false;
    int32_t pos = 12;
    while (pos + 8 <= length) {
        const uint8_t* chunk = file + pos;
        uint32_t raw = be32(chunk + 4);
        if (raw > static_cast<uint32_t>(length - pos - 8)) return &fault_iff;
        const int32_t size = static_cast<int32_t>(raw);
        const uint8_t* data = chunk + 8;
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            if (size < 20) return &fault_iff;
            take(s.header, 20);
            std::memcpy(s.header, data, 20);
            s.width = be16(data);
            s.height = be16(data + 2);
            s.compression = data[10];
            have_header = true;
        } else if (std::memcmp(chunk, "CMAP", 4) == 0) {
            if (size < 768) return &fault_iff;
            take(s.palette, size);
            std::memcpy(s.palette, data, 768);
        } else if (std::memcmp(chunk, "BODY", 4) == 0) {
            if (!have_header) return &fault_corrupt;
            if (const picture_fault* f = size_fault(s, false)) return f;
            if (s.compression > 1) return &fault_iff;
            s.pixel_count = s.width * s.height;
            if (s.compression == 1) {
                s.packed_length = size;
                take(s.packed, size + 4);
                std::memcpy(s.packed, data, size);
            } else {
                // Rows are padded to even lengths in the file; keep them width apart.
                const int32_t row_bytes = (s.width + 1) & ~1;
                if (size / row_bytes < s.height) return &fault_iff;
                take(s.pixels, s.pixel_count + 4);
                for (int32_t y = 0; y < s.height; ++y)
                    std::memcpy(s.pixels + static_cast<size_t>(y) * s.width, data + static_cast<size_t>(y) * row_bytes,
                                s.width);
            }
            have_body = true;
            break;
        }
        pos += 8 + iff_chunk_length(size);
    }
    if (!have_header) return &fault_corrupt;
    if (const picture_fault* f = size_fault(s, false)) return f;
    if (!have_body) return &fault_iff;
    return nullptr;
}

// Decodes a slot into `target` (pixel count + 4 bytes); `decoded` false for
// an empty slot. The fault of packed data that do not decode, or null.
const picture_fault* decode_fault(image_slot& s, uint8_t* target, bool own, bool& decoded) {
    decoded = false;
    if (s.type == image_type_bmp) {
        if (s.compression == 0) {
            if (!s.pixels) return nullptr;
            if (!own) std::memcpy(target, s.pixels, s.pixel_count);
            decoded = true;
            return nullptr;
        }
        if (s.compression != 1) return &fault_compression;
        if (!s.packed) return nullptr;
        std::memset(target, 0, static_cast<size_t>(s.pixel_count) + 4);
        if (!rle8_decode(s.packed, s.packed_length, target, s.width, s.height)) return &fault_corrupt;
        decoded = true;
        return nullptr;
    }
    if (s.type == image_type_iff) {
        if (s.compression == 0) {
            if (!s.pixels) return nullptr;
            if (!own) std::memcpy(target, s.pixels, s.pixel_count);
            decoded = true;
            return nullptr;
        }
        if (!s.packed) return nullptr;
        if (!byterun1_decode(s.packed, s.packed_length, target, s.width, s.height)) return &fault_iff;
        decoded = true;
        return nullptr;
    }
    return nullptr;
}

bool decode_to(image_slot& s, uint8_t* target, bool own) {
    bool decoded = false;
    if (const picture_fault* f = decode_fault(s, target, own, decoded)) fail(s, f);
    return decoded;
}

// The whole file at `path` in a block of its length + 4 bytes, a zero byte
// after the data (from the low pool when it is small); null when it cannot be
// opened or measured.
uint8_t* read_picture_file(const char* path, int32_t& length) {
    std::FILE* f = dos_fopen(path, "rb");
    if (!f) return nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > 0x7FFFFFF0L || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    const int32_t file_length = static_cast<int32_t>(size);
    uint8_t* buffer =
        static_cast<uint8_t*>(file_length + 8 < low_pool_limit ? lmalloc(file_length + 4) : mmalloc(file_length + 4));
    size_t got = std::fread(buffer, 1, file_length, f);
    std::fclose(f);
    buffer[got] = 0;
    length = static_cast<int32_t>(got);
    return buffer;
}

}  // namespace

int32_t image_file_type(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (dot && (!strcasecmp(dot, ".lbm") || !strcasecmp(dot, ".bbm") || !strcasecmp(dot, ".ldw")))
        return image_type_iff;
    if (dot && (!strcasecmp(dot, ".bmp") || !strcasecmp(dot, ".bdw"))) return image_type_bmp;
    return image_type_empty;
}

void image_init() {
    for (int32_t i = 0; i < image_slot_count; ++i) {
        image_slots[i] = image_slot{};
        image_slots[i].index = i;
    }
}

int32_t image_load(const char* name) {
    int32_t slot = -1;
    for (int32_t i = 0; i < image_slot_count; ++i)
        if (slot_free(image_slots[i])) {
            slot = i;
            break;
        }
    if (slot < 0) fatal_error("image - Get free slot failure");

    const int32_t type = image_file_type(name);
    if (type == image_type_empty) fatal_error("image - Unrecognised file type");

    image_slot& s = image_slots[slot];
    std::snprintf(s.name, sizeof s.name, "%s", name);

    const char* path = resolve_path(name);
    uint8_t* buffer = read_picture_file(path, s.file_length);
    if (!buffer) fail("image.c file not found", path, 3);
    s.type = type;

    const picture_fault* f =
        type == image_type_bmp ? parse_bmp(s, buffer, s.file_length) : parse_iff(s, buffer, s.file_length);
    if (f) fail(s, f);
    mfree(buffer);
    return slot;
}

const char* image_check(const char* name) {
    const int32_t type = image_file_type(name);
    if (type == image_type_empty) return "image - Unrecognised file type";
    image_slot s{};
    std::snprintf(s.name, sizeof s.name, "%s", name);
    uint8_t* buffer = read_picture_file(resolve_path(name), s.file_length);
    if (!buffer) return "image.c file not found";
    s.type = type;
    const picture_fault* f =
        type == image_type_bmp ? parse_bmp(s, buffer, s.file_length) : parse_iff(s, buffer, s.file_length);
    mfree(buffer);
    if (!f && s.packed) {
        // Packed data must decode whole, as they will when the picture is shown.
        uint8_t* target = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(s.pixel_count) + 4));
        bool decoded = false;
        f = decode_fault(s, target, false, decoded);
        mfree(target);
    }
    for (uint8_t** part : {&s.header, &s.packed, &s.pixels, &s.mask, &s.palette}) release(*part);
    return f ? f->message : nullptr;
}

void image_decode(int32_t slot) {
    image_slot& s = slot_ref(slot);
    if (!s.packed) return;
    if (s.type == image_type_bmp) {
        release(s.pixels);
        s.pixels = static_cast<uint8_t*>(cmalloc(static_cast<size_t>(s.pixel_count) + 4));
    } else {
        take(s.pixels, static_cast<size_t>(s.pixel_count) + 4);
    }
    decode_to(s, s.pixels, true);
}

int image_decode_into(int32_t slot, uint8_t* buffer) {
    image_slot& s = slot_ref(slot);
    if (s.type == image_type_bmp) std::memset(buffer, 0, static_cast<size_t>(s.pixel_count) + 4);
    return decode_to(s, buffer, false) ? 1 : 0;
}

void image_unload_image(int32_t slot, int32_t flags) {
    image_slot& s = slot_ref(slot);
    if ((flags & unload_pixels_if_packed) && s.packed) release(s.pixels);
    if (flags & unload_packed) {
        release(s.packed);
        s.packed_length = 0;
    }
    if (flags & unload_pixels) release(s.pixels);
    if (flags & unload_mask) release(s.mask);
    if (flags & unload_header) release(s.header);
    if (flags & unload_palette) release(s.palette);
    if (flags == unload_all) {
        s.type = image_type_empty;
        s.width = 0;
        s.height = 0;
    }
}

void image_unload_all() {
    for (int32_t i = 0; i < image_slot_count; ++i) image_unload_image(i, unload_all);
}

int32_t image_width(int32_t slot) { return slot_ref(slot).width; }
int32_t image_height(int32_t slot) { return slot_ref(slot).height; }
uint8_t* image_palette(int32_t slot) { return slot_ref(slot).palette; }
uint8_t* image_pixels(int32_t slot) { return slot_ref(slot).pixels; }
uint8_t* image_packed(int32_t slot) { return slot_ref(slot).packed; }

void image_use_palette(int32_t slot) {
    const image_slot& s = slot_ref(slot);
    if (s.palette) std::memcpy(master_palette, s.palette, 768);
}

int32_t load_image_pixels(const char* name) {
    int32_t slot = image_load(name);
    image_decode(slot);
    image_unload_image(slot, 253);
    return slot;
}

void load_picture_record(picture_rec* record) {
    char name[sizeof record->name + 1];
    std::memcpy(name, record->name, sizeof record->name);
    name[sizeof record->name] = 0;
    record->slot = load_image_pixels(name);
    record->width = image_width(record->slot);
    record->height = image_height(record->slot);
    record->pixels = image_pixels(record->slot);
}

uint8_t* alloc_image_buffer(int32_t slot) {
    const image_slot& s = slot_ref(slot);
    return static_cast<uint8_t*>(mmalloc(static_cast<size_t>(s.width) * s.height));
}

void blit_image(int32_t x, int32_t y, int32_t slot) {
    const image_slot& s = slot_ref(slot);
    if (s.pixels) blit_clipped(x, y, s.pixels, 0, 0, s.width, s.height, s.width, 0);
}

void blit_image_buffer(int32_t x, int32_t y, int32_t slot, const uint8_t* buffer) {
    const image_slot& s = slot_ref(slot);
    blit_clipped(x, y, buffer, 0, 0, s.width, s.height, s.width, 0);
}

void grab_image_area(int32_t x, int32_t y, uint8_t* buffer, int32_t slot) {
    const image_slot& s = slot_ref(slot);
    grab_rect(x, y, buffer, 0, 0, s.width, s.height, s.width, 0);
}

// ---- palettes ----

void palette_scale(int32_t red, int32_t green, int32_t blue, int32_t first, int32_t count) {
    const int32_t f[3] = {red * 256 / 100, green * 256 / 100, blue * 256 / 100};
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count > 256 - first) count = 256 - first;
    for (int32_t i = first; i < first + count; ++i)
        for (int c = 0; c < 3; ++c)
            working_palette[i * 3 + c] = static_cast<uint8_t>(master_palette[i * 3 + c] * f[c] / 256);
}

void palette_whiten(int32_t red, int32_t green, int32_t blue) {
    const int32_t p[3] = {red, green, blue};
    int32_t k[3];
    for (int c = 0; c < 3; ++c) k[c] = static_cast<uint8_t>(255 - p[c] * 256 / 100);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            int32_t v = working_palette[i * 3 + c];
            dac_palette[i * 3 + c] = static_cast<uint8_t>(((255 - (255 - v) * k[c] / 256) / 4) & 63);
        }
}

void palette_upload() {
    vga_out(0x3C8, 0);
    for (int i = 0; i < 768; ++i) vga_out(0x3C9, dac_palette[i]);
}

void set_palette_percent(int32_t entry, int32_t red, int32_t green, int32_t blue) {
    if (entry < 0 || entry > 255) return;
    const int32_t p[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        int32_t v = p[c] * 256 / 100;
        master_palette[entry * 3 + c] = static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    }
    palette_changed = 1;
}

void set_palette_changed() { palette_changed = 1; }

namespace {
// Raises (or lowers) the palette by whole per-cent levels, at most once a retrace.
int32_t fade(float seconds, bool out) {
    // No time (or a nonsense one) fades at the first retrace.
    const float step = !(seconds > 0.0f) ? 100.0f : 100.0f / (seconds * 72.0f);
    float level = 0.0f;
    int32_t used = 0, retraces = 0;
    while (used < 100) {
        wait_retrace();
        ++retraces;
        level += step;
        int32_t whole = level >= 100.0f ? 100 : static_cast<int32_t>(level);
        if (whole != used) {
            used = whole;
            int32_t p = out ? 100 - used : used;
            palette_scale(p, p, p, 0, 256);
            palette_whiten(0, 0, 0);
            palette_upload();
        }
    }
    return retraces;
}
}  // namespace

int32_t fade_in(int32_t slot, float seconds) {
    if (slot != -1) image_use_palette(slot);
    palette_scale(0, 0, 0, 0, 256);
    palette_whiten(0, 0, 0);
    palette_upload();
    update_screen_rect(0, 0, 640, 480);
    return fade(seconds, false);
}

int32_t fade_out(int32_t slot, float seconds) {
    if (slot != -1) image_use_palette(slot);
    return fade(seconds, true);
}

int32_t show_picture(const char* name) {
    int32_t slot = image_load(name);
    image_use_palette(slot);
    image_decode_into(slot, get_back_buffer());
    palette_scale(0, 0, 0, 0, 256);
    palette_whiten(0, 0, 0);
    wait_retrace();
    palette_upload();
    update_screen_rect(0, 0, 640, 480);
    fade_in(slot, 2.0f);
    return slot;
}

// ---- the older reader ----

int load_bmp(const char* name, bmp_rec* record) {
    const char* path = resolve_path(name);
    std::FILE* f = dos_fopen(path, "rb");
    if (!f) {
        std::snprintf(g_error_detail, sizeof g_error_detail, "%s", path);
        fatal_error(g_error_detail);
    }
    auto corrupt = [&]() {
        std::fclose(f);
        bmp_corrupt(name);
    };
    long file_length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) file_length = std::ftell(f);
    if (file_length < 0 || std::fseek(f, 0, SEEK_SET) != 0) corrupt();

    record->palette = static_cast<uint8_t*>(mmalloc(1024));
    record->pixels = nullptr;
    record->pixel_count = 0;
    if (std::fread(&record->file, 1, 14, f) != 14 || std::fread(&record->info, 1, 40, f) != 40) {
        // Not a fatal error: the reader tells the user itself and leaves.
        std::fclose(f);
        std::printf(" Routine : read_src_BMP_headers()\n");
        std::printf(" Error   : Unable to read BitMapInfoHeader from source BMP file\n");
        std::printf(" Action  : leaving program\n");
        platform_exit(0);
    }
    if (record->info.bits_per_pixel != 8) {
        std::fclose(f);
        fatal_error("Incorrect Bitmap colour count!");
    }
    uint8_t header[54];
    std::memcpy(header, &record->file, 14);
    std::memcpy(header + 14, &record->info, 40);
    bmp_layout l;
    const bool fits = bmp_layout_of(header, file_length, l);
    const int32_t w = l.width, h = l.rows;
    // Sizes from the file: positive, and small enough that width x height (+4) fits.
    if (!fits || w <= 0 || h <= 0 || w > 32767 || h > 32767 || static_cast<int64_t>(w) * h > (int64_t{1} << 26))
        corrupt();
    // Plain or RLE8; another packing is not a picture this reader can take.
    if (record->info.compression > 1) corrupt();
    // The palette block as in the file; entries past its colour count are black.
    std::memset(record->palette, 0, 1024);
    const size_t palette_bytes = static_cast<size_t>(l.colours) * 4;
    if (std::fseek(f, l.palette_at, SEEK_SET) != 0 || std::fread(record->palette, 1, palette_bytes, f) != palette_bytes)
        corrupt();
    // The pixels are rows top first whichever way the file stores them, and the
    // record's height counts them.
    record->info.height = h;
    const int32_t count = w * h;

    if (record->info.compression == 1) {
        record->pixel_count = count;
        record->pixels = static_cast<uint8_t*>(cmalloc(static_cast<size_t>(count) + 4));
        const long start = l.data_at;
        long end = record->file.file_size;
        if (end > file_length) end = file_length;
        if (start >= end || std::fseek(f, start, SEEK_SET) != 0) corrupt();
        const int32_t length = static_cast<int32_t>(end - start);
        uint8_t* data = static_cast<uint8_t*>(mmalloc(length));
        size_t got = std::fread(data, 1, length, f);
        bool ok = got == static_cast<size_t>(length) && rle8_decode(data, length, record->pixels, w, h);
        mfree(data);
        if (!ok) corrupt();
    } else {
        // Rows padded to 4 bytes in the file, width bytes apart in the record.
        bmp_settle_stride(l, file_length - l.data_at);
        if (file_length - l.data_at < bmp_plain_bytes(l)) corrupt();
        record->pixel_count = count;
        record->pixels = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(count) + 4));
        for (int32_t i = 0; i < h; ++i) {
            uint8_t* row = record->pixels + static_cast<size_t>(bmp_picture_row(l, i)) * w;
            if (std::fseek(f, static_cast<long>(l.data_at + i * l.stride), SEEK_SET) != 0 ||
                std::fread(row, 1, w, f) != static_cast<size_t>(w))
                corrupt();
        }
    }
    std::fclose(f);
    return 1;
}

void free_bmp(bmp_rec* record) {
    if (!record) return;
    if (record->palette) mfree(record->palette);
    if (record->pixels) mfree(record->pixels);
    record->palette = nullptr;
    record->pixels = nullptr;
    std::memset(&record->file, 0, sizeof record->file);
    std::memset(&record->info, 0, sizeof record->info);
}
