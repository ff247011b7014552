// The scorekeeper module: shot events, kill counts, the goal check, and the
// final scoring that writes the debriefing into the pilot scoring file.
#include "sim/skp.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "platform/files.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/modules.h"
#include "sim/simutil.h"
#include "sim/skp_messages.h"
#include "sim/skp_ownship.h"
#include "sim/te.h"

alignas(8) score_block_rec score_block;

namespace {
constexpr const char* section_name = "SCOREKEEPER_SAVE";
constexpr float goal_fraction = 0.48f;
constexpr double capture_range = 15000.0;
constexpr double friendly_base_range_sq = 922944400.0;  // 30380 ft (5 nm), squared
constexpr int32_t error_not_found = 3;

// Appends to a fixed text field; what does not fit is cut.
void text_append(char* text, size_t size, const char* format, ...) {
    size_t used = strnlen(text, size - 1);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, size - used, format, args);
    va_end(args);
}

template <size_t N>
void text_set(char (&text)[N], const char* value) {
    std::snprintf(text, N, "%s", value);
}

// Career and mission totals stop at the largest count instead of wrapping
// (a file or a message may bring any value).
int32_t counted(int32_t total, int64_t amount) {
    int64_t v = int64_t(total) + amount;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

bool other_side(uint8_t own, uint8_t side) { return (own == 1 && side == 2) || (own == 2 && side == 1); }

int32_t read_i32(const uint8_t* p, int offset) {
    int32_t v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

void clear_event(mission_event_rec& e) {
    std::memset(&e, 0, sizeof e);
    e.weapon_slot = e.shooter_slot = e.target_slot = -1;
}

void open_event(const uint8_t* p) {
    if (score_block.event_count < 0 || score_block.event_count >= skp_event_max) return;
    int32_t shooter = read_i32(p, 0), target = read_i32(p, 4), weapon = read_i32(p, 8);
    if (!entity_slot_valid(shooter) || !entity_slot_valid(weapon) || (target != -1 && !entity_slot_valid(target)))
        return;
    const int32_t n = score_block.event_count;
    mission_event_rec& e = score_block.events[n];
    const entity_table_block& t = entity_table;
    e.weapon_slot = weapon;
    e.shooter_slot = shooter;
    e.target_slot = target;
    e.launch_time = t.mission_time;
    e.weapon_model = t.entity_model[weapon];
    e.shooter_side = t.entity_side[shooter];
    e.shooter_model = t.entity_model[shooter];
    const float* v = t.entity_velocity[shooter];
    float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float altitude = -t.entity_position[shooter].down;
    float mach = 0, density = 0, pressure = 0;
    std_atmosphere(speed, altitude, &mach, &density, &pressure);
    e.shooter_mach = mach;
    e.shooter_altitude = altitude;
    if (target == -1) {
        e.target_side = 0;
        e.target_model = 0;
        e.range = 0;
        e.aspect = 0;
    } else {
        e.target_side = t.entity_side[target];
        e.target_model = t.entity_model[target];
        const entity_position_rec& a = t.entity_position[shooter];
        const entity_position_rec& b = t.entity_position[target];
        double dn = b.north - a.north, de = b.east - a.east, dd = double(b.down) - double(a.down);
        e.range = static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd));
        const float* tv = t.entity_velocity[target];
        double d_len = std::sqrt(dn * dn + de * de);
        double v_len = std::sqrt(double(tv[0]) * tv[0] + double(tv[1]) * tv[1]);
        if (d_len <= 1.0 || v_len <= 1.0) {
            e.aspect = 0;
        } else {
            double c = (tv[0] * dn + tv[1] * de) / (v_len * d_len);
            c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
            e.aspect = static_cast<float>(std::fabs(std::acos(c)));
        }
    }
    e.time_of_flight = 0;
    e.result_code = 0;
    e.damage = 0;
    e.miss = 0;
    score_block.done[n] = 0;
    score_block.event_count = n + 1;
}

