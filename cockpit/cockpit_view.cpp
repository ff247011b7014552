/*
 * Loads the twenty cockpit views from the view file and tracks which one is shown. Each record
 * names a top and bottom panel picture, a top and bottom mask, and a view value. Pictures go into
 * image slots, and masks become op streams plus window rectangles. A name already used by an
 * earlier record reuses that record's slot or stream, and its owns flag is cleared. Every frame,
 * update_cockpit_view maps the view byte and head angles to a view and panel mode, and on a change
 * loads the vertical value and tells the composer to reload.
 */
#include "cockpit/cockpit_view.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/composer.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "sim/te.h"

cockpit_half_rec cockpit_top[cockpit_view_count];
cockpit_half_rec cockpit_bottom[cockpit_view_count];
window_rect top_window_rect[cockpit_view_count];
window_rect bottom_window_rect[cockpit_view_count];
window_rect view_window_rect[cockpit_view_count];
// Read from the fifth item of each record; once loading finishes, this holds the value
// converted_view_value made from it.
float cockpit_view_values[cockpit_view_count];

// Index 0..19 into the arrays above; select_cockpit_view keeps it in that range.
uint8_t cockpit_view = 0;
// Starts at -1, which no view index equals, so the first update after a reset always counts as a
// change.
int32_t last_cockpit_view = -1;
float cockpit_vertical_value = 0.0f;

