// The loading screen and the error box: small boxes over whatever the screen
// shows, written with the fixed-width MFD font strip.
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "platform/speaker.h"
#include "platform/vga.h"
#include "shell/draw.h"
#include "shell/font.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "shell/textlist.h"

namespace {

// Every glyph of the strip is 6 pixels wide; centred_x and both strip_font calls use it.
constexpr int32_t glyph_width = 6;
constexpr char version_line[] = "Skarnvale v1.00\n";

// Each call builds a fresh record holding only the name; load_picture_record fills in the slot,
// size and pixels.
picture_rec font_strip_rec() { return picture_rec{0, 0, 0, nullptr, "cd:cockpit\\mfdfnt8.bmp"}; }
picture_rec load_box_rec() { return picture_rec{0, 0, 0, nullptr, "cd:bmps\\loadbox.bmp"}; }
picture_rec error_box_rec() { return picture_rec{0, 0, 0, nullptr, "cd:bmps\\errorbox.bmp"}; }

// x of a text centred on column 320 (the length counts a trailing line feed).
int32_t centred_x(const char* text) { return 320 - static_cast<int32_t>(std::strlen(text)) * glyph_width / 2; }

// The three pictures stay loaded from loading_screen_init until loading_screen_free; loaded stops
// step and free from acting outside that span.
struct loading_state {
    bool loaded = false;
    picture_rec strip, box, error;
    picture_font font;
    char text[81];  // our own capitalised copy: the caller's text may be a constant
    int32_t items = 1;
    int32_t done = 0;
    int32_t bar = 0;
} g_load;

// saved holds the screen under the box (width x height bytes, from mmalloc) until OK closes it. A
// press inside OK sets armed, and a release while armed closes the box.
struct error_state {
    bool showing = false;
    bool armed = false;
    uint8_t* saved = nullptr;
    int32_t width = 0, height = 0;
} g_error;
// A one-shot callback run after the box closes; it is cleared before the call, so the callback may
// register another.
void (*g_error_closed)() = nullptr;

}  // namespace

void loading_screen_init(const char* text, int32_t items) {
    g_load.done = 0;
    g_load.bar = 0;
    g_load.strip = font_strip_rec();
    g_load.box = load_box_rec();
    g_load.error = error_box_rec();
    load_picture_record(&g_load.strip);
    load_picture_record(&g_load.box);
    load_picture_record(&g_load.error);
    g_load.loaded = true;
    g_load.font = strip_font(g_load.strip, glyph_width, g_load.strip.pixels[0]);
    size_t n = 0;
    // Copies at most 80 characters, upper-cased; a null text leaves an empty string.
    for (; text && text[n] && n + 1 < sizeof g_load.text; ++n)
        g_load.text[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[n])));
    g_load.text[n] = 0;
    // A loader with nothing to count still shows a bar, full after one step.
    g_load.items = items > 0 ? items : 1;
}

// Each call counts one item and redraws the whole box. Bar = done / items * 180 rounded, kept
// within 1..loading_bar_length: with 7 items, after 3 steps 77.14 + 0.5 gives 77. Calls past the
// item count keep the bar at its limit.
void loading_screen_step() {
    if (!g_load.loaded) return;
    ++g_load.done;
    int32_t bar =
        static_cast<int32_t>(static_cast<float>(g_load.done) / static_cast<float>(g_load.items) * 180.0 + 0.5);
    g_load.bar = bar < 1 ? 1 : (bar > loading_bar_length ? loading_bar_length : bar);

    const picture_rec& box = g_load.box;
    // The box picture is drawn first so that it covers the previous bar and texts.
    blit_clipped(loading_box_x, loading_box_y, box.pixels, 0, 0, box.width, box.height, box.width, -1);
    // Three ticks at x 234, 323 and 413 above the bar, which starts at x 234 and is 15 rows tall.
    for (int32_t x : {234, 323, 413}) draw_line(x, 401, x, 405, loading_bar_colour);
    fill_rect_clipped(234, 407, g_load.bar, 15, loading_bar_colour);

    // The version line at row 363 links to the text at 373, so one draw_text_list call draws both;
    // both items live only for this call.
    text_item item{centred_x(g_load.text), 373, g_load.text, nullptr};
    text_item version{centred_x(version_line), 363, version_line, &item};
    draw_text_list(&version, &g_load.font);
    update_screen_rect(loading_box_x, loading_box_y, box.width, box.height);
}