void close_event(const uint8_t* p) {
    skp_result_msg m;
    std::memcpy(&m, p, sizeof m);
    int32_t found = -1;
    for (int32_t i = score_block.event_count - 1; i >= 0; --i)
        if (score_block.events[i].weapon_slot == m.weapon_slot) {
            found = i;
            break;
        }
    const bool open = found >= 0 && !score_block.done[found];
    mission_event_rec& e = open ? score_block.events[found] : score_block.spare;
    e.time_of_flight = m.time_of_flight;
    e.result_code = m.result_code;
    e.damage = m.damage;
    auto scattered = [&] {
        return m.miss_distance + sim_random(&entity_table.random_seed) * 10.0f + (1.0f - m.damage) * 15.0f;
    };
    if (!m.hit) e.miss = m.result_code != skp_result_lost_target ? scattered() : skp_miss_lost_target;
    else e.miss = e.weapon_model == model_gbu10 ? scattered() : m.miss_distance;
    if (e.shooter_slot == 0) {
        mission_result_rec& r = score_block.result;
        if (!m.hit) ++(m.damage > 0 ? r.shots_a : r.shots_b);
        else ++(m.damage > 0 ? r.shots_c : r.shots_d);
    }
    if (m.result_code == skp_result_lost_target) {
        e.target_side = 0;
        e.target_model = 0;
        e.range = 0;
        e.aspect = 0;
        e.target_slot = -1;
    }
    if (found >= 0) score_block.done[found] = 1;
}

int32_t goal_count(int32_t n) { return n < 0 ? 0 : (n > skp_goal_max ? skp_goal_max : n); }

int32_t recorded_events() {
    int32_t n = score_block.event_count;
    return n < 0 ? 0 : (n > skp_event_max ? skp_event_max : n);
}

// Capture after a safe ejection: any surface entity within 15000 ft.
bool near_surface_entity() {
    const entity_position_rec& o = entity_table.entity_position[0];
    int32_t n = surface_entity_list.count;
    n = n < 0 ? 0 : (n > surface_entity_max ? surface_entity_max : n);
    for (int32_t i = 0; i < n; ++i) {
        int32_t s = surface_entity_list.slots[i];
        if (!entity_slot_valid(s)) continue;
        double dn = entity_table.entity_position[s].north - o.north;
        double de = entity_table.entity_position[s].east - o.east;
        if (dn * dn + de * de < capture_range * capture_range) return true;
    }
    return false;
}

bool near_friendly_base() {
    const entity_position_rec& o = entity_table.entity_position[0];
    int32_t n = airbase_table.airbase_count;
    n = n < 0 ? 0 : (n > airbase_max ? airbase_max : n);
    for (int32_t i = 0; i < n; ++i) {
        const air_base_rec& b = airbase_table.bases[i];
        if (b.side != 1) continue;
        double dn = b.north - o.north, de = b.east - o.east;
        if (dn * dn + de * de < friendly_base_range_sq) return true;
    }
    return false;
}

// ---- Promotion ----

struct completed_list {
    int32_t count = 0;
    char names[skp_completed_max][skp_mission_width + 1];
    void add(const char* printed) {
        if (count < skp_completed_max) std::snprintf(names[count++], skp_mission_width + 1, "%s", printed);
    }
    bool has(const char* printed) const {
        for (int32_t i = 0; i < count; ++i)
            if (std::strcmp(names[i], printed) == 0) return true;
        return false;
    }
};

// The rank a mission is flown at: the first word of its third line; -1 none.
int mission_rank(const char* mission) {
    std::FILE* f = dos_fopen(resolve_path(mission), "r");
    if (f == nullptr) skp_file_error("Could not open mission file", mission, error_not_found);
    char line[save_line_limit] = "";
    int lines = 0;
    while (lines < 3 && read_save_line(f, line, save_line_limit, true) == 1) ++lines;
    std::fclose(f);
    if (lines < 3) return -1;
    size_t n = std::strcspn(line, " \t");
    for (int r = 0; r < skp_rank_count; ++r)
        if (std::strlen(skp_ranks[r].name) == n && std::strncmp(line, skp_ranks[r].name, n) == 0) return r;
    return -1;
}

