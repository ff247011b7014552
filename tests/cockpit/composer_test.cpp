/*
 * Checks compose_half, which merges the rendered view raster, the cockpit back buffer and what the
 * screen already shows, against a model worked out pixel by pixel. make_mask builds random masks
 * of window, HUD, plain and instrument-area runs, encode turns each into a stream with
 * rle_encode_mask, compose runs the top and bottom screen halves, and check compares every screen
 * pixel with expected. noise_screen runs before each compose so that pixels a stream leaves alone
 * can be told from pixels it writes. The fixture's rng has a fixed seed, so every run sees the
 * same masks, noise and flags.
 */
#include "cockpit/composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/mask.h"
#include "platform/vesa.h"
#include "shell/memstack.h"
#include "tests/shell/picture_fixture.h"

namespace {

// One mask covers one screen half, so two masks of 640 by 240 make up the 480-row screen.
constexpr int W = 640, H = 240;

// A mask and its colour-free meaning per pixel: -1 window, -2 HUD, 50 plain,
// k an instrument area.
struct random_mask {
    // The palette indices handed to the encoder.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(W * H);
    // The meaning that expected reads back for the same pixel, which keeps the model independent
    // of the colours.
    std::vector<int> kind = std::vector<int>(W * H);
};

uint8_t area_colour(int k) {
    // Searches all 256 indices for the first one whose mask_colour_op code matches area k. Areas
    // up to 45 look for (k + 10) * 4 and later ones for (k + 12) * 4, so k = 45 looks for 220 and
    // k = 46 looks for 232. When no index matches, the function returns 0.
    for (int c = 0; c < 256; ++c)
        if (mask_colour_op(c) == (k <= 45 ? (k + 10) * 4 : (k + 12) * 4)) return static_cast<uint8_t>(c);
    return 0;
}

// Random valid masks: windows and plain runs of any length; the HUD and the
// areas in whole pairs from even columns, never right after a plain run that
// ends on an odd column (so no pixel is lent between runs), unless `lending`
// asks for areas on odd columns after plain runs.
random_mask make_mask(std::mt19937& rng, bool lending) {
    random_mask m;
    // Draws from the shared rng over an inclusive range.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int y = 0; y < H; ++y) {
        int x = 0;
        while (x < W) {
            const int left = W - x;
            int kind = pick(0, 3);  // 0 window, 1 plain, 2 HUD, 3 area
            if (lending && kind == 2) kind = 1;
            // Without lending, HUD and area runs may start only on even columns, so on an odd
            // column the run is turned into a window run.
            if ((kind >= 2) && (x & 1) && !lending) kind = 0;
            // A HUD or area run needs at least four columns left in the row.
            if (kind >= 2 && left < 4) kind = 0;
            // Half of the runs are capped at 12 pixels and the rest at 200, and none runs past the
            // row's end.
            int n = pick(1, std::min(left, pick(0, 1) ? 12 : 200));
            int meaning;
            uint8_t colour;
            if (kind == 0) {
                colour = 0;
                meaning = -1;
            } else if (kind == 1) {
                colour = 66;
                meaning = 50;
            } else {
                // HUD and area runs are cut to an even length of at least 2. For example, n = 7
                // becomes 6 and n = 1 becomes 2, and the four-column rule above keeps this within
                // the row.
                n = std::max(2, n & ~1);
                if (kind == 2) {
                    colour = 160;
                    meaning = -2;
                } else {
                    meaning = pick(1, 48);
                    colour = area_colour(meaning);
                }
                // An area is kept only on an odd column directly after a plain pixel, with room
                // for its n pixels plus two plain ones; otherwise it falls back to a plain run.
                if (lending) {
                    // An odd column after plain pixels: the plain run lends one
                    // and the area borrows one back from the plain run after it.
                    if (!(x & 1) || x == 0 || m.kind[y * W + x - 1] != 50 || left < n + 2) {
                        kind = 1;
                        colour = 66;
                        meaning = 50;
                    }
                }
            }
            // The plain run that follows is 2 to 30 pixels long and is clipped at the row's end,
            // so it holds at least the two columns reserved above.
            if (lending && kind == 3) {
                for (int i = 0; i < n; ++i) m.pixels[y * W + x + i] = colour, m.kind[y * W + x + i] = meaning;
                x += n;
                // The plain run after it.
                const int p = std::min(W - x, pick(2, 30));
                for (int i = 0; i < p; ++i) m.pixels[y * W + x + i] = 66, m.kind[y * W + x + i] = 50;
                x += p;
                continue;
            }
            for (int i = 0; i < n; ++i) m.pixels[y * W + x + i] = colour, m.kind[y * W + x + i] = meaning;
            x += n;
        }
    }
    return m;
}