namespace {
// Set only once every view has loaded; decode_cockpit_picture does nothing until then.
bool g_loaded = false;
constexpr const char* view_file = "hd:cockpit\\cockpit2.vew";

// One whitespace-free token of at most 127 characters; false at the end of
// the text. A longer token does not fit its field and spoils the file.
bool next_token(const char*& p, char (&out)[cockpit_name_size]) {
    while (*p != 0 && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == 0) return false;
    size_t n = 0;
    while (*p != 0 && !std::isspace(static_cast<unsigned char>(*p))) {
        // One byte is kept for the terminator, so a 128-character token is fatal while a
        // 127-character one fits.
        if (n + 1 >= sizeof out) fatal_error("Error in cockpit.vew file !");
        out[n++] = *p++;
    }
    out[n] = 0;
    return true;
}

// Reads the twenty records; the fifth item of each is the view value.
void read_view_file(const char* text) {
    const char* p = text;
    for (int v = 0; v < cockpit_view_count; ++v) {
        char items[5][cockpit_name_size];
        int got = 0;
        while (got < 5 && next_token(p, items[got])) ++got;
        // No token at all means the text ran out before this record, so the file has fewer than
        // twenty records.
        if (got == 0) fatal_error("Error in num items in cockpit.vew file !");
        char* end = nullptr;
        const float value = got == 5 ? std::strtof(items[4], &end) : 0.0f;
        // strtof must use the whole token: "2" gives 2.0, but with "2x" end stops at the x and the
        // file is refused.
        if (got < 5 || end == items[4] || *end != 0 || !std::isfinite(value))
            fatal_error("Error in cockpit.vew file !");
        // Tokens are at most 127 characters, so each fits its 128-byte field with its terminator.
        std::strcpy(cockpit_top[v].picture_name, items[0]);
        std::strcpy(cockpit_bottom[v].picture_name, items[1]);
        std::strcpy(cockpit_top[v].mask_name, items[2]);
        std::strcpy(cockpit_bottom[v].mask_name, items[3]);
        cockpit_view_values[v] = value;
    }
}

// A panel picture fills one screen half; any other size would not fit the
// cockpit buffer.
void check_half_size(int32_t slot, const char* name) {
    if (image_width(slot) != cockpit_half_width || image_height(slot) != cockpit_half_rows)
        fatal_error_vex("Vex debug error", name, 299);
}

// The earlier record whose picture (or mask) has this name: for a top half the
// top and bottom names of views 0..i-1 per view in turn; for a bottom half the
// top names of views 0..i, then the bottom names of views 0..i-1.
const cockpit_half_rec* shared_half(int i, bool bottom, bool mask, const char* name, bool& found_top) {
    auto name_of = [mask](const cockpit_half_rec& r) { return mask ? r.mask_name : r.picture_name; };
    if (!bottom) {
        for (int j = 0; j < i; ++j) {
            if (std::strcmp(name_of(cockpit_top[j]), name) == 0) {
                found_top = true;
                return &cockpit_top[j];
            }
            if (std::strcmp(name_of(cockpit_bottom[j]), name) == 0) {
                found_top = false;
                return &cockpit_bottom[j];
            }
        }
        return nullptr;
    }
    // The top half of view i itself is searched because load_cockpit_views loads it before the
    // bottom half.
    for (int j = 0; j <= i; ++j)
        if (std::strcmp(name_of(cockpit_top[j]), name) == 0) {
            found_top = true;
            return &cockpit_top[j];
        }
    for (int j = 0; j < i; ++j)
        if (std::strcmp(name_of(cockpit_bottom[j]), name) == 0) {
            found_top = false;
            return &cockpit_bottom[j];
        }
    return nullptr;
}

void load_picture(int i, bool bottom) {
    cockpit_half_rec& r = bottom ? cockpit_bottom[i] : cockpit_top[i];
    bool top = false;
    if (const cockpit_half_rec* s = shared_half(i, bottom, false, r.picture_name, top)) {
        // A borrowed slot is marked as not owned, so only the first record that named the picture
        // owns it.
        r.picture_slot = s->picture_slot;
        r.owns_picture = 0;
        return;
    }
    r.picture_slot = image_load(r.picture_name);
    r.owns_picture = 1;
    check_half_size(r.picture_slot, r.picture_name);
    image_unload_image(r.picture_slot, image_packed(r.picture_slot) != nullptr ? 254 : 253);
}

void load_mask(int i, bool bottom) {
    cockpit_half_rec& r = bottom ? cockpit_bottom[i] : cockpit_top[i];
    window_rect& rect = bottom ? bottom_window_rect[i] : top_window_rect[i];
    bool top = false;
    if (const cockpit_half_rec* s = shared_half(i, bottom, true, r.mask_name, top)) {
        // found_top says which array s lies in, so the pointer difference gives the owner's view
        // index.
        const int j = static_cast<int>(s - (top ? cockpit_top : cockpit_bottom));
        r.stream = s->stream;
        r.owns_stream = 0;
        // The owner's rectangle is copied, because a borrowing record gets no rectangle from an
        // encode.
        rect = top ? top_window_rect[j] : bottom_window_rect[j];
        return;
    }
    const int32_t slot = image_load(r.mask_name);
    // The pixels must be decoded, because the encoder reads them directly.
    image_decode(slot);
    image_unload_image(slot, 253);
    check_half_size(slot, r.mask_name);
    // A panel picture that is its own mask: colour 0 is window, the rest plain.
    if (std::strcmp(r.mask_name, r.picture_name) == 0) rle_mode_plain();
    else rle_mode_coloured();
    // The encoder also fills rect with the half's window; once the stream exists, the mask's slot
    // is released.
    r.stream = rle_encode_mask(image_pixels(slot), 0, cockpit_half_width, cockpit_half_rows, &rect);
    r.owns_stream = 1;
    image_unload_image(slot, 255);
}

// The union of the two halves' windows. A half without window pixels reports
// x 640 and no size, so an empty half still counts as ending at column 640.
window_rect combine(const window_rect& t, const window_rect& b) {
    window_rect c{};
    // Example: top x 100 y 20 w 440 h 220 and bottom x 80 y 0 w 480 h 100 give x 80, width
    // 560-80=480, y 20, and height 0+240+100-20=320.
    c.x = t.x < b.x ? t.x : b.x;
    const int32_t right = t.x + t.width > b.x + b.width ? t.x + t.width : b.x + b.width;
    c.width = static_cast<int16_t>(right - c.x);
    if (b.height == 0) {
        c.y = t.y;
        c.height = t.height;
    } else if (t.height == 0) {
        // Bottom rows count from the bottom half's first row, so 240 moves them into whole-screen
        // rows.
        c.y = static_cast<int16_t>(b.y + cockpit_half_rows);
        c.height = b.height;
    } else {
        // From the top window's first row to the bottom window's last.
        c.y = t.y;
        c.height = static_cast<int16_t>(b.y + cockpit_half_rows + b.height - t.y);
    }
    return c;
}

float converted_view_value(float value, int32_t h) {
    // The value is truncated to choose the case. For a window 320 high, 1 gives
    // (160-327)/320=-0.521875, 2 gives 0.228125 and 3 gives 0.978125; 0.25 truncates to 0 and is
    // kept as it is.
    switch (static_cast<int32_t>(value)) {
        case 1: return static_cast<float>((h * 0.5 - 327.0) / 320.0);
        case 2: return static_cast<float>((h * 0.5 - 87.0) / 320.0);
        case 3: return static_cast<float>((h * 0.5 + 153.0) / 320.0);
        default: return value;
    }
}

int32_t truncated_azimuth() {
    // Clamping keeps the float-to-int cast defined; NaN or infinity gives 0.
    const float a = AZIM;
    if (!std::isfinite(a)) return 0;
    if (a > 100000.0f) return 100000;
    if (a < -100000.0f) return -100000;
    return static_cast<int32_t>(a);
}
}  // namespace

