// Text labels, text entries and word-wrapped text boxes, drawn with the
// picture fonts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/gui.h"
#include "shell/error.h"
#include "shell/font.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/screen.h"

namespace {
// Each of these four pointers starts null and is changed only through its get/set pair below; only
// the label getter treats null as a fatal state.
label_rec* g_current_label = nullptr;
text_entry_rec* g_current_entry = nullptr;
text_entry_rec* g_active_entry = nullptr;
text_box_rec* g_current_box = nullptr;

// One byte of each label's text buffer is kept for the terminator, so label widths are clamped to
// this many characters.
constexpr int32_t max_label_chars = label_text_size - 1;
// A wrapped text box measures and draws at most this many characters as one word, and a longer run
// is split across several words.
constexpr int32_t max_word = 127;

// Returns null for an index outside the loaded font table, so callers must cope with a missing
// font.
const font_rec* font_of(int32_t font) {
    if (font < 0 || font >= font_table.count) return nullptr;
    return &font_table.fonts[font];
}

int32_t font_height(const font_rec* f) { return f ? f->bmp.info.height : 0; }

// One glyph at the pen; a space or "_" draws nothing, nor a glyph without columns.
void draw_glyph(const font_rec* f, unsigned char c, int32_t x, int32_t y) {
    // The caller must pass a non-null font. The glyph's columns run from left_x to right_x
    // inclusive in the font strip, and the height is the whole strip's.
    if (c == ' ' || c == '_' || !f->bmp.pixels) return;
    const font_metric& m = f->metrics[c];
    if (m.right_x <= m.left_x) return;
    blit_clipped(x, y, f->bmp.pixels, m.left_x, 0, m.right_x - m.left_x + 1, f->bmp.info.height, f->bmp.info.width,
                 f->bmp.pixels[0]);
}

// A space moves by the font's average width and any other glyph by right_x - left_x; for example,
// left_x 10 and right_x 17 advance the pen 7 pixels. With no font the pen does not move.
int32_t advance(const font_rec* f, unsigned char c) {
    if (!f) return 0;
    if (c == ' ') return f->average_width;
    return f->metrics[c].right_x - f->metrics[c].left_x;
}

void trim_trailing_spaces(label_rec* l) {
    size_t n = std::strlen(l->text);
    while (n > 0 && l->text[n - 1] == ' ') l->text[--n] = '\0';
}

// Does nothing on an empty text, so a backspace on an empty entry is harmless.
void remove_last(label_rec* l) {
    const size_t n = std::strlen(l->text);
    if (n > 0) l->text[n - 1] = '\0';
}

// Gives 0 when the label's font index is out of range, which makes the entry box and cursor zero
// or one pixel high.
int32_t entry_height(const text_entry_rec* e) { return font_height(font_of(e->label.font)); }

void show_entry_box(const text_entry_rec* e) {
    const int32_t t = e->frame_thickness;
    // Pushes the box together with its frame to the screen; for example, width 100 and thickness 2
    // update a 104-pixel-wide rectangle starting 2 pixels left of box_x.
    update_screen_rect(e->box_x - t, e->box_y - t, e->box_width + 2 * t, entry_height(e) + 2 * t);
}

// Redraws the whole entry first, so the previous cursor is wiped before a 2-pixel bar is drawn at
// cursor_x, one pixel below the box top and h-1 pixels tall.
void draw_entry_cursor(text_entry_rec* e) {
    gui_text_entry_draw(e);
    if (!gui_drawing) return;
    const int32_t h = entry_height(e);
    fill_rect_clipped(e->cursor_x, e->box_y + 1, 2, h - 1, gui_cursor_colour);
}

// Makes a 22 by 24 arrow button with the plain callback, unpressed and untoggled. A null picture
// leaves the button without one.
void build_arrow(button_rec* b, int32_t kind, int32_t x, int32_t y, const char* picture) {
    gui_button_clear(b);
    b->pressed = 0;
    b->toggle_state = 0;
    b->shared_pictures = 0;
    gui_button_set_kind(b, kind);
    gui_button_set_size(b, 22, 24);
    gui_button_set_position(b, x, y);
    gui_button_set_callback(b, cb_button_plain);
    if (picture) gui_button_set_picture(b, picture);
}
}  // namespace

// ---- Labels.

