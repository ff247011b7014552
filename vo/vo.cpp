// The visual-output module: load, save, restore, message handler and frame.
#include "vo/vo.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "ownship/os_world.h"
#include "shell/bounded_reader.h"
#include "shell/gamestate.h"
#include "sim/ao_messages.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/msg.h"
#include "sim/sim_math.h"
#include "sim/te.h"
#include "sim/vo_messages.h"
#include "vo/mono.h"
#include "vo/vo_lists.h"
#include "vo/vo_save.h"

// Keeps the visual-output state (view block, view steps and airfield list) and takes it through
// load, save, check, restore, messages and frames. vo_load builds it fresh from the mission header
// and the entity lists. vo_save writes the block as a fixed-size image followed by the raw steps
// record. vo_check and vo_restore read that section into scratch copies and validate them, and
// only vo_restore rebuilds every reference from entity slots afterwards. vo_handle_message turns
// posted codes into view changes and one-frame flags, many of which post their own clearing
// message for the next frame. vo_update places the camera each frame, refreshes trails, rounds and
// the second display, and copies a summary into the ownship's view inputs.
view_block_rec view_block{};
view_steps_rec view_steps{};
vo_airfield_list_rec vo_airfield_list{};

namespace {

// Reads the index-th 32-bit integer of a payload with memcpy, so an unaligned payload reads
// correctly; index 1 reads bytes 4 to 7. A null payload gives 0.
int32_t payload_int(const void* payload, int index) {
    int32_t v = 0;
    if (payload != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(payload) + 4 * index, sizeof v);
    return v;
}

// Posts to this module itself; the slot overload carries one int32 as a 4-byte payload, which
// payload_int(payload, 0) reads back when the message arrives.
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

// Binds each view pointer to its part of os_public. The image saves these as plain indexes, so
// both load and restore must call this again.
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

// Returns the second display to not present, with draw page 1 and a countdown of 3. Load and
// restore both call it before mono_init.
void reset_second_display() {
    view_steps.mono_present = 0;
    view_steps.mono_enabled = 0;
    view_steps.mono_draw_base = 0;
    view_steps.mono_shown_page = 0;
    view_steps.mono_draw_page = 1;
    view_steps.mono_countdown = 3;
}

// ---- The saved image of the view block (vo/vo_save.h) ----

constexpr int32_t pointer_none = -1;

// A record's references, each written as the slot the record stands for (the
// record is packed: its fields are set by value, never bound to a reference).
template <typename Record>
void put_refs(Record& r, const void* first, int32_t slot) {
    // The number of refs comes from the array size. A null pointer saves as pointer_none (-1) and
    // a live one as the record's slot, so a record in slot 5 with a position saves every ref as 5
    // and the image holds no addresses.
    for (size_t k = 0; k < sizeof r.refs / sizeof r.refs[0]; ++k) r.refs[k] = first != nullptr ? slot : pointer_none;
}
template <typename Pose>
vo_image_pose image_pose(const Pose& p) {
    // Copies the six pose fields; take_pose is its inverse.
    return {p.north, p.east, p.down, p.heading, p.pitch, p.roll};
}
template <typename Pose>
void take_pose(const vo_image_pose& from, Pose& p) {
    p.north = from.north;
    p.east = from.east;
    p.down = from.down;
    p.heading = from.heading;
    p.pitch = from.pitch;
    p.roll = from.roll;
}
// Copies all vo_trail_point_max points whatever the count, so unused points are saved too and the
// image keeps one size.
vo_image_trail image_trail(const trail_rec& t) {
    vo_image_trail o{t.count, t.next_sample, {}};
    for (int k = 0; k < vo_trail_point_max; ++k) o.points[k] = {t.points[k].north, t.points[k].east, t.points[k].down};
    return o;
}
trail_rec take_trail(const vo_image_trail& from) {
    trail_rec t{};
    t.count = from.count;
    t.next_sample = from.next_sample;
    for (int k = 0; k < vo_trail_point_max; ++k)
        t.points[k] = {from.points[k].north, from.points[k].east, from.points[k].down};
    return t;
}

// The image is first reset to a value-initialized one, so any field not set below stays zero.
// Every array is written out to its maximum, not to its count.
void write_view_block(vo_view_image& image) {
    image = vo_view_image{};
    const view_block_rec& b = view_block;
    image.head = {b.clock_seconds, b.cloud_altitude, b.header_value, b.view_byte, image_pose(b.view_eye),
                  b.mfd_view_side, b.AZIM,           b.ELEV,         b.zoom,      b.subject,
                  b.internal,      b.fade_level,     b.spare};
    image.aircraft_count = b.view_entity_count;
    for (int i = 0; i < vo_aircraft_max; ++i) {
        const view_entity_rec& r = b.view_entities[i];
        vo_image_aircraft& a = image.aircraft[i];
        a.slot = r.slot;
        put_refs(a, r.position, r.slot);
        a.hit = r.hit;
        a.trail = image_trail(r.trail);
        a.chaff = r.chaff;
        a.flare = r.flare;
        for (int k = 0; k < vo_store_max; ++k)
            a.stores[k] = {r.stores[k].model, r.stores[k].count, image_pose(r.stores[k])};
    }
    image.ground_site_count = b.ground_site_count;
    for (int i = 0; i < vo_ground_site_max; ++i) {
        const ground_site_rec& g = b.ground_sites[i];
        vo_image_ground_site& s = image.ground_sites[i];
        s.slot = g.slot;
        put_refs(s, g.position, g.slot);
        s.hit = g.hit;
    }
    image.weapon_count = b.weapon_view_count;
    for (int i = 0; i < vo_weapon_max; ++i) {
        const weapon_view_rec& r = b.weapons[i];
        vo_image_weapon& w = image.weapons[i];
        w.slot = r.slot;
        w.shooter = r.shooter;
        put_refs(w, r.position, r.slot);
        w.ended = r.ended;
        w.near_ground = r.near_ground;
        w.trail = image_trail(r.trail);
    }
    image.gun_burst_count = b.gun_burst_count;
    for (int i = 0; i < vo_gun_max; ++i) {
        const gun_burst_rec& g = b.gun_bursts[i];
        image.gun_bursts[i].round_count = g.round_count;
        for (int k = 0; k < vo_gun_round_max; ++k)
            image.gun_bursts[i].rounds[k] = g.rounds[k] != nullptr ? 0 : pointer_none;
    }
    // The ownship references are saved as their index k; fill_ownship_view_ptrs binds them again
    // on restore.
    for (int k = 0; k < ownship_view_ptr_count; ++k) image.tail.ownship_refs[k] = k;
    image.tail.second_display_page = b.second_display_page;
    image.tail.render_size = b.render_size;
    image.tail.screenshot_request = b.screenshot_request;
    // The model-used table is saved as raw bytes after the fixed fields.
    std::memcpy(image.model_used, model_used_table, sizeof image.model_used);
}

// Takes the block back from its image into `b`, the model-used table into
// `model_used`. The references were slots and are rebuilt from the lists; the
// counts the lists rebuild are passed over.
void read_view_block(const uint8_t* bytes, view_block_rec& b, uint8_t (&model_used)[sizeof model_used_table]) {
    // Reads the fields in the exact order write_view_block laid them out, within
    // vo_view_block_size bytes; faults are reported under "VO".
    const restore_faults faults{"VO"};
    bounded_reader r{bytes, vo_view_block_size, faults};
    const vo_image_head head = r.get<vo_image_head>();
    b.clock_seconds = head.clock_seconds;
    b.cloud_altitude = head.cloud_altitude;
    b.header_value = head.header_value;
    b.view_byte = head.view_byte;
    take_pose(head.eye, b.view_eye);
    b.mfd_view_side = head.mfd_view_side;
    b.AZIM = head.azim;
    b.ELEV = head.elev;
    b.zoom = head.zoom;
    b.subject = head.subject;
    b.internal = head.internal;
    b.fade_level = head.fade_level;
    b.spare = head.spare;
    r.i32();  // the aircraft count is rebuilt from the aircraft list
    for (view_entity_rec& e : b.view_entities) {
        const vo_image_aircraft a = r.get<vo_image_aircraft>();
        // Each record is reset before it is filled, so its pointers stay null until
        // vo_lists_build(true) rebuilds them from the slots.
        e = view_entity_rec{};
        e.slot = a.slot;
        e.hit = a.hit;
        e.trail = take_trail(a.trail);
        e.chaff = a.chaff;
        e.flare = a.flare;
        for (int k = 0; k < vo_store_max; ++k) {
            e.stores[k].model = a.stores[k].model;
            e.stores[k].count = a.stores[k].count;
            take_pose(a.stores[k].pose, e.stores[k]);
        }
    }
    r.i32();  // the ground-site count comes again from the surface-entity list
    for (ground_site_rec& g : b.ground_sites) {
        const vo_image_ground_site s = r.get<vo_image_ground_site>();
        g = ground_site_rec{};
        g.slot = s.slot;
        g.hit = s.hit;
    }
    // Unlike the other counts, the weapon count is kept and read with its limit vo_weapon_max;
    // vo_section_read has already rejected any value outside 0 to vo_weapon_max.
    b.weapon_view_count = r.count(vo_weapon_max, "weapons");
    for (weapon_view_rec& w : b.weapons) {
        const vo_image_weapon s = r.get<vo_image_weapon>();
        w = weapon_view_rec{};
        w.slot = s.slot;
        w.shooter = s.shooter;
        w.ended = s.ended;
        w.near_ground = s.near_ground;
        w.trail = take_trail(s.trail);
    }
    r.i32();  // the gun rounds are copied again every frame
    for (gun_burst_rec& g : b.gun_bursts) {
        g = gun_burst_rec{};
        g.round_count = r.get<vo_image_gun_burst>().round_count;
    }
    // The count stays 0 until the next frame copies the rounds in again.
    b.gun_burst_count = 0;
    const vo_image_tail tail = r.get<vo_image_tail>();
    b.second_display_page = tail.second_display_page;
    b.render_size = tail.render_size;
    b.screenshot_request = tail.screenshot_request;
    // Passing over the unused bytes puts the reader at the model-used table, the last part of the
    // image.
    r.skip(sizeof vo_view_image::unused);
    r.bytes(model_used, sizeof model_used);
}

// The range is half-open: in_table(12, 12) is false, and a negative value always fails.
bool in_table(int32_t v, int32_t count) { return v >= 0 && v < count; }

// A saved game is a file like any other: a view, subject, step or count
// beyond its table is a broken save, the module's restore error.
bool restored_sound(const view_block_rec& b, const view_steps_rec& s) {
    // A trail is either empty or holds 3 to vo_trail_point_max points; a count of 1 or 2 is
    // rejected.
    auto trail_ok = [](const trail_rec& t) { return t.count == 0 || (t.count >= 3 && t.count <= vo_trail_point_max); };
    // A view is accepted up to view_recon or exactly view_reselect, the value that view_again
    // leaves behind. The page may go up to mono_page_damage and the render size up to 3.
    bool ok = (b.view_byte <= view_recon || b.view_byte == view_reselect) && entity_slot_or_none(b.subject) &&
              b.second_display_page <= mono_page_damage && b.render_size <= 3;
    for (const view_entity_rec& e : b.view_entities) ok = ok && trail_ok(e.trail);
    for (const weapon_view_rec& w : b.weapons) ok = ok && trail_ok(w.trail);
    // The azimuth tables hold 12 entries, the elevation tables 13 and the zoom tables 10; an
    // el_index of 13 fails.
    ok = ok && in_table(s.az_index, 12) && in_table(s.el_index, 13) && in_table(s.weapon_view_az, 12) &&
         in_table(s.weapon_view_el, 13) && in_table(s.chase_view_az, 12) && in_table(s.chase_view_el, 13) &&
         in_table(s.zoom_index, 10);
    for (int32_t z : s.view_zoom_index) ok = ok && in_table(z, 10);
    // A NaN or infinite zoom value or rate fails isfinite, and a zoom value of zero or below is
    // rejected as well.
    ok = ok && std::isfinite(s.zoom_value) && s.zoom_value > 0.0f && std::isfinite(s.zoom_rate);
    return ok;
}

// Read whole into scratch copies first: a short or broken section changes
// nothing, and a check only reads.
bool vo_section_read() {
    // A missing section returns false before anything is read, so the live state stays as it was.
    save_reader r("VO", "VISUAL_OUTPUT_SAVE");
    if (!r.found()) return false;
    static uint8_t image[vo_view_block_size];
    view_steps_rec steps{};
    if (!r.block(image, vo_view_block_size) || !r.block(&steps, vo_view_steps_size)) return false;
    int32_t weapons = 0;
    // The weapon count is read straight from its offset in the raw image before any parsing; an
    // out-of-range value ends the read through too_many.
    std::memcpy(&weapons, image + offsetof(vo_view_image, weapon_count), sizeof weapons);
    if (weapons < 0 || weapons > vo_weapon_max) return r.too_many("weapons", weapons, vo_weapon_max);
    // The fields the image does not hold keep what the load gave them.
    static view_block_rec block;
    static uint8_t model_used[sizeof model_used_table];
    block = view_block;
    read_view_block(image, block, model_used);
    // Validation runs only on the scratch block and steps, so a failure leaves view_block,
    // view_steps and model_used_table unchanged.
    if (!restored_sound(block, steps)) return r.corrupt();
    // A check stops here, having written only the scratch copies.
    if (r.checking()) return true;
    view_block = block;
    // These two flags are reduced to 0 or 1, whatever nonzero value the save held.
    view_block.mfd_view_side = view_block.mfd_view_side != 0;
    view_block.internal = view_block.internal != 0;
    std::memcpy(model_used_table, model_used, sizeof model_used);
    view_steps = steps;
    return true;
}

}  // namespace

