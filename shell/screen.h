// The screen: VESA mode 0x101, the 640 x 480 back buffer with its clip
// rectangle, clipped copies into and out of it, the copy of changed rectangles
// to video memory through the banked window ("screen stacks"), the retrace wait,
// the composer's fixed-width row copies, and the 3D kit's display device start.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t screen_width = 640;
constexpr int32_t screen_height = 480;
constexpr int32_t back_buffer_width = screen_width;
constexpr int32_t back_buffer_rows = 482;  // two spare rows below the screen
constexpr int32_t back_buffer_size = back_buffer_width * back_buffer_rows;
static_assert(back_buffer_size == 308480);
constexpr int screen_stack_count = 60;
constexpr int vesa_buffer_size = 512;

// The VESA mode information block, as the BIOS returns it.
#pragma pack(push, 1)
struct vesa_mode_info {
    uint16_t mode_attributes;
    uint8_t window_a_attributes;
    uint8_t window_b_attributes;
    uint16_t window_granularity;  // KB
    uint16_t window_size;         // KB
    uint16_t window_a_segment;
    uint16_t window_b_segment;
    uint32_t window_function;
    uint16_t bytes_per_scan_line;
    uint16_t x_resolution;
    uint16_t y_resolution;
    uint8_t x_char_size;
    uint8_t y_char_size;
    uint8_t planes;
    uint8_t bits_per_pixel;
    uint8_t banks;
    uint8_t memory_model;
    uint8_t bank_size;
    uint8_t image_pages;
    uint8_t reserved[226];
};
#pragma pack(pop)
static_assert(sizeof(vesa_mode_info) == 256);
static_assert(offsetof(vesa_mode_info, window_granularity) == 4);
static_assert(offsetof(vesa_mode_info, bytes_per_scan_line) == 16);
static_assert(offsetof(vesa_mode_info, x_resolution) == 18);
static_assert(offsetof(vesa_mode_info, y_resolution) == 20);

struct clip_rectangle {
    int32_t left, right, top, bottom;  // inclusive
};

struct screen_stack_entry {
    int32_t x, y, width, height, count;  // count 0 = free
};

struct vesa_bank_rec {
    int32_t granularity_factor;  // 64 / window granularity in KB
    int32_t current_bank;        // -1 = none set yet
};

extern vesa_mode_info mode_info;
extern uint16_t saved_video_mode;
extern uint8_t* back_buffer;
extern clip_rectangle clip_rect;
extern screen_stack_entry screen_stacks[screen_stack_count];
extern vesa_bank_rec vesa_bank_state;
extern int32_t row_bank[screen_height];
extern int32_t row_offset[screen_height];
// Row lengths of blit_rect's source and destination, set just before it runs.
extern int32_t blit_source_stride;
extern int32_t blit_dest_stride;

void init_vesa();
void set_vesa_mode();
uint8_t* get_back_buffer();

void blit_clipped(int32_t x, int32_t y, const uint8_t* source, int32_t source_x, int32_t source_y, int32_t width,
                  int32_t height, int32_t source_stride, int32_t key);
void fill_rect_clipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
void grab_rect(int32_t x, int32_t y, uint8_t* destination, int32_t dest_x, int32_t dest_y, int32_t width,
               int32_t height, int32_t dest_stride, int32_t key);
// 1 when nothing is left to draw, else 0 with the ends moved onto clip_rect.
int clip_line(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);

void copy_rect_to_screen(int32_t x, int32_t y, int32_t width, int32_t height);
void screen_stack_add(int32_t x, int32_t y, int32_t width, int32_t height);
void screen_stack_flush();
void update_screen_rect(int32_t x, int32_t y, int32_t width, int32_t height);
void wait_retrace();

void set_video_bank(int32_t bank);
// Copies to (bank, offset) of video memory through the video window (null:
// nothing is copied); the window is asked for again at each bank switched to.
void copy_span_to_video(int32_t bank, int32_t offset, int32_t count, const uint8_t* source, uint8_t* window);
// The video window at the present bank: ask for it again after set_video_bank.
uint8_t* video_window();
void blit_rect(int32_t key, int32_t rows, int32_t width, const uint8_t* source, uint8_t* destination);

void copy_208(const uint8_t* source, uint8_t* destination);
void copy_168(const uint8_t* source, uint8_t* destination);
void copy_160(const uint8_t* source, uint8_t* destination);
void copy_doubled_208(const uint8_t* source, uint8_t* destination);
void copy_doubled_168(const uint8_t* source, uint8_t* destination);
void copy_doubled_160(const uint8_t* source, uint8_t* destination);

// The display settings of "dosrw.ini".
struct device_settings {
    int32_t width, height, depth;
    int32_t doublebuffer, gamma;  // 1 on, 0 off
    int32_t dacsize, zbufferdepth, texturesize;
};
// Fills the defaults and applies the file (a missing file leaves the defaults).
void read_device_settings(const char* settings_name, device_settings& settings);
// Returns 0 when started, else 1..5 (see the printed line).
int start_device(const char* preferred_name, int32_t parameter, const char* settings_name);
// 1 and the mode's index when the device has such a mode, else 0.
int choose_display_mode(int32_t width, int32_t height, int32_t depth, int32_t double_buffer, int32_t& index);

// Writes the visible screen as the next screen shot (Alt+/ in flight, Alt+V in
// the front end). A template too small for the picture writes nothing.
// 1 when the shot and its counter were written, 0 when not (file_error says why).
int save_screen_shot();