// True when the theater has missions at `rank` and every one of them is completed.
bool rank_complete(int rank, const completed_list& done) {
    char theater[sizeof game_state.theater_name + 1];
    size_t tn = strnlen(game_state.theater_name, sizeof game_state.theater_name);
    std::memcpy(theater, game_state.theater_name, tn);
    theater[tn] = '\0';
    std::FILE* f = dos_fopen(resolve_path(theater), "r");
    if (f == nullptr) skp_file_error("Could not open theater file", theater, error_not_found);
    char line[save_line_limit] = "";
    bool in_list = false, any = false, all = true;
    while (read_save_line(f, line, save_line_limit, true) == 1) {
        if (line[0] == '#') {
            if (in_list) break;
            in_list = true;
            continue;
        }
        if (!in_list) continue;
        if (mission_rank(line) != rank) continue;
        any = true;
        char printed[skp_mission_width + 1];
        skp_print_field(printed, line, skp_mission_width);
        if (!done.has(printed)) all = false;
    }
    std::fclose(f);
    return any && all;
}

template <size_t N>
void game_field(char (&out)[N + 1], const char (&field)[N]) {
    size_t n = strnlen(field, N);
    std::memcpy(out, field, n);
    out[n] = '\0';
}
}  // namespace

// ---- Module operations ----

void skp_load() {
    std::memset(&score_block, 0, sizeof score_block);
    for (auto& e : score_block.events) clear_event(e);
}

void skp_update() {
    const int32_t n = recorded_events();
    for (int32_t i = 0; i < n; ++i)
        if (!score_block.done[i]) score_block.events[i].time_of_flight += entity_table.sim_dt;
}

void skp_handle_message(uint32_t code, const void* payload) {
    static const uint8_t none[100] = {};
    const auto* p = payload ? static_cast<const uint8_t*>(payload) : none;
    mission_result_rec& r = score_block.result;
    switch (code) {
        case msg_skp_shot_opened: open_event(p); break;
        case msg_skp_shot_result: close_event(p); break;
        case msg_skp_gun_count_a: r.gun_a = counted(r.gun_a, read_i32(p, 0)); break;
        case msg_skp_final_scoring: skp_final_scoring(); break;
        case msg_skp_surface_destroyed:
            ++(other_side(entity_table.entity_side[0], p[0]) ? r.enemy_surface : r.friendly_units);
            break;
        case msg_skp_aircraft_destroyed:
            ++(other_side(entity_table.entity_side[0], p[0]) ? r.enemy_aircraft : r.friendly_units);
            break;
        case msg_skp_gun_count_b: r.gun_b = counted(r.gun_b, read_i32(p, 0)); break;
        case msg_skp_goal_check: skp_goal_check(); break;
        default: break;
    }
}

void skp_save() {
    std::FILE* f = save_section_begin("SKP", section_name);
    if (f == nullptr) return;  // the save has failed already
    save_section_block(f, &score_block, sizeof score_block);
    char name[81];
    skp_pilot_file_name(name);
    std::FILE* pilot = dos_fopen(resolve_path(name), "rb");
    errno = 0;
    if (pilot != nullptr) {
        skp_copy_pilot_file(pilot, name, f);
        std::fclose(pilot);
    } else {
        static skp_pilot_header h;
        skp_fresh_header(h);
        skp_write_header(f, h);
    }
    save_section_check(f);
    save_section_end(f);
}