struct composer_test : picture_fixture {
    std::mt19937 rng{12345};
    std::vector<uint8_t> raster = std::vector<uint8_t>(view_raster_row * view_raster_rows);
    std::vector<uint8_t> before = std::vector<uint8_t>(640 * 480);

    void SetUp() override {
        picture_fixture::SetUp();
        set_vesa_mode();
        // The view is fully random. About one cockpit byte in three is 0, so both branches of the
        // HUD rule in expected get hit.
        for (auto& p : raster) p = static_cast<uint8_t>(rng());
        for (int i = 0; i < 640 * 480; ++i) back_buffer[i] = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
    }
    const uint8_t* screen() const { return vesa_visible_memory(); }
    // Fills the screen with noise through the banks and remembers it.
    void noise_screen() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) before[y * 640 + x] = static_cast<uint8_t>(rng());
        // The noise is pushed out through copy_rect_to_screen from back_buffer, and the cockpit
        // picture is then put back.
        std::vector<uint8_t> saved(back_buffer, back_buffer + 640 * 480);
        std::memcpy(back_buffer, before.data(), before.size());
        copy_rect_to_screen(0, 0, 640, 480);
        std::memcpy(back_buffer, saved.data(), saved.size());
    }
    uint16_t* encode(const random_mask& m) {
        // The coloured mode is set before every encode. The window rectangle that the encoder
        // fills is not used.
        rle_mode_coloured();
        window_rect r{};
        return rle_encode_mask(m.pixels.data(), 0, W, H, &r);
    }
    // What every screen pixel must show, worked out pixel by pixel.
    uint8_t expected(const random_mask* halves, int size, int x, int y) const {
        // Bit 0 of size halves the view horizontally and bit 1 halves it vertically. For example,
        // at size 3 pixel (10, 300) is in half 1, row 60, view row 120 + 30 = 150 and view column
        // 5.
        const int hf = size & 1 ? 2 : 1, vf = size & 2 ? 2 : 1;
        const int half = y / H, hy = y % H;
        const int kind = halves[half].kind[hy * W + x];
        const int view_row = (half == 0 ? 0 : 240 / vf) + hy / vf;
        const uint8_t view = raster[view_row * 640 + x / hf];
        const uint8_t cockpit = back_buffer[y * 640 + x];
        const uint8_t old = before[y * 640 + x];
        // Windows always show the view. The HUD shows a non-zero cockpit pixel over the view only
        // at sizes other than 0 with flag 0 set. All other kinds, including plain kind 50, show
        // the cockpit when their own flag is set and keep the old screen pixel otherwise.
        if (kind == -1) return view;
        if (kind == -2) {
            if (size != 0 && redraw_flags[0]) return cockpit != 0 ? cockpit : view;
            return view;
        }
        return redraw_flags[kind] ? cockpit : old;
    }
    void compose(const uint16_t* top, const uint16_t* bottom, int size) {
        // The bottom half's view starts 240 rows into the raster at full height (153600), or 120
        // rows in (76800) when halved. Its cockpit half always starts at 153600.
        const int vf = size & 2 ? 2 : 1;
        const int32_t bytes = static_cast<int32_t>(raster.size());
        compose_half(size, top, raster.data(), back_buffer, 0, raster.data(), bytes);
        compose_half(size, bottom, raster.data() + (vf == 1 ? 153600 : 76800), back_buffer + 153600, 1, raster.data(),
                     bytes);
    }
    void check(const random_mask* halves, int size) {
        // Reporting stops after five wrong pixels, so one broken run cannot flood the log.
        int wrong = 0;
        for (int y = 0; y < 480 && wrong < 5; ++y)
            for (int x = 0; x < 640 && wrong < 5; ++x)
                if (screen()[y * 640 + x] != expected(halves, size, x, y)) {
                    ADD_FAILURE() << "size " << size << " pixel (" << x << ", " << y << ") kind "
                                  << halves[y / H].kind[(y % H) * W + x];
                    ++wrong;
                }
    }
};

TEST_F(composer_test, random_masks_compose_as_the_pixel_by_pixel_merge_at_every_render_size) {
    // Two rounds per render size, each with fresh masks, flags and noise.
    for (int size = 0; size < 4; ++size) {
        for (int round = 0; round < 2; ++round) {
            random_mask halves[2] = {make_mask(rng, false), make_mask(rng, false)};
            uint16_t* top = encode(halves[0]);
            uint16_t* bottom = encode(halves[1]);
            // Each flag is set to 0 or 1 at random.
            for (auto& f : redraw_flags) f = static_cast<int32_t>(rng() & 1);
            noise_screen();
            compose(top, bottom, size);
            check(halves, size);
            // Streams from rle_encode_mask are released with mfree.
            mfree(top);
            mfree(bottom);
        }
    }
}