// Starts from a cleared block and clear steps, then fills them in order: clock, mission header,
// view reset, camera 0, lists, ownship pointers, display page and render size, and finally the
// second display.
void vo_load() {
    view_block_rec& b = view_block;
    // Clears everything but the model-used table, which the other loads fill.
    b = view_block_rec{};
    view_steps = view_steps_rec{};
    // The time of day is cut to whole seconds.
    b.clock_seconds = static_cast<int32_t>(entity_table.time_of_day);
    read_mission_header();
    vo_views_reset();
    vo_place_camera(0, &b.view_eye);
    b.fade_level = 0;
    // The lists are built with false here, while vo_restore builds them with true after a read.
    vo_lists_build(false);
    fill_ownship_view_ptrs();
    b.second_display_page = mono_page_debug;
    // Masking with 3 keeps the render size in 0 to 3, the range that restored_sound accepts.
    b.render_size = static_cast<uint8_t>(game_state.render_size & 3);
    b.screenshot_request = 0;
    reset_second_display();
    view_steps.debug_view_flag = 0;
    mono_init();
}

// Writes the image and then the raw steps record, the same order vo_section_read reads them back
// in.
void vo_save() {
    static vo_view_image image;
    write_view_block(image);
    std::FILE* f = save_section_begin("VO", "VISUAL_OUTPUT_SAVE");
    save_section_block(f, &image, vo_view_block_size);
    save_section_block(f, &view_steps, vo_view_steps_size);
    save_section_end(f);
}

