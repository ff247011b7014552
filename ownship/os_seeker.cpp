// The seekers of the AGM_65 and the GBU_10: the store kind that owns the seeker,
// its look angles within the gimbal, its lock on a ground target, the in-range
// cue and target box of the weapon video, and the camera that follows a released
// weapon to its target.
#include "ownship/os_seeker.h"

#include <cmath>

#include "ownship/os_forces.h"
#include "ownship/os_radar.h"
#include "ownship/os_world.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/sim_math.h"
#include "sim/simutil.h"

namespace {

// The size of a model as the seeker sees it.
float model_size(int32_t slot) {
    // Returns the length when it is at least both the width and the height, the height when it
    // exceeds the length and the length is at least the width, and otherwise the width. The range
    // limit and the target box are both scaled from this value.
    const vm_rec& m = vm_of_model(entity_table.entity_model[slot]);
    if (m.length >= m.width && m.length >= m.height) return m.length;
    if (m.length >= m.width) return m.height;
    return m.width;
}

// Gives the straight-line distance from the ownship to the entity. North and east are differenced
// in double precision, and down is widened to double before squaring.
float distance_to(int32_t slot) {
    const os_work_block& w = os_work;
    const entity_position_rec& p = entity_table.entity_position[slot];
    const double dn = p.north - w.pos_north, de = p.east - w.pos_east;
    const double dd = static_cast<double>(p.down - w.pos_down);
    return static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd));
}

// Copies the entity's position into the seeker aim point. os_seeker_limits and os_seeker_track
// read this point later.
void aim_at(int32_t slot) {
    os_work_block& w = os_work;
    const entity_position_rec& p = entity_table.entity_position[slot];
    w.seeker_aim_north = p.north;
    w.seeker_aim_east = p.east;
    w.seeker_aim_down = p.down;
}

// The seeker takes the radar's target of interest, or gives it up.
void lock_on_toi(uint8_t kind) {
    // os_seeker_limits also writes the look angles toward the aim point. On success the seeker
    // already looks at the target; on failure os_seeker_boresight overwrites those angles.
    os_work_block& w = os_work;
    aim_at(w.toi_entity);
    if (os_seeker_limits(kind, w.seeker_aim_north, w.seeker_aim_east, w.seeker_aim_down) == 1 ||
        !os_seeker_range(w.toi_entity)) {
        w.seeker_target = -1;
        os_seeker_boresight(kind);
        os_public.video.seeker_locked = 0;
    } else {
        // Restarts the range test, so os_launch_envelope waits a full second after this lock
        // before it shows the in-range cue.
        w.seeker_target = w.toi_entity;
        os_public.video.seeker_locked = 1;
        w.range_tested = 0;
        w.range_check_time = -1.0f;
    }
}

void lock_test(uint8_t kind) {
    const os_work_block& w = os_work;
    // The lock is tried only when the target slot is valid, the radar is in its ground state and
    // no lock is held. An existing lock is therefore dropped to boresight.
    if (!entity_slot_valid(w.toi_entity) || w.radar_state != radar_ground || os_public.video.seeker_locked)
        os_seeker_boresight(kind);
    else lock_on_toi(kind);
}

// Clamping keeps every loop over the missile table within 0..missile_max, even when the count is
// negative or too large.
int32_t missile_count() { return clamp(missile_table.count, 0, missile_max); }

int32_t missile_model(int32_t i) {
    const int32_t slot = missile_table.missiles[i].slot;
    // Returns -1 for an invalid slot, so an empty slot never matches a seeker model, including
    // model 0.
    return entity_slot_valid(slot) ? entity_table.entity_model[slot] : -1;
}

}  // namespace

void os_seeker_reset() {
    os_work_block& w = os_work;
    weapon_video_rec& v = os_public.video;
    // Clears the video record, then sets the aircraft view back on. The aim point goes to the
    // origin, which os_seeker_limits treats as no aim point.
    v = weapon_video_rec{};
    v.aircraft_view = 1;
    w.range_tested = 0;
    w.range_check_time = -1.0f;
    w.seeker_target = -1;
    w.seeker_aim_north = w.seeker_aim_east = 0.0;
    w.seeker_aim_down = 0.0f;
}