void gui_label_set_text(label_rec* l, const char* text) {
    // The text must fit with its terminator, or the program stops with the text in the message.
    if (std::strlen(text) >= static_cast<size_t>(label_text_size)) {
        static char message[160];
        std::snprintf(message, sizeof message, "GUI: Text string too long when trying to change string %s\n", text);
        fatal_error(message);
    }
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    const int32_t w = l->width > max_label_chars ? max_label_chars : l->width;
    // Left-aligned labels and texts at least as long as the width are stored as they are. Any
    // other text is right-aligned by padding with leading spaces; for example, width 8 and "42"
    // store six spaces followed by "42".
    if (l->left || n >= w) {
        std::memcpy(l->text, text, static_cast<size_t>(n) + 1);
        return;
    }
    char padded[label_text_size];
    std::memset(padded, ' ', static_cast<size_t>(w - n));
    std::memcpy(padded + (w - n), text, static_cast<size_t>(n) + 1);
    std::memcpy(l->text, padded, static_cast<size_t>(w) + 1);
}

// Cuts the text to label_text_size - 1 characters first, so that gui_label_set_text never reaches
// its fatal error.
void gui_label_set_file_text(label_rec* l, const char* text) {
    char cut[label_text_size];
    std::snprintf(cut, sizeof cut, "%s", text);
    gui_label_set_text(l, cut);
}

void gui_label_set_width(label_rec* l, int32_t characters) {
    l->width = characters < 0 ? 0 : characters > max_label_chars ? max_label_chars : characters;
    // Zeroing drawn_width means the next draw erases nothing.
    l->drawn_width = 0;
}

void gui_label_set_font(label_rec* l, int32_t font) {
    // An out-of-range font stops the program, and a valid index is stored in a byte.
    if (font < 0 || font >= font_table.count) fatal_error("GUI: font index too high\n");
    l->font = static_cast<uint8_t>(font);
}

void gui_label_set_position(label_rec* l, int32_t x, int32_t y) {
    l->x = x;
    l->y = y;
}
void gui_label_set_margin(label_rec* l, int32_t pixels) { l->margin = pixels; }
void gui_label_set_left(label_rec* l, int32_t flag) { l->left = flag; }

void gui_label_copy(label_rec* dst, const label_rec* src) {
    dst->font = src->font;
    dst->x = src->x;
    dst->y = src->y;
    dst->margin = src->margin;
    dst->width = src->width;
    dst->left = src->left;
    dst->drawn_width = src->drawn_width;
    // Copies at most `width` characters of the text; for example, width 5 copies "Hello" from
    // "Hello world". strncpy pads with zeros when the text is shorter.
    const int32_t w = src->width < 0 ? 0 : src->width > max_label_chars ? max_label_chars : src->width;
    std::strncpy(dst->text, src->text, static_cast<size_t>(w));
    dst->text[w] = '\0';
}

void gui_label_draw(label_rec* l) {
    if (!gui_drawing || l->text[0] == '\0') return;
    const font_rec* f = font_of(l->font);
    if (!f) return;
    // drawn_width holds the pixels the previous draw covered. The margin is added to it so that
    // the erase, taken with the page's text background (or -1 when there is no page), also covers
    // the margin strip before drawing starts again.
    int32_t pen = l->x + l->margin;
    l->drawn_width += l->margin;
    if (l->drawn_width != 0) {
        const page_rec* page = get_current_page();
        const int32_t colour = page ? page->text_background : -1;
        fill_rect_clipped(pen, l->y, l->drawn_width, font_height(f), colour);
        l->drawn_width = 0;
    }
    for (const char* p = l->text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Control and high bytes are skipped without moving the pen. "_" draws nothing but
        // advances like a space.
        if (c < 32 || c > 127) continue;
        draw_glyph(f, c, pen, l->y);
        const int32_t a = advance(f, c == '_' ? ' ' : c);
        pen += a;
        l->drawn_width += a;
    }
}

int32_t gui_label_height(const label_rec* l) { return font_height(font_of(l->font)); }

bool gui_label_hit(const label_rec* l, int32_t x, int32_t y) {
    // Only the left edge and the vertical span are tested, so any x to the right of the label
    // counts as a hit.
    return x >= l->x && y >= l->y && y <= l->y + gui_label_height(l);
}

label_rec* get_current_text_label() {
    if (!g_current_label) {
        std::fprintf(stderr, "current_text_label_ptr is not set\n");
        // Stops the program with status 1 when no current label has been set.
        exit_program(1);
    }
    return g_current_label;
}

