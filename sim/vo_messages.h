// The visual output's message codes (module_vo): views, the entity visual
// lists' events, the second display, render size and screen shots. The numbers
// are the protocol's own; every other code is ignored.
#pragma once
#include <cstdint>

// The views of the view byte; code msg_vo_view_cockpit + v selects view v.
enum vo_view : uint8_t {
    view_cockpit = 0,
    view_hud = 1,
    view_instrument = 2,
    view_mfd = 3,
    view_chase = 4,
    view_weapon = 5,
    view_allied = 6,
    view_target = 7,
    view_ground_site = 8,
    view_recon = 9,
    view_reselect = 0xFF,
};

enum vo_message : uint32_t {
    // 10..19 select the view numbered code - 10.
    msg_vo_view_cockpit = 10,
    msg_vo_view_hud = 11,
    msg_vo_view_instrument = 12,
    msg_vo_view_mfd = 13,
    msg_vo_view_chase = 14,
    msg_vo_view_weapon = 15,
    msg_vo_view_allied = 16,
    msg_vo_view_target = 17,
    msg_vo_view_ground_site = 18,
    msg_vo_view_recon = 19,
    msg_vo_look_right = 20,
    msg_vo_look_left = 21,
    msg_vo_look_up = 22,
    msg_vo_look_down = 23,
    msg_vo_zoom_in = 24,   // zoom step down
    msg_vo_zoom_out = 25,  // zoom step up
    msg_vo_subject_next = 26,
    msg_vo_subject_previous = 27,
    msg_vo_view_again = 28,       // re-select the current view
    msg_vo_view_next = 29,        // the next available view
    msg_vo_weapon_launched = 50,  // weapon slot, shooter slot, station
    msg_vo_weapon_ended = 51,     // weapon slot, slot hit (-1 none)
    msg_vo_weapon_remove = 52,    // weapon slot
    msg_vo_flares = 53,           // entity slot: flares released
    msg_vo_chaff = 54,            // entity slot: chaff released
    msg_vo_bomb_remove = 56,      // weapon slot
    msg_vo_flares_clear = 57,
    msg_vo_chaff_clear = 58,
    msg_vo_mono_show = 80,  // clear the drawn page of the second display and show it
    msg_vo_mono_page_next = 81,
    msg_vo_mono_page_previous = 82,
    msg_vo_debug_view = 83,
    msg_vo_trail_on = 90,  // entity slot of a computer aircraft
    msg_vo_trail_off = 91,
    msg_vo_ownship_trail_on = 92,
    msg_vo_ownship_trail_off = 93,
    msg_vo_render_size_up = 100,
    msg_vo_render_size_down = 101,
    msg_vo_screenshot = 110,
    msg_vo_screenshot_clear = 111,
    msg_vo_aircraft_hit = 120,  // entity slot
    msg_vo_aircraft_hit_clear = 121,
    msg_vo_site_hit = 122,  // entity slot
    msg_vo_site_hit_clear = 123,
    msg_vo_follow_radar_target = 130,  // the TARGET view follows the radar lock
    msg_vo_follow_new_weapon = 131,    // the WEAPON view follows the ownship's newest weapon
};
