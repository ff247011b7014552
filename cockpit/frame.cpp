/*
 * Sets up a flight's three render cameras and runs each frame: the views are rendered into their
 * camera rasters, then the cockpit displays and flash events are drawn, and the frame is presented
 * after the vertical retrace. frame_draw_views skips any camera whose slot is still 0, so
 * flight_view_setup must run first. A change of cockpit view costs one present with no
 * composition: the cockpit pictures are decoded, every redraw flag is set, and composing starts
 * from the next present.
 */
#include "cockpit/frame.h"

#include <algorithm>

#include "cockpit/cockpit.h"
#include "cockpit/cockpit_view.h"
#include "cockpit/composer.h"
#include "cockpit/overlay.h"
#include "platform/host/host.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/object.h"
#include "render/route_marks.h"
#include "render/view.h"
#include "render/visuals.h"
#include "shell/gamestate.h"
#include "shell/mission_names.h"
#include "shell/screen.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/terrain.h"

int32_t composer_state = composer_off;
// Slot values come from group_camera_open. A slot of 0 means that camera is not open, and
// frame_draw_views then skips it.
int32_t flight_camera_slots[3] = {0, 0, 0};
uint8_t* main_view_raster = nullptr;
uint8_t* weapon_video_raster = nullptr;
uint8_t* overlay_raster = nullptr;
double current_view_zoom = 1.0;
int32_t cockpit_full_redraw = 0;

namespace {
constexpr double wide_video_zoom = 0.0437;
constexpr double narrow_video_zoom = 0.0175;
constexpr double video_zoom_factor = 3.42857;

// These are references into flight_camera_slots, so the handles stored by flight_view_setup are
// the ones the public array shows.
int32_t& main_camera = flight_camera_slots[0];
int32_t& video_camera = flight_camera_slots[1];
int32_t& overlay_camera = flight_camera_slots[2];

// The viewport of the main camera stays on the screen whatever the window
// rectangle of the cockpit view says.
view_geometry main_viewport(int32_t cv) {
    // An out-of-range view falls back to 640 x 480 at the origin. The corner is clamped first and
    // the size then to the space left: x 600 with width 100 on a 640-wide screen gives width 40.
    window_rect r = cv >= 0 && cv < cockpit_view_count ? view_window_rect[cv] : window_rect{0, 0, 640, 480};
    int32_t x = std::clamp<int32_t>(r.x, 0, screen_width);
    int32_t y = std::clamp<int32_t>(r.y, 0, screen_height);
    int32_t w = std::clamp<int32_t>(r.width, 0, screen_width - x);
    int32_t h = std::clamp<int32_t>(r.height, 0, screen_height - y);
    return view_geometry{x,    y,  w, h, render_size_horizontal(), render_size_vertical(), cockpit_vertical_value,
                         0.0f, 1.0};
}
}  // namespace

double place_rendered_view(int32_t cv, int32_t camera, int32_t selector) {
    double zoom = 1.0;
    if (selector == 1) zoom = os_public.video.wide_field != 0 ? wide_video_zoom : narrow_video_zoom;
    view_geometry g{0, 0, 140, 140, 1, 1, 0.0f, 0.0f, zoom};
    // Camera 0 takes the main viewport. Camera 1 keeps the 140 x 140 default with its zoom scaled
    // by video_zoom_factor, and any other camera gets 64 x 64. The returned zoom is never the
    // scaled one.
    if (camera == 0) {
        g = main_viewport(cv);
        g.window_scale = zoom;
    } else if (camera == 1) {
        g.window_scale = zoom * video_zoom_factor;
    } else {
        g = view_geometry{0, 0, 64, 64, 1, 1, 0.0f, 0.0f, zoom};
    }
    group_set_viewport(g);
    return zoom;
}

