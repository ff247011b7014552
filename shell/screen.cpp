/*
 * Switches to a VESA 640x480 mode and keeps an mmalloc back buffer that all drawing writes into,
 * then copies changed rectangles from it into video memory through the banked VESA window.
 * init_vesa must run first: it fills mode_info, allocates the buffer and builds the per-row bank
 * and offset tables that copy_rect_to_screen uses. Blits, grabs, fills and screen copies do
 * nothing while back_buffer is null. Blits, grabs and fills clip to clip_rect limited to the
 * buffer, while clip_line clips to clip_rect alone. Rectangles queued with screen_stack_add reach
 * the screen at the next screen_stack_flush.
 */
#include "shell/screen.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dpmi.h"
#include "platform/vesa.h"
#include "platform/vga.h"
#include "shell/error.h"
#include "shell/memstack.h"

// Mode information copied from the BIOS reply; while a resolution is zero the buffer limits fall
// back to screen_width and screen_height.
vesa_mode_info mode_info;
// Read before init_vesa switches, so it holds the mode that was in use.
uint16_t saved_video_mode;
uint8_t* back_buffer;
clip_rectangle clip_rect;
screen_stack_entry screen_stacks[screen_stack_count];
// Factor 1 and bank -1, a bank never set, so the first set_video_bank always moves the window.
vesa_bank_rec vesa_bank_state = {1, -1};
// Each row's start in video memory as a 64 KiB bank and an offset within it, filled by init_vesa.
int32_t row_bank[screen_height];
int32_t row_offset[screen_height];
// Row strides that blit_rect reads; blit_clipped and grab_rect set them before each call.
int32_t blit_source_stride;
int32_t blit_dest_stride;

namespace {
// The BIOS reply buffer: allocated once in DOS memory, or the static fallback when that fails.
uint8_t* g_vesa_buffer;
uint8_t g_vesa_fallback[vesa_buffer_size];

// The back buffer's rows are the mode's; never more than the buffer holds.
int32_t buffer_pitch() {
    // A mode wider than screen_width is cut to it; x_resolution 0 means no mode information yet.
    return mode_info.x_resolution ? std::min<int32_t>(mode_info.x_resolution, screen_width) : screen_width;
}
int32_t buffer_rows() {
    return mode_info.y_resolution ? std::min<int32_t>(mode_info.y_resolution, screen_height) : screen_height;
}

// The clip rectangle kept inside the back buffer, whatever a caller set it to.
struct bounds {
    // 64-bit, so offsets added to wild int32 positions cannot overflow.
    int64_t left, right, top, bottom;
};
bounds drawing_bounds() {
    // Clamping can leave left past right, and the clipper then rejects everything.
    return {std::max<int64_t>(clip_rect.left, 0), std::min<int64_t>(clip_rect.right, buffer_pitch() - 1),
            std::max<int64_t>(clip_rect.top, 0), std::min<int64_t>(clip_rect.bottom, buffer_rows() - 1)};
}

// Clips (x, y, width, height) to the bounds, moving the offsets of the other
// buffer (or, for a fill, nothing) along. False when nothing is left.
bool clip_rectangle_to(const bounds& b, int64_t& x, int64_t& y, int64_t& width, int64_t& height, int64_t& other_x,
                       int64_t& other_y) {
    // Zero or negative sizes draw nothing.
    if (width <= 0 || height <= 0) return false;
    if (x < b.left) {
        // Example: x -10 and width 50 against left 0 leave x 0 and width 40, with the other
        // buffer's x moved 10 columns further in.
        int64_t d = b.left - x;
        width -= d;
        other_x += d;
        x = b.left;
        if (width <= 0) return false;
    }
    if (x > b.right) return false;
    // Example: x 620 and width 40 against right 639 keep a width of 20.
    if (x + width > b.right + 1) width = b.right + 1 - x;
    if (y < b.top) {
        int64_t d = b.top - y;
        height -= d;
        other_y += d;
        y = b.top;
        if (height <= 0) return false;
    }
    if (y > b.bottom) return false;
    if (y + height > b.bottom + 1) height = b.bottom + 1 - y;
    return width > 0 && height > 0;
}

void copy_bytes(uint8_t* destination, const uint8_t* source, int32_t count) {
    // Four bytes at a time, then the rest.
    int32_t words = count / 4;
    for (int32_t i = 0; i < words; ++i) std::memcpy(destination + i * 4, source + i * 4, 4);
    // The last count % 4 bytes are copied one by one.
    for (int32_t i = words * 4; i < count; ++i) destination[i] = source[i];
}

void vesa_call_failed(const char* message, uint16_t ax, int32_t number) {
    // The BIOS status is kept in error_value for the report.
    error_value = ax;
    fatal_error_deslo(message, "", number);
}
}  // namespace

