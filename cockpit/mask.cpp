/*
 * Turns a mask raster into a run-length stream of 16-bit (op, operand) pairs. rle_encode_mask
 * walks each row and splits it into runs of the window colour, of everything else in plain mode,
 * or of each listed colour in coloured mode, writing the pairs into a scratch block and adding
 * bank switches whenever one of two pixel offsets, counted from different starts, reaches 65536.
 * The mode chosen by rle_mode_plain or rle_mode_coloured is module state read throughout the
 * encode, so it has to be set beforehand. In coloured mode each colour has to pass the sorted list
 * check and then map to an op through a table built at compile time. The finished stream is copied
 * to a block of exactly the needed size, and the bounding rectangle of the window pixels can be
 * reported.
 */
#include "cockpit/mask.h"

#include <cstdio>
#include <cstring>

#include "shell/error.h"
#include "shell/memstack.h"

// Must stay in ascending order, since colour_listed searches it by halving.
const uint8_t mask_colours[mask_colour_count] = {
    2,  3,  4,  5,  6,  9,  10, 14, 16, 19, 24, 26, 29,  32,  36,  37,  38,  40,  42,  44,  45,  46,  51,  53,  54,
    55, 58, 60, 62, 66, 69, 73, 78, 80, 83, 87, 99, 102, 108, 111, 116, 121, 126, 131, 148, 150, 152, 160, 184, 185,
};

namespace {
// Colour ops are spaced four apart, e.g. op_of(10) is 40.
constexpr int16_t op_of(int number) { return static_cast<int16_t>(number * 4); }

struct colour_op {
    uint8_t colour;
    int16_t op;
};
// Each row of colours maps in order onto consecutive ops.
constexpr colour_op colour_rows[] = {
    {66, op_of(1)},   {160, op_of(10)}, {2, op_of(11)},   {4, op_of(12)},   {9, op_of(13)},   {10, op_of(14)},
    {14, op_of(15)},  {16, op_of(16)},  {19, op_of(17)},  {24, op_of(18)},  {26, op_of(19)},  {29, op_of(20)},
    {32, op_of(21)},  {36, op_of(22)},  {37, op_of(23)},  {38, op_of(24)},  {40, op_of(25)},  {42, op_of(26)},
    {44, op_of(27)},  {45, op_of(28)},  {46, op_of(29)},  {184, op_of(30)}, {185, op_of(31)}, {51, op_of(32)},
    {53, op_of(33)},  {54, op_of(34)},  {55, op_of(35)},  {58, op_of(36)},  {60, op_of(37)},  {62, op_of(38)},
    {69, op_of(39)},  {73, op_of(40)},  {78, op_of(41)},  {80, op_of(42)},  {83, op_of(43)},  {87, op_of(44)},
    {99, op_of(45)},  {102, op_of(46)}, {108, op_of(47)}, {111, op_of(48)}, {116, op_of(49)}, {121, op_of(50)},
    {126, op_of(51)}, {131, op_of(52)}, {148, op_of(53)}, {150, op_of(54)}, {152, op_of(55)}, {3, op_of(58)},
    {5, op_of(59)},   {6, op_of(60)},
};
// Checks only that the two lists have the same length, not that they hold the same colours.
static_assert(sizeof colour_rows / sizeof colour_rows[0] == mask_colour_count);

struct colour_op_table {
    int16_t ops[mask_colour_table_size];
    // Colours without a row keep -1 as "no op"; because the table is built during constant
    // evaluation, a row colour beyond the table size fails to compile instead of writing out of
    // bounds.
    constexpr colour_op_table() : ops() {
        for (auto& o : ops) o = -1;
        for (const auto& r : colour_rows) ops[r.colour] = r.op;
    }
};
constexpr colour_op_table g_table{};

// Set by rle_mode_coloured and cleared by rle_mode_plain; read by rle_encode_mask.
bool g_coloured = false;

// Halving search of the sorted colour list.
bool colour_listed(int c) {
    int lo = 0, hi = mask_colour_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (mask_colours[mid] == c) return true;
        if (mask_colours[mid] < c) lo = mid + 1;
        else hi = mid - 1;
    }
    return false;
}

constexpr int32_t bank_size = 65536;