void loading_screen_free() {
    if (!g_load.loaded) return;
    image_unload_image(g_load.strip.slot, unload_all);
    image_unload_image(g_load.box.slot, unload_all);
    image_unload_image(g_load.error.slot, unload_all);
    g_load.loaded = false;
}

int32_t loading_bar_width() { return g_load.bar; }

// Only one box at a time: a call while one shows is ignored and its message is lost. The box and
// font are loaded here and unloaded before returning, so this works without loading_screen_init.
void error_box(const char* message) {
    if (g_error.showing) return;
    g_error.showing = true;
    g_error.armed = false;
    picture_rec box = error_box_rec();
    picture_rec strip = font_strip_rec();
    load_picture_record(&box);
    load_picture_record(&strip);
    picture_font font = strip_font(strip, glyph_width, 0);

    g_error.width = box.width;
    g_error.height = box.height;
    // The screen under the box is grabbed before the box is drawn, so that closing can restore it.
    g_error.saved = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(box.width) * box.height));
    grab_rect(error_box_x, error_box_y, g_error.saved, 0, 0, box.width, box.height, box.width, -1);
    blit_clipped(error_box_x, error_box_y, box.pixels, 0, 0, box.width, box.height, box.width, -1);

    // The texts stay inside the box, so that closing it restores everything it drew.
    // A message of several lines ("\n" between them) takes one row each, up to three.
    const clip_rectangle outer = clip_rect;
    clip_rect = {error_box_x, error_box_x + box.width - 1, error_box_y, error_box_y + box.height - 1};
    // Each line is cut to 63 characters and lines past the third are dropped. "a\nb" gives rows at
    // 348 and 358 under the title at 338.
    char lines[3][64] = {};
    int32_t count = 0;
    for (const char* p = message; count < 3;) {
        const char* end = std::strchr(p, '\n');
        size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n >= sizeof lines[0]) n = sizeof lines[0] - 1;
        std::memcpy(lines[count], p, n);
        lines[count++][n] = '\0';
        if (!end) break;
        p = end + 1;
    }
    text_item title{centred_x("error"), 338, "error", nullptr};
    text_item* last = &title;
    text_item rows[3];
    for (int32_t i = 0; i < count; ++i) {
        rows[i] = text_item{centred_x(lines[i]), 348 + 10 * i, lines[i], nullptr};
        last->next = &rows[i];
        last = &rows[i];
    }
    draw_text_list(&title, &font);
    clip_rect = outer;

    update_screen_rect(error_box_x, error_box_y, box.width, box.height);
    image_unload_image(box.slot, unload_all);
    image_unload_image(strip.slot, unload_all);
    // The tune plays before error_box returns, so the caller waits through all five delays.
    error_tune();
}

void error_box_click(int32_t x, int32_t y, int32_t button) {
    if (!g_error.showing) return;
    // The OK area is x 301..347, y 400..419. A release outside leaves armed set, so a later
    // release inside still closes the box.
    if (!(x > 300 && x <= 347 && y >= 400 && y < 420)) return;  // the OK area
    if (button) {
        g_error.armed = true;
    } else if (g_error.armed) {
        g_error.armed = false;
        g_error.showing = false;
        // The saved pixels are put back and shown, then their block is freed.
        blit_clipped(error_box_x, error_box_y, g_error.saved, 0, 0, g_error.width, g_error.height, g_error.width, -1);
        update_screen_rect(error_box_x, error_box_y, g_error.width, g_error.height);
        mfree(g_error.saved);
        g_error.saved = nullptr;
        if (void (*then)() = g_error_closed) {
            g_error_closed = nullptr;
            then();
        }
    }
}

void error_box_then(void (*closed)()) { g_error_closed = closed; }

bool error_box_showing() { return g_error.showing; }

void error_tune() {
    // Pairs of {value for dos_sound, value for dos_delay}, played in order; the speaker is turned
    // off after the last pair.
    static const uint32_t steps[5][2] = {{760, 200}, {639, 100}, {1033, 300}, {0, 100}, {760, 50}};
    for (const auto& s : steps) {
        dos_sound(s[0]);
        dos_delay(s[1]);
    }
    dos_nosound();
}
