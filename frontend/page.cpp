// The page registry: the table of page records, the current page, the adding
// of widgets to a page within the fixed limits, and the drawing of a page.
#include <cstdio>
#include <cstring>

#include "frontend/gui.h"
#include "shell/draw.h"
#include "shell/error.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"

// Holds the fixed table of page records, which page is current, and whether drawing is on. Pages
// are added in order with add_page, and each takes the next record of the table. Widgets go into
// arrays on each page that are allocated on the first add of each kind. draw_page paints the
// current page: its background, then each widget kind, then the page line and the extras.
// release_page_widgets frees every page's arrays and clears the widget registers that pointed into
// them.
page_rec* page_table[max_num_pages];
// The number of records in use; it is also the index of the record the next add_page fills.
int32_t page_count = 0;
page_rec* gcurrent_page_ptr = nullptr;
int32_t current_page_number = 0;
// Set to 1 by select_page whenever the number asked for is calibration_page, even if that page was
// never added.
int32_t calibration_page_flag = 0;
// While this is zero, draw_page does nothing.
int32_t gui_drawing = 0;
// The background shown last. It starts at a value no page uses, so the first drawn page always
// fades in.
int32_t shown_background = -999;

namespace {

// The array of one widget kind on a page, made on the first add. The check
// refuses the add one short of the array size and names the array size.
template <typename T>
T* next_slot(T*& array, int32_t& count, int32_t size, const char* message, const char* fatal) {
    // Only size - 1 slots are ever handed out. For example, with size 10, counts 0 to 8 get slots,
    // and count 9 fails the check.
    if (count >= size - 1) {
        if (message) std::fprintf(stderr, message, size);
        fatal_error(fatal);
    }
    // The array is made at full size on the first add and is never grown.
    if (!array) array = static_cast<T*>(cmalloc(sizeof(T) * static_cast<size_t>(size)));
    return &array[count++];
}

}  // namespace

void reset_pages() {
    page_count = 0;
    gcurrent_page_ptr = nullptr;
}

int add_page(const page_template* templ) {
    // As with widgets, at most max_num_pages - 1 pages are accepted.
    if (page_count >= max_num_pages - 1) {
        std::fprintf(stderr, "Too many pages: MAX %d\n", max_num_pages);
        fatal_error("GUI: increase MAX_NUM_PAGES");
    }
    // The slot must already point at a record; add_page clears it but allocates none.
    page_rec* page = page_table[page_count];
    // A record is cleared whole, the list array too: a record that was never
    // given lists must not carry a stale pointer into the release.
    std::memset(page, 0, sizeof *page);
    page->text_background = -1;
    page->background = -1;
    gcurrent_page_ptr = page;
    // Pages are numbered by the order they were added, which is also their index in page_table.
    page->page_number = page_count;
    // The page must be current first: set_page_data writes through gcurrent_page_ptr.
    set_page_data(templ);
    ++page_count;
    return 1;
}

void set_page_data(const page_template* templ) {
    if (!gcurrent_page_ptr) {
        std::fprintf(stderr, "set_page_data: gcurrent_page_ptr is not set\n ");
        return;
    }
    gcurrent_page_ptr->width = templ->width;
    gcurrent_page_ptr->height = templ->height;
}

page_rec* select_page(int32_t n) {
    current_page_number = n;
    // The number and the flag are stored before the range check, so they change even when the page
    // does not.
    calibration_page_flag = n == calibration_page ? 1 : 0;
    // Only a page that was added can become current; any other number leaves
    // the current page as it was.
    if (n >= 0 && n < max_num_pages && n < page_count) gcurrent_page_ptr = page_table[n];
    // This may be the earlier current page, or null if no page has been added.
    return gcurrent_page_ptr;
}

page_rec* get_current_page() { return gcurrent_page_ptr; }

int add_button(page_rec* page, const button_rec* templ) {
    button_rec* b = next_slot(page->buttons, page->button_count, max_num_buttons, "Too many buttons: MAX %d\n",
                              "GUI: increase MAX_NUM_BUTTONS");
    *b = *templ;
    set_current_button(b);
    return 1;
}

int add_text_label(page_rec* page, const label_rec* templ) {
    label_rec* l = next_slot(page->labels, page->label_count, max_num_text_labels, "Too many text labels: MAX %d\n",
                             "GUI: increase MAX_NUM_TEXT_LABELS");
    gui_label_copy(l, templ);
    set_current_text_label(l);
    return 1;
}

int add_text_box(page_rec* page, const text_box_rec* templ) {
    // The message is null here, so a full text box array fails with the fatal error alone.
    text_box_rec* b = next_slot(page->text_boxes, page->text_box_count, max_num_text_boxes, nullptr,
                                "GUI: increase MAX_NUM_TEXT_BOXES");
    // This clears whatever pointer the new slot held before the copy runs.
    b->text = nullptr;
    gui_text_box_copy(b, templ);
    set_current_text_box(b);
    return 1;
}