void cockpit_views_reset() {
    // shared_half searches earlier records by name, so stale names would be matched unless they
    // are cleared before a reload.
    std::memset(cockpit_top, 0, sizeof cockpit_top);
    std::memset(cockpit_bottom, 0, sizeof cockpit_bottom);
    std::memset(top_window_rect, 0, sizeof top_window_rect);
    std::memset(bottom_window_rect, 0, sizeof bottom_window_rect);
    std::memset(view_window_rect, 0, sizeof view_window_rect);
    for (auto& v : cockpit_view_values) v = 0.0f;
    cockpit_view = 0;
    last_cockpit_view = -1;
    cockpit_vertical_value = 0.0f;
    mfd_panel_mode = mfd_off;
    g_loaded = false;
}

void load_cockpit_views() {
    char* text = load_file(view_file);
    if (text == nullptr) fatal_error("Failed to load the cockpit.vew file !");
    loading_screen_init("Visuals", cockpit_view_count);
    read_view_file(text);
    // The names and values were copied into the arrays, so the text is no longer needed.
    mfree(text);
    for (int i = 0; i < cockpit_view_count; ++i) {
        loading_screen_step();
        // The order matters: top before bottom, picture before mask, which is what shared_half's
        // search ranges assume.
        load_picture(i, false);
        load_picture(i, true);
        load_mask(i, false);
        load_mask(i, true);
    }
    // A separate pass, because the value conversion needs each view's combined window height.
    for (int i = 0; i < cockpit_view_count; ++i) {
        view_window_rect[i] = combine(top_window_rect[i], bottom_window_rect[i]);
        cockpit_view_values[i] = converted_view_value(cockpit_view_values[i], view_window_rect[i].height);
    }
    g_loaded = true;
    loading_screen_free();
}

int32_t select_cockpit_view() {
    mfd_panel_mode = mfd_off;
    const int32_t vb = view_byte;
    int32_t cv = vb;
    switch (vb) {
        case view_cockpit: {
            // Looking straight up takes view 19, whatever the azimuth.
            if (ELEV == 90.0f) {
                cv = 19;
                break;
            }
            const int32_t a = truncated_azimuth();
            // Only straight ahead at azimuth 0 shows the panel MFDs. Otherwise elevation 0 takes
            // views 11, 12 or 13, and any other elevation takes 14, 15 or 16, for -90, 90 and any
            // other azimuth.
            if (a == 0) {
                cv = 0;
                mfd_panel_mode = mfd_on_panel;
            } else if (ELEV == 0.0f) {
                cv = a == -90 ? 11 : a == 90 ? 12 : 13;
            } else {
                cv = a == -90 ? 14 : a == 90 ? 15 : 16;
            }
            break;
        }
        case view_instrument: mfd_panel_mode = mfd_on_panel; break;
        case view_mfd:
            mfd_panel_mode = mfd_full_screen;
            // A video page on the MFD being viewed takes view 17 for the left and 18 for the
            // right; otherwise cv stays the view byte.
            if (mfd_view_side != 0 && mfd_page_byte(0) == page_video) cv = 17;
            else if (mfd_view_side == 0 && mfd_page_byte(1) == page_video) cv = 18;
            break;
        case 17:
        case 18: mfd_panel_mode = mfd_full_screen; break;
        default: break;
    }
    // A view byte that names no cockpit view (one being re-selected) keeps the
    // current cockpit view.
    if (cv < 0 || cv >= cockpit_view_count) cv = cockpit_view;
    // End of flight overrides every other choice.
    if (te_block.end_of_flight != 0) cv = 10;
    cockpit_view = static_cast<uint8_t>(cv);
    if (mfd_panel_mode == mfd_full_screen) cockpit_vertical_value = 0.0f;
    // Returns 1 only in full-screen MFD mode, whose vertical value was just zeroed.
    return mfd_panel_mode == mfd_full_screen ? 1 : 0;
}

int32_t update_cockpit_view() {
    const int32_t selector = select_cockpit_view();
    if (cockpit_view != last_cockpit_view) {
        // Only a change loads the view's value, so a full-screen zeroing on later frames lasts
        // until the view changes.
        cockpit_vertical_value = cockpit_view_values[cockpit_view];
        composer_state = composer_view_changed;
        last_cockpit_view = cockpit_view;
    }
    return selector;
}

void decode_cockpit_picture(int32_t view) {
    if (!g_loaded || view < 0 || view >= cockpit_view_count || back_buffer == nullptr) return;
    // The top panel fills the buffer's first half and the bottom panel starts half_screen_bytes
    // in.
    image_decode_into(cockpit_top[view].picture_slot, back_buffer);
    image_decode_into(cockpit_bottom[view].picture_slot, back_buffer + half_screen_bytes);
}

void decode_cockpit_view_pictures() { decode_cockpit_picture(cockpit_view); }