namespace {
// Saves whose career copy was put in place before the flight (te_held_save_number).
uint32_t g_career_placed_for = 0;

// The save's copy of the career `copy` (as the scorekeeper's section holds
// it after its block) written beside the career file `name` and renamed over
// it: 0, or the errno that stopped it (the career file then as it was).
int place_career(const uint8_t* copy, size_t size, const char* name) {
    char temp[81];
    if (!skp_temp_name(name, temp)) return ENAMETOOLONG;
    std::FILE* from = size > 0 ? fmemopen(const_cast<uint8_t*>(copy), size, "r") : nullptr;
    if (from == nullptr) return EIO;
    errno = 0;
    std::FILE* out = dos_fopen(resolve_path(temp), "wb");
    if (out == nullptr) {
        const int err = errno != 0 ? errno : EIO;
        std::fclose(from);
        return err;
    }
    errno = 0;
    bool written = skp_copy_checked(from, out) == 0;
    std::fclose(from);
    written = std::fflush(out) == 0 && std::ferror(out) == 0 && written;
    int err = written ? 0 : (errno != 0 ? errno : EIO);
    if (std::fclose(out) != 0 && written) {
        written = false;
        err = errno != 0 ? errno : EIO;
    }
    if (!written) {
        dos_remove(resolve_path(temp));
        return err;
    }
    return skp_replace_pilot_file(temp, name);
}

// The section: the save made for the career it is restored into, the score
// block, then the career's copy whole to the end of the section. Applied
// unless only checked: the block taken, the copy put in place of the career
// (unless the front end put it there before the flight).
bool skp_section_read() {
    save_reader r("SKP", section_name);
    if (!r.found()) return false;
    // A save restores into the pilot it was made for only: one that another
    // pilot's saved list names (edited or damaged) is refused before its copy
    // of the career replaces the chosen pilot's (the same file in any capitals).
    const char* career = r.career();
    const char* made_for = r.save_pilot();
    if (career != nullptr && (made_for == nullptr || strcasecmp(made_for, career) != 0)) return r.other_pilot();
    static score_block_rec block;
    if (!r.block(&block, sizeof block)) return false;
    if (block.event_count < 0 || block.event_count > skp_event_max) return r.corrupt();
    // The copy is part of the save: a save cut short says so, naming the save.
    const size_t copy_at = r.offset();
    static skp_pilot_header h;
    static skp_entry e;
    if (skp_check_header(r.file(), h) != 0) return r.corrupt();
    for (int32_t i = 0; i < h.entry_count; ++i)
        if (skp_check_entry(r.file(), e) != 0) return r.corrupt();
    if (r.checking()) return true;
    block.result.text[skp_debrief_size - 1] = '\0';
    block.failure_text[skp_failure_size - 1] = '\0';
    score_block = block;
    if (g_career_placed_for == te_held_save_number() && g_career_placed_for != 0) return true;
    char name[81];
    skp_pilot_file_name(name);
    // The pilot's career goes back to its state at the save: the copy is
    // written beside the pilot file and renamed over it, so a broken copy
    // leaves the file as it was.
    if (const int err = place_career(r.data() + copy_at, r.offset() - copy_at, name)) {
        errno = err;
        skp_file_error(err == ENAMETOOLONG ? "Bad temp pilot file name" : "Could not write pilot scoring file", name,
                       error_not_found);
    }
    return true;
}
}  // namespace

void skp_restore() { skp_section_read(); }
bool skp_check() { return skp_section_read(); }

int skp_place_saved_career() {
    const uint8_t* section = nullptr;
    size_t size = 0;
    if (!te_held_section(module_skp, section, size) || size < sizeof(score_block_rec)) return EINVAL;
    char name[81];
    skp_pilot_file_name(name);
    const int err = place_career(section + sizeof(score_block_rec), size - sizeof(score_block_rec), name);
    if (err == 0) g_career_placed_for = te_held_save_number();
    return err;
}

// ---- Goal check ----