// out is the caller's scratch block and words counts the 16-bit words written; the top offset
// starts at 0 in bank 0 and the bottom one at bottom_pass_start in bank 2, matching the three
// header pairs rle_encode_mask writes first.
struct encoder {
    uint16_t* out;
    int32_t words = 0;
    int32_t top_offset = 0, top_bank = 0;
    int32_t bottom_offset = bottom_pass_start, bottom_bank = 2;

    void emit(uint32_t code, uint32_t operand) {
        // The last pair of the block is kept for the end op.
        if (words + 4 > rle_scratch_words) {
            static char detail[64];  // the exit report keeps the pointer
            std::snprintf(detail, sizeof detail, "mask stream over %d words", rle_scratch_words);
            fatal_error_vex("Vex debug error", detail, 299);
        }
        out[words++] = static_cast<uint16_t>(code);
        out[words++] = static_cast<uint16_t>(operand);
    }
    // Both offsets advance together for each pixel, and run loops stop as soon as either reaches
    // the bank size, so no run spans a bank; bank_ops then emits the switch and resets that
    // offset.
    bool room() const { return top_offset < bank_size && bottom_offset < bank_size; }
    void advance() {
        ++top_offset;
        ++bottom_offset;
    }
    void bank_ops() {
        if (top_offset >= bank_size) {
            emit(op_bank_top, static_cast<uint32_t>(++top_bank));
            top_offset = 0;
        }
        if (bottom_offset >= bank_size) {
            emit(op_bank_bottom, static_cast<uint32_t>(++bottom_bank));
            bottom_offset = 0;
        }
    }
};
}  // namespace

// Colours outside the table give -1, like colours without an op.
int16_t mask_colour_op(int colour) { return colour >= 0 && colour < mask_colour_table_size ? g_table.ops[colour] : -1; }

void rle_mode_plain() { g_coloured = false; }
void rle_mode_coloured() { g_coloured = true; }

// Counts pairs up to and including the op_end pair, so the stream has to end with op_end.
int32_t rle_stream_words(const uint16_t* stream) {
    int32_t n = 0;
    while (stream[n] != op_end) n += 2;
    return n + 2;
}