void set_current_text_label(label_rec* l) { g_current_label = l; }

// ---- Text entries.

void gui_text_entry_init(text_entry_rec* e, const char* text, int32_t font, int32_t x, int32_t y, int32_t box_width,
                         int32_t fill, int32_t frame, int32_t thickness, int32_t width, int32_t digits_only) {
    // Zeroes the whole record first. The label is left-aligned with a 2-pixel margin, so an empty
    // entry's cursor starts at x + 2, which is the same place gui_text_entry_place_cursor would
    // put it.
    std::memset(e, 0, sizeof *e);
    gui_label_set_left(&e->label, 1);
    gui_label_set_width(&e->label, width);
    gui_label_set_font(&e->label, font);
    gui_label_set_file_text(&e->label, text);
    gui_label_set_margin(&e->label, 2);
    gui_label_set_position(&e->label, x, y);
    e->box_x = x;
    e->box_y = y;
    e->box_width = box_width;
    e->fill_colour = fill;
    e->frame_colour = frame;
    e->frame_thickness = thickness;
    e->digits_only = digits_only;
    e->cursor_x = x + 2;
}

void gui_text_entry_draw(text_entry_rec* e) {
    if (!gui_drawing) return;
    const int32_t t = e->frame_thickness, h = entry_height(e);
    // The frame is filled as a larger rectangle and the inner box is filled over it, which leaves
    // a border `thickness` pixels wide.
    fill_rect_clipped(e->box_x - t, e->box_y - t, e->box_width + 2 * t, h + 2 * t, e->frame_colour);
    fill_rect_clipped(e->box_x, e->box_y, e->box_width, h, e->fill_colour);
    e->label.drawn_width = 0;  // the box fill has erased the old text
    gui_label_draw(&e->label);
}

bool gui_text_entry_hit(const text_entry_rec* e, int32_t x, int32_t y) {
    return x >= e->box_x && x <= e->box_x + e->box_width && y >= e->box_y && y <= e->box_y + entry_height(e);
}

void gui_text_entry_place_cursor(text_entry_rec* e) {
    const font_rec* f = font_of(e->label.font);
    int32_t end = e->label.x + e->label.margin;
    if (e->label.text[0] == '\0') {
        e->cursor_x = end;
        return;
    }
    // The cursor goes on the last column of the last glyph: the label start plus the sum of the
    // advances, minus 1.
    for (const char* p = e->label.text; *p; ++p) end += advance(f, static_cast<unsigned char>(*p));
    e->cursor_x = end - 1;
}

// Runs a modal loop that returns only on Enter or a left click outside the box. Only Enter also
// clears the active entry.
void gui_text_entry_edit(text_entry_rec* e) {
    gui_text_entry_place_cursor(e);
    draw_entry_cursor(e);
    show_entry_box(e);
    // Drops pending keys, so that a key pressed before editing began is not typed into the entry.
    flush_keys();
    bool first = true;
    label_rec* l = &e->label;
    for (;;) {
        const int32_t key = read_key();
        if (key != 0) {
            if (key == 13) {
                trim_trailing_spaces(l);
                gui_text_entry_place_cursor(e);
                set_active_text_entry(nullptr);
                gui_text_entry_draw(e);
                show_entry_box(e);
                return;
            }
            if (key == 8) {
                remove_last(l);  // nothing to remove from an empty text
                first = false;
            } else if (key >= 32 && key <= 127 && font_has_char(key, font_of(l->font), e->digits_only)) {
                // The first accepted printable key clears up to 32 characters, so typing at once
                // replaces the shown text. A backspace first keeps the text for editing.
                if (first) {
                    for (int i = 0; i < 32; ++i) remove_last(l);
                    first = false;
                }
                const int32_t n = static_cast<int32_t>(std::strlen(l->text));
                const int32_t w = l->width > max_label_chars ? max_label_chars : l->width;
                // A leading space is refused, and characters beyond the label's width are dropped
                // silently, although the cursor is still redrawn.
                if (!(n == 0 && key == ' ') && n < w) {
                    l->text[n] = static_cast<char>(key);
                    l->text[n + 1] = '\0';
                }
            } else {
                // Keys the font cannot show, or non-digits when digits_only is set, are ignored
                // without a redraw.
                continue;
            }
            gui_text_entry_place_cursor(e);
            draw_entry_cursor(e);
            show_entry_box(e);
            continue;
        }
        int16_t x, y, left, right;
        // The state read before polling places the pointer, and the state read after polling gives
        // the click that is tested.
        get_mouse_state(x, y, left, right);
        show_pointer(x, y);
        poll_mouse();
        get_mouse_state(x, y, left, right);
        if (left == 1) {
            if (!gui_text_entry_hit(e, x, y)) {
                trim_trailing_spaces(l);
                gui_text_entry_place_cursor(e);
                gui_text_entry_draw(e);
                show_entry_box(e);
                return;
            }
            gui_text_entry_place_cursor(e);
            draw_entry_cursor(e);
        }
    }
}