void os_seeker_set_azimuth(float deg) {
    os_work_block& w = os_work;
    w.seeker_azimuth_deg = deg;
    // The cosine and sine are cached because os_seeker_track and os_seeker_limits use them
    // directly. Only os_launch_envelope and the slew read the degrees.
    w.seeker_azimuth_cos = std::cos(deg * deg_to_rad_6d);
    w.seeker_azimuth_sin = std::sin(deg * deg_to_rad_6d);
}

void os_seeker_set_elevation(float deg) {
    os_work_block& w = os_work;
    w.seeker_elevation_deg = deg;
    w.seeker_elevation_cos = std::cos(deg * deg_to_rad_6d);
    w.seeker_elevation_sin = std::sin(deg * deg_to_rad_6d);
}

void os_seeker_boresight(uint8_t kind) {
    os_work_block& w = os_work;
    w.seeker_target = -1;
    w.range_tested = 0;
    w.range_check_time = -1.0f;
    os_seeker_set_azimuth(0.0f);
    w.seeker_aim_north = w.seeker_aim_east = 0.0;
    w.seeker_aim_down = 0.0f;
    os_public.video.seeker_locked = 0;
    // The look line starts a little above the shown angle until a slew moves it.
    if (kind == AGM_65) {
        os_seeker_set_elevation(-12.0f);
        // The shown angle is what the cue centres on. For AGM_65 the cue y is (-17 + 17) / 40 = 0,
        // while the look vector still uses -12 degrees. The first slew recomputes the cosine and
        // sine from the shown angle.
        w.seeker_elevation_deg = -17.0f;
    } else if (kind == GBU_10) {
        os_seeker_set_elevation(-10.0f);
        w.seeker_elevation_deg = -15.0f;
    } else {
        // Kinds without a seeker look straight along the nose.
        os_seeker_set_elevation(0.0f);
    }
}

void os_apply_store_kind(uint8_t kind) {
    os_work_block& w = os_work;
    hud_symbol_rec& h = os_public.hud;
    // The weapon count is read only for kinds other than NONE that lie below store_kind_count, so
    // the index stays within store_count.
    h.weapon_count = (kind != NONE && kind < store_kind_count) ? w.store_count[kind] : 0;
    uint8_t label = kind, mode = NAV;
    // The default case never sets the model, so an unknown kind keeps the current seeker model
    // while its label and mode are cleared.
    int32_t model = w.seeker_model;
    switch (kind) {
        case NONE:
            mode = NAV;
            model = 0;
            break;
        case AIM_9:
            mode = SRM;
            model = 0;
            break;
        case AIM_120:
            mode = MRM;
            model = 0;
            break;
        case AGM_65:
            mode = EO;
            model = model_agm65;
            break;
        case AGM_88:
            mode = ARM;
            model = model_agm88;
            break;
        case GBU_10:
            mode = EO;
            model = model_gbu10;
            break;
        case MK_82:
        case MK_84:
        case MK_20:
        case CBU_72:
        case B_61:
            mode = CCIP;
            model = model_mk82;
            break;
        case M61A1:
            // Weapon group 1 gives EEGS; any other group gives STRF.
            mode = w.weapon_group == 1 ? EEGS : STRF;
            model = model_gun;
            break;
        default:
            label = 0;
            mode = NAV;
            h.weapon_count = 0;
            break;
    }
    h.weapon_label = label;
    h.master_mode = mode;
    // While a released weapon is followed, the HUD takes the new selection but the seeker keeps
    // the kind and model it is tracking.
    if (w.weapon_in_flight) return;
    w.seeker_weapon = kind;
    w.seeker_model = model;
    if (kind == AGM_65 || kind == GBU_10) lock_test(kind);
}