uint16_t* rle_encode_mask(const uint8_t* pixels, int32_t window_colour, int32_t width, int32_t rows,
                          window_rect* rect) {
    auto* scratch = static_cast<uint16_t*>(lmalloc(rle_scratch_words * sizeof(uint16_t)));
    encoder e{scratch};
    // 640 and 480 mark "no window pixel yet", and ry == 480 detects the first window row; with no
    // window pixels at all the rectangle comes out as 640, 480 with zero width and height.
    int32_t rx = 640, ry = 480, right = 0, last_row = -1;

    e.emit(op_bank_top, 0);
    e.emit(op_bank_bottom, 2);
    e.emit(op_skip_bottom, static_cast<uint32_t>(bottom_pass_start));

    const uint8_t* src = pixels;
    for (int32_t i = 0; i < rows; ++i) {
        // E is the column reached and A the pixels accounted for after lending and borrowing
        // between neighbouring colour runs.
        int32_t E = 0, A = 0;
        bool lent = false, borrowed = false;
        const uint8_t* row = src;
        while (E < width) {
            const int c = row[E];
            const int32_t start = E;
            if (c == window_colour) {
                if (ry == 480) ry = static_cast<int32_t>(i);
                if (start < rx) rx = start;
                int32_t n = 0;
                // A run cut short at a bank boundary resumes as a new run of the same colour on
                // the next pass.
                while (E < width && row[E] == window_colour && e.room()) {
                    ++n;
                    ++E;
                    ++A;
                    e.advance();
                }
                // View runs are split by 4-pixel alignment: starting at column 6 (a = 2) with n =
                // 11 gives op_view 2, op_view_quads 2, op_view 1, while starting at column 5 with
                // n = 7 fits a single op_view 7; a full 640-pixel row is one op_view_row of 160
                // quads.
                const int32_t a = start % 4;
                if (n == 640) {
                    e.emit(op_view_row, 160);
                } else if ((a > 0 && n <= 8 - a) || (a == 0 && n < 4)) {
                    e.emit(op_view, static_cast<uint32_t>(n));
                } else {
                    if (a > 0) {
                        e.emit(op_view, static_cast<uint32_t>(4 - a));
                        n -= 4 - a;
                    }
                    if (n / 4 > 0) e.emit(op_view_quads, static_cast<uint32_t>(n / 4));
                    if (n % 4 != 0) e.emit(op_view, static_cast<uint32_t>(n % 4));
                }
                last_row = i;
                if (E > right) right = E;
            } else if (!g_coloured) {
                int32_t n = 0;
                while (E < width && row[E] != window_colour && e.room()) {
                    ++n;
                    ++E;
                    ++A;
                    e.advance();
                }
                e.emit(op_plain, static_cast<uint32_t>(n));
            } else {
                // A colour must both be listed and have an op, each failure ending with its own
                // fatal error.
                if (!colour_listed(c)) {
                    error_value = c;
                    fatal_error_vex("Val not found in table, so invalid colour in mask!", "", 207);
                }
                const int16_t code = c < mask_colour_table_size ? g_table.ops[c] : -1;
                if (code < 0) {
                    error_value = c;
                    fatal_error_vex("Val not found in command table, so invalid colour in mask!", "", 207);
                }
                char text[48];
                // HUD colour runs must start on an even column and have an even length.
                if (c == mask_hud_colour && E % 2 != 0) {
                    std::snprintf(text, sizeof text, "Hud starts on %d", static_cast<int>(E));
                    fatal_error_vex(text, "", 299);
                }
                int32_t n = 0;
                while (E < width && row[E] == c && e.room()) {
                    ++n;
                    ++E;
                    ++A;
                    e.advance();
                }
                if (c == mask_hud_colour && n % 2 != 0) {
                    std::snprintf(text, sizeof text, "Hud runcount of:%d", static_cast<int>(n));
                    fatal_error_vex(text, "", 299);
                }
                // The plain colour is counted in pixels but other colours in pairs, so an odd
                // coloured run borrows the next pixel and the next plain run drops it; a plain run
                // ending on an odd column before another non-window, non-HUD colour instead lends
                // its last pixel: 5 plain pixels followed by 3 of colour 40 emit plain 4 and a
                // colour run of 2 pairs.
                if (c == mask_plain_colour) {
                    if (borrowed) {
                        --n;
                        --A;
                        borrowed = false;
                    }
                    if (E < width && row[E] != window_colour && row[E] != mask_hud_colour && E % 2 != 0) {
                        --n;
                        --A;
                        lent = true;
                    }
                    // A run reduced to nothing is left out; a bank op emitted
                    // after the run before it stays where it is.
                    if (n > 0) e.emit(static_cast<uint32_t>(code), static_cast<uint32_t>(n));
                } else {
                    if (lent) {
                        ++n;
                        ++A;
                        lent = false;
                    }
                    if (n % 2 != 0) {
                        ++n;
                        ++A;
                        borrowed = true;
                    }
                    e.emit(static_cast<uint32_t>(code), static_cast<uint32_t>(n / 2));
                }
            }
            e.bank_ops();
        }
        e.emit(op_row_end, static_cast<uint32_t>(i));
        // Lending and borrowing must cancel out within each row so that exactly width pixels are
        // accounted for.
        if (A != width) {
            static char detail[48];  // the exit report keeps the pointer
            std::snprintf(detail, sizeof detail, "Linecount=%d, i=%d", static_cast<int>(A), static_cast<int>(i));
            fatal_error_vex("Vex debug error", detail, 299);
        }
        src += width;
    }
    // The op_end pair closes the stream; emit keeps room for it in the scratch block.
    scratch[e.words++] = op_end;
    scratch[e.words++] = 2747;

    const size_t bytes = static_cast<size_t>(e.words) * sizeof(uint16_t);
    // The stream is copied into a block of exactly the used size and the scratch block is
    // released.
    auto* stream = static_cast<uint16_t*>(mmalloc(bytes));
    std::memcpy(stream, scratch, bytes);
    mfree(scratch);
    if (rect != nullptr) {
        rect->x = static_cast<int16_t>(rx);
        rect->y = static_cast<int16_t>(ry);
        // right is one past the last window column and rows run from the first to the last window
        // row inclusive, so window columns 100..299 on rows 20..219 give x 100, y 20, width 200,
        // height 200.
        rect->width = static_cast<int16_t>(right - rx > 0 ? right - rx : 0);
        rect->height = static_cast<int16_t>(last_row >= 0 ? last_row - ry + 1 : 0);
    }
    return stream;
}
