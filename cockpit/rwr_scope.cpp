// The threat warning scope: the warning receiver's threats on two rings of
// positions as picture-font symbols with their tags, the special symbol, and
// six status lamps beside the scope.
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "cockpit/panel.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "sim/os_state.h"

namespace {
// Indices 0 to 11 are the on and off pictures of the six lamps; index 12 is the scope background.
constexpr const char* picture_names[13] = {
    "cd:cockpit\\mod.bmp",      "cd:cockpit\\msl_lch.bmp", "cd:cockpit\\rwr_soi.bmp",  "cd:cockpit\\sys.bmp",
    "cd:cockpit\\unknown.bmp",  "cd:cockpit\\low_alt.bmp", "cd:cockpit\\mmod.bmp",     "cd:cockpit\\mmsl_lch.bmp",
    "cd:cockpit\\mrwr_soi.bmp", "cd:cockpit\\msys.bmp",    "cd:cockpit\\munknown.bmp", "cd:cockpit\\mlow_alt.bmp",
    "cd:cockpit\\rwrmask.bmp",
};
picture_rec g_pictures[13]{};
// This is a byte copy of the last record drawn. It is compared with memcmp to skip a redraw that
// would change nothing.
uint8_t* g_snapshot = nullptr;

// These are offsets from (152, ref_y): 12 places on the outer ring and 8 on the inner ring.
constexpr int8_t outer[12][2] = {{-8, -39}, {7, -35},  {18, -23}, {24, -8},  {19, 6},    {7, 18},
                                 {-8, 24},  {-24, 19}, {-35, 7},  {-40, -8}, {-35, -23}, {-23, -36}};
constexpr int8_t inner[8][2] = {{-8, -20}, {1, -16}, {4, -7}, {1, 1}, {-8, 4}, {-16, 1}, {-20, -7}, {-16, -16}};
constexpr char symbols[] = "0123456789AB";

// index must be 0..11, a position in symbols. Nothing is drawn while the font has no pixels.
void character(int index, int32_t x, int32_t y) {
    if (rwr_font.pixels == nullptr) return;
    char text[2] = {symbols[index], 0};
    text_item item{x, y, text, nullptr};
    draw_text_list(&item, &rwr_font);
}

void blit_picture(int n, int32_t x, int32_t y) {
    if (g_pictures[n].pixels != nullptr)
        blit_clipped(x, y, g_pictures[n].pixels, 0, 0, g_pictures[n].width, g_pictures[n].height, g_pictures[n].width,
                     0);
}

void ring(const rwr_slot* slots, const int8_t (*at)[2], int count, int32_t ref_y) {
    for (int i = 0; i < count; ++i) {
        const int c = slots[i].symbol;
        const int32_t x = 152 + at[i][0], y = ref_y + at[i][1];
        // Symbol codes 1..12 map to glyphs. 10 shows as '1', 11 as '2', and the others as c - 1,
        // so 1 shows '0' and 12 shows 'B'. Code 0 shows nothing.
        if (c > 0 && c <= 12) character(c == 10 ? 1 : c == 11 ? 2 : c - 1, x, y);
        // 'B' and 'A' are drawn over the symbol at the same spot.
        if (slots[i].stacked) character(11, x, y);
        if (slots[i].locked) character(10, x, y);
    }
}
}  // namespace

void rwr_scope_load() {
    for (int i = 0; i < 13; ++i) {
        g_pictures[i] = picture_rec{};
        std::strcpy(g_pictures[i].name, picture_names[i]);
        load_picture_record(&g_pictures[i]);
    }
    // The snapshot has the size of the display record, so the memcmp and memcpy in rwr_scope_draw
    // cover the whole record.
    g_snapshot = static_cast<uint8_t*>(cmalloc(sizeof(rwr_display_rec)));
}

void rwr_scope_free() {
    for (auto& p : g_pictures)
        if (p.pixels != nullptr) image_unload_image(p.slot, 255), p = picture_rec{};
    if (g_snapshot != nullptr) mfree(g_snapshot);
    g_snapshot = nullptr;
}

void rwr_scope_reset() {
    // Zeroing the snapshot makes the next draw compare against a cleared record. Nothing happens
    // before the snapshot is allocated.
    if (g_snapshot != nullptr) std::memset(g_snapshot, 0, sizeof(rwr_display_rec));
}

void rwr_scope_draw() {
    int32_t ref_y, lamp_offset;
    if (view_byte == view_cockpit) ref_y = 284, lamp_offset = 0;
    else if (view_byte == view_instrument) ref_y = 44, lamp_offset = -240;
    else return;
    const rwr_display_rec& r = os_public.rwr;
    if (!cockpit_full_redraw && g_snapshot != nullptr && std::memcmp(&r, g_snapshot, sizeof r) == 0) return;
    // The background is drawn first so that it wipes the previous symbols and lamps.
    blit_picture(12, 112, ref_y - 40);
    redraw_flags[22] = 1;
    ring(r.near_slots, outer, 12, ref_y);
    ring(r.far_slots, inner, 8, ref_y);
    const int32_t slot = r.rwr_primary_sector;
    // -1 means no primary threat. The flag chooses which ring's table the sector indexes.
    if (r.rwr_active && slot != -1) {
        // A slot the ring does not have shows nothing.
        if (r.rwr_primary_near != 0 && slot >= 0 && slot < 12)
            character(9, 152 + outer[slot][0], ref_y + outer[slot][1]);
        if (r.rwr_primary_near == 0 && slot >= 0 && slot < 8)
            character(9, 152 + inner[slot][0], ref_y + inner[slot][1]);
    }
    struct lamp_place {
        uint8_t value;
        int on, on_x, on_y, off, off_x, off_y, flag;
    };
    // Each row holds the value, the on picture index and position, the off picture index and
    // position, and the redraw flag. lamp_offset moves every lamp up 240 rows in the instrument
    // view.
    const lamp_place lamps[6] = {
        {r.rwr_is_soi, 2, 89, 273, 8, 88, 268, 23},
        {r.launch_warning, 1, 68, 291, 7, 68, 288, 24},
        {r.threat_select, 0, 88, 294, 6, 88, 288, 25},
        {r.self_test, 3, 69, 314, 9, 68, 308, 27},
        {r.priority_table_shown, 5, 88, 311, 11, 88, 308, 28},
        {r.symbol1_shown, 4, 48, 314, 10, 48, 308, 26},
    };
    for (const lamp_place& l : lamps) {
        if (l.value != 0) blit_picture(l.on, l.on_x, l.on_y + lamp_offset);
        else blit_picture(l.off, l.off_x, l.off_y + lamp_offset);
        redraw_flags[l.flag] = 1;
    }
    // After a full redraw the snapshot is not updated, so the next call compares against the older
    // copy and may draw again.
    if (!cockpit_full_redraw && g_snapshot != nullptr) std::memcpy(g_snapshot, &r, sizeof r);
}