// Returns 0 when the aim point lies inside the gimbal of kind. Returns 1 when there is no aim
// point, when the aim point is the aircraft, when the kind has no seeker, or when a limit is
// crossed.
int os_seeker_limits(uint8_t kind, double north, double east, float down) {
    os_work_block& w = os_work;
    // All three coordinates within 0.5 of zero is the empty aim point that boresight and reset
    // leave behind.
    if (std::fabs(north) <= 0.5 && std::fabs(east) <= 0.5 && std::fabs(down) <= 0.5f) return 1;
    const float dn = static_cast<float>(north - w.pos_north);
    const float de = static_cast<float>(east - w.pos_east);
    const float dd = down - w.pos_down;
    float m[9];
    os_body_axes(m);
    // The rows of the body matrix turn the world offset into body axes. z is positive below, since
    // elevation is taken from -z/r.
    const float x = m[0] * dn + m[1] * de + m[2] * dd;
    const float y = m[3] * dn + m[4] * de + m[5] * dd;
    const float z = m[6] * dn + m[7] * de + m[8] * dd;
    const float r = std::sqrt(x * x + y * y + z * z);
    if (r <= 0.0f) return 1;  // the aim point is the aircraft itself
    const float t = std::sqrt(x * x + y * y);
    // Straight along the body's down axis the azimuth is undefined: take the nose.
    const float cos_az = t > 0.0f ? x / t : 1.0f;
    const float sin_az = t > 0.0f ? y / t : 0.0f;
    w.seeker_azimuth_cos = cos_az;
    w.seeker_azimuth_sin = sin_az;
    // asin keeps azimuth degrees within -90..90. Points behind the aircraft are rejected by the
    // cosine test below, not by this angle.
    w.seeker_azimuth_deg = std::asin(clamp(sin_az, -1.0f, 1.0f)) * rad_to_deg;
    w.seeker_elevation_cos = t / r;
    w.seeker_elevation_sin = -z / r;
    w.seeker_elevation_deg = std::asin(clamp(-z / r, -1.0f, 1.0f)) * rad_to_deg;
    float cos_limit, el_max, el_min, az_limit;
    if (kind == AGM_65) {
        // Each cos_limit is the cosine of its az_limit, so the test at cos_az needs no
        // trigonometric call.
        cos_limit = 0.766044f;
        el_max = 23.0f;
        el_min = -57.0f;
        az_limit = 40.0f;
    } else if (kind == GBU_10) {
        cos_limit = 0.939693f;
        el_max = 5.0f;
        el_min = -35.0f;
        az_limit = 20.0f;
    } else {
        return 1;
    }
    // The cosine test covers both sides at once and also rejects anything behind the aircraft,
    // where the cosine is negative. For AGM_65, a target 30 degrees off gives 0.866 and passes; at
    // 50 degrees it gives 0.643 and fails.
    if (cos_az >= cos_limit) {
        if (w.seeker_elevation_deg > el_max) {
            // The look line rests on the elevation edge, and the 1 makes callers drop the lock.
            os_seeker_set_elevation(el_max);
            return 1;
        }
        if (w.seeker_elevation_deg < el_min) {
            os_seeker_set_elevation(el_min);
            return 1;
        }
        return 0;
    }
    // Elevation keeps the value computed toward the aim point, and azimuth is pinned to the limit
    // on the target's side.
    os_seeker_set_azimuth(y < 0.0f ? -az_limit : az_limit);
    return 1;
}

bool os_seeker_range(int32_t target) {
    if (!entity_slot_valid(target)) return false;
    // Maximum range grows with the model's size. A size of 10 allows about 15152, and a size of
    // 200 reaches the 151900 cap. Anything closer than 10 fails.
    const float limit = std::fmin(model_size(target) / 0.00066f, 151900.0f);
    const float d = distance_to(target);
    return d >= 10.0f && d <= limit;
}

float os_seeker_intercept_time() {
    const os_work_block& w = os_work;
    // Returns -1 when there is no seeker target or bomb_glide reports no release window;
    // os_launch_envelope reads -1 as out of range.
    if (!entity_slot_valid(w.seeker_target)) return -1.0f;
    const entity_position_rec& p = entity_table.entity_position[w.seeker_target];
    const glide_window g =
        bomb_glide(p.north - w.pos_north, p.east - w.pos_east, double(p.down) - w.pos_down, w.vel_north, w.vel_east);
    return g.in_range ? g.fall_time : -1.0f;
}

