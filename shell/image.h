// Pictures and palettes. Every 2D picture (BMP ".bmp"/".bdw", IFF ".lbm"/".bbm"/
// ".ldw", 8 bits a pixel) lives in one of 194 slots; the slot number is the
// picture's handle. A slot holds the header copy, the packed data, the decoded
// pixels, a mask and the palette, each released separately by flag bits.
// Beside it: the master, working and DAC palettes, the fades, and the older BMP
// reader into a plain record that the fonts use.
#pragma once
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "file records are read in place");

constexpr int image_slot_count = 194;
constexpr int image_name_size = 80;

enum : int32_t { image_type_empty = 0, image_type_iff = 1, image_type_bmp = 3 };

// Unload flags.
enum : int32_t {
    unload_packed = 0x01,
    unload_pixels = 0x02,
    unload_mask = 0x04,
    unload_header = 0x08,
    unload_palette = 0x10,
    unload_pixels_if_packed = 0x100,
    unload_all = 255,
};

struct image_slot {
    uint8_t* header;  // BMP: the 14-byte file header; IFF: the 20-byte BMHD
    uint8_t* packed;  // RLE8 data or the ByteRun1 BODY
    uint8_t* pixels;  // width x height, rows top first
    uint8_t* mask;
    uint8_t* palette;  // 256 x {R, G, B}, 8 bits each
    int32_t width, height;
    int32_t mask_words;
    int32_t type;
    int32_t index;
    int32_t compression;
    int32_t file_length;
    int32_t packed_length;
    int32_t pixel_count;
    char name[image_name_size + 1];
};
extern image_slot image_slots[image_slot_count];

#pragma pack(push, 1)
struct bmp_file_header {
    char type[2];
    uint32_t file_size;
    uint16_t reserved1, reserved2;
    uint32_t data_offset;
};
struct bmp_info_header {
    uint32_t size;
    int32_t width, height;
    uint16_t planes, bits_per_pixel;
    uint32_t compression, image_size;
    int32_t x_pixels_per_metre, y_pixels_per_metre;
    uint32_t colours_used, colours_important;
};
#pragma pack(pop)
static_assert(sizeof(bmp_file_header) == 14);
static_assert(sizeof(bmp_info_header) == 40);

// The older reader's record: the 14-byte file header and the first 40 bytes of
// the info header as in the file, the 1024-byte palette block as in the file
// (blue, green, red, reserved; entries past the file's colour count are 0),
// pixels rows top first, width bytes apart. The height is the count of rows,
// also for a file stored top row first (negative height there).
struct bmp_rec {
    bmp_file_header file;
    bmp_info_header info;
    uint8_t* palette;
    uint8_t* pixels;
    int32_t pixel_count;
};

// A caller fills the name; load_picture_record the rest.
struct picture_rec {
    int32_t slot;
    int32_t width, height;
    uint8_t* pixels;
    char name[32];
};

// Palettes: master (8-bit), working (master scaled), DAC (6-bit, sent to the VGA).
extern uint8_t master_palette[768];
extern uint8_t working_palette[768];
extern uint8_t dac_palette[768];
extern uint8_t palette_changed;

// The picture type a name gives by its extension (".bmp" or ".bdw" a BMP;
// ".lbm", ".bbm" or ".ldw" an IFF), image_type_empty for a name of no type.
int32_t image_file_type(const char* name);
void image_init();
int32_t image_load(const char* name);
// Whether a picture file reads whole by the rules image_load and the decode
// apply: null when it does, else the words of the error the loader would end
// in ("Load corrupt", "image - Unrecognised file type", ...). Nothing is
// fatal, no slot is taken, and what it reads is given back.
const char* image_check(const char* name);
void image_decode(int32_t slot);
int image_decode_into(int32_t slot, uint8_t* buffer);
void image_unload_image(int32_t slot, int32_t flags);
void image_unload_all();
int32_t image_width(int32_t slot);
int32_t image_height(int32_t slot);
uint8_t* image_palette(int32_t slot);
uint8_t* image_pixels(int32_t slot);
uint8_t* image_packed(int32_t slot);
void image_use_palette(int32_t slot);
int32_t load_image_pixels(const char* name);
void load_picture_record(picture_rec* record);
uint8_t* alloc_image_buffer(int32_t slot);
void blit_image(int32_t x, int32_t y, int32_t slot);
void blit_image_buffer(int32_t x, int32_t y, int32_t slot, const uint8_t* buffer);  // nothing calls it
void grab_image_area(int32_t x, int32_t y, uint8_t* buffer, int32_t slot);

void palette_scale(int32_t red, int32_t green, int32_t blue, int32_t first, int32_t count);
void palette_whiten(int32_t red, int32_t green, int32_t blue);
void palette_upload();
void set_palette_percent(int32_t entry, int32_t red, int32_t green, int32_t blue);
void set_palette_changed();
// Each returns the number of retraces it waited (for the caller's own timing checks).
int32_t fade_in(int32_t slot, float seconds);
int32_t fade_out(int32_t slot, float seconds);
int32_t show_picture(const char* name);

int load_bmp(const char* name, bmp_rec* record);
void free_bmp(bmp_rec* record);
