// The twenty cockpit views: each a top-half and a bottom-half panel picture
// and mask, read from the cockpit view file at start-up. The masks become the
// composer's op streams and the rectangle of the 3D window; every frame the
// current cockpit view and the panel mode follow where the pilot looks.
#pragma once
#include <cstdint>

#include "cockpit/mask.h"
#include "shell/draw.h"  // mfd_panel_mode

constexpr int cockpit_view_count = 20;
constexpr int cockpit_name_size = 128;
constexpr int32_t cockpit_half_width = 640;
constexpr int32_t cockpit_half_rows = 240;

struct cockpit_half_rec {
    char picture_name[cockpit_name_size];
    char mask_name[cockpit_name_size];
    uint16_t* stream;
    int32_t picture_slot;
    uint8_t owns_picture;
    uint8_t owns_stream;
};

extern cockpit_half_rec cockpit_top[cockpit_view_count];
extern cockpit_half_rec cockpit_bottom[cockpit_view_count];
extern window_rect top_window_rect[cockpit_view_count];
extern window_rect bottom_window_rect[cockpit_view_count];
extern window_rect view_window_rect[cockpit_view_count];
extern float cockpit_view_values[cockpit_view_count];

extern uint8_t cockpit_view;
extern int32_t last_cockpit_view;
extern float cockpit_vertical_value;

void load_cockpit_views();
int32_t select_cockpit_view();
int32_t update_cockpit_view();
void decode_cockpit_picture(int32_t view);
void decode_cockpit_view_pictures();
// Forgets every view (tests load several files in one process).
void cockpit_views_reset();
