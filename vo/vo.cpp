// The visual-output module: load, save, restore, message handler and frame.
#include "vo/vo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ownship/os_world.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/forces_data.h"
#include "sim/msg.h"
#include "sim/te.h"
#include "sim/vo_messages.h"
#include "vo/mono.h"
#include "vo/vo_lists.h"

view_block_rec view_block{};
view_steps_rec view_steps{};
vo_airfield_list_rec vo_airfield_list{};

namespace {

int32_t payload_int(const void* payload, int index) {
    int32_t v = 0;
    if (payload != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(payload) + 4 * index, sizeof v);
    return v;
}

void post_self(uint32_t code, float when, int32_t slot) { post_message(module_vo, code, when, &slot, sizeof slot); }
void post_self(uint32_t code, float when) { post_message(module_vo, code, when, nullptr, 0); }

// The header values of the main mission file: lines 7 and 8, one integer each.
// A short file or a line that does not scan leaves the value 0.
void read_mission_header() {
    std::FILE* f = open_main_mission("VO");
    char line[save_line_limit];
    int32_t values[2] = {0, 0};
    for (int n = 1; n <= 8; ++n) {
        line[0] = 0;
        if (read_save_line(f, line, save_line_limit, true) != 1) break;
        if (n >= 7) {
            int v = 0;
            if (std::sscanf(line, "%d", &v) == 1) values[n - 7] = v;
        }
    }
    std::fclose(f);
    view_block.cloud_altitude = values[0];
    view_block.header_value = values[1];
}

void fill_ownship_view_ptrs() {
    ownship_view_ptrs_rec& p = view_block.ownship_view_ptrs;
    p.panel = &os_public.panel;
    p.rwr = &os_public.rwr;
    p.hud = &os_public.hud;
    p.radar = &os_public.radar;
    p.mfd_page_left = &os_public.mfd_page_left;
    p.mfd_page_right = &os_public.mfd_page_right;
    p.stores = &os_public.stores;
    p.steer = &os_public.steer;
    p.jtids = &os_public.jtids;
    p.systems = &os_public.systems;
    p.video = &os_public.video;
    p.overlay = &os_public.overlay;
}

void reset_second_display() {
    view_steps.mono_present = 0;
    view_steps.mono_enabled = 0;
    view_steps.mono_draw_base = 0;
    view_steps.mono_shown_page = 0;
    view_steps.mono_draw_page = 1;
    view_steps.mono_countdown = 3;
}

// ---- The saved image of the view block ----
// Written field by field, little-endian, without padding; a pointer is written
// as the entity slot it points into, so no address ever reaches a file.

constexpr int32_t pointer_none = -1;

struct image_writer {
    uint8_t* at;
    uint8_t* end;
    void bytes(const void* p, size_t n) {
        if (at + n > end) return;
        std::memcpy(at, p, n);
        at += n;
    }
    void u8(uint8_t v) { bytes(&v, 1); }
    void i32(int32_t v) { bytes(&v, 4); }
    void f32(float v) { bytes(&v, 4); }
    void f64(double v) { bytes(&v, 8); }
    // A record's n references, each written as the slot the record stands for.
    void refs(int n, const void* first, int32_t slot) {
        for (int k = 0; k < n; ++k) i32(first != nullptr ? slot : pointer_none);
    }
    void point(const trail_point& p) {
        f64(p.north);
        f64(p.east);
        f32(p.down);
    }
    // A position and attitude: the eye's, or a store's.
    template <typename Pose>
    void pose(const Pose& p) {
        f64(p.north);
        f64(p.east);
        f32(p.down);
        f32(p.heading);
        f32(p.pitch);
        f32(p.roll);
    }
    void trail(const trail_rec& t) {
        i32(t.count);
        f32(t.next_sample);
        for (const trail_point& p : t.points) point(p);
    }
};

struct image_reader {
    const uint8_t* at;
    const uint8_t* end;
    void bytes(void* p, size_t n) {
        if (at + n > end) return;
        std::memcpy(p, at, n);
        at += n;
    }
    template <typename T>
    T value() {
        T v = 0;
        bytes(&v, sizeof v);
        return v;
    }
    uint8_t u8() { return value<uint8_t>(); }
    int32_t i32() { return value<int32_t>(); }
    float f32() { return value<float>(); }
    double f64() { return value<double>(); }
    void skip_refs(int n) {
        for (int k = 0; k < n; ++k) i32();
    }
    trail_point point() {
        trail_point p{};
        p.north = f64();
        p.east = f64();
        p.down = f32();
        return p;
    }
    template <typename Pose>
    void pose(Pose& p) {
        p.north = f64();
        p.east = f64();
        p.down = f32();
        p.heading = f32();
        p.pitch = f32();
        p.roll = f32();
    }
    trail_rec trail() {
        trail_rec t{};
        t.count = i32();
        t.next_sample = f32();
        for (trail_point& p : t.points) p = point();
        return t;
    }
};

void write_view_block(uint8_t* image) {
    std::memset(image, 0, vo_view_block_size);
    const view_block_rec& b = view_block;
    image_writer w{image, image + vo_view_block_size};
    w.i32(b.clock_seconds);
    w.i32(b.cloud_altitude);
    w.i32(b.header_value);
    w.u8(b.view_byte);
    w.pose(b.view_eye);
    w.u8(b.mfd_view_side);
    w.f32(b.AZIM);
    w.f32(b.ELEV);
    w.f32(b.zoom);
    w.i32(b.subject);
    w.u8(b.internal);
    w.i32(b.fade_level);
    w.i32(b.spare);
    w.i32(b.view_entity_count);
    for (const view_entity_rec& r : b.view_entities) {
        w.i32(r.slot);
        w.refs(6, r.position, r.slot);
        w.u8(r.hit);
        w.trail(r.trail);
        w.u8(r.chaff);
        w.u8(r.flare);
        for (const store_visual_rec& s : r.stores) {
            w.i32(s.model);
            w.i32(s.count);
            w.pose(s);
        }
    }
    w.i32(b.ground_site_count);
    for (const ground_site_rec& g : b.ground_sites) {
        w.i32(g.slot);
        w.refs(4, g.position, g.slot);
        w.u8(g.hit);
    }
    w.i32(b.weapon_view_count);
    for (const weapon_view_rec& r : b.weapons) {
        w.i32(r.slot);
        w.i32(r.shooter);
        w.refs(4, r.position, r.slot);
        w.u8(r.ended);
        w.u8(r.near_ground);
        w.trail(r.trail);
    }
    w.i32(b.gun_burst_count);
    for (const gun_burst_rec& g : b.gun_bursts) {
        w.i32(g.round_count);
        for (const entity_position_rec* p : g.rounds) w.i32(p != nullptr ? 0 : pointer_none);
    }
    for (int k = 0; k < ownship_view_ptr_count; ++k) w.i32(k);
    w.u8(b.second_display_page);
    w.u8(b.render_size);
    w.u8(b.screenshot_request);
    // The model-used table ends the block.
    std::memcpy(image + vo_view_block_size - sizeof model_used_table, model_used_table, sizeof model_used_table);
}

void read_view_block(const uint8_t* image) {
    view_block_rec& b = view_block;
    image_reader r{image, image + vo_view_block_size};
    b.clock_seconds = r.i32();
    b.cloud_altitude = r.i32();
    b.header_value = r.i32();
    b.view_byte = r.u8();
    r.pose(b.view_eye);
    b.mfd_view_side = r.u8();
    b.AZIM = r.f32();
    b.ELEV = r.f32();
    b.zoom = r.f32();
    b.subject = r.i32();
    b.internal = r.u8();
    b.fade_level = r.i32();
    b.spare = r.i32();
    r.i32();  // the aircraft count is rebuilt from the aircraft list
    for (view_entity_rec& e : b.view_entities) {
        e = view_entity_rec{};
        e.slot = r.i32();
        r.skip_refs(6);
        e.hit = r.u8();
        e.trail = r.trail();
        e.chaff = r.u8();
        e.flare = r.u8();
        for (store_visual_rec& s : e.stores) {
            s.model = r.i32();
            s.count = r.i32();
            r.pose(s);
        }
    }
    r.i32();  // the ground-site count comes again from the surface-entity list
    for (ground_site_rec& g : b.ground_sites) {
        g = ground_site_rec{};
        g.slot = r.i32();
        r.skip_refs(4);
        g.hit = r.u8();
    }
    b.weapon_view_count = r.i32();
    for (weapon_view_rec& w : b.weapons) {
        w = weapon_view_rec{};
        w.slot = r.i32();
        w.shooter = r.i32();
        r.skip_refs(4);
        w.ended = r.u8();
        w.near_ground = r.u8();
        w.trail = r.trail();
    }
    r.i32();  // the gun rounds are copied again every frame
    for (gun_burst_rec& g : b.gun_bursts) {
        g = gun_burst_rec{};
        g.round_count = r.i32();
        for (int k = 0; k < vo_gun_round_max; ++k) r.i32();
    }
    b.gun_burst_count = 0;
    for (int k = 0; k < ownship_view_ptr_count; ++k) r.i32();
    b.second_display_page = r.u8();
    b.render_size = r.u8();
    b.screenshot_request = r.u8();
    std::memcpy(model_used_table, image + vo_view_block_size - sizeof model_used_table, sizeof model_used_table);
}

int32_t clamp_index(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A saved game is a file like any other: every count and index it brings back
// is held to its table before anything uses it.
void sanitize_restored() {
    view_block_rec& b = view_block;
    view_steps_rec& s = view_steps;
    if (b.view_byte > view_recon && b.view_byte != view_reselect) b.view_byte = view_cockpit;
    b.mfd_view_side = b.mfd_view_side != 0;
    b.internal = b.internal != 0;
    if (b.subject < -1 || b.subject >= entity_slot_count) b.subject = 0;
    b.weapon_view_count = clamp_index(b.weapon_view_count, 0, vo_weapon_max);
    b.second_display_page = static_cast<uint8_t>(clamp_index(b.second_display_page, 0, 5));
    b.render_size = static_cast<uint8_t>(clamp_index(b.render_size, 0, 3));
    auto trail_ok = [](trail_rec& t) {
        if (t.count != 0) t.count = clamp_index(t.count, 3, vo_trail_point_max);
    };
    for (view_entity_rec& e : b.view_entities) trail_ok(e.trail);
    for (weapon_view_rec& w : b.weapons) trail_ok(w.trail);
    s.az_index = clamp_index(s.az_index, 0, 11);
    s.el_index = clamp_index(s.el_index, 0, 12);
    s.weapon_view_az = clamp_index(s.weapon_view_az, 0, 11);
    s.weapon_view_el = clamp_index(s.weapon_view_el, 0, 12);
    s.chase_view_az = clamp_index(s.chase_view_az, 0, 11);
    s.chase_view_el = clamp_index(s.chase_view_el, 0, 12);
    s.zoom_index = clamp_index(s.zoom_index, 0, 9);
    for (int32_t& z : s.view_zoom_index) z = clamp_index(z, 0, 9);
    if (!std::isfinite(s.zoom_value) || s.zoom_value <= 0.0f) s.zoom_value = s.zoom_steps[s.zoom_index];
    if (!std::isfinite(s.zoom_rate)) s.zoom_rate = 0.0f;
}

}  // namespace

void vo_load() {
    view_block_rec& b = view_block;
    // Clears everything but the model-used table, which the other loads fill.
    b = view_block_rec{};
    view_steps = view_steps_rec{};
    b.clock_seconds = static_cast<int32_t>(entity_table.time_of_day);
    read_mission_header();
    vo_views_reset();
    vo_place_camera(0, &b.view_eye);
    b.fade_level = 0;
    vo_lists_build(false);
    fill_ownship_view_ptrs();
    b.second_display_page = 0;
    b.render_size = static_cast<uint8_t>(game_state.render_size & 3);
    b.screenshot_request = 0;
    reset_second_display();
    view_steps.debug_view_flag = 0;
    mono_init();
}

void vo_save() {
    static uint8_t image[vo_view_block_size];
    write_view_block(image);
    std::FILE* f = save_section_begin("VO", "VISUAL_OUTPUT_SAVE");
    save_section_block(f, image, vo_view_block_size);
    save_section_block(f, &view_steps, vo_view_steps_size);
    save_section_end(f);
}

void vo_restore() {
    static uint8_t image[vo_view_block_size];
    std::FILE* f = restore_section_find("VO", "VISUAL_OUTPUT_SAVE");
    if (f == nullptr) return;
    restore_section_block(f, image, vo_view_block_size, "VO");
    view_steps_rec steps{};
    restore_section_block(f, &steps, vo_view_steps_size, "VO");
    std::fclose(f);
    read_view_block(image);
    view_steps = steps;
    sanitize_restored();
    // Addresses of an earlier run mean nothing: every reference is rebuilt
    // from the entity slots, the weapons in flight included.
    vo_lists_build(true);
    fill_ownship_view_ptrs();
    reset_second_display();
    mono_init();
}

void vo_handle_message(uint32_t code, const void* payload) {
    view_block_rec& b = view_block;
    switch (code) {
        case msg_vo_view_cockpit:
        case msg_vo_view_hud:
        case msg_vo_view_instrument:
        case msg_vo_view_mfd:
        case msg_vo_view_chase:
        case msg_vo_view_weapon:
        case msg_vo_view_allied:
        case msg_vo_view_target:
        case msg_vo_view_ground_site:
        case msg_vo_view_recon:
        case msg_vo_look_right:
        case msg_vo_look_left:
        case msg_vo_look_up:
        case msg_vo_look_down:
        case msg_vo_zoom_in:
        case msg_vo_zoom_out:
        case msg_vo_subject_next:
        case msg_vo_subject_previous:
        case msg_vo_view_next:
        case msg_vo_follow_radar_target:
        case msg_vo_follow_new_weapon: vo_view_message(code); break;
        case msg_vo_view_again:
            // Re-select the current view as a first selection of it.
            if (b.view_byte <= view_recon) {
                post_self(msg_vo_view_cockpit + uint32_t{b.view_byte}, msg_this_frame);
                b.view_byte = view_reselect;
            }
            break;
        case msg_vo_weapon_launched: {
            const int32_t shooter = payload_int(payload, 1);
            vo_weapon_launched(payload_int(payload, 0), shooter);
            if (shooter == 0) post_self(msg_vo_follow_new_weapon, msg_this_frame);
            break;
        }
        case msg_vo_weapon_ended: {
            const int32_t slot = payload_int(payload, 0);
            const int32_t hit = payload_int(payload, 1);
            if (!vo_weapon_ended(slot)) break;
            post_self(msg_vo_weapon_remove, msg_next_frame, slot);
            const bool missile = entity_table.entity_kind[slot] == kind_missile;
            if (hit == 0 && missile) {
                post_message(module_ao, msg_ao_ownship_hit, msg_this_frame, nullptr, 0);
            } else {
                const int32_t model = entity_table.entity_model[slot];
                post_message(module_ao, msg_ao_impact, msg_this_frame, &model, sizeof model);
            }
            break;
        }
        case msg_vo_weapon_remove:
        case msg_vo_bomb_remove: vo_weapon_remove(payload_int(payload, 0)); break;
        case msg_vo_flares:
        case msg_vo_chaff:
        case msg_vo_flares_clear:
        case msg_vo_chaff_clear: {
            const int32_t i = find_view_entity(payload_int(payload, 0));
            if (i < 0) break;
            view_entity_rec& r = b.view_entities[i];
            if (code == msg_vo_flares) r.flare = 1, post_self(msg_vo_flares_clear, msg_next_frame, r.slot);
            if (code == msg_vo_chaff) r.chaff = 1, post_self(msg_vo_chaff_clear, msg_next_frame, r.slot);
            if (code == msg_vo_flares_clear) r.flare = 0;
            if (code == msg_vo_chaff_clear) r.chaff = 0;
            break;
        }
        case msg_vo_mono_show: mono_blank_and_show(); break;
        case msg_vo_mono_page_next:
            if (os_public.head.eject_state != 0) break;
            if (b.second_display_page >= 5) {
                b.second_display_page = 0;
                post_self(msg_vo_mono_show, msg_this_frame);
            } else {
                ++b.second_display_page;
            }
            break;
        case msg_vo_mono_page_previous:
            if (os_public.head.eject_state != 0) break;
            if (b.second_display_page == 0 || b.second_display_page > 5) {
                b.second_display_page = 5;
            } else if (--b.second_display_page == 0) {
                post_self(msg_vo_mono_show, msg_this_frame);
            }
            break;
        case msg_vo_debug_view: view_steps.debug_view_flag = !view_steps.debug_view_flag; break;
        case msg_vo_trail_on:
        case msg_vo_trail_off: {
            const int32_t i = find_view_entity(payload_int(payload, 0));
            if (i > 0) vo_trail_switch(i, code == msg_vo_trail_on);
            break;
        }
        case msg_vo_ownship_trail_on:
        case msg_vo_ownship_trail_off:
            if (b.view_entity_count > 0) vo_trail_switch(0, code == msg_vo_ownship_trail_on);
            break;
        case msg_vo_render_size_up:
            b.render_size = static_cast<uint8_t>(b.render_size >= 3 ? 0 : b.render_size + 1);
            break;
        case msg_vo_render_size_down:
            b.render_size = static_cast<uint8_t>(b.render_size == 0 || b.render_size > 3 ? 3 : b.render_size - 1);
            break;
        case msg_vo_screenshot:
            b.screenshot_request = 1;
            post_self(msg_vo_screenshot_clear, msg_next_frame);
            break;
        case msg_vo_screenshot_clear: b.screenshot_request = 0; break;
        case msg_vo_aircraft_hit:
        case msg_vo_aircraft_hit_clear: {
            const int32_t i = find_view_entity(payload_int(payload, 0));
            if (i < 0) break;
            b.view_entities[i].hit = code == msg_vo_aircraft_hit;
            if (code == msg_vo_aircraft_hit)
                post_self(msg_vo_aircraft_hit_clear, msg_next_frame, b.view_entities[i].slot);
            break;
        }
        case msg_vo_site_hit:
        case msg_vo_site_hit_clear: {
            const int32_t i = find_ground_site(payload_int(payload, 0));
            if (i < 0) break;
            b.ground_sites[i].hit = code == msg_vo_site_hit;
            if (code == msg_vo_site_hit) post_self(msg_vo_site_hit_clear, msg_next_frame, b.ground_sites[i].slot);
            break;
        }
        default: break;  // 55, 88 and every other code: nothing
    }
}

void vo_update() {
    view_block_rec& b = view_block;
    const os_public_head& head = os_public.head;
    if (head.eject_state != 0) {
        // The view stays where the pilot left the aircraft.
        b.view_eye.north = head.eject_point.north;
        b.view_eye.east = head.eject_point.east;
        b.view_eye.down = head.eject_point.down;
        b.view_eye.heading = head.eject_heading[0];
        b.view_eye.pitch = head.eject_heading[1];
        b.view_eye.roll = head.eject_heading[2];
    } else if (b.view_byte <= view_mfd) {
        vo_place_camera(0, &b.view_eye);
    } else if (b.view_byte <= view_recon) {
        vo_track_view(b.view_byte, b.subject, &b.view_eye);
        b.AZIM = view_steps.az_rad * 57.2958f;
        b.ELEV = view_steps.el_rad * 57.2958f;
    }
    b.zoom = view_steps.zoom_value;
    vo_gun_rounds_copy();
    mono_frame();
    vo_weapon_trails();
    vo_aircraft_trails();
    b.clock_seconds = os_public.steer.time_of_day_s;
    b.fade_level = head.blackout_level;
    vo_store_visuals();

    // What the ownship reads of the view in its next frame.
    os_view_inputs& in = os_view_input;
    in.view = b.view_byte;
    in.azimuth = b.AZIM;
    in.eye_north = b.view_eye.north;
    in.eye_east = b.view_eye.east;
    in.eye_down = b.view_eye.down;
    in.mono_page = b.second_display_page;
    const int32_t count = b.view_entity_count;
    in.entity_count = count < 0 ? 0 : (count > vo_aircraft_max ? vo_aircraft_max : count);
    for (int32_t i = 0; i < in.entity_count; ++i) in.entities[i] = b.view_entities[i].slot;
}