void init_vesa() {
    // Clears every queued rectangle.
    std::memset(screen_stacks, 0, sizeof screen_stacks);

    if (g_vesa_buffer == nullptr) {  // once: set-up may run again after a test
        // The high half of the returned value is taken as the segment; a zero result means no DOS
        // memory, and then the static fallback serves.
        uint32_t block = dos_mem_alloc(vesa_buffer_size, 2);
        if (block != 0) g_vesa_buffer = static_cast<uint8_t*>(dpmi_segment_address(static_cast<uint16_t>(block >> 16)));
        if (g_vesa_buffer == nullptr) g_vesa_buffer = g_vesa_fallback;
    }

    uint16_t ax = vesa_get_controller_info(g_vesa_buffer);
    if (ax != vesa_ok)
        vesa_call_failed("VESA SuperVGA BIOS - GET SuperVGA INFORMATION failed! (VESA CALL 0x4f00) ", ax, 18);
    // The reply must begin with the "VESA" signature.
    if (std::memcmp(g_vesa_buffer, "VESA", 4) != 0)
        fatal_error_deslo("VESA call 0 not return 'VESA' id string", "", 17);

    ax = vesa_get_mode_info(vesa_mode_640x480, g_vesa_buffer);
    if (ax != vesa_ok)
        vesa_call_failed("VESA SuperVGA BIOS - GET SuperVGA MODE INFORMATION failed! (VESA CALL 0x4f01) ", ax, 19);
    // Only the first sizeof mode_info bytes of the reply are kept.
    std::memcpy(&mode_info, g_vesa_buffer, sizeof mode_info);

    vesa_get_mode(saved_video_mode);
    vesa_set_mode(vesa_mode_640x480);
    // Forces the next set_video_bank to move the window.
    vesa_bank_state.current_bank = -1;

    back_buffer = static_cast<uint8_t*>(mmalloc(back_buffer_size));
    mem_lock(back_buffer, back_buffer_size);

    for (int32_t y = 0; y < screen_height; ++y) {
        // Example: with 640 bytes per scan line, row 103 starts at 65920, which is bank 1, offset
        // 384.
        row_bank[y] = (y * mode_info.bytes_per_scan_line) / 65536;
        row_offset[y] = (y * mode_info.bytes_per_scan_line) % 65536;
    }
    // Set to the whole mode; drawing_bounds still keeps it inside the buffer.
    clip_rect = {0, mode_info.x_resolution - 1, 0, mode_info.y_resolution - 1};
    int32_t granularity = mode_info.window_granularity;
    // Window positions count in granularity units, so one 64 KiB bank spans 64 / granularity of
    // them: with a granularity of 4, bank 1 is position 16. A granularity outside 1 to 64 uses 1.
    vesa_bank_state.granularity_factor = (granularity > 0 && granularity <= 64) ? 64 / granularity : 1;
}

void set_vesa_mode() {
    vesa_set_mode(vesa_mode_640x480);
    // The mode set moved the window back to the start of video memory.
    vesa_bank_state.current_bank = -1;
}

uint8_t* get_back_buffer() { return back_buffer; }

void blit_rect(int32_t key, int32_t rows, int32_t width, const uint8_t* source, uint8_t* destination) {
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* s = source + static_cast<ptrdiff_t>(r) * blit_source_stride;
        uint8_t* d = destination + static_cast<ptrdiff_t>(r) * blit_dest_stride;
        // Key -1 copies every byte; for any other key, source bytes equal to its low byte leave
        // the destination as it was.
        if (key == -1) {
            std::memcpy(d, s, static_cast<size_t>(width));
        } else {
            const uint8_t k = static_cast<uint8_t>(key);
            int32_t i = 0;
#if defined(__SSE2__)
            // Sixteen bytes at a time: each block written whole, the key's
            // bytes with what was there.
            const __m128i vk = _mm_set1_epi8(static_cast<char>(k));
            for (; i + 16 <= width; i += 16) {
                const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
                // keyed is all ones where the source byte equals the key; those lanes take the
                // destination byte and the rest take the source byte.
                const __m128i keyed = _mm_cmpeq_epi8(sv, vk);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                                 _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, sv)));
            }
#endif
            // The remaining bytes, or all of them without SSE2.
            for (; i < width; ++i)
                if (s[i] != k) d[i] = s[i];
        }
    }
}