// Returns the slot of the released weapon being followed, or 0. A followed weapon must keep the
// same slot, target, shooter 0 and seeker model; once no entry matches, the flight ends.
int32_t os_seeker_follow_weapon() {
    os_work_block& w = os_work;
    const int32_t n = missile_count();
    if (w.weapon_in_flight) {
        for (int32_t i = 0; i < n; ++i) {
            const missile_table_entry& m = missile_table.missiles[i];
            if (m.slot == w.weapon_entity && m.target == w.weapon_target && m.shooter == 0 &&
                missile_model(i) == w.seeker_model)
                return m.slot;
        }
        w.weapon_in_flight = 0;
        w.weapon_target = -1;
        w.seeker_target = -1;
        w.seeker_weapon = 0;
        // Setting a rearm time 3 seconds ahead lets os_seeker_envelopes pick up another weapon or
        // re-arm the seeker after that delay.
        w.rearm_time = os_world_mission_time() + 3.0f;
        w.range_tested = 0;
        w.range_check_time = -1.0f;
        os_seeker_reset();
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        const missile_table_entry& m = missile_table.missiles[i];
        // The first ownship missile of the seeker's model in table order is taken, whatever its
        // target.
        if (m.shooter == 0 && missile_model(i) == w.seeker_model) {
            w.weapon_in_flight = 1;
            w.weapon_entity = m.slot;
            w.weapon_target = m.target;
            os_public.video.seeker_locked = 0;
            w.range_tested = 0;
            w.range_check_time = -1.0f;
            return m.slot;
        }
    }
    return 0;
}

void os_seeker_track(int32_t weapon) {
    os_work_block& w = os_work;
    weapon_video_rec& v = os_public.video;
    v.look_roll = 0.0f;
    if (weapon == 0 || !entity_slot_valid(weapon)) {
        float m[9];
        os_body_axes(m);
        // Without a weapon, the camera sits 25 units out along the first body row from the
        // ownship.
        v.camera_north = w.pos_north + 25.0 * m[0];
        v.camera_east = w.pos_east + 25.0 * m[1];
        v.camera_down = w.pos_down + 25.0f * m[2];
        // The gimbal is tested each frame as the aircraft moves. os_seeker_limits also turns the
        // look angles back toward the aim point, so a held lock stays on the target.
        if (v.seeker_locked &&
            os_seeker_limits(w.seeker_weapon, w.seeker_aim_north, w.seeker_aim_east, w.seeker_aim_down) == 1) {
            v.seeker_locked = 0;
            w.seeker_target = -1;
        }
        const float ce = static_cast<float>(w.seeker_elevation_cos), se = static_cast<float>(w.seeker_elevation_sin);
        const float ca = static_cast<float>(w.seeker_azimuth_cos), sa = static_cast<float>(w.seeker_azimuth_sin);
        const float b[3] = {ce * ca, ce * sa, -se};
        float world[3];
        // The transpose of the body matrix turns the seeker's body-axis look vector into world
        // axes for the video's azimuth and elevation, in radians.
        for (int i = 0; i < 3; ++i) world[i] = m[i] * b[0] + m[3 + i] * b[1] + m[6 + i] * b[2];
        const float s = clamp(-world[2], -1.0f, 1.0f);
        v.look_elevation = std::asin(s);
        // When the look is near vertical, azimuth keeps its last value because atan2 would be
        // meaningless there.
        if (std::sqrt(1.0f - s * s) > 0.000001f) v.look_azimuth = std::atan2(world[1], world[0]);
        return;
    }
    const entity_position_rec& p = entity_table.entity_position[weapon];
    const float* vel = entity_table.entity_velocity[weapon];
    // The camera leads the weapon by one frame plus 0.05 s. With a 0.02 s frame and 300 north, it
    // sits 21 north of the weapon.
    const float lead = w.frame_dt + 0.05f;
    v.camera_north = p.north + static_cast<double>(vel[0] * lead);
    v.camera_east = p.east + static_cast<double>(vel[1] * lead);
    v.camera_down = p.down + vel[2] * lead;
    const float lowest = -(os_world_terrain_height(v.camera_north, v.camera_east) + 1.0f);
    // Down is positive, so terrain height h limits the camera to -(h + 1), which keeps it at least
    // 1 above the ground.
    if (v.camera_down > lowest) v.camera_down = lowest;
    if (entity_slot_valid(w.weapon_target)) {
        const entity_position_rec& t = entity_table.entity_position[w.weapon_target];
        const float dn = static_cast<float>(t.north - v.camera_north);
        const float de = static_cast<float>(t.east - v.camera_east);
        const float dd = t.down - v.camera_down;
        const float r = std::sqrt(dn * dn + de * de + dd * dd);
        v.look_azimuth = (std::fabs(dn) < 1.0f && std::fabs(de) < 1.0f) ? 0.0f : std::atan2(de, dn);
        v.look_elevation = r < 1.0f ? 0.0f : -std::asin(clamp(dd / r, -1.0f, 1.0f));
    } else {
        // Without a valid target, the weapon's own attitude entries 0 and 1 become the look
        // angles.
        v.look_azimuth = entity_table.entity_attitude[weapon][0];
        v.look_elevation = entity_table.entity_attitude[weapon][1];
    }
}