void skp_goal_check() {
    skp_ownship_view os;
    skp_ownship_read(os);
    char* goal = te_block.goal_text;
    const size_t goal_size = sizeof te_block.goal_text;
    char* fail = score_block.failure_text;
    const size_t fail_size = sizeof score_block.failure_text;
    const float now = entity_table.mission_time;

    uint8_t met = 1;
    text_set(te_block.goal_text, "THIS MISSION IS STILL INCOMPLETE. ");
    text_set(score_block.failure_text, "YOUR MISSION FAILED. ");

    if (now < os.min_flight_time) {
        met = 0;
        text_append(goal, goal_size, "YOU MUST FLY FOR AT LEAST %1.1f MINUTES ", os.min_flight_time / 60.0f);
        text_append(fail, fail_size, "YOU ONLY FLEW FOR %1.1f MINUTES, AND %1.1f WERE REQUIRED. ", now / 60.0f,
                    os.min_flight_time / 60.0f);
    }

    const int32_t targets = goal_count(os.priority_count);
    int32_t destroyed = 0;
    for (int32_t i = 0; i < targets; ++i) {
        int32_t s = os.priority_targets[i];
        if (entity_slot_valid(s) && entity_table.entity_state[s] != state_in_play) ++destroyed;
    }
    float fraction = targets > 0 ? float(destroyed) / float(targets) : 1.0f;
    if (fraction < goal_fraction) {
        if (!met) text_append(goal, goal_size, "AND ");
        met = 0;
        int32_t needed = int32_t(float(targets) * goal_fraction) + 1 - destroyed;
        if (targets == 1) text_append(goal, goal_size, "YOU MUST DESTROY THE PRIORITY TARGET ");
        else if (needed == 1) text_append(goal, goal_size, "YOU MUST DESTROY 1 MORE PRIORITY TARGET ");
        else text_append(goal, goal_size, "YOU MUST DESTROY %d MORE PRIORITY TARGETS ", needed);
        if (destroyed > 0)
            text_append(fail, fail_size, "YOU ONLY DESTROYED %d OF THE %d PRIORITY TARGETS, WHEN %d WERE REQUIRED. ",
                        destroyed, targets, destroyed + needed);
        else if (targets == 1) text_append(fail, fail_size, "YOU DID NOT DESTROY THE PRIORITY TARGET. ");
        else text_append(fail, fail_size, "YOU DID NOT DESTROY ANY OF THE %d PRIORITY TARGETS. ", targets);
    }

    // A lost aircraft has not landed, whether it fell, crashed or was
    // abandoned: its wreck on the ground clears the airborne flag too.
    const bool landed = !os.airborne && entity_table.entity_state[0] == state_in_play;
    if (os.must_land && !landed) {
        if (!met) text_append(goal, goal_size, "AND ");
        met = 0;
        text_append(goal, goal_size, "YOU MUST LAND ");
        text_append(fail, fail_size, "YOU DID NOT LAND YOUR AIRCRAFT. ");
    }

    text_append(goal, goal_size, "TO COMPLETE THIS MISSION SUCCESSFULLY. ");

    const int32_t forces = goal_count(os.protected_count);
    int32_t surviving = 0;
    for (int32_t i = 0; i < forces; ++i) {
        int32_t s = os.protected_forces[i];
        if (entity_slot_valid(s) && entity_table.entity_state[s] == state_in_play) ++surviving;
    }
    float kept = forces > 0 ? float(surviving) / float(forces) : 1.0f;
    if (kept < goal_fraction) {
        met = 0;
        text_set(te_block.goal_text, "MISSION FAILED. PROTECTED FORCES REPORT TOO MANY CASUALITIES. ");
        text_append(fail, fail_size, "YOU ALLOWED TOO MANY OF THE FORCES UNDER YOUR PROTECTION TO BE DESTROYED. ");
    }

    const int32_t friendlies = score_block.result.friendly_units;
    if (friendlies > 0) {
        met = 0;
        if (kept >= goal_fraction) text_set(te_block.goal_text, "MISSION FAILED. ");
        if (friendlies == 1) {
            text_append(goal, goal_size, "YOU DESTROYED A FRIENDLY. ");
            text_append(fail, fail_size, "YOU DESTROYED A FRIENDLY. ");
        } else {
            text_append(goal, goal_size, "YOU DESTROYED %d FRIENDLIES. ", friendlies);
            text_append(fail, fail_size, "YOU DESTROYED %d FRIENDLIES. ", friendlies);
        }
    }

    if (met) {
        text_set(te_block.goal_text, "MISSION COMPLETE. ");
        score_block.failure_text[0] = '\0';
    }
    if (os.eject_state == eject_safe) text_set(te_block.goal_text, "SAFE EJECT. ");
    if (os.eject_state == eject_killed) text_set(te_block.goal_text, "LETHAL EJECT. ");

    te_block.goals_met = met;
    score_block.priority_destroyed = destroyed;
    score_block.protected_surviving = surviving;
}

// ---- Final scoring ----

int32_t skp_career_error = 0;

