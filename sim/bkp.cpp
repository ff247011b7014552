/*
 * Keeps the entity table, the world's shared record of models, positions and clocks. bkp_load
 * clears it, takes the start time and the VM database name from the main mission file, and reads
 * that database into vm_database, indexed by model through model_slot_table. Each bkp_update tests
 * slot 0 against the aircraft and, when low, the surface entities, posts collision messages, then
 * advances mission time and wraps the time of day. Messages step time compression and the
 * time-of-day offset. Save writes the table and the start time; restore and check read both into a
 * scratch block and check its indices, and only restore applies it.
 */
#include "sim/bkp.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/cues.h"
#include "platform/cpuclock.h"
#include "platform/files.h"
#include "shell/bounded_reader.h"
#include "shell/gamestate.h"
#include "shell/misc.h"
#include "sim/bkp_messages.h"
#include "sim/forces_data.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/te.h"
#include "sim/world_files.h"

entity_table_block entity_table{};
float start_time_of_day = 0.0f;
uint8_t model_used_table[model_number_count + 2];

namespace {

constexpr const char* bkp_section = "BOOKKEEPER_SAVE";
constexpr int start_time_line = 5;
constexpr int vm_database_line = mission_line_vm_database;
constexpr float surface_test_height = 1000.0f;
constexpr float collision_range = 2000.0f;

// The longest VM database the bookkeeper can read: reading stops there.
constexpr size_t vm_file_max =
    4 + vm_record_max * (sizeof(vm_file_head) + vm_station_max * sizeof(vm_file_station) + vm_file_weapon_params);

void read_vm_database(const char* name) {
    std::FILE* f = dos_fopen(resolve_path(name), "rb");
    if (f == nullptr) sim_file_error("BKP", "Could not open VM database file", name, sim_error_not_found);
    static uint8_t bytes[vm_file_max];
    const sim_file_faults faults{"BKP", "VM database file corrupted", name};
    // The bounded reader reports short or out-of-range data through faults under the database's
    // name.
    bounded_reader in{bytes, read_and_close(f, bytes, sizeof bytes), faults};
    const int32_t n = in.count(vm_record_max, "models");
    for (int32_t index = 0; index < n; ++index) {
        vm_rec r{};
        const vm_file_head h = in.get<vm_file_head>();
        r.model = h.model;
        // A model outside 0..model_number_count would index model_slot_table, so such a record
        // counts as broken.
        if (r.model < 0 || r.model >= model_number_count) in.broken();
        static_assert(sizeof r.name == sizeof h.name);
        std::memcpy(r.name, h.name, sizeof r.name);
        r.station_count = in.held(h.station_count, vm_station_max, "stations");
        r.length = h.values[0];
        r.width = h.values[1];
        r.height = h.values[2];
        r.base_offset = h.values[3];
        r.main_wheel_station = h.values[4];
        r.main_wheel_half_track = h.values[5];
        r.ground_offset = h.values[6];
        r.nose_wheel_station = h.values[7];
        r.radar_range = h.values[8];
        r.model_class = h.model_class[0];
        for (int32_t k = 0; k < r.station_count; ++k) {
            const vm_file_station st = in.get<vm_file_station>();
            r.stations[k].x = st.x;
            r.stations[k].y = st.y;
            r.stations[k].value = st.value;
        }
        static_assert(sizeof r.weapon_params == vm_file_weapon_params);
        in.bytes(r.weapon_params, sizeof r.weapon_params);
        entity_table.vm_database[index] = r;
        // A model listed twice points at its last record.
        entity_table.model_slot_table[r.model] = index;
    }
}

// Header line 5 gives the start time of day; line 5 after "#" the VM database.
void read_main_mission(char* vm_name, int32_t size) {
    std::FILE* f = open_main_mission("BKP");
    char line[save_line_limit] = "";
    int line_number = 0;
    bool found = false;
    while (read_save_line(f, line, save_line_limit, true) == 1) {
        if (std::strcmp(line, "#") == 0) {
            found = true;
            break;
        }
        if (++line_number == start_time_line) {
            int h = 0, m = 0, s = 0;
            if (std::sscanf(line, "%d %d %d", &h, &m, &s) == 3) {
                start_time_of_day = static_cast<float>(h * 3600.0 + m * 60.0 + s);
                entity_table.time_of_day = start_time_of_day;
            }
        }
    }
    // A file that ends early leaves the last line read as the database name.
    for (int i = 0; found && i < vm_database_line; ++i)
        if (read_save_line(f, line, save_line_limit, true) != 1) break;
    std::fclose(f);
    std::snprintf(vm_name, static_cast<size_t>(size), "%s", line);
}

void report_collision(uint8_t module, uint32_t collision_code, int32_t slot) {
    // The hit module gets the other slot as payload in this frame; the ownship gets a collision
    // with no payload.
    post_message(module, collision_code, msg_this_frame, &slot, sizeof slot);
    post_message(module_os, msg_os_collision, msg_this_frame, nullptr, 0);
}

// A restored block is used to index tables at once: its indices must hold.
bool entity_block_sound(const entity_table_block& b) {
    // Every model index, slot index and record must be in range before the block can replace the
    // live table, since the other functions index with them directly.
    for (int32_t m : b.entity_model)
        if (m < 0 || m >= model_number_count) return false;
    for (int32_t i : b.model_slot_table)
        if (i < 0 || i >= vm_record_max) return false;
    for (const vm_rec& r : b.vm_database)
        if (r.model < 0 || r.model >= model_number_count || r.station_count < 0 || r.station_count > vm_station_max)
            return false;
    return true;
}

}  // namespace