int add_slider(page_rec* page) {
    slider_rec* s = next_slot(page->sliders, page->slider_count, max_num_sliders, "Too many sliders: MAX %d\n",
                              "GUI: increase MAX_NUM_SLIDERS");
    set_current_slider(s);
    return 1;
}

int add_text_entry(page_rec* page, const text_entry_rec* templ) {
    text_entry_rec* e = next_slot(page->text_entries, page->text_entry_count, max_num_text_entries,
                                  "Too many text entry gadgets: MAX %d\n", "GUI: increase MAX_NUM_TEXT_ENTRIES");
    *e = *templ;
    set_current_text_entry(e);
    return 1;
}

int add_list(page_rec* page, const list_rec* templ) {
    list_rec* l = next_slot(page->lists, page->list_count, max_num_lists, "Too many lists: MAX %d\n",
                            "GUI: increase MAX_NUM_LISTS");
    *l = *templ;
    set_current_list(l);
    return 1;
}

void set_page_line(page_rec* page, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    // A page has one line, and a later call replaces it.
    page->line_on = 1;
    page->line_x1 = x1;
    page->line_y1 = y1;
    page->line_x2 = x2;
    page->line_y2 = y2;
    page->line_colour = colour;
}

void draw_page() {
    page_rec* page = gcurrent_page_ptr;
    if (!gui_drawing || !page || !page->drawable) return;
    // The fade runs only when the background changes. For example, after background 3 is shown,
    // redrawing a page with background 3 skips both fades.
    const bool new_background = page->background != shown_background;
    if (new_background) {
        fade_out(-1, 0.1f);
        image_use_palette(page->background);
    }
    // The background is decoded into the back buffer first, and everything after draws over it.
    // The extras draw last, on top.
    image_decode_into(page->background, get_back_buffer());
    for (int32_t i = 0; i < page->button_count; ++i) gui_button_draw(&page->buttons[i], draw_rest, 0);
    for (int32_t i = 0; i < page->label_count; ++i) gui_label_draw(&page->labels[i]);
    for (int32_t i = 0; i < page->slider_count; ++i) {
        gui_slider_save(&page->sliders[i]);
        gui_slider_draw(&page->sliders[i]);
    }
    for (int32_t i = 0; i < page->list_count; ++i) gui_list_draw(&page->lists[i]);
    for (int32_t i = 0; i < page->text_entry_count; ++i) gui_text_entry_draw(&page->text_entries[i]);
    for (int32_t i = 0; i < page->text_box_count; ++i) gui_text_box_draw(&page->text_boxes[i]);
    if (page->line_on) draw_line(page->line_x1, page->line_y1, page->line_x2, page->line_y2, page->line_colour);
    draw_page_extras(page->page_number);
    // shown_background is updated only after the fade-in, so a page skipped at the gui_drawing
    // check does not count as shown.
    if (new_background) {
        fade_in(page->background, 0.1f);
        shown_background = page->background;
    }
}

void show_page(int32_t n) {
    select_page(n);
    draw_page();
    // This pushes the whole screen even when n was rejected and the earlier page was redrawn.
    update_screen_rect(0, 0, screen_width, screen_height);
}

void release_page_widgets() {
    // The page records and page_count stay as they are. Only the widgets go.
    for (int32_t p = 0; p < page_count; ++p) {
        page_rec* page = page_table[p];
        if (!page) continue;
        for (int32_t i = 0; i < page->button_count; ++i) gui_button_free_pictures(&page->buttons[i]);
        for (int32_t i = 0; i < page->text_box_count; ++i) gui_text_box_free(&page->text_boxes[i]);
        for (int32_t i = 0; i < page->slider_count; ++i) gui_slider_free(&page->sliders[i]);
        for (int32_t i = 0; i < page->list_count; ++i) gui_list_free_pictures(&page->lists[i]);
        void* arrays[] = {page->buttons, page->labels,       page->text_boxes,
                          page->sliders, page->text_entries, page->lists};
        for (void* a : arrays)
            if (a) mfree(a);
        page->buttons = nullptr;
        page->labels = nullptr;
        page->text_boxes = nullptr;
        page->sliders = nullptr;
        page->text_entries = nullptr;
        page->lists = nullptr;
        // With the pointers and counts at zero, the next add of any kind allocates a fresh array.
        page->button_count = page->label_count = page->text_box_count = 0;
        page->slider_count = page->text_entry_count = page->list_count = 0;
    }
    // The registers pointed into the arrays just freed.
    set_current_button(nullptr);
    set_pressed_button(nullptr);
    set_current_text_label(nullptr);
    set_current_text_entry(nullptr);
    set_active_text_entry(nullptr);
    set_current_text_box(nullptr);
    set_current_slider(nullptr);
    set_current_list(nullptr);
}