namespace {

// What the final scoring carries from step to step; static for its size.
struct final_scoring_run {
    skp_ownship_view os;
    char name[81];                   // the pilot scoring file
    std::FILE* old;                  // open on it, or null for a new pilot
    long first_entry;                // where its entries start
    skp_pilot_header h;              // the pilot as read, then as updated
    skp_entry entry;                 // this mission's entry
    skp_entry e;                     // an old entry as it is read
    uint8_t met;                     // this mission's goals were met
    completed_list done;             // the missions completed with their goals met
    int32_t realism[skp_entry_max];  // the old entries' realism scores
    int32_t replaced;                // the old entry this mission replaces, or -1
    int32_t new_count;               // the entry count written
    int32_t dropped;                 // the oldest entry, when it gives way, or -1
};
final_scoring_run g_run;

// 1. The pilot's header, or a fresh one.
void open_pilot_file(final_scoring_run& s) {
    s.old = dos_fopen(resolve_path(s.name), "rb");
    if (s.old != nullptr) skp_read_header(s.old, s.name, s.h);
    else skp_fresh_header(s.h);
    s.first_entry = s.old != nullptr ? std::ftell(s.old) : 0;
}

// 2. This mission's names.
void mission_names(final_scoring_run& s) {
    std::memset(&s.entry, 0, sizeof s.entry);
    char t[sizeof game_state.theater_name + 1], m[sizeof game_state.mission_file + 1];
    game_field(t, game_state.theater_name);
    game_field(m, game_state.mission_file);
    skp_print_field(s.entry.theater, t, skp_mission_width);
    skp_print_field(s.entry.mission, m, skp_mission_width);
    s.met = te_block.goals_met ? 1 : 0;
    s.done.count = 0;
    if (s.met) s.done.add(s.entry.mission);
}

// 3. Every old entry: the one to replace, the completed missions, the
// realism scores kept for the average.
void read_entries(final_scoring_run& s) {
    s.replaced = -1;
    for (int32_t i = 0; i < s.h.entry_count; ++i) {
        skp_read_entry(s.old, s.name, s.e);
        if (s.replaced < 0 && std::strcmp(s.e.theater, s.entry.theater) == 0 &&
            std::strcmp(s.e.mission, s.entry.mission) == 0) {
            s.replaced = i;
            s.realism[i] = 0;
            continue;
        }
        if (s.e.result.goals_met) s.done.add(s.e.mission);
        int32_t score = s.e.result.realism;
        s.realism[i] = score < 0 ? 0 : (score > 100 ? 100 : score);
    }
    if (s.old == nullptr) return;
    // Entries past the count would be lost with the rewrite below.
    skp_read_end(s.old, s.name);
    std::fseek(s.old, s.first_entry, SEEK_SET);
}

// 4. The new count; the oldest entry gives way when the file is full.
void new_entry_count(final_scoring_run& s) {
    s.new_count = s.replaced >= 0 ? s.h.entry_count : s.h.entry_count + 1;
    s.dropped = -1;
    if (s.new_count > skp_entry_max) {
        s.new_count = skp_entry_max;
        s.dropped = s.h.entry_count - 1;
    }
}

// 5. The mission result record.
void fill_mission_result(const final_scoring_run& s) {
    mission_result_rec& r = score_block.result;
    r.mission_kind = game_state.mission_kind;
    r.day = game_state.day;
    r.month = game_state.month;
    r.year = game_state.year;
    r.flight_time = entity_table.mission_time;
    r.goals_met = s.met;
    r.realism = realism_score(game_state.option_block);
}

// 6. Totals and the average realism.
void add_to_pilot(final_scoring_run& s) {
    const mission_result_rec& r = score_block.result;
    pilot_rec& p = s.h.pilot;
    p.flight_time += r.flight_time;
    p.enemy_aircraft = counted(p.enemy_aircraft, r.enemy_aircraft);
    p.enemy_surface = counted(p.enemy_surface, r.enemy_surface);
    p.friendly_units = counted(p.friendly_units, r.friendly_units);
    p.shots_a = counted(p.shots_a, r.shots_a);
    p.shots_b = counted(p.shots_b, r.shots_b);
    p.gun_a = counted(p.gun_a, r.gun_a);
    p.gun_b = counted(p.gun_b, r.gun_b);
    p.shots_c = counted(p.shots_c, r.shots_c);
    p.shots_d = counted(p.shots_d, r.shots_d);
    int64_t realism_sum = r.realism;
    for (int32_t i = 0; i < s.h.entry_count; ++i)
        if (i != s.replaced && i != s.dropped) realism_sum += s.realism[i];
    p.realism = static_cast<int32_t>(realism_sum / s.new_count);
}

// 7. The debriefing text.
void debriefing_text(const final_scoring_run& s) {
    mission_result_rec& r = score_block.result;
    char* text = r.text;
    const size_t text_size = sizeof r.text;
    if (s.met) text_set(r.text, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ");
    else text_set(r.text, score_block.failure_text);
    if (s.os.eject_state == eject_killed)
        text_append(text, text_size, "YOU WERE KILLED WHILE ATTEMPTING TO EJECT UNDER UNSAFE CONDITIONS. ");
    if (s.os.eject_state == eject_safe) {
        text_append(text, text_size, "YOU MANAGED TO EJECT SAFELY ");
        if (near_surface_entity()) {
            text_append(text, text_size, "BUT WERE CAPTURED BY THE ENEMY ");
            int32_t days = int32_t(sim_random(&entity_table.random_seed) * 10.0f + 2.0f);
            text_append(text, text_size, " AND SPENT %d DAYS IN INTERROGATION BEFORE WE OVERRAN THE COMPOUND. ", days);
        } else {
            text_append(text, text_size, "AND WERE PICKED UP BY AIR/SEA RESCUE. ");
        }
    }
}

// 8. What became of the aircraft; true when it was lost in the air.
bool aircraft_result(final_scoring_run& s) {
    mission_result_rec& r = score_block.result;
    pilot_rec& p = s.h.pilot;
    char* text = r.text;
    const size_t text_size = sizeof r.text;
    r.result = s.os.any_failure ? result_damaged : result_intact;
    const bool lost = entity_table.entity_state[0] != state_in_play;
    if (lost) {
        r.result = result_lost;
        p.aircraft_lost = counted(p.aircraft_lost, 1);
        const int32_t n = recorded_events();
        for (int32_t i = 0; i < n; ++i) {
            const mission_event_rec& ev = score_block.events[i];
            if (ev.target_slot != 0 || ev.result_code != skp_result_shot_down) continue;
            char model[sizeof(vm_rec{}.name) + 1];
            const vm_rec& vm = vm_of_model(ev.shooter_model);
            size_t mn = strnlen(vm.name, sizeof vm.name);
            std::memcpy(model, vm.name, mn);
            model[mn] = '\0';
            text_append(text, text_size, "YOU WERE SHOT DOWN BY A %s. ", model);
        }
        if (static_cast<int32_t>(s.os.fuel) < 1) text_append(text, text_size, "YOU RAN OUT OF FUEL. ");
        if (p.aircraft_lost > 1)
            text_append(text, text_size, "THE OLD MAN IS GOING TO BE PISSED ABOUT YOU LOSING ANOTHER PLANE. ");
        else text_append(text, text_size, "TOO BAD ABOUT LOSING YOUR PLANE. ");
    } else if (!s.os.airborne && !near_friendly_base()) {
        r.result = result_lost;
        p.aircraft_lost = counted(p.aircraft_lost, 1);
        text_append(text, text_size,
                    "YOU LANDED OUTSIDE THE AREA CONTROLLED BY A FRIENDLY AIRBASE AND YOUR PLANE WAS CAPTURED. ");
    }
    return lost;
}

// 9. Status, and 10. the missions with goals met.
void pilot_status(final_scoring_run& s, bool lost) {
    pilot_rec& p = s.h.pilot;
    if (lost && (s.os.eject_state == eject_none || s.os.eject_state == eject_killed)) p.status = status_deceased;
    else if (score_block.result.mission_kind == kind_active_duty) p.status = status_active;
    if (s.met) p.missions_met = counted(p.missions_met, 1);
}

// 11. Medals.
void award_medals(final_scoring_run& s) {
    mission_result_rec& r = score_block.result;
    pilot_rec& p = s.h.pilot;
    std::memset(r.medals, 0, sizeof r.medals);
    if (!s.met || r.mission_kind != kind_active_duty || !option_setting(option_ownship_damage)) return;
    const float t = s.os.destruction_threshold;
    float h_cond;
    if (t < 1.0f) {
        h_cond = (s.os.health - t) / (1.0f - t);
        h_cond = h_cond < 0.0f ? 0.0f : (h_cond > 1.0f ? 1.0f : h_cond);
    } else {
        h_cond = s.os.health < 1.0f ? 0.0f : 1.0f;
    }
    const bool clean = r.friendly_units == 0 && score_block.priority_destroyed == goal_count(s.os.priority_count) &&
                       score_block.protected_surviving == goal_count(s.os.protected_count);
    if (clean) {
        if (option_setting(option_stores_used_up) == 0) r.medals[2] = 1;
        else if (option_setting(option_enemy_weapons) != 2) r.medals[3] = 1;
        else if (h_cond >= 0.1f) r.medals[4] = 1;
        else r.medals[5] = 1;
    }
    if (h_cond < 0.25f && p.status != status_deceased) r.medals[1] = 1;
    for (int i = 0; i < skp_medal_count; ++i) p.medals[i] = counted(p.medals[i], r.medals[i]);
}

// 12. Promotion or retirement; none for a pilot who died in the flight.
void promotion(final_scoring_run& s) {
    mission_result_rec& r = score_block.result;
    pilot_rec& p = s.h.pilot;
    if (p.status == status_deceased) return;
    if (!rank_complete(p.rank, s.done)) return;
    if (p.rank == GENERAL) {
        text_append(r.text, sizeof r.text, "RETIREMENT APPROVED. ");
        p.status = status_retired;
    } else {
        text_append(r.text, sizeof r.text, "PROMOTION TO %s APPROVED. ", skp_ranks[p.rank + 1].name);
        ++p.rank;
        p.day = game_state.day;
        p.month = game_state.month;
        p.year = game_state.year;
    }
}

// 13. The new file beside the old one: this mission's entry first, then
// every old entry but the replaced (and the one that gave way). A file that
// cannot be written leaves the old career as it was; the flight's end tells
// the player instead of ending the game. Closes the old file; false, with
// skp_career_error set, when the new one was not written.
bool write_temp_file(final_scoring_run& s, char (&temp)[81]) {
    if (!skp_temp_name(s.name, temp)) skp_file_error("Bad temp pilot file name", s.name, error_not_found);
    errno = 0;
    std::FILE* out = dos_fopen(resolve_path(temp), "w+b");
    if (out == nullptr) {
        skp_career_error = errno != 0 ? errno : EIO;
        if (s.old != nullptr) std::fclose(s.old);
        return false;
    }
    const int32_t old_count = s.h.entry_count;
    s.h.entry_count = s.new_count;
    skp_write_header(out, s.h);
    s.entry.result = score_block.result;
    s.entry.event_count = recorded_events();
    std::memcpy(s.entry.events, score_block.events, sizeof s.entry.events);
    skp_write_entry(out, s.entry);
    for (int32_t i = 0; i < old_count; ++i) {
        skp_read_entry(s.old, s.name, s.e);
        if (i != s.replaced && i != s.dropped) skp_write_entry(out, s.e);
    }
    if (s.old != nullptr) std::fclose(s.old);
    errno = 0;
    bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
    int err = written ? 0 : errno;
    if (std::fclose(out) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        dos_remove(resolve_path(temp));
        skp_career_error = err != 0 ? err : EIO;
        return false;
    }
    return true;
}

}  // namespace

void skp_final_scoring() {
    final_scoring_run& s = g_run;
    skp_career_error = 0;
    skp_ownship_read(s.os);
    skp_pilot_file_name(s.name);
    open_pilot_file(s);
    mission_names(s);
    read_entries(s);
    new_entry_count(s);
    fill_mission_result(s);
    add_to_pilot(s);
    debriefing_text(s);
    const bool lost = aircraft_result(s);
    pilot_status(s, lost);
    award_medals(s);
    promotion(s);
    char temp[81];
    if (!write_temp_file(s, temp)) return;
    // 14. Rename it over the pilot file; the old file stays until then.
    skp_career_error = skp_replace_pilot_file(temp, s.name);
}