const vm_rec& vm_of_model(int32_t model) {
    int32_t index = 0;
    if (model >= 0 && model < model_number_count) index = entity_table.model_slot_table[model];
    // An unknown model, or a slot outside the table, falls back to record 0, so the reference is
    // always inside vm_database.
    if (index < 0 || index >= vm_record_max) index = 0;
    return entity_table.vm_database[index];
}

bool find_entity_type(int32_t model) {
    // Every record is searched, including ones bkp_load left zeroed.
    for (const vm_rec& r : entity_table.vm_database)
        if (r.model == model) return true;
    return false;
}

void bkp_load() {
    std::memset(&entity_table, 0, sizeof entity_table);
    entity_table.time_compression = 1;
    // Each load seeds from the CPU clock, so two loads of one mission differ.
    entity_table.random_seed = cpu_clock_ticks();
    start_time_of_day = 0.0f;
    char vm_name[save_line_limit] = "";
    // The mission file must come first: it names the database that read_vm_database opens.
    read_main_mission(vm_name, sizeof vm_name);
    read_vm_database(vm_name);
    std::memset(model_used_table, 0, model_number_count);
    // These reserved cue bytes are cleared here; ao_load stops short of them.
    std::memset(sound_cue_block.reserved, 0, sizeof sound_cue_block.reserved);
}

void bkp_update() {
    // A count beyond 0..ac_max is clamped, and each slot is checked again before it is tested.
    const int32_t aircraft = ac_count < 0 ? 0 : (ac_count > ac_max ? ac_max : ac_count);
    for (int32_t i = 0; i < aircraft; ++i) {
        int32_t slot = ac_slots[i];
        if (entity_slot_valid(slot) && bkp_collision_test(0, slot)) report_collision(module_ac, msg_ac_collision, slot);
    }
    // Surface entities are only tested while the ownship is under 1000 above the terrain.
    if (os_public.head.height_above_terrain < surface_test_height) {
        int32_t n = surface_entity_list.count;
        n = n < 0 ? 0 : (n > surface_entity_max ? surface_entity_max : n);
        for (int32_t i = 0; i < n; ++i) {
            int32_t slot = surface_entity_list.slots[i];
            if (entity_slot_valid(slot) && bkp_collision_test(0, slot))
                report_collision(module_se, msg_se_collision, slot);
        }
    }
    entity_table.sim_dt = game_state.real_dt;
    // With compression 3, a 0.02 real step advances mission time by 0.06.
    if (entity_table.time_compression > 1) entity_table.sim_dt *= static_cast<float>(entity_table.time_compression);
    entity_table.mission_time += entity_table.sim_dt;
    // Within the day however far the clocks have moved.
    double t = static_cast<double>(start_time_of_day) + entity_table.time_of_day_offset + entity_table.mission_time;
    // fmod keeps the sum within one day however large the offset or mission time; a non-finite sum
    // becomes 0 and a negative one gets a day added.
    double day = std::isfinite(t) ? std::fmod(t, static_cast<double>(seconds_per_day)) : 0.0;
    if (day < 0.0) day += seconds_per_day;
    float tod = static_cast<float>(day);
    // Rounding to float can reach a whole day exactly, which is taken as 0.
    entity_table.time_of_day = tod >= seconds_per_day ? 0.0f : tod;
}

