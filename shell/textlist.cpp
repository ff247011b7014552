/*
 * Draws lists of text by copying glyph cells out of a picture strip into the back buffer with
 * blit_clipped. strip_font wraps a picture or BMP strip as a font, and glyph_index maps each
 * character to a cell or to a negative code for new line, space or none. draw_list walks an item
 * list, asks a placing function where each item starts, and hands its text to draw_text. The three
 * list drawers differ only in placing: raw pixels, MFD units scaled by mfd_panel_mode, or HUD
 * units.
 */
#include "shell/textlist.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/vga.h"
#include "shell/draw.h"
#include "shell/pixel.h"
#include "shell/screen.h"

picture_font strip_font(const picture_rec& strip, int32_t glyph_width, int32_t key) {
    return picture_font{glyph_width, strip.height, strip.width, key, strip.pixels};
}

picture_font strip_font(const bmp_rec& strip, int32_t glyph_width, int32_t key) {
    // A BMP stored top-down has a negative height, so the row count is its absolute value.
    const int32_t rows = strip.info.height < 0 ? -strip.info.height : strip.info.height;
    return picture_font{glyph_width, rows, strip.info.width, key, strip.pixels};
}

int glyph_index(int c) {
    // Digits take cells 0..9 and letters of either case take 10..35, so 'C' and 'c' both give 12;
    // a few characters share a cell and '?' jumps to 48.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    switch (c) {
        case '-': return 36;
        case '.': return 37;
        case '@': return 38;
        case '\'': return 39;
        case '\\':
        case 7: return 40;
        case ':': return 41;
        case '<':
        case '_': return 42;
        case '>': return 43;
        case '+': return 44;
        case '?': return 48;
        case ' ': return glyph_space;
        case 13: return glyph_new_line;
        default: return glyph_none;
    }
}

namespace {

// Draws one item's text from (px, py); new lines return to column `home`.
int draw_text(const char* text, int32_t px, int32_t py, int32_t home, const picture_font* font) {
    const int32_t w = font->glyph_width;
    for (const char* p = text; *p; ++p) {
        int g = glyph_index(static_cast<unsigned char>(*p));
        if (g == glyph_new_line) {
            px = home;
            py += font->glyph_height;
        } else if (g < 0) {
            px += w;
        } else {
            // A cell whose right edge passes the strip's row ends the whole list with -1, computed
            // in 64 bits so a large index cannot wrap: with 8-wide glyphs and a 400-pixel row,
            // cells 0..49 fit.
            if (static_cast<int64_t>(g) * w + w > font->row_length) return -1;
            blit_clipped(px, py, font->pixels, g * w, 0, w, font->glyph_height, font->row_length, font->key);
            px += w;
        }
    }
    return 0;
}

template <typename Item, typename Place>
int draw_list(const Item* list, const picture_font* font, Place place) {
    bool first = true;
    int32_t home = 0;
    for (const Item* item = list; item; item = item->next) {
        int32_t px, py;
        place(*item, px, py);
        if (first) {
            // Every new line in any item returns to the first item's column, not to its own item's
            // x.
            home = px;
            first = false;
        }
        // An item without text is skipped after being placed. A failing item stops the walk, but
        // the items before it stay drawn.
        if (item->text && draw_text(item->text, px, py, home, font) < 0) return -1;
    }
    return 0;
}

int32_t text_width(const char* text, const picture_font* font) {
    // Half the text's pixel width, so subtracting it centres the text: 5 characters 8 wide give
    // 20. New-line characters count as well.
    return text ? static_cast<int32_t>(std::strlen(text)) * font->glyph_width / 2 : 0;
}

}  // namespace

int draw_text_list(const text_item* list, const picture_font* font) {
    return draw_list(list, font, [](const text_item& i, int32_t& px, int32_t& py) {
        px = i.x;
        py = i.y;
    });
}

int mfd_draw_text_list(int32_t x, int32_t y, const unit_text_item* list, const picture_font* font) {
    // Unit -1..1 spans 139 pixels on the panel and 479 otherwise; unit 0 falls 69.5 or 239.5 past
    // x before pixel_trunc.
    const double s = mfd_panel_mode == mfd_on_panel ? 69.5 : 239.5;
    return draw_list(list, font, [&](const unit_text_item& i, int32_t& px, int32_t& py) {
        px = pixel_trunc((i.x + 1.0) * s + x) - text_width(i.text, font);
        py = pixel_trunc((i.y + 1.0) * s + y) - font->glyph_height / 2;
    });
}

int hud_draw_text_list(int32_t x, int32_t y, const unit_text_item* list, const picture_font* font) {
    return draw_list(list, font, [&](const unit_text_item& i, int32_t& px, int32_t& py) {
        px = pixel_trunc((i.x + 1.0) * 107.0 + x) - text_width(i.text, font);
        // Unit y = 1 lands half a pixel below y, and smaller values rise above it by 90 pixels per
        // unit.
        py = pixel_trunc((i.y - 1.0) * 90.0 + 0.5 + y) - font->glyph_height / 2;
    });
}

void seconds_to_time_text(char* buffer, int32_t seconds) {
    std::tm t{};
    // 3725 seconds give 01:02:05 through "%T"; a whole day or more drops by the modulo 24 on the
    // hours.
    t.tm_sec = seconds % 60;
    t.tm_min = (seconds / 60) % 60;
    t.tm_hour = (seconds / 3600) % 24;
    std::strftime(buffer, 64, "%T", &t);
}