void blit_clipped(int32_t x, int32_t y, const uint8_t* source, int32_t source_x, int32_t source_y, int32_t width,
                  int32_t height, int32_t source_stride, int32_t key) {
    // Nothing is drawn before init_vesa or from a null source.
    if (back_buffer == nullptr || source == nullptr) return;
    int64_t X = x, Y = y, W = width, H = height, SX = source_x, SY = source_y;
    // Clipping moves the source start by as much as the destination was cut.
    if (!clip_rectangle_to(drawing_bounds(), X, Y, W, H, SX, SY)) return;
    blit_source_stride = source_stride;
    blit_dest_stride = buffer_pitch();
    // Example: source_x 0 with x -10 reads from column 10 of the source.
    blit_rect(key, static_cast<int32_t>(H), static_cast<int32_t>(W), source + SY * source_stride + SX,
              back_buffer + Y * buffer_pitch() + X);
}

void grab_rect(int32_t x, int32_t y, uint8_t* destination, int32_t dest_x, int32_t dest_y, int32_t width,
               int32_t height, int32_t dest_stride, int32_t key) {
    if (back_buffer == nullptr || destination == nullptr) return;
    int64_t X = x, Y = y, W = width, H = height, DX = dest_x, DY = dest_y;
    // Here the key tests back-buffer bytes, and where it matches the destination keeps its own
    // byte.
    if (!clip_rectangle_to(drawing_bounds(), X, Y, W, H, DX, DY)) return;
    blit_source_stride = buffer_pitch();
    blit_dest_stride = dest_stride;
    blit_rect(key, static_cast<int32_t>(H), static_cast<int32_t>(W), back_buffer + Y * buffer_pitch() + X,
              destination + DY * dest_stride + DX);
}

void fill_rect_clipped(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour) {
    // Colour -1 draws nothing; any other value fills with its low byte.
    if (back_buffer == nullptr || colour == -1) return;
    int64_t X = x, Y = y, W = width, H = height, unused_x = 0, unused_y = 0;
    if (!clip_rectangle_to(drawing_bounds(), X, Y, W, H, unused_x, unused_y)) return;
    for (int64_t r = 0; r < H; ++r)
        std::memset(back_buffer + (Y + r) * buffer_pitch() + X, static_cast<uint8_t>(colour), static_cast<size_t>(W));
}

namespace {
// Moves the end (a, b) that lies beyond an edge onto it; the other coordinate
// follows the line toward (c, d), the ratio in single precision, cut toward 0.
void move_onto_edge(int32_t& a, int32_t& b, int32_t c, int32_t d, int32_t edge) {
    // Example: the end (-10, 0) moving toward (10, 20) onto edge 0 gives a ratio of -0.5, so b
    // becomes 0 - 20 * -0.5 = 10 and the end becomes (0, 10). c never equals a, because only one
    // end lies beyond the edge.
    float ratio = static_cast<float>(static_cast<int64_t>(a) - edge) / static_cast<float>(static_cast<int64_t>(c) - a);
    float moved = static_cast<float>(b) - static_cast<float>(static_cast<int64_t>(d) - b) * ratio;
    // 2147483520 is the largest float below 2^31, so the cast to int32_t stays in range.
    moved = std::clamp(moved, -2147483648.0f, 2147483520.0f);
    b = static_cast<int32_t>(moved);
    a = edge;
}
}  // namespace

// Returns 1 when the line lies wholly beyond one edge, else 0 with both ends moved inside
// clip_rect. Each edge works on the ends that the earlier edges moved, and the top and bottom
// passes swap the roles of x and y.
int clip_line(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    const clip_rectangle c = clip_rect;
    // Left.
    if (x0 < c.left && x1 < c.left) return 1;
    if (x0 < c.left) move_onto_edge(x0, y0, x1, y1, c.left);
    else if (x1 < c.left) move_onto_edge(x1, y1, x0, y0, c.left);
    // Right.
    if (x0 > c.right && x1 > c.right) return 1;
    if (x0 > c.right) move_onto_edge(x0, y0, x1, y1, c.right);
    else if (x1 > c.right) move_onto_edge(x1, y1, x0, y0, c.right);
    // Top.
    if (y0 < c.top && y1 < c.top) return 1;
    if (y0 < c.top) move_onto_edge(y0, x0, y1, x1, c.top);
    else if (y1 < c.top) move_onto_edge(y1, x1, y0, x0, c.top);
    // Bottom.
    if (y0 > c.bottom && y1 > c.bottom) return 1;
    if (y0 > c.bottom) move_onto_edge(y0, x0, y1, x1, c.bottom);
    else if (y1 > c.bottom) move_onto_edge(y1, x1, y0, x0, c.bottom);
    return 0;
}