void bkp_handle_message(uint32_t code, const void*) {
    int32_t& tc = entity_table.time_compression;
    float& offset = entity_table.time_of_day_offset;
    switch (code) {
        case msg_bkp_compression_up:
            // Compression cycles 1..5: up from 5 gives 1, down from 1 gives 5.
            if (++tc > 5) tc = 1;
            break;
        case msg_bkp_compression_down:
            if (--tc < 1) tc = 5;
            break;
        case msg_bkp_time_of_day_later:
        case msg_bkp_time_of_day_earlier:
            offset += code == msg_bkp_time_of_day_later ? 10800.0f : -10800.0f;
            // Each step moves the offset three hours and wraps at most once, keeping it within
            // plus or minus one day.
            if (offset > seconds_per_day) offset -= seconds_per_day;
            else if (offset < -seconds_per_day) offset += seconds_per_day;
            break;
        default: break;
    }
}

void bkp_save() {
    std::FILE* f = save_section_begin("BKP", bkp_section);
    // The table is written before the start time; bkp_section_read reads them in that same order.
    save_section_block(f, &entity_table, sizeof entity_table);
    save_section_block(f, &start_time_of_day, sizeof start_time_of_day);
    save_section_end(f);
}

namespace {
// The section into a scratch block first; applied unless only checked.
bool bkp_section_read() {
    save_reader r("BKP", bkp_section);
    // Without its entity table a save holds no world: the flight would open
    // with every slot empty and the ownship dead, and its end would record the
    // pilot killed. Such a save is refused like one cut short.
    if (!r.found()) return r.corrupt();
    // Static, so the large block stays off the stack; the live table changes only after the block
    // passes entity_block_sound.
    static entity_table_block block;
    float start = 0.0f;
    if (!r.block(&block, sizeof block) || !r.block(&start, sizeof start)) return false;
    if (!entity_block_sound(block)) return r.corrupt();
    if (r.checking()) return true;
    entity_table = block;
    start_time_of_day = start;
    return true;
}
}  // namespace

// The result is dropped here; bkp_check returns the same read with nothing applied.
void bkp_restore() { bkp_section_read(); }
bool bkp_check() { return bkp_section_read(); }

bool bkp_collision_test(int32_t a, int32_t b) {
    if (!entity_slot_valid(a) || !entity_slot_valid(b)) return false;
    const entity_position_rec pa = entity_table.entity_position[a];
    const entity_position_rec pb = entity_table.entity_position[b];
    const double dn = pa.north - pb.north;
    const double de = pa.east - pb.east;
    // A quick square test first: more than 2000 apart north or east means no hit.
    if (!(std::fabs(dn) <= collision_range && std::fabs(de) <= collision_range)) return false;
    const vm_rec& ma = vm_of_model(entity_table.entity_model[a]);
    const vm_rec& mb = vm_of_model(entity_table.entity_model[b]);
    // Height is -down, so each model's vertical span runs from its base up by its height; spans
    // that only touch do not overlap.
    const float bottom_a = -pa.down - ma.base_offset;
    const float top_a = bottom_a + ma.height;
    const float bottom_b = -pb.down - mb.base_offset;
    const float top_b = bottom_b + mb.height;
    if (bottom_a >= top_b || top_a <= bottom_b) return false;
    // The bearing from b to a, taken as 0 when either offset is within 1, is turned into b's
    // heading frame to split the distance into along and across parts.
    double bearing = (std::fabs(de) > 1.0 && std::fabs(dn) > 1.0) ? std::atan2(de, dn) : 0.0;
    double r = bearing - entity_table.entity_attitude[b][0];
    double d = std::sqrt(dn * dn + de * de);
    double along = std::cos(r) * d;
    double across = std::sin(r) * d;
    float radius = ma.length / 2.0f;
    // The radius is half a's length, or half its width when the width exceeds that half: length
    // 20, width 15 gives 7.5. Only a's size sets the hit box.
    if (ma.width > radius) radius = ma.width / 2.0f;
    return std::fabs(along) < ma.length / 2.0f + radius && std::fabs(across) < ma.width / 2.0f + radius;
}