text_entry_rec* get_current_text_entry() { return g_current_entry; }
void set_current_text_entry(text_entry_rec* e) { g_current_entry = e; }
text_entry_rec* get_active_text_entry() { return g_active_entry; }
void set_active_text_entry(text_entry_rec* e) { g_active_entry = e; }

// ---- Text boxes.

void gui_text_box_init(text_box_rec* b, int32_t x, int32_t y, int32_t width, int32_t height, int32_t font,
                       int32_t line_spacing, int32_t style) {
    // Scrolling and the line count are reset here, but the text pointer is not touched.
    b->x = x;
    b->y = y;
    b->width = width;
    b->height = height;
    b->font = static_cast<uint8_t>(font);
    b->line_spacing = line_spacing;
    b->style = style;
    b->top_line = 0;
    b->line_count = 0;
}

void gui_text_box_copy(text_box_rec* dst, const text_box_rec* src) {
    dst->font = src->font;
    dst->x = src->x;
    dst->y = src->y;
    dst->width = src->width;
    dst->height = src->height;
    dst->line_spacing = src->line_spacing;
    dst->style = src->style;
    dst->top_line = src->top_line;
    dst->line_count = src->line_count;
    dst->strip_width = scroll_strip_width;
    // The copy does not share the source's text, so freeing either box leaves the other's text
    // alone.
    dst->text = nullptr;
    const char* up = nullptr;
    const char* down = nullptr;
    // Style 0 and style 1 each have their own arrow pictures, and other styles get arrows without
    // pictures. Both arrows sit at the box's right edge, where the scroll strip begins, with the
    // down arrow 22 pixels above the bottom.
    if (src->style == 0) {
        up = "cd:bmps/up_arw.bmp";
        down = "cd:bmps/down_arw.bmp";
    } else if (src->style == 1) {
        up = "cd:bmps/up_arw2.bmp";
        down = "cd:bmps/down_ar3.bmp";
    }
    build_arrow(&dst->up, button_plain, src->x + src->width, src->y, up);
    build_arrow(&dst->down, button_push, src->x + src->width, src->y + src->height - 22, down);
}

void gui_text_box_set_text(text_box_rec* b, const char* text) {
    if (b->text) mfree(b->text);
    b->text = nullptr;
    // A null or empty text leaves the box without text. Every new text starts scrolled to the top.
    if (text && text[0]) {
        const size_t n = std::strlen(text);
        b->text = static_cast<char*>(mmalloc(n + 1));
        std::memcpy(b->text, text, n + 1);
    }
    b->top_line = 0;
}