bool vo_check() { return vo_section_read(); }

void vo_restore() {
    // A missing or failed section leaves the game's current view state untouched.
    if (!vo_section_read()) return;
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
        // The view, look, zoom, subject and follow codes all go to vo_view_message.
        case msg_vo_follow_new_weapon: vo_view_message(code); break;
        case msg_vo_view_again:
            // Re-select the current view as a first selection of it.
            if (b.view_byte <= view_recon) {
                // The posted code is msg_vo_view_cockpit plus the view number, so view 0 posts the
                // cockpit code. view_byte is view_reselect until that message is handled, and a
                // second view_again before then does nothing, since view_reselect lies beyond
                // view_recon.
                post_self(msg_vo_view_cockpit + uint32_t{b.view_byte}, msg_this_frame);
                b.view_byte = view_reselect;
            }
            break;
        case msg_vo_weapon_launched: {
            // Payload word 0 is the weapon slot and word 1 the shooter. A shooter of 0 also posts
            // follow-new-weapon this frame.
            const int32_t shooter = payload_int(payload, 1);
            vo_weapon_launched(payload_int(payload, 0), shooter);
            if (shooter == 0) post_self(msg_vo_follow_new_weapon, msg_this_frame);
            break;
        }
        case msg_vo_weapon_ended: {
            const int32_t slot = payload_int(payload, 0);
            const int32_t hit = payload_int(payload, 1);
            // If vo_weapon_ended returns false, nothing is posted. Otherwise the removal is posted
            // for the next frame, and AO gets ownship_hit for a missile with hit 0, or impact with
            // the entity's model for any other case.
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
            // A slot with no view entity is ignored. Setting a flag posts its own clear for the
            // next frame, so flares and chaff show for one frame.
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
            // Page changes are ignored while the ejection state is set.
            if (os_public.head.eject_state != eject_none) break;
            // Stepping forward wraps from the damage page to the debug page and posts mono_show so
            // the debug page is blanked and shown again.
            if (b.second_display_page >= mono_page_damage) {
                b.second_display_page = mono_page_debug;
                post_self(msg_vo_mono_show, msg_this_frame);
            } else {
                ++b.second_display_page;
            }
            break;
        case msg_vo_mono_page_previous:
            if (os_public.head.eject_state != eject_none) break;
            // Stepping back from the debug page, or from an out-of-range page, goes to the damage
            // page. Stepping down onto the debug page posts mono_show.
            if (b.second_display_page == mono_page_debug || b.second_display_page > mono_page_damage) {
                b.second_display_page = mono_page_damage;
            } else if (--b.second_display_page == mono_page_debug) {
                post_self(msg_vo_mono_show, msg_this_frame);
            }
            break;
        case msg_vo_debug_view: view_steps.debug_view_flag = !view_steps.debug_view_flag; break;
        case msg_vo_trail_on:
        case msg_vo_trail_off: {
            const int32_t i = find_view_entity(payload_int(payload, 0));
            // i > 0 excludes both a missing slot (-1) and index 0. Index 0 is switched only by the
            // ownship trail codes below.
            if (i > 0) vo_trail_switch(i, code == msg_vo_trail_on);
            break;
        }
        case msg_vo_ownship_trail_on:
        case msg_vo_ownship_trail_off:
            if (b.view_entity_count > 0) vo_trail_switch(0, code == msg_vo_ownship_trail_on);
            break;
        case msg_vo_render_size_up:
            // Cycles 0, 1, 2, 3 and back to 0; any value above 3 also goes to 0.
            b.render_size = static_cast<uint8_t>(b.render_size >= 3 ? 0 : b.render_size + 1);
            break;
        case msg_vo_render_size_down:
            // Steps down 3, 2, 1, 0, then wraps to 3; any value above 3 also goes to 3.
            b.render_size = static_cast<uint8_t>(b.render_size == 0 || b.render_size > 3 ? 3 : b.render_size - 1);
            break;
        case msg_vo_screenshot:
            // The request lasts one frame: its clear is posted for the next frame.
            b.screenshot_request = 1;
            post_self(msg_vo_screenshot_clear, msg_next_frame);
            break;
        case msg_vo_screenshot_clear: b.screenshot_request = 0; break;
        case msg_vo_aircraft_hit:
        case msg_vo_aircraft_hit_clear: {
            const int32_t i = find_view_entity(payload_int(payload, 0));
            if (i < 0) break;
            // The hit flag is set by the hit code and cleared by its clear code, which the hit
            // posts for the next frame.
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
    // During an ejection the eye is fixed at the ejection point and attitude, whatever the view.
    if (head.eject_state != eject_none) {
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
        // Only the tracked views refresh AZIM and ELEV, converting the step angles from radians to
        // degrees.
        b.AZIM = view_steps.az_rad * rad_to_deg;
        b.ELEV = view_steps.el_rad * rad_to_deg;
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
    // The count is clamped to 0 to vo_aircraft_max, so -1 gives 0 and the loop stays inside both
    // arrays.
    in.entity_count = count < 0 ? 0 : (count > vo_aircraft_max ? vo_aircraft_max : count);
    for (int32_t i = 0; i < in.entity_count; ++i) in.entities[i] = b.view_entities[i].slot;
}