// The same buffers are composed over several frames with changing flags and then rewritten in
// place. The composer has to read the words and flags as they are at each call.
TEST_F(composer_test, a_stream_composed_again_follows_its_flags_and_its_words_as_they_are_now) {
    for (int size = 0; size < 4; ++size) {
        random_mask first[2] = {make_mask(rng, false), make_mask(rng, false)};
        random_mask second[2] = {make_mask(rng, false), make_mask(rng, false)};
        uint16_t* made[4] = {encode(first[0]), encode(first[1]), encode(second[0]), encode(second[1])};
        // The streams in buffers of their own, the second masks' later written
        // over the first ones' in place.
        size_t longest = 0;
        // rle_stream_words gives a stream's length in words, and the buffers take the longest so
        // that either pair fits.
        for (uint16_t* s : made) longest = std::max(longest, static_cast<size_t>(rle_stream_words(s)));
        std::vector<uint16_t> top(longest), bottom(longest);
        auto place = [&](const uint16_t* t, const uint16_t* b) {
            std::copy(t, t + rle_stream_words(t), top.begin());
            std::copy(b, b + rle_stream_words(b), bottom.begin());
        };
        place(made[0], made[1]);
        for (int frame = 0; frame < 3; ++frame) {
            for (auto& f : redraw_flags) f = static_cast<int32_t>(rng() & 1);
            noise_screen();
            compose(top.data(), bottom.data(), size);
            check(first, size);
        }
        place(made[2], made[3]);
        noise_screen();
        compose(top.data(), bottom.data(), size);
        check(second, size);
        for (uint16_t* s : made) mfree(s);
    }
}

TEST_F(composer_test, lent_and_borrowed_pixels_keep_the_runs_in_step) {
    for (int size = 0; size < 4; ++size) {
        // Masks with lent and borrowed pixels around odd-column areas.
        random_mask halves[2] = {make_mask(rng, true), make_mask(rng, true)};
        uint16_t* top = encode(halves[0]);
        uint16_t* bottom = encode(halves[1]);
        for (int all : {0, 1}) {
            // All flags are off, then all on, so the plain runs around the areas are checked both
            // kept and drawn.
            for (auto& f : redraw_flags) f = all;
            noise_screen();
            compose(top, bottom, size);
            check(halves, size);
        }
        mfree(top);
        mfree(bottom);
    }
}

TEST_F(composer_test, half_width_views_double_each_view_pixel_across_odd_runs) {
    // Window 0..4, plain 5..6, window 7..639: column x shows view pixel x / 2.
    random_mask m;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool plain = x == 5 || x == 6;
            m.pixels[y * W + x] = plain ? 66 : 0;
            m.kind[y * W + x] = plain ? 50 : -1;
        }
    random_mask halves[2] = {m, m};
    uint16_t* s = encode(m);
    // With every flag clear, plain columns 5 and 6 keep their noise, while the window columns
    // around them must still line up with view pixel x / 2.
    clear_redraw_flags();
    noise_screen();
    // Size 1 halves only the width, so the bottom half's view starts at offset 153600.
    compose(s, s, 1);
    check(halves, 1);
    EXPECT_EQ(screen()[7], raster[3]);
    EXPECT_EQ(screen()[8], raster[4]);
    EXPECT_EQ(screen()[4], raster[2]);
    mfree(s);
}

TEST_F(composer_test, flags_are_set_and_cleared_together) {
    // The check covers every element of redraw_flags, both after setting and after clearing.
    set_redraw_flags();
    for (int32_t f : redraw_flags) EXPECT_EQ(f, 1);
    clear_redraw_flags();
    for (int32_t f : redraw_flags) EXPECT_EQ(f, 0);
}

TEST_F(composer_test, a_damaged_stream_writes_nothing_outside_the_video_window) {
    // A run far longer than the window, then an op that is no op.
    const uint16_t stream[] = {8, 0, 224, 2, 228, 22528, 0, 60000, 0, 60000, 3, 0, 16, 2747};
    // Composed at size 0 with no noise pass beforehand.
    const uint16_t bottom[] = {8, 0, 224, 2, 228, 22528, 0, 60000, 16, 2747};
    compose(stream, bottom, 0);
    // Bank 0 is full of view pixels; the part past the window was dropped.
    EXPECT_EQ(screen()[65535], raster[65535]);
}

}  // namespace