void os_launch_envelope() {
    os_work_block& w = os_work;
    weapon_video_rec& v = os_public.video;
    // The video weapon is 1 for AGM_65, 2 for GBU_10 and 0 otherwise.
    v.video_weapon = w.seeker_weapon == AGM_65 ? 1 : (w.seeker_weapon == GBU_10 ? 2 : 0);
    auto box_off = [&]() {
        v.target_box_on = 0;
        v.target_box_x = v.target_box_y = v.target_box_w = v.target_box_h = 0.0f;
    };
    if (w.weapon_in_flight) {
        v.aircraft_view = 0;
        v.in_range = 0;
        box_off();
    } else if (!entity_slot_valid(w.seeker_target)) {
        v.aircraft_view = 1;
        v.in_range = 0;
        box_off();
    } else {
        v.aircraft_view = 1;
        const float now = os_world_mission_time();
        // The first call after a lock only starts the one-second timer, so in_range stays 0 until
        // the next test.
        if (w.range_check_time < 0.0f) {
            w.range_check_time = now + 1.0f;
            w.range_tested = 0;
        } else if (now > w.range_check_time) {
            w.range_check_time = now + 1.0f;
            w.range_tested = 1;
            if (w.seeker_weapon == AGM_65) {
                double n = 0.0, e = 0.0;
                float d = 0.0f, flyout = 0.0f;
                float intercept = -1.0f;
                module_query.msl_launch_geometry(w.seeker_target, msl_type_agm65, n, e, d, flyout, intercept);
                w.intercept_time = intercept;
            } else if (w.seeker_weapon != GBU_10) {
                w.range_tested = 0;
            }
        }
        if (w.seeker_weapon == GBU_10) {
            // The glide is a closed form, asked every frame: the bomb asks it
            // again at its release, and the cue must not show a second that
            // has gone by.
            w.range_tested = 1;
            w.intercept_time = os_seeker_intercept_time();
        }
        // An intercept time of -1 means no solution, so in_range needs both a completed test and a
        // non-negative time.
        v.in_range = (w.range_tested && w.intercept_time >= 0.0f) ? 1 : 0;
        v.target_box_on = 1;
        v.target_box_x = v.target_box_y = 0.0f;
        const float size = model_size(w.seeker_target) * 1.1f;
        const float dist = distance_to(w.seeker_target);
        const float field = v.wide_field ? 1.5f : 0.75f;
        // The half size is the target's angular radius in degrees over the field scale. A size of
        // 10 at distance 1000 gives 5.5 / 1000 × 57.3 ≈ 0.315 degrees, or 0.42 in the narrow
        // field; the result is then clamped to 0.1..0.95.
        const float half = dist > 0.0f ? size * 0.5f / dist * rad_to_deg / field : 0.95f;
        v.target_box_w = v.target_box_h = clamp(half, 0.1f, 0.95f);
    }
    if (w.weapon_in_flight) {
        v.seeker_cue_on = 0;
        v.seeker_cue_x = v.seeker_cue_y = 0.0f;
    } else if (w.seeker_weapon == AGM_65) {
        v.seeker_cue_on = 1;
        v.seeker_cue_x = clamp(w.seeker_azimuth_deg / 40.0f, -1.0f, 1.0f);
        // The offset centres boresight, and the gimbal's -57..23 maps to exactly -1..1. The GBU_10
        // branch does the same with -35..5 over 20.
        v.seeker_cue_y = clamp((w.seeker_elevation_deg + 17.0f) / 40.0f, -1.0f, 1.0f);
    } else if (w.seeker_weapon == GBU_10) {
        v.seeker_cue_on = 1;
        v.seeker_cue_x = clamp(w.seeker_azimuth_deg / 20.0f, -1.0f, 1.0f);
        v.seeker_cue_y = clamp((w.seeker_elevation_deg + 15.0f) / 20.0f, -1.0f, 1.0f);
    } else {
        v.seeker_cue_on = 0;
        v.seeker_cue_x = v.seeker_cue_y = 0.0f;
    }
}