void gui_text_box_draw(text_box_rec* b) {
    if (!gui_drawing) return;
    int32_t pen_x = b->x + 1, pen_y = b->y;
    if (b->style == 0) fill_rect_clipped(b->x, b->y, b->width + b->strip_width, b->height, gui_box_fill_colour);
    // Texts of two characters or fewer are not drawn.
    if (b->text && std::strlen(b->text) > 2) {
        const font_rec* f = font_of(b->font);
        int32_t h = font_height(f);
        // Moves the pen up by one line height plus spacing for each scrolled line, so that the
        // line at top_line lands at the box top.
        pen_y -= (h + b->line_spacing) * b->top_line;
        int32_t line = 0;
        const char* p = b->text;
        while (*p && f) {
            // The next word: up to and including a space or a newline.
            size_t n = 0;
            while (p[n] && p[n] != ' ' && p[n] != '\n') ++n;
            if (p[n]) ++n;
            if (n > static_cast<size_t>(max_word)) n = max_word;
            char word[max_word + 1];
            size_t k = 0;
            bool hard_break = false;
            for (size_t i = 0; i < n; ++i) {
                // "^fNN" switches to font NN for the rest of the text, and "^tNNN" moves the pen
                // to NNN pixels right of the box; for example, "^t040" gives pen_x = x + 40. The
                // digits must lie inside the same word.
                if (p[i] == '^' && i + 3 < n && p[i + 1] == 'f') {
                    char digits[3] = {p[i + 2], p[i + 3], 0};
                    const font_rec* chosen = font_of(std::atoi(digits));
                    if (chosen) {  // a font that was never loaded is ignored
                        f = chosen;
                        h = font_height(f);
                    }
                    i += 3;
                } else if (p[i] == '^' && i + 4 < n && p[i + 1] == 't') {
                    char digits[4] = {p[i + 2], p[i + 3], p[i + 4], 0};
                    pen_x = b->x + std::atoi(digits);
                    i += 4;
                } else {
                    word[k++] = p[i];
                }
            }
            word[k] = '\0';
            if (n > 0 && p[n - 1] == '\n') hard_break = true;
            p += n;
            int32_t w = 0;
            for (size_t i = 0; i < k; ++i) w += advance(f, static_cast<unsigned char>(word[i]));
            // Subtracting the average width lets the word's trailing space overhang the edge. For
            // example, with x 0, width 100, pen_x 70 and "hello " measuring 30 with average 5:
            // 70+1+30-5 = 96, so the word fits on the line.
            if (pen_x + 1 + w - f->average_width > b->x + b->width) {
                pen_y += h + b->line_spacing;
                pen_x = b->x + 1;
                ++line;
            }
            // A word is drawn only on lines at or after top_line, and only where its full height
            // ends above the box bottom.
            if (line >= b->top_line && pen_y + h < b->y + b->height) {
                int32_t gx = pen_x;
                for (size_t i = 0; i < k; ++i) {
                    const unsigned char c = static_cast<unsigned char>(word[i]);
                    if (c == '\r' || c == '\n') continue;
                    if (c >= 32 && c <= 127) draw_glyph(f, c, gx, pen_y);
                    gx += advance(f, c);
                }
            }
            pen_x += w;
            if (hard_break) {
                pen_y += h + b->line_spacing;
                pen_x = b->x + 1;
                ++line;
            }
        }
        // The count of line breaks is stored here, and gui_text_box_click uses it as the scroll
        // limit.
        b->line_count = line;
    }
    if (b->style == 0) fill_rect_clipped(b->x + b->width, b->y, b->strip_width, b->height, gui_strip_colour);
    gui_button_draw(&b->up, draw_rest, 0);
    gui_button_draw(&b->down, draw_rest, 0);
    // Every style except style 1 waits for two retraces after drawing.
    if (b->style != 1) {
        wait_retrace();
        wait_retrace();
    }
}

bool gui_text_box_hit(const text_box_rec* b, int32_t x, int32_t y) {
    // The edges are exclusive, and the area tested includes the scroll strip.
    return x > b->x && x < b->x + b->width + b->strip_width && y > b->y && y < b->y + b->height;
}

void gui_text_box_click(text_box_rec* b, int32_t x, int32_t y) {
    button_rec* pressed = get_pressed_button();
    bool changed = false;
    // A scroll happens only when the pointer is over an arrow that is also the pressed button.
    // top_line stays within 0..line_count.
    if (gui_button_hit(&b->up, x, y) && pressed == &b->up) {
        if (b->top_line > 0) --b->top_line;
        changed = true;
    } else if (gui_button_hit(&b->down, x, y) && pressed == &b->down) {
        if (b->top_line < b->line_count) ++b->top_line;
        changed = true;
    }
    if (!changed) return;
    gui_text_box_draw(b);
    // Style 1, which fills no background of its own, also redraws the page.
    if (b->style == 1) draw_page();
}

// Frees both arrows' pictures and the text, and nulls the text so that a later set_text or free
// does not release it again.
void gui_text_box_free(text_box_rec* b) {
    gui_button_free_pictures(&b->up);
    gui_button_free_pictures(&b->down);
    if (b->text) mfree(b->text);
    b->text = nullptr;
}

text_box_rec* get_current_text_box() { return g_current_box; }
void set_current_text_box(text_box_rec* b) { g_current_box = b; }
