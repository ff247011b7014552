/*
 * Drives the page toolkit through gui_fixture: hit tests and animation of buttons, label padding
 * and drawing, text box wrapping and codes, text entries edited from headless key scripts, slider
 * drags, list rows and scrolling, the page registry's limits, the mouse dispatch and the front end
 * loop. Button callbacks log (x, event) pairs in g_events so the dispatch traces can be compared.
 * Tests that need a clean registry call release_page_widgets, then reset_pages, then add_page,
 * which leaves one fresh current page as SetUp does. Fatal paths are caught with exit_status_of
 * and checked through error_message.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "frontend/fe.h"
#include "shell/font.h"
#include "shell/input.h"
#include "tests/frontend/gui_fixture.h"

namespace {

using gui = gui_fixture;

// ---- Buttons.

std::vector<std::pair<int, int>> g_events;  // (button x, event)

// Mirrors press, release and leave onto the button's pressed field, so its drawn look follows the
// events the dispatch sends.
void record(button_rec* b, int32_t event) {
    g_events.push_back({b->x, event});
    if (event == event_press) b->pressed = 1;
    if (event == event_release || event == event_left) b->pressed = 0;
}

// Sets kind, size, position and callback on a local template, adds it to the current page, and
// returns what get_current_button reports afterwards; tests change the button through that
// pointer.
button_rec* make_button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t kind = button_push,
                        button_callback cb = record) {
    button_rec t{};
    gui_button_clear(&t);
    gui_button_set_kind(&t, kind);
    gui_button_set_size(&t, w, h);
    gui_button_set_position(&t, x, y);
    gui_button_set_callback(&t, cb);
    add_button(get_current_page(), &t);
    return get_current_button();
}

TEST_F(gui, button_hit_includes_the_right_and_bottom_edges_and_never_a_hidden_button) {
    button_rec* b = make_button(10, 20, 30, 40);
    struct hit_case {
        int x, y;
        bool hit;
    };
    // Width 30 and height 40 at (10, 20) hit from x 10 to 40 and y 20 to 60 inclusive, so (40, 60)
    // hits and (41, 60) and (40, 61) miss.
    const hit_case cases[] = {{10, 20, true},  {40, 60, true}, {41, 60, false},
                              {40, 61, false}, {9, 30, false}, {25, 19, false}};
    for (const auto& c : cases) EXPECT_EQ(gui_button_hit(b, c.x, c.y), c.hit) << c.x << "," << c.y;
    // A hidden button misses even at a point inside its rectangle.
    b->kind = button_hidden;
    EXPECT_FALSE(gui_button_hit(b, 25, 30));
}

// Picture i paints colour 10 + i on columns i and i + 1 (the rest transparent),
// so the order of drawing shows in the last colour of each column.
TEST_F(gui, button_animation_order_and_resting_looks) {
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> px(4, 0);
        px[i] = px[i + 1] = static_cast<uint8_t>(10 + i);
        drive.write("bmps/b" + std::to_string(i) + ".bmp", bmp_bytes(4, 1, px));
    }
    button_rec* b = make_button(100, 100, 4, 1);
    gui_button_set_transparent(b, 0);
    for (int i = 0; i < 3; ++i) gui_button_add_picture(b, ("cd:bmps/b" + std::to_string(i) + ".bmp").c_str());
    auto row = [] { return std::vector<int>{pixel(100, 100), pixel(101, 100), pixel(102, 100), pixel(103, 100)}; };
    auto clear = [] { fill_rect_clipped(100, 100, 4, 1, 0); };
    struct draw_case {
        int32_t kind, toggle, mode;
        std::vector<int> row;
    };
    // Forward draws pictures 0, 1, 2, so column 2 ends as 12; backward draws 2, 1, 0, so column 1
    // ends as 10. At rest a push button shows picture 0 and a toggle shows picture 0 for state 0
    // and the last picture for state 1; state 2, draw_none, mode 7 and a hidden button draw
    // nothing.
    const draw_case cases[] = {
        {button_push, 0, draw_forward, {10, 11, 12, 12}},
        {button_push, 0, draw_backward, {10, 10, 11, 12}},
        {button_push, 0, draw_rest, {10, 10, 0, 0}},
        {button_push, 0, draw_none, {0, 0, 0, 0}},
        {button_push, 0, 7, {0, 0, 0, 0}},
        {button_toggle, 1, draw_rest, {0, 0, 12, 12}},
        {button_toggle, 0, draw_rest, {10, 10, 0, 0}},
        {button_toggle, 2, draw_rest, {0, 0, 0, 0}},
        {button_toggle, 0, draw_forward, {10, 11, 12, 12}},
        {button_hidden, 0, draw_rest, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        clear();
        b->kind = c.kind;
        b->toggle_state = c.toggle;
        gui_button_draw(b, c.mode, 0);
        EXPECT_EQ(row(), c.row) << "kind " << c.kind << " toggle " << c.toggle << " mode " << c.mode;
    }
    // Shown at once, the three pictures each wait two retraces.
    b->kind = button_push;
    const uint64_t before = host_tick_count();
    gui_button_draw(b, draw_forward, 1);
    EXPECT_GE(host_tick_count(), before + 3);
    // Nothing is drawn while the drawing flag is off.
    clear();
    // Drawing is switched off for the last check only; TearDown resets the flag anyway.
    gui_drawing = 0;
    gui_button_draw(b, draw_rest, 0);
    EXPECT_EQ(row(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(gui, button_pictures_set_once_and_capped) {
    button_rec* b = make_button(0, 0, 22, 24);
    // Only the first set_picture fills slot 0; the second changes neither the count nor the slot.
    gui_button_set_picture(b, "cd:bmps/up_arw.bmp");
    const int32_t first = b->pictures[0];
    gui_button_set_picture(b, "cd:bmps/down_arw.bmp");
    EXPECT_EQ(b->picture_count, 1);
    EXPECT_EQ(b->pictures[0], first);
    // Eight more shares of the same image run past the cap, and the count stops at
    // max_button_pictures.
    for (int i = 0; i < 8; ++i) gui_button_add_shared_picture(b, first);
    EXPECT_EQ(b->picture_count, max_button_pictures);
    gui_button_free_pictures(b);
    EXPECT_EQ(b->picture_count, 0);
    // Freeing also unloads the image itself, so its slot has no pixels left.
    EXPECT_EQ(image_pixels(first), nullptr);
}

// ---- Labels.

label_rec label(const char* text, int32_t width, int32_t left = 0, int32_t margin = 0) {
    // Width, left and margin are set before the text because setting the text pads it to the
    // width: "ABC" at width 18 and left 0 becomes 15 spaces then "ABC", while left 1 adds no
    // padding.
    label_rec l{};
    gui_label_set_width(&l, width);
    gui_label_set_left(&l, left);
    gui_label_set_margin(&l, margin);
    gui_label_set_text(&l, text);
    return l;
}

TEST_F(gui, label_texts_align_copy_and_limit) {
    EXPECT_STREQ(label("ABC", 18).text, "               ABC");
    EXPECT_STREQ(label("ABC", 18, 1).text, "ABC");
    // A text longer than the width is kept whole; an empty text is padded to the width.
    EXPECT_STREQ(label("ABCDEF", 3).text, "ABCDEF");
    EXPECT_STREQ(label("", 2).text, "  ");

    label_rec src = label("HELLO", 3, 1);
    label_rec dst{};
    // Copying cuts the text to the source's width: "HELLO" with width 3 gives "HEL", and width 0
    // gives "".
    gui_label_copy(&dst, &src);
    EXPECT_STREQ(dst.text, "HEL");
    src.width = 0;
    gui_label_copy(&dst, &src);
    EXPECT_STREQ(dst.text, "");

    // 63 characters fit; 64 are fatal with exit status 0, and the message repeats the text.
    const std::string s63(63, 'X'), s64(64, 'X');
    EXPECT_EQ(std::string(label(s63.c_str(), 0, 1).text), s63);
    label_rec l{};
    EXPECT_EQ(exit_status_of([&] { gui_label_set_text(&l, s64.c_str()); }), 0);
    EXPECT_EQ(std::string(error_message), "GUI: Text string too long when trying to change string " + s64 + "\n");
    // A text read from a file is cut to what the label holds.
    gui_label_set_file_text(&l, (s64 + "YZ").c_str());
    EXPECT_EQ(std::string(l.text), s63);

    // Only two fonts are loaded, so index 2 is out of range and fatal.
    EXPECT_EQ(exit_status_of([&] { gui_label_set_font(&l, 2); }), 0);
    EXPECT_STREQ(error_message, "GUI: font index too high\n");
}

TEST_F(gui, label_glyphs_land_at_their_pen_positions_and_erase_their_old_text) {
    // Width 5 right-aligns "AB" as "   AB". The pen starts at x 10 + margin 2 = 12, the three
    // spaces take 12 pixels, so A covers 24 to 26 and B 27 to 29, and 30 is B's transparent
    // column. Row 24 is A's last row at font height 5.
    label_rec l = label("AB", 5, 0, 2);
    gui_label_set_position(&l, 10, 20);
    get_current_page()->text_background = 33;
    gui_label_draw(&l);
    // Three spaces of 4 pixels after the margin, then A and B, 3 pixels each.
    EXPECT_EQ(pixel(24, 20), 100 + font_index('A'));
    EXPECT_EQ(pixel(26, 24), 100 + font_index('A'));
    EXPECT_EQ(pixel(27, 20), 100 + font_index('B'));
    EXPECT_EQ(pixel(30, 20), 0);
    EXPECT_EQ(l.drawn_width, 12 + 6);  // the margin goes with the erase
    // The next draw erases the old width (and the margin) in the page's text background.
    gui_label_set_left(&l, 1);
    gui_label_set_text(&l, "C");
    gui_label_draw(&l);
    EXPECT_EQ(pixel(12, 20), 100 + font_index('C'));
    EXPECT_EQ(pixel(27, 20), 33);
    // With -1 the old text stays.
    get_current_page()->text_background = -1;
    gui_label_set_left(&l, 0);
    gui_label_set_text(&l, "AB");
    gui_label_draw(&l);
    gui_label_set_left(&l, 1);
    gui_label_set_text(&l, "C");
    gui_label_draw(&l);
    EXPECT_EQ(pixel(27, 20), 100 + font_index('B'));
}

TEST_F(gui, current_label_unset_ends_with_code_one) {
    // Asking for the current label when none is set ends with exit status 1, where the other fatal
    // checks give 0.
    set_current_text_label(nullptr);
    EXPECT_EQ(exit_status_of([] { get_current_text_label(); }), 1);
}

// ---- Text boxes.

text_box_rec* make_box(int32_t x, int32_t y, int32_t w, int32_t h, const char* text, int32_t style = 1) {
    text_box_rec t{};
    // The remaining init arguments are fixed for every box these tests make; only the style can
    // change.
    gui_text_box_init(&t, x, y, w, h, 0, 1, style);
    add_text_box(get_current_page(), &t);
    text_box_rec* b = get_current_text_box();
    gui_text_box_set_text(b, text);
    return b;
}

TEST_F(gui, text_box_wraps_words_and_breaks_lines_at_golden_positions) {
    // In a box 30 wide the third word wraps to y 6 and "DD" after the newline lands on y 12, so
    // lines are 6 apart.
    text_box_rec* b = make_box(0, 0, 30, 100, "AAA BBB CCC\nDD");
    gui_text_box_draw(b);
    EXPECT_EQ(pixel(1, 0), 100 + font_index('A'));
    EXPECT_EQ(pixel(14, 0), 100 + font_index('B'));
    EXPECT_EQ(pixel(1, 6), 100 + font_index('C'));
    EXPECT_EQ(pixel(1, 12), 100 + font_index('D'));
    EXPECT_EQ(b->line_count, 2);

    // The second word ends at x 24 (its trailing space not counted): it stays
    // on the line in a box 24 wide and wraps in one 23 wide.
    struct fit_case {
        int32_t width;
        int bx, by;
    };
    for (const fit_case c : {fit_case{24, 14, 0}, fit_case{23, 1, 6}}) {
        std::memset(back_buffer, 0, back_buffer_size);
        b->width = c.width;
        // The trailing space stays in the text, so the fit cases show that it is not counted
        // against the width.
        gui_text_box_set_text(b, "AAA BBB ");
        gui_text_box_draw(b);
        EXPECT_EQ(pixel(c.bx, c.by), 100 + font_index('B')) << c.width;
    }
}

TEST_F(gui, text_box_codes_short_texts_and_scrolling) {
    text_box_rec* b = make_box(0, 0, 200, 100, "AB");
    gui_text_box_draw(b);
    EXPECT_EQ(pixel(1, 0), 0);  // two characters draw nothing
    gui_text_box_set_text(b, "ABC");
    gui_text_box_draw(b);
    EXPECT_EQ(pixel(1, 0), 100 + font_index('A'));

    // A font code picks the second font; one beyond the loaded fonts is ignored;
    // a tab code moves the pen.
    std::memset(back_buffer, 0, back_buffer_size);
    // "^f" with two digits picks a loaded font, and 07 is ignored, so C stays in the second font;
    // "^t" with three digits moves the pen to x 50. With A at x 1, "A " advances 3 + 4, so B
    // starts at x 8 in font "fb".
    gui_text_box_set_text(b, "A ^f01B ^f07C ^t050D");
    gui_text_box_draw(b);
    EXPECT_EQ(pixel(1, 0), 100 + font_index('A'));
    EXPECT_EQ(pixel(8, 0), 150 + font_index('B'));
    EXPECT_EQ(pixel(15, 0), 150 + font_index('C'));
    EXPECT_EQ(pixel(50, 0), 150 + font_index('D'));

    // Scrolling stops at the lines counted by the last draw and at 0.
    gui_text_box_set_text(b, "A\nB\nC\nD");
    gui_text_box_draw(b);
    EXPECT_EQ(b->line_count, 3);
    // A click scrolls only when that arrow is the pressed button.
    set_pressed_button(&b->down);
    for (int i = 0; i < 6; ++i) gui_text_box_click(b, b->down.x + 5, b->down.y + 5);
    EXPECT_EQ(b->top_line, 3);
    set_pressed_button(&b->up);
    for (int i = 0; i < 6; ++i) gui_text_box_click(b, b->up.x + 5, b->up.y + 5);
    EXPECT_EQ(b->top_line, 0);
    // An arrow that is not the pressed button does not scroll.
    set_pressed_button(nullptr);
    gui_text_box_click(b, b->down.x + 5, b->down.y + 5);
    EXPECT_EQ(b->top_line, 0);
}

// ---- Text entries, edited from a key script.

text_entry_rec* make_entry(const char* text, int32_t width, int32_t digits = 0) {
    text_entry_rec t{};
    // The last two arguments are the width limit and the digits-only flag the cases vary.
    gui_text_entry_init(&t, text, 0, 100, 100, 120, 255, 194, 1, width, digits);
    add_text_entry(get_current_page(), &t);
    return get_current_text_entry();
}

TEST_F(gui, text_entry_edits_from_keys) {
    struct edit_case {
        const char* start;
        int32_t width, digits;
        std::vector<std::string> keys;
        const char* result;
    };
    // Typing first replaces the whole starting text; a Backspace first keeps it and removes the
    // last character. Backspace on empty text does nothing, width 3 stops "AB" + "XY" at "ABX",
    // spaces at either end are dropped, and the digits flag keeps "12" from "A1B2".
    const edit_case cases[] = {
        {"OLD", 18, 0, {"text NEW"}, "NEW"},
        {"OLD", 18, 0, {"key Backspace press", "text X"}, "OLX"},
        {"", 18, 0, {"key Backspace press", "key Backspace press", "text A"}, "A"},
        {"ABC", 3, 0, {"key Backspace press", "text XY"}, "ABX"},
        {"", 18, 0, {"key Space press", "text A", "key Space press", "key Space press"}, "A"},
        {"", 18, 1, {"text A1B2"}, "12"},
    };
    for (const auto& c : cases) {
        text_entry_rec* e = make_entry(c.start, c.width, c.digits);
        std::vector<std::pair<int, std::string>> lines;
        int t = 5;
        // Keys are 20 ticks apart from tick 5, and Return ends the edit after the last one.
        for (const auto& k : c.keys) lines.push_back({t, k}), t += 20;
        lines.push_back({t, "key Return press"});
        script(lines);
        gui_text_entry_edit(e);
        EXPECT_STREQ(e->label.text, c.result) << c.start;
        // Ending with Return leaves no entry active.
        EXPECT_EQ(get_active_text_entry(), nullptr);
        // Each case gets a fresh page, so the next make_entry does not see this case's entry.
        release_page_widgets();
        page_template tp{640, 480};
        reset_pages();
        add_page(&tp);
    }
}

TEST_F(gui, text_entry_ends_on_a_click_outside_and_stays_active) {
    text_entry_rec* e = make_entry("NAME ", 18);
    set_active_text_entry(e);
    // A button press at a point away from the entry ends the edit.
    script({{5, "mouse 400 300 1"}});
    gui_text_entry_edit(e);
    // The trailing space is trimmed from "NAME ", and, unlike a Return, the entry stays active.
    EXPECT_STREQ(e->label.text, "NAME");
    EXPECT_EQ(get_active_text_entry(), e);
    // Lets go of the host button that the script left held.
    mouse_host_buttons(0);
}

// ---- Sliders and lists.

TEST_F(gui, slider_drag_clamps_to_the_track_and_a_still_release_calls_nothing) {
    // Static so the captureless lambda below can use it as a plain callback.
    static std::vector<int32_t> calls;
    calls.clear();
    add_slider(get_current_page());
    slider_rec* s = get_current_slider();
    // The track starts at x 100 and is 180 wide, so it runs from 100 to 280; a knob opened at 90
    // sits at its middle, x 190, and the value reads 0.5.
    gui_slider_init(s, 100, 200, 180, 10, 255);
    gui_slider_open(s, 90, "slider.bmp");
    gui_slider_set_callback(s, [](slider_rec* sl, int32_t x) {
        calls.push_back(x);
        sl->knob_x = x;
    });
    EXPECT_DOUBLE_EQ(s->value, 0.5);
    EXPECT_TRUE(gui_slider_hit(s, 190, 205));
    EXPECT_FALSE(gui_slider_hit(s, 195, 205));  // knob 10 wide: strictly inside 185..195

    // The drag starts with the pointer and last_pointer_x on the knob and the button down; the
    // script pulls far right, then far left, then lets go, and both ends clamp to 280 and 100.
    last_pointer_x = 190;
    mouse_host_pointer(190, 205);
    mouse_host_buttons(1);
    script({{3, "mouse 600 205 1"}, {6, "mouse 20 205 1"}, {9, "mouse 20 205 0"}});
    gui_slider_drag(s);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), 280);
    EXPECT_EQ(calls.back(), 100);
    EXPECT_EQ(s->knob_x, 100);

    calls.clear();
    last_pointer_x = 100;
    mouse_host_pointer(100, 205);
    // With the button already up, the drag calls nothing, even with the pointer on the knob.
    mouse_host_buttons(0);
    gui_slider_drag(s);
    EXPECT_TRUE(calls.empty());

    add_slider(get_current_page());
    slider_rec* missing = get_current_slider();
    gui_slider_init(missing, 0, 0, 10, 10, 1);
    // A missing knob picture is fatal with error number 3.
    EXPECT_EQ(exit_status_of([&] { gui_slider_open(missing, 0, "none.bmp"); }), 0);
    EXPECT_STREQ(error_message, "Cannot open bmp file");
    EXPECT_EQ(error_number, 3);
}

list_rec* make_list(int rows) {
    // Static because the page keeps the list it is given; each call sets it up again before
    // adding.
    static list_rec t;
    gui_list_init(&t, 100, 100, 120, 60, 194, 0, 255, -1, 3);
    add_list(get_current_page(), &t);
    list_rec* l = get_current_list();
    for (int i = 0; i < rows; ++i) {
        // Each row is a left-aligned label "R0", "R1" and so on, 8 wide.
        label_rec r = label(("R" + std::to_string(i)).c_str(), 8, 1);
        gui_list_add_item(l, &r);
    }
    return l;
}

TEST_F(gui, list_rows_limits_and_removal) {
    // 300 adds stop at list_max_rows; after a clear, an empty label is not added as a row.
    list_rec* l = make_list(300);
    EXPECT_EQ(l->row_count, list_max_rows);
    label_rec empty{};
    gui_list_clear(l);
    gui_list_add_item(l, &empty);
    EXPECT_EQ(l->row_count, 0);

    l = make_list(4);
    l->selected = 2;
    // Indexes outside the rows are ignored and keep the selection; removing row 1 shifts "R2" up
    // and clears the selection.
    gui_list_remove_item(l, 7);  // not there: ignored
    gui_list_remove_item(l, -1);
    EXPECT_EQ(l->row_count, 4);
    EXPECT_EQ(l->selected, 2);
    gui_list_remove_item(l, 1);
    EXPECT_EQ(l->row_count, 3);
    EXPECT_EQ(l->selected, -1);
    EXPECT_STREQ(l->rows[1].text, "R2");
}

TEST_F(gui, list_scrolls_within_its_rows_and_selects_by_row_band) {
    static int32_t picked;
    picked = -5;
    list_rec* l = make_list(5);
    gui_list_set_callback(l, [](list_rec*, int32_t row) { picked = row; });
    gui_list_draw(l);
    // Rows: y = 100 + 1 + 8 k (font 5, spacing 3); 60 pixels hold 7 rows.
    EXPECT_EQ(l->rows[1].y, 109);
    // y 110 lies in row 1's band starting at 109, so row 1 is selected and passed to the callback.
    gui_list_click(l, 105, 110, 0);
    EXPECT_EQ(l->selected, 1);
    EXPECT_EQ(picked, 1);
    // Below the last row's band nothing is selected.
    picked = -5;
    // Five rows end near y 141, so y 150 selects nothing and leaves picked alone.
    gui_list_click(l, 105, 150, 0);
    EXPECT_EQ(picked, -5);

    set_pressed_button(&l->down);
    // Mode 3 is the arrow's hold mode; nine clicks stop top_row at 4, the last of five rows, and
    // nine up stop it at 0.
    for (int i = 0; i < 9; ++i) gui_list_click(l, l->down.x + 3, l->down.y + 3, 3);
    EXPECT_EQ(l->top_row, 4);
    set_pressed_button(&l->up);
    for (int i = 0; i < 9; ++i) gui_list_click(l, l->up.x + 3, l->up.y + 3, 3);
    EXPECT_EQ(l->top_row, 0);
    // In the hold mode a row is never selected.
    l->selected = -1;
    gui_list_click(l, 105, 110, 3);
    EXPECT_EQ(l->selected, -1);
}

// ---- Page registry.

TEST_F(gui, widget_limits_are_fatal_with_their_texts) {
    struct limit_case {
        const char* what;
        void (*add)();
        // How many adds succeed from a fresh page before the next one is fatal; success shows as
        // exit status -1, meaning no exit.
        int usable;
        const char* printed;
        const char* fatal;
    };
    // Static templates so the captureless lambdas can reach them.
    static label_rec lt;
    static text_box_rec bt;
    static text_entry_rec et;
    static list_rec listt;
    const limit_case cases[] = {
        {"buttons",
         [] {
             button_rec b{};
             add_button(get_current_page(), &b);
         },
         49, "Too many buttons: MAX 50\n", "GUI: increase MAX_NUM_BUTTONS"},
        {"labels", [] { add_text_label(get_current_page(), &lt); }, 20, "Too many text labels: MAX 21\n",
         "GUI: increase MAX_NUM_TEXT_LABELS"},
        {"text boxes", [] { add_text_box(get_current_page(), &bt); }, 9, "", "GUI: increase MAX_NUM_TEXT_BOXES"},
        {"sliders", [] { add_slider(get_current_page()); }, 3, "Too many sliders: MAX 4\n",
         "GUI: increase MAX_NUM_SLIDERS"},
        {"entries", [] { add_text_entry(get_current_page(), &et); }, 1, "Too many text entry gadgets: MAX 2\n",
         "GUI: increase MAX_NUM_TEXT_ENTRIES"},
        {"lists", [] { add_list(get_current_page(), &listt); }, 3, "Too many lists: MAX 4\n",
         "GUI: increase MAX_NUM_LISTS"},
        {"pages",
         [] {
             page_template t{640, 480};
             add_page(&t);
         },
         16, "Too many pages: MAX 18\n", "GUI: increase MAX_NUM_PAGES"},
    };
    // The text box template is set up once, before any case adds it.
    gui_text_box_init(&bt, 0, 0, 10, 10, 0, 0, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        error_state_reset();
        for (int i = 0; i < c.usable; ++i) ASSERT_EQ(exit_status_of(c.add), -1) << i;
        testing::internal::CaptureStderr();
        EXPECT_EQ(exit_status_of(c.add), 0);
        const std::string printed = testing::internal::GetCapturedStderr();
        // Each case but the text boxes prints a "Too many" line to stderr before the fatal error;
        // the text box case must print none.
        if (c.printed[0]) EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
        else EXPECT_EQ(printed.find("Too many"), std::string::npos) << printed;
        EXPECT_STREQ(error_message, c.fatal);
        // The registry is rebuilt after each case, so the next limit counts from one fresh page.
        release_page_widgets();
        page_template t{640, 480};
        reset_pages();
        add_page(&t);
    }
}

TEST_F(gui, select_page_and_release_of_pages_never_given_widgets) {
    page_template t{640, 480};
    add_page(&t);
    add_page(&t);
    EXPECT_EQ(page_count, 3);
    // Page 12 was never added, so the current page stays page_table[2], while the page number
    // still becomes 12 and the calibration flag is set.
    EXPECT_EQ(select_page(12), page_table[2]);  // never added: the current page stays
    EXPECT_EQ(calibration_page_flag, 1);
    EXPECT_EQ(current_page_number, 12);
    EXPECT_EQ(select_page(1), page_table[1]);
    EXPECT_EQ(calibration_page_flag, 0);
    EXPECT_EQ(select_page(18), page_table[1]);
    EXPECT_EQ(current_page_number, 18);
    // Records reused from an earlier run carry no stale widget arrays.
    page_table[2]->lists = reinterpret_cast<list_rec*>(0x1234);
    reset_pages();
    add_page(&t);
    add_page(&t);
    add_page(&t);
    EXPECT_EQ(page_table[2]->lists, nullptr);
    // One button gives release_page_widgets an array to free before the count.
    make_button(0, 0, 5, 5);
    release_page_widgets();
    // Left: the page records, the pointer picture and the buffer under it.
    EXPECT_EQ(mem_block_count, blocks_at_start + max_num_pages + 2);
}

TEST_F(gui, draw_page_fades_only_for_a_new_background) {
    drive.write("bmps/bg.bmp", solid_bmp(640, 480, 77));
    page_rec* page = get_current_page();
    page->drawable = 1;
    page->background = image_load("cd:bmps/bg.bmp");
    gui_drawing = 0;
    // With drawing off, or with the page not drawable, draw_page leaves the screen black.
    draw_page();
    EXPECT_EQ(pixel(300, 300), 0);
    gui_drawing = 1;
    page->drawable = 0;
    draw_page();
    EXPECT_EQ(pixel(300, 300), 0);
    page->drawable = 1;
    // A value no loaded image has, so the next draw sees a new background, fades and takes more
    // than five ticks.
    shown_background = -999;
    uint64_t before = host_tick_count();
    draw_page();
    EXPECT_EQ(pixel(300, 300), 77);
    EXPECT_EQ(shown_background, page->background);
    EXPECT_GT(host_tick_count(), before + 5);  // faded out and in
    before = host_tick_count();
    // The same background again draws without a fade, in under three ticks.
    draw_page();
    EXPECT_LT(host_tick_count(), before + 3);
    image_unload_image(page->background, 255);
}

// ---- The event loop's dispatch.

TEST_F(gui, press_hold_release_and_leaving_traces) {
    // Two buttons 50 by 30 at x 100 and x 300; every step uses y 110, inside both.
    make_button(100, 100, 50, 30);
    make_button(300, 100, 50, 30);
    struct step {
        char what;  // p press, h held, r release
        int x;
        int clock;  // the game clock before the step
    };
    struct trace_case {
        const char* name;
        std::vector<step> steps;
        std::vector<std::pair<int, int>> events;
    };
    // The pairs are (button x, event): a click gives press 1, a first hold 2, a hold with the
    // clock at 18 gives 3 and the release 0. Leaving while pressed gives 4 once and nothing after,
    // and a press on nothing lets a later hold reach the button under the pointer.
    const trace_case cases[] = {
        {"click",
         {{'p', 110, 0}, {'h', 110, 0}, {'h', 110, 18}, {'r', 110, 0}},
         {{100, 1}, {100, 2}, {100, 3}, {100, 0}}},
        {"press then leave",
         {{'p', 110, 0}, {'h', 110, 0}, {'h', 200, 0}, {'h', 200, 0}, {'r', 200, 0}},
         {{100, 1}, {100, 2}, {100, 4}}},
        {"press on nothing, release over a button",
         {{'p', 200, 0}, {'h', 310, 0}, {'h', 310, 20}, {'r', 310, 0}},
         {{300, 2}, {300, 3}}},
        {"release over another button", {{'p', 110, 0}, {'h', 310, 0}, {'r', 310, 0}}, {{100, 1}, {100, 4}, {300, 2}}},
    };
    for (const auto& c : cases) {
        g_events.clear();
        set_pressed_button(nullptr);
        for (const auto& s : c.steps) {
            game_clock.store(s.clock);
            if (s.what == 'p') on_mouse_press(s.x, 110);
            if (s.what == 'h') on_mouse_held(s.x, 110);
            if (s.what == 'r') on_mouse_release(s.x, 110);
        }
        EXPECT_EQ(g_events, c.events) << c.name;
    }
    // A repeat pass starts the clock again.
    game_clock.store(25);
    on_mouse_held(0, 0);
    EXPECT_EQ(game_clock.load(), 0);
}

TEST_F(gui, a_list_arrow_click_scrolls_on_the_press_pass_and_at_the_release) {
    list_rec* l = make_list(6);
    const int ax = l->down.x + 3, ay = l->down.y + 3;
    // With the clock at 30, press, hold and release on the down arrow scroll two rows.
    game_clock.store(30);
    on_mouse_press(ax, ay);
    EXPECT_EQ(get_pressed_button(), &l->down);
    on_mouse_held(ax, ay);
    on_mouse_release(ax, ay);
    EXPECT_EQ(l->top_row, 2);
}

TEST_F(gui, the_loop_shoots_the_screen_on_alt_v_discards_keys_and_ends_on_fly) {
    // Screenshot support files; one Alt+V must make shot0.bmp and no second shot.
    drive.write("shots/demo.dat", solid_bmp(640, 480, 0));
    drive.write("shots/demo.inf", "0");
    make_button(100, 100, 50, 30, button_push, [](button_rec* b, int32_t event) {
        record(b, event);
        if (event == event_release) fly_flag = 1;
    });
    g_events.clear();
    // Key A is queued first, Alt+V shoots the screen, then a press and release on the button; the
    // release sets fly_flag, which ends the loop.
    script({{2, "key A press"},
            {6, "key Left Alt down"},
            {8, "key V press"},
            {12, "key Left Alt up"},
            {20, "mouse 110 110"},
            {22, "mouse 110 110 1"},
            {26, "mouse 110 110 0"}});
    front_end_loop();
    EXPECT_EQ(fly_flag, 1);
    EXPECT_EQ(quit_flag, 0);
    EXPECT_EQ(g_events.front(), (std::pair<int, int>{100, 1}));
    EXPECT_EQ(g_events.back(), (std::pair<int, int>{100, 0}));
    EXPECT_TRUE(drive.exists("shots/shot0.bmp"));
    EXPECT_FALSE(drive.exists("shots/shot1.bmp"));
    // The queued A was discarded by the loop, so nothing is left to read.
    EXPECT_EQ(read_key(), 0);  // nothing left queued
}

TEST_F(gui, while_the_error_box_is_open_clicks_reach_only_the_box) {
    // Pictures the error box needs, written before error_box opens it.
    drive.write("bmps/errorbox.bmp", solid_bmp(192, 100, 3));
    drive.write("cockpit/mfdfnt8.bmp", solid_bmp(312, 8, 0));
    make_button(100, 100, 50, 30, button_push, [](button_rec* b, int32_t event) {
        record(b, event);
        if (event == event_release) quit_flag = 1;
    });
    g_events.clear();
    error_box("TEST");
    ASSERT_TRUE(error_box_showing());
    // The first click, over the button, goes to the box only; the click at (320, 410) closes the
    // box; only the third click reaches the button.
    script({{4, "mouse 110 110 1"},
            {8, "mouse 110 110 0"},
            {12, "mouse 320 410 1"},
            {16, "mouse 320 410 0"},
            {20, "mouse 110 110 1"},
            {24, "mouse 110 110 0"}});
    front_end_loop();
    EXPECT_FALSE(error_box_showing());
    // Only the click after the box closed reached the button.
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), (std::pair<int, int>{100, 1}));
    EXPECT_EQ(g_events.back(), (std::pair<int, int>{100, 0}));
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), std::pair<int, int>{100, 1}), 1);
}

// The front end runs once a program run: what it releases and closes leaves
// nothing behind that a later opening could show or touch.
TEST_F(gui, release_and_close_leave_no_widget_register_and_no_waiting_error) {
    drive.write("bmps/errorbox.bmp", solid_bmp(192, 100, 3));
    drive.write("cockpit/mfdfnt8.bmp", solid_bmp(312, 8, 0));
    text_entry_rec* e = make_entry("NAME ", 18);
    set_active_text_entry(e);
    set_pressed_button(make_button(0, 0, 5, 5));
    // Releasing the widgets clears the active entry, the pressed button and the current button,
    // entry and list.
    release_page_widgets();
    EXPECT_EQ(get_active_text_entry(), nullptr);
    EXPECT_EQ(get_current_text_entry(), nullptr);
    EXPECT_EQ(get_pressed_button(), nullptr);
    EXPECT_EQ(get_current_button(), nullptr);
    EXPECT_EQ(get_current_list(), nullptr);

    // Queued before the close, so the reopened front end must not show it.
    fe_error_later("LEFT UNSAID");
    front_end_close();
    front_end_open();
    page_template t{640, 480};
    add_page(&t);
    fe_show_later_errors();
    EXPECT_FALSE(error_box_showing());
    // An error queued for the opening front end still shows in it.
    fe_error_later("SHOWN");
    fe_show_later_errors();
    EXPECT_TRUE(error_box_showing());
    // A press and release at (320, 410) close the box, as in the loop test.
    error_box_click(320, 410, 1);
    error_box_click(320, 410, 0);
    EXPECT_FALSE(error_box_showing());
}

TEST_F(gui, the_repeat_clock_runs_before_any_flight) {
    front_end_close();
    // Zero before the open, so the check shows that front_end_open sets the repeat clock's factor
    // to 1.
    compression_factor.store(0);
    front_end_open();
    EXPECT_EQ(compression_factor.load(), 1);
    // Adds the page that TearDown releases, since the close and open left none.
    page_template t{640, 480};
    add_page(&t);
}

}  // namespace
