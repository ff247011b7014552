// The ownship module's per-frame update and the viewer (slew) step.
#include <cmath>

#include "ownship/os_damage.h"
#include "ownship/os_fm.h"
#include "ownship/os_hud.h"
#include "ownship/os_nav.h"
#include "ownship/os_panel.h"
#include "ownship/os_radar.h"
#include "ownship/os_rwr.h"
#include "ownship/os_world.h"
#include "ownship/ownship.h"
#include "shell/gamestate.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/vo_messages.h"

// Viewer movement with no flight model. Full stick x turns 100 degrees per second, and stick y
// sets a level ground speed of up to 3000 times the time compression (pulling back moves
// backwards). Rudder beyond 0.1 climbs or sinks at 1000 per unit, and pitch and roll are held
// level.
void os_slew_step() {
    os_work_block& w = os_work;
    const os_pilot_controls c = os_world_controls();
    float heading = w.heading_deg + c.stick_x * 100.0f * w.substep_dt;
    // One wrap is enough while a step turns less than 360 degrees: 179 + 2 = 181 becomes -179.
    if (heading > 180.0f) heading -= 360.0f;
    else if (heading < -180.0f) heading += 360.0f;
    w.heading_deg = heading;
    w.pitch_deg = 0.0f;
    w.roll_deg = 0.0f;
    // Negated so that pushing the stick forward (negative y) gives positive speed along the
    // heading.
    const float speed = -c.stick_y * 3000.0f * static_cast<float>(os_world_time_compression());
    w.vel_north = speed * std::cos(heading * deg_to_rad);
    w.vel_east = speed * std::sin(heading * deg_to_rad);
    w.true_airspeed = std::fabs(speed);
    w.pos_north += static_cast<double>(w.vel_north * w.substep_dt);
    w.pos_east += static_cast<double>(w.vel_east * w.substep_dt);
    const float h = os_world_terrain_height(w.pos_north, w.pos_east);
    w.vel_down = std::fabs(c.rudder) > 0.1f ? c.rudder * 1000.0f : 0.0f;
    w.pos_down += w.vel_down * w.substep_dt;
    w.altitude = -w.pos_down;
    // Altitude and pos_down are kept in step, so the viewer rests on the terrain instead of
    // passing below it.
    if (w.altitude < h) {
        w.altitude = h;
        w.pos_down = -h;
    }
}

// Splits a long frame into equal substeps of at most 0.1 s. Example: a 0.25 s frame gives 2.5, so
// n = 3 substeps of about 0.0833 s; exactly 0.1 s is not greater and stays one step. Past 100 s
// the count is capped at 1000, so substeps then grow longer than 0.1 s.
void os_update() {
    os_work_block& w = os_work;
    w.frame_dt = os_world_sim_dt();
    w.frame_half_dt = w.frame_dt * 0.5f;
    int n = 1;
    w.substep_dt = w.frame_dt;
    w.substep_half_dt = w.frame_half_dt;
    if (static_cast<double>(w.frame_dt) > 0.1) {
        // A step the game cannot give (a corrupt clock) must not spin for ever.
        const double steps = static_cast<double>(w.frame_dt) / 0.1;
        n = steps < 1000.0 ? static_cast<int>(steps) + 1 : 1000;
        w.substep_dt = w.frame_dt / static_cast<float>(n);
        w.substep_half_dt = w.substep_dt * 0.5f;
    }
    w.os_active = os_world_slot0_state();
    for (int i = 0; i < n; ++i) {
        // Checked before each substep, so a slot 0 that leaves play mid-frame stops further motion
        // and position writes.
        if (os_world_slot0_state() == state_out_of_play) break;
        if (os_public.overlay.viewer_mode == 0) os_flight_model_step();
        else os_slew_step();
        os_world_set_slot0_position(w.pos_north, w.pos_east, w.pos_down);
        os_world_set_slot0_velocity(w.vel_north, w.vel_east, w.vel_down);
        os_world_set_slot0_attitude(w.heading_deg * deg_to_rad, w.pitch_deg * deg_to_rad, w.roll_deg * deg_to_rad);
    }
    if (option_setting(option_g_effects)) {
        os_g_effects();
    } else {
        w.g_stress = 0.0f;
        os_public.head.blackout_level = 0;
    }
    os_radar();
    os_rwr();
    os_nav_group();
    os_display_values();
    os_fire_control();
    os_contact_list();

    // Trail messages go out only when the smoke state changes between frames; engine_state_prev
    // holds last frame's state, so a steady state posts nothing.
    const bool smoking = w.engine_state == engine_damaged || w.engine_state == engine_on_fire;
    const bool was_smoking = w.engine_state_prev == engine_damaged || w.engine_state_prev == engine_on_fire;
    if (smoking && !was_smoking) os_world_post(module_vo, msg_vo_ownship_trail_on, msg_this_frame, nullptr, 0);
    if (!smoking && was_smoking) os_world_post(module_vo, msg_vo_ownship_trail_off, msg_this_frame, nullptr, 0);
    w.engine_state_prev = w.engine_state;
}