void os_seeker_envelopes() {
    os_work_block& w = os_work;
    const float now = os_world_mission_time();
    const uint8_t master = os_public.hud.master_mode;
    // The seeker runs when an AGM_65 or GBU_10 is selected, when a weapon is in flight, or in EO
    // mode with no rearm pending.
    const bool active = w.seeker_weapon == AGM_65 || w.seeker_weapon == GBU_10 ||
                        (master == EO && w.rearm_time < 0.0f) || w.weapon_in_flight;
    if (active) {
        if (video_page_shown() || master == EO) {
            const int32_t weapon = os_seeker_follow_weapon();
            if (!w.weapon_in_flight && !os_public.video.seeker_locked && w.soi_select == 1 &&
                (w.seeker_weapon == AGM_65 || w.seeker_weapon == GBU_10)) {
                const bool gbu = w.seeker_weapon == GBU_10;
                // The gain equals the cue's scale, so a cursor step of s moves the cue by s.
                const float gain = gbu ? 20.0f : 40.0f;
                const float az_limit = gbu ? 20.0f : 40.0f;
                const float el_min = gbu ? -35.0f : -57.0f, el_max = gbu ? 5.0f : 23.0f;
                os_seeker_set_azimuth(
                    clamp(w.seeker_azimuth_deg + pio_controls.cursor_x_step * gain, -az_limit, az_limit));
                os_seeker_set_elevation(
                    clamp(w.seeker_elevation_deg + pio_controls.cursor_y_step * gain, el_min, el_max));
            }
            os_seeker_track(weapon);
            os_launch_envelope();
        } else if (w.video_refresh_time < now) {
            // Advancing from the old time keeps a steady 4.9 s cadence while the video page is
            // hidden.
            w.video_refresh_time += 4.9f;
            // A clock far behind (after load) restarts rather than running every frame.
            if (w.video_refresh_time < now) w.video_refresh_time = now + 4.9f;
            os_seeker_track(os_seeker_follow_weapon());
            os_launch_envelope();
        }
        return;
    }
    // Reached during or after the 3 s rearm delay. Once that delay expires, the delay is cleared
    // and the seeker is set up once.
    if (w.rearm_time > 0.0f && now > w.rearm_time) {
        w.rearm_time = -1.0f;
        const int32_t n = missile_count();
        for (int32_t i = 0; i < n; ++i) {
            const missile_table_entry& m = missile_table.missiles[i];
            const int32_t model = missile_model(i);
            // Any ownship AGM_65 or GBU_10 still flying is picked up, and the seeker's kind and
            // model are switched to match it.
            if (m.shooter == 0 && (model == model_agm65 || model == model_gbu10)) {
                w.weapon_in_flight = 1;
                w.weapon_entity = m.slot;
                w.weapon_target = m.target;
                w.range_tested = 0;
                w.range_check_time = -1.0f;
                w.seeker_weapon = model == model_agm65 ? AGM_65 : GBU_10;
                w.seeker_model = model;
                return;
            }
        }
        const uint8_t weapon = os_public.stores.current_weapon;
        if (weapon == AGM_65 || weapon == GBU_10) {
            w.seeker_weapon = weapon;
            w.seeker_model = weapon == AGM_65 ? model_agm65 : model_gbu10;
            // With no target of interest, the seeker is armed but keeps its current angles without
            // a lock or boresight.
            if (w.toi_entity != -1) {
                const uint8_t mode = os_public.radar.radar_mode;
                if (w.radar_state == radar_ground && (mode == RDR_FTT || mode == RDR_GMTT) &&
                    !os_public.video.seeker_locked && entity_slot_valid(w.toi_entity))
                    lock_on_toi(weapon);
                else os_seeker_boresight(weapon);
            }
        }
        return;
    }
    // With nothing to show, the video and seeker are reset every frame.
    os_seeker_reset();
}