void flight_view_setup() {
    view_reset();
    if (terrain_grid_name != nullptr && terrain_grid_name[0] != 0) terrain_load_grid(terrain_grid_name);
    mark_route_cells();  // the mission map's route, handed over when the front end closed
    // Every object of the grid is kept as well, until the world loading keeps
    // only the route's.
    for (int32_t c = -1; c <= terrain_grid_width(0); ++c)
        for (int32_t r = -1; r <= terrain_grid_height(0); ++r)
            group_flags_set(terrain_grid_object(c, r), group_mission_world);
    main_camera = group_camera_open(640, 481, 0);
    video_camera = group_camera_open(140, 140, 1);
    overlay_camera = group_camera_open(64, 64, 2);
    const int32_t detail = game_state.detail_level;
    // Detail 0 reads grp8 and details 1 to 3 read grp1 to grp3. Any other detail, or an empty
    // slot, reads no group file.
    static constexpr group_file_slot by_detail[4] = {grp8, grp1, grp2, grp3};
    if (detail >= 0 && detail <= 3) {
        const char* group_file = group_file_slots[by_detail[detail]];
        if (group_file != nullptr) read_group_file(group_file);
    }
    view_byte = view_cockpit;
    cockpit_view = 0;
    update_cockpit_view();
    visuals_open();
    object_reset();
    cockpit_displays_init();
}

void cockpit_displays_init() {
    load_cockpit_bitmaps();
    mfd_setup();
    hud_setup();
}

void cockpit_displays_draw() {
    // do_hud also runs after the end of flight whatever AZIM holds, so the end menu in the HUD
    // window is still written.
    if (AZIM == 0.0f || te_block.end_of_flight != 0) do_hud();
    mfd_draw();
    if (AZIM == 0.0f) cockpit_draw_panel();
    else if (view_byte == view_mfd) cockpit_draw_mfd_lamp();
}

void frame_render() {
    frame_draw_views();
    cockpit_displays_draw();
    flash_events_frame();
    present_frame();
}

void frame_draw_views() {
    time_of_day_light();
    // The views are kept up to date every frame; only a frame that will be
    // seen is rastered.
    const bool seen = host_frame_seen();
    if (main_camera != 0) {
        // main_view_raster is set here, before cockpit_displays_draw runs, because do_hud draws
        // into it at render size 0.
        main_view_raster = group_camera_begin(main_camera, 0);
        group_camera_clear(0);
        // The selector returned here drives both the zoom and the world render.
        const int32_t s = update_cockpit_view();
        current_view_zoom = place_rendered_view(cockpit_view, 0, s);
        render_view_world(s, 0, main_camera, true, seen);
        group_camera_end(0);
    }
    // The weapon video renders only with the MFDs on the panel, the weapon video on and its page
    // shown. Otherwise weapon_video_raster keeps the pointer from the last frame that rendered it.
    if (video_camera != 0 && mfd_panel_mode == mfd_on_panel && os_public.video.video_weapon != 0 &&
        video_page_shown()) {
        weapon_video_raster = group_camera_begin(video_camera, 1);
        group_camera_clear(1);
        place_rendered_view(3, 1, 1);
        render_view_world(1, 1, video_camera, true, seen);
        group_camera_end(1);
    }
    if (overlay_camera != 0 && render_size == 0 && os_public.overlay.window_on != 0) {
        overlay_raster = group_camera_begin(overlay_camera, 2);
        group_camera_clear(2);
        place_rendered_view(0, 2, 2);
        render_view_world(2, 2, overlay_camera, false, seen);
        group_camera_end(2);
        overlay_window_draw();
    }
}

void present_frame() {
    wait_retrace();
    present_after_retrace();
}

void present_after_retrace() {
    if (composer_state != composer_off) palette_light_update();
    // cockpit_full_redraw stays 1 only through the frame after a reload, because the next
    // composing present clears it.
    if (composer_state == composer_composing) {
        compose_screen();
        cockpit_full_redraw = 0;
    } else if (composer_state == composer_view_changed) {
        cockpit_full_redraw = 1;
        // On this path nothing is composed: the new pictures are decoded and every redraw flag is
        // set, so the next compose copies the whole cockpit.
        decode_cockpit_view_pictures();
        set_redraw_flags();
        composer_state = composer_composing;
    }
}