void set_video_bank(int32_t bank) {
    // Only the low 16 bits count as the bank number.
    int32_t b = static_cast<int32_t>(static_cast<uint32_t>(bank) & 0xFFFF);
    // The window is not moved when it already shows this bank.
    if (b == vesa_bank_state.current_bank) return;
    vesa_bank_state.current_bank = b;
    uint32_t position = static_cast<uint32_t>(b) * static_cast<uint32_t>(vesa_bank_state.granularity_factor);
    // The position is the bank times the granularity factor, held at 0xFFFF.
    vesa_set_window(0, static_cast<uint16_t>(std::min<uint32_t>(position, 0xFFFF)));
}

uint8_t* video_window() { return vesa_window(); }

void copy_span_to_video(int32_t bank, int32_t offset, int32_t count, const uint8_t* source, uint8_t* window) {
    if (count <= 0 || offset < 0 || source == nullptr || window == nullptr) return;
    // An offset past the window starts in a later bank; a span longer than the
    // window goes on bank by bank, so nothing is written past the window.
    bank += offset / 65536;
    offset %= 65536;
    set_video_bank(bank);
    window = video_window();  // the window moves with the bank
    while (count > 0) {
        // Example: offset 65500 with count 100 writes 36 bytes here and the other 64 at offset 0
        // of the next bank.
        int32_t part = std::min(count, 65536 - offset);
        copy_bytes(window + offset, source, part);
        source += part;
        count -= part;
        if (count > 0) {
            ++bank;
            offset = 0;
            set_video_bank(bank);
            window = video_window();
        }
    }
}

void copy_rect_to_screen(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (back_buffer == nullptr || width <= 0 || height <= 0) return;
    int64_t X = x, Y = y, W = width, H = height, unused_x = 0, unused_y = 0;
    // Clipped to the buffer, not to clip_rect, so any part of the buffer can be shown.
    const bounds screen{0, buffer_pitch() - 1, 0, buffer_rows() - 1};
    if (!clip_rectangle_to(screen, X, Y, W, H, unused_x, unused_y)) return;
    // copy_span_to_video fetches the window again after it moves the bank.
    uint8_t* window = video_window();
    for (int64_t row = Y; row < Y + H; ++row)
        copy_span_to_video(row_bank[row], row_offset[row] + static_cast<int32_t>(X), static_cast<int32_t>(W),
                           back_buffer + row * buffer_pitch() + X, window);
}

void screen_stack_add(int32_t x, int32_t y, int32_t width, int32_t height) {
    for (auto& e : screen_stacks) {
        // A rectangle already queued is kept with count 1, not queued a second time.
        if (e.count > 0 && e.x == x && e.y == y && e.width == width && e.height == height) {
            e.count = 1;
            return;
        }
    }
    for (auto& e : screen_stacks) {
        if (e.count == 0) {
            e = {x, y, width, height, 1};
            return;
        }
    }
    // Reached only when every slot holds a pending rectangle.
    fatal_error("screen - num screen stacks exceeded");
}

void screen_stack_flush() {
    for (auto& e : screen_stacks) {
        if (e.count > 0) {
            copy_rect_to_screen(e.x, e.y, e.width, e.height);
            // count drops to 0 after one flush, which frees the slot.
            --e.count;
        }
    }
    // Called even when nothing was queued.
    vesa_frame_shown();
}

void update_screen_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    screen_stack_add(x, y, width, height);
    screen_stack_flush();
}

void wait_retrace() {
    // Waits until a retrace is under way and then until it ends; if called during a retrace, it
    // returns at the end of that one.
    while (!(vga_in(vga_input_status_port) & vga_retrace_bit)) {}
    while (vga_in(vga_input_status_port) & vga_retrace_bit) {}
}

// The composer's whole-row copies, unrolled by the compiler from fixed counts.
namespace {
template <int N>
inline void copy_fixed(const uint8_t* source, uint8_t* destination) {
    std::memcpy(destination, source, N);
}
template <int N>
inline void copy_doubled_fixed(const uint8_t* source, uint8_t* destination) {
    // N is the output length: copy_doubled_160 reads 80 source bytes and writes each of them
    // twice.
    for (int i = 0; i < N / 2; ++i) destination[2 * i] = destination[2 * i + 1] = source[i];
}
}  // namespace

void copy_208(const uint8_t* source, uint8_t* destination) { copy_fixed<208>(source, destination); }
void copy_168(const uint8_t* source, uint8_t* destination) { copy_fixed<168>(source, destination); }
void copy_160(const uint8_t* source, uint8_t* destination) { copy_fixed<160>(source, destination); }
void copy_doubled_208(const uint8_t* source, uint8_t* destination) { copy_doubled_fixed<208>(source, destination); }
void copy_doubled_168(const uint8_t* source, uint8_t* destination) { copy_doubled_fixed<168>(source, destination); }
void copy_doubled_160(const uint8_t* source, uint8_t* destination) { copy_doubled_fixed<160>(source, destination); }
