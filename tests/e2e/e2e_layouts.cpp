// Prints the layout of every record the end-to-end scripts read or change in
// the files the game writes and reads (the game-state block, pilot files, the
// sections of a saved mission, the ownship mission file, frame dumps), one
// line each:
//   record NAME SIZE
//   field NAME.FIELD OFFSET SIZE
// check_layouts.py holds tests/e2e/e2e_files.py to it.
#include <cstddef>
#include <cstdio>

#include "forces/gun.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/os_state.h"
#include "sim/skp.h"
#include "sim/world_files.h"

namespace {

// Prints the name as given and the size in bytes, in decimal through %zu.
void record(const char* name, size_t size) { std::printf("record %s %zu\n", name, size); }
// Offset and size are in bytes, the offset counted from the start of the named record.
void field(const char* record, const char* name, size_t offset, size_t size) {
    std::printf("field %s.%s %zu %zu\n", record, name, offset, size);
}

// Lays out a record written piece by piece: each piece follows the one before.
struct pieces {
    const char* name;
    // at is the running offset: add prints a piece at at and then moves at past it. Pieces
    // therefore lie back to back with no padding, and after the last add, at is the whole record's
    // size.
    size_t at = 0;
    void add(const char* piece, size_t size) {
        field(name, piece, at, size);
        at += size;
    }
};

}  // namespace

// #type turns the macro argument into a string, so the printed name is spelled exactly as in the
// source.
#define RECORD(type) record(#type, sizeof(type))
// offsetof is only well defined for standard-layout types. sizeof(type::f) names a non-static
// member without an object, which is allowed in this unevaluated operand. For an array member it
// gives the whole array, e.g. 16 for an int32_t[4].
#define FIELD(type, f) field(#type, #f, offsetof(type, f), sizeof(type::f))

// Writes to stdout in the order below. A record nested in another is printed as its own record,
// its field offsets counted from its own start rather than the outer record's.
int main() {
    // The ownship mission file's head comes first, then the own_file_station record on its own.
    RECORD(own_file_head);
    FIELD(own_file_head, type);
    FIELD(own_file_head, side);
    FIELD(own_file_head, airborne);
    FIELD(own_file_head, speed);
    FIELD(own_file_head, height);
    FIELD(own_file_head, north);
    FIELD(own_file_head, east);
    FIELD(own_file_head, angles);
    FIELD(own_file_head, gun_rounds);
    FIELD(own_file_head, chaff);
    FIELD(own_file_head, flares);
    FIELD(own_file_head, stations);
    FIELD(own_file_head, fuel);
    FIELD(own_file_head, waypoint_count);
    RECORD(own_file_station);
    FIELD(own_file_station, kind);
    FIELD(own_file_station, count);

    // ---- The game-state block ("qd_exp.dat")
    RECORD(game_state_block);
    FIELD(game_state_block, real_dt);
    FIELD(game_state_block, theater_name);
    FIELD(game_state_block, mission_file);
    FIELD(game_state_block, save_file);
    FIELD(game_state_block, mission_kind);
    FIELD(game_state_block, pilot_file);
    FIELD(game_state_block, pilot_name);
    FIELD(game_state_block, callsign);
    FIELD(game_state_block, replay_file);
    FIELD(game_state_block, option_block);
    // Reserved fields are printed like named ones, so their offsets and sizes also appear in the
    // output.
    FIELD(game_state_block, reserved_462);
    FIELD(game_state_block, control_device);
    FIELD(game_state_block, pedals_flag);
    FIELD(game_state_block, throttle_flag);
    FIELD(game_state_block, skip_pictures);
    FIELD(game_state_block, aircraft_count_setting);
    FIELD(game_state_block, sound_flag_1);
    FIELD(game_state_block, reserved_473);
    FIELD(game_state_block, volume_3);
    FIELD(game_state_block, volume_2);
    FIELD(game_state_block, sound_flag_2);
    FIELD(game_state_block, reserved_485);
    FIELD(game_state_block, volume_1);
    FIELD(game_state_block, render_size);
    FIELD(game_state_block, impact_effect_variant);
    FIELD(game_state_block, reserved_494);
    FIELD(game_state_block, detail_level);
    FIELD(game_state_block, weather_flag);
    FIELD(game_state_block, reserved_501);
    FIELD(game_state_block, key_repeat_rate);
    FIELD(game_state_block, key_repeat_delay);
    FIELD(game_state_block, country);
    FIELD(game_state_block, effect_scale);
    FIELD(game_state_block, custom_loadout);
    FIELD(game_state_block, reserved_521);
    FIELD(game_state_block, stations);
    FIELD(game_state_block, day);
    FIELD(game_state_block, month);
    FIELD(game_state_block, year);
    FIELD(game_state_block, stick_axis_1);
    FIELD(game_state_block, stick_axis_2);
    FIELD(game_state_block, axis_3);
    FIELD(game_state_block, throttle_highest);
    FIELD(game_state_block, throttle_idle);
    FIELD(game_state_block, throttle_military);
    FIELD(game_state_block, throttle_lowest);
    FIELD(game_state_block, origin_latitude);
    FIELD(game_state_block, origin_longitude);
    FIELD(game_state_block, reference_longitude_position);
    FIELD(game_state_block, reference_latitude_position);
    // station_entry and axis_calibration are printed whole with their own fields, offsets starting
    // at 0 for each.
    RECORD(station_entry);
    FIELD(station_entry, store_kind);
    FIELD(station_entry, reserved);
    FIELD(station_entry, count);
    RECORD(axis_calibration);
    FIELD(axis_calibration, lowest);
    FIELD(axis_calibration, highest);
    FIELD(axis_calibration, centre);
    FIELD(axis_calibration, dead_zone);
    FIELD(axis_calibration, response_curve);
    FIELD(axis_calibration, sensitivity);
    // The option block's bytes, by their names less "option_".
    record("option_block", option_block_size);
// option_##name pastes the prefix, so OPTION(radar) prints field option_block.radar at offset
// option_radar with size 1.
#define OPTION(name) field("option_block", #name, option_##name, 1)
    OPTION(stores_used_up);
    OPTION(countermeasures_used_up);
    OPTION(fuel_burned);
    OPTION(map_hides_forces);
    OPTION(ownship_destructible);
    OPTION(ownship_damage);
    OPTION(random_failures);
    OPTION(g_effects);
    OPTION(flight_model);
    OPTION(radar);
    OPTION(own_weapons);
    OPTION(own_countermeasures);
    OPTION(landing);
    OPTION(computer_pilots);
    OPTION(sites);
    OPTION(enemy_weapons);
    OPTION(enemy_countermeasures);
#undef OPTION

    // ---- The pilot file (".plt"): the header, then entry_count entries, each
    // with event_count events; in the order skp_write_header and
    // skp_write_entry write them, the texts at their printed widths.
    pieces head{"pilot_file_head"};
    // Widths are the texts' printed widths, not the size of any buffer: name sits at 0, callsign
    // at skp_name_width, pilot at twice that.
    head.add("name", skp_name_width);
    head.add("callsign", skp_name_width);
    head.add("pilot", sizeof(pilot_rec));
    head.add("entry_count", sizeof(int32_t));
    // The header's size is the sum of its four pieces, since at has moved past entry_count.
    record(head.name, head.at);
    pieces entry{"pilot_file_entry"};
    entry.add("theater", skp_mission_width);
    entry.add("mission", skp_mission_width);
    entry.add("result", sizeof(mission_result_rec));
    entry.add("event_count", sizeof(int32_t));
    // Taken before events is added, so the entry's printed size is its fixed part only. The events
    // field still prints with room for skp_event_max events, reaching past that size, since an
    // entry's real length depends on event_count.
    const size_t entry_fixed = entry.at;
    entry.add("events", skp_event_max * sizeof(mission_event_rec));
    record(entry.name, entry_fixed);
    // pilot_rec and the records after it come from their structs, so their offsets include any
    // padding the compiler inserts.
    RECORD(pilot_rec);
    FIELD(pilot_rec, rank);
    FIELD(pilot_rec, status);
    FIELD(pilot_rec, day);
    FIELD(pilot_rec, month);
    FIELD(pilot_rec, year);
    FIELD(pilot_rec, flight_time);
    FIELD(pilot_rec, missions_met);
    FIELD(pilot_rec, enemy_aircraft);
    FIELD(pilot_rec, enemy_surface);
    FIELD(pilot_rec, friendly_units);
    FIELD(pilot_rec, aircraft_lost);
    FIELD(pilot_rec, shots_a);
    FIELD(pilot_rec, shots_b);
    FIELD(pilot_rec, gun_a);
    FIELD(pilot_rec, gun_b);
    FIELD(pilot_rec, shots_c);
    FIELD(pilot_rec, shots_d);
    FIELD(pilot_rec, realism);
    FIELD(pilot_rec, medals);
    // The result piece of each entry has sizeof(mission_result_rec); these offsets count from that
    // piece's start, so a field sits at the piece's printed offset plus its own.
    RECORD(mission_result_rec);
    FIELD(mission_result_rec, mission_kind);
    FIELD(mission_result_rec, day);
    FIELD(mission_result_rec, month);
    FIELD(mission_result_rec, year);
    FIELD(mission_result_rec, flight_time);
    FIELD(mission_result_rec, enemy_aircraft);
    FIELD(mission_result_rec, enemy_surface);
    FIELD(mission_result_rec, friendly_units);
    FIELD(mission_result_rec, shots_a);
    FIELD(mission_result_rec, shots_b);
    FIELD(mission_result_rec, gun_a);
    FIELD(mission_result_rec, gun_b);
    FIELD(mission_result_rec, shots_c);
    FIELD(mission_result_rec, shots_d);
    FIELD(mission_result_rec, realism);
    FIELD(mission_result_rec, medals);
    FIELD(mission_result_rec, result);
    FIELD(mission_result_rec, goals_met);
    FIELD(mission_result_rec, text);
    // One event's size, the unit that skp_event_max multiplies in the events piece.
    RECORD(mission_event_rec);
    FIELD(mission_event_rec, weapon_slot);
    FIELD(mission_event_rec, shooter_slot);
    FIELD(mission_event_rec, target_slot);
    FIELD(mission_event_rec, launch_time);
    FIELD(mission_event_rec, weapon_model);
    FIELD(mission_event_rec, shooter_side);
    FIELD(mission_event_rec, shooter_model);
    FIELD(mission_event_rec, shooter_mach);
    FIELD(mission_event_rec, shooter_altitude);
    FIELD(mission_event_rec, target_side);
    FIELD(mission_event_rec, target_model);
    FIELD(mission_event_rec, range);
    FIELD(mission_event_rec, aspect);
    FIELD(mission_event_rec, time_of_flight);
    FIELD(mission_event_rec, result_code);
    FIELD(mission_event_rec, damage);
    FIELD(mission_event_rec, miss);

    // ---- The saved mission's sections, each the block its module saves first
    // ("SCOREKEEPER_SAVE", "BOOKKEEPER_SAVE", "OWNSHIP_SAVE"), and
    // "SURFACE_ENTITY_SAVE" whole, in the order se_save writes it.
    RECORD(score_block_rec);
    // Array members such as events, spare and failure_text print with the size of the whole
    // member.
    FIELD(score_block_rec, result);
    FIELD(score_block_rec, event_count);
    FIELD(score_block_rec, priority_destroyed);
    FIELD(score_block_rec, protected_surviving);
    FIELD(score_block_rec, events);
    FIELD(score_block_rec, done);
    FIELD(score_block_rec, spare);
    FIELD(score_block_rec, failure_text);

    // entity_position_rec is printed separately after this block, with north, east and down
    // offsets counted from its own start.
    RECORD(entity_table_block);
    FIELD(entity_table_block, entity_model);
    FIELD(entity_table_block, entity_kind);
    FIELD(entity_table_block, entity_side);
    FIELD(entity_table_block, entity_state);
    FIELD(entity_table_block, pad);
    FIELD(entity_table_block, entity_position);
    FIELD(entity_table_block, entity_velocity);
    FIELD(entity_table_block, entity_attitude);
    FIELD(entity_table_block, mission_time);
    FIELD(entity_table_block, time_of_day);
    FIELD(entity_table_block, time_of_day_offset);
    FIELD(entity_table_block, sim_dt);
    FIELD(entity_table_block, time_compression);
    FIELD(entity_table_block, model_slot_table);
    FIELD(entity_table_block, reserved);
    FIELD(entity_table_block, vm_database);
    FIELD(entity_table_block, random_seed);
    RECORD(entity_position_rec);
    FIELD(entity_position_rec, north);
    FIELD(entity_position_rec, east);
    FIELD(entity_position_rec, down);
    // vm_rec, like systems_display_rec, waypoint_rec, gun_table_block, moving_unit_rec and
    // site_rec later, prints its size only, with no fields.
    RECORD(vm_rec);

    // Each section of os_public_block gets one field line. The records printed after it give
    // offsets from their own start, so a position in the block is the section's offset plus the
    // field's.
    RECORD(os_public_block);
    FIELD(os_public_block, head);
    FIELD(os_public_block, panel);
    FIELD(os_public_block, rwr);
    FIELD(os_public_block, pad_hud);
    FIELD(os_public_block, hud);
    FIELD(os_public_block, radar);
    FIELD(os_public_block, mfd_page_left);
    FIELD(os_public_block, mfd_page_right);
    FIELD(os_public_block, stores);
    FIELD(os_public_block, steer);
    FIELD(os_public_block, jtids);
    FIELD(os_public_block, systems);
    FIELD(os_public_block, video);
    FIELD(os_public_block, overlay);
    FIELD(os_public_block, reserve);
    // Only the size is printed here; gun_rec's three fields and gun_records_block's records follow
    // as records of their own.
    RECORD(gun_table_block);
    RECORD(gun_rec);
    FIELD(gun_rec, type);
    FIELD(gun_rec, shooter);
    FIELD(gun_rec, target);
    RECORD(gun_records_block);
    FIELD(gun_records_block, records);
    RECORD(missile_table_block);
    FIELD(missile_table_block, count);
    FIELD(missile_table_block, slots);
    FIELD(missile_table_block, targets);
    FIELD(missile_table_block, shooters);
    FIELD(missile_table_block, states);
    RECORD(os_public_head);
    FIELD(os_public_head, airborne_out);
    FIELD(os_public_head, speed_brake_out);
    FIELD(os_public_head, stall_warning);
    FIELD(os_public_head, height_above_terrain);
    FIELD(os_public_head, chaff_time);
    FIELD(os_public_head, ownship_health);
    RECORD(hud_symbol_rec);
    FIELD(hud_symbol_rec, speed_calibrated);
    FIELD(hud_symbol_rec, master_mode);
    FIELD(hud_symbol_rec, true_airspeed_kt);
    FIELD(hud_symbol_rec, calibrated_airspeed_kt);
    FIELD(hud_symbol_rec, altitude_ft);
    FIELD(hud_symbol_rec, radar_altitude_on);
    FIELD(hud_symbol_rec, radar_altitude_ft);
    FIELD(hud_symbol_rec, vertical_speed_on);
    FIELD(hud_symbol_rec, vertical_speed_fpm);
    FIELD(hud_symbol_rec, hud_heading_deg);
    FIELD(hud_symbol_rec, ladder_pitch_deg);
    FIELD(hud_symbol_rec, ladder_roll_deg);
    FIELD(hud_symbol_rec, compression_cue_on);
    FIELD(hud_symbol_rec, compression_factor);
    FIELD(hud_symbol_rec, weapon_label_on);
    FIELD(hud_symbol_rec, weapon_label);
    FIELD(hud_symbol_rec, mach_on);
    FIELD(hud_symbol_rec, hud_mach);
    FIELD(hud_symbol_rec, target_range_on);
    FIELD(hud_symbol_rec, target_range_nm);
    FIELD(hud_symbol_rec, steerpoint_data_on);
    FIELD(hud_symbol_rec, steerpoint_distance);
    FIELD(hud_symbol_rec, steerpoint_number);
    FIELD(hud_symbol_rec, airbase_tag);
    FIELD(hud_symbol_rec, in_range_cue_on);
    RECORD(systems_display_rec);
    RECORD(weapon_video_rec);
    FIELD(weapon_video_rec, video_weapon);
    FIELD(weapon_video_rec, aircraft_view);
    FIELD(weapon_video_rec, seeker_locked);
    FIELD(weapon_video_rec, in_range);
    RECORD(waypoint_rec);
    // Only these members of the panel record are printed; some that the panel drawing reads, such
    // as arm_lamp and panel_mach, are not among them.
    RECORD(panel_display_rec);
    FIELD(panel_display_rec, panel_on);
    FIELD(panel_display_rec, iff_alert);
    FIELD(panel_display_rec, caution_lamp);
    FIELD(panel_display_rec, fire_lamp);
    FIELD(panel_display_rec, warning_lamp);
    FIELD(panel_display_rec, gear_down);
    FIELD(panel_display_rec, brake_lamp);
    FIELD(panel_display_rec, autopilot_on);
    FIELD(panel_display_rec, tacan_on);
    // Each DED line prints with its whole size, as FIELD does for any array member.
    FIELD(panel_display_rec, ded_line1);
    FIELD(panel_display_rec, ded_line2);
    FIELD(panel_display_rec, ded_line3);
    FIELD(panel_display_rec, panel_fuel_flow);
    FIELD(panel_display_rec, panel_rpm);
    FIELD(panel_display_rec, panel_ab_stage);
    FIELD(panel_display_rec, panel_ias);
    FIELD(panel_display_rec, panel_altitude);
    FIELD(panel_display_rec, panel_aoa);
    FIELD(panel_display_rec, panel_vvi);
    FIELD(panel_display_rec, panel_steer_range);
    RECORD(rwr_display_rec);
    FIELD(rwr_display_rec, rwr_active);
    FIELD(rwr_display_rec, rwr_primary_near);
    FIELD(rwr_display_rec, rwr_primary_sector);
    // The slot arrays print whole; rwr_slot below gives the offsets inside one slot record.
    FIELD(rwr_display_rec, near_slots);
    FIELD(rwr_display_rec, far_slots);
    RECORD(rwr_slot);
    FIELD(rwr_slot, symbol);
    FIELD(rwr_slot, stacked);
    FIELD(rwr_slot, locked);
    RECORD(radar_display_rec);
    FIELD(radar_display_rec, radar_mode);
    FIELD(radar_display_rec, radar_range);
    FIELD(radar_display_rec, track_count);
    // radar_tracks prints with its whole size; radar_track below is printed as its own record.
    FIELD(radar_display_rec, radar_tracks);
    FIELD(radar_display_rec, range_shown);
    FIELD(radar_display_rec, toi_range);
    FIELD(radar_display_rec, toi_priority);
    RECORD(radar_track);
    FIELD(radar_track, track_symbol);
    FIELD(radar_track, track_x);
    FIELD(radar_track, track_y);
    FIELD(radar_track, track_entity);
    FIELD(radar_track, track_aspect);
    RECORD(stores_display_rec);
    FIELD(stores_display_rec, gun_rounds);
    FIELD(stores_display_rec, chaff_count);
    FIELD(stores_display_rec, flare_count);
    FIELD(stores_display_rec, current_weapon);
    FIELD(stores_display_rec, selected_station);
    FIELD(stores_display_rec, jettison_station);
    // stations prints with its whole size; station_rec follows with its two fields.
    FIELD(stores_display_rec, stations);
    RECORD(station_rec);
    FIELD(station_rec, station_kind);
    FIELD(station_rec, station_count);
    RECORD(steerpoint_display_rec);
    FIELD(steerpoint_display_rec, steer_valid);
    FIELD(steerpoint_display_rec, waypoint_index);
    FIELD(steerpoint_display_rec, waypoints);
    RECORD(jtids_display_rec);
    FIELD(jtids_display_rec, datalink_range);
    FIELD(jtids_display_rec, datalink_range_up);
    FIELD(jtids_display_rec, datalink_range_down);
    FIELD(jtids_display_rec, datalink_count);
    FIELD(jtids_display_rec, datalink_entries);
    RECORD(datalink_entry);
    FIELD(datalink_entry, side);
    FIELD(datalink_entry, right);
    FIELD(datalink_entry, ahead);
    FIELD(datalink_entry, aspect);
    RECORD(overlay_window_rec);
    FIELD(overlay_window_rec, window_on);
    FIELD(overlay_window_rec, view_entity);
    FIELD(overlay_window_rec, symbol_count);
    FIELD(overlay_window_rec, symbols);
    RECORD(overlay_symbol);
    FIELD(overlay_symbol, selected);
    FIELD(overlay_symbol, side);
    FIELD(overlay_symbol, bearing);
    FIELD(overlay_symbol, entity);

    // Laid out with pieces, not one struct, following the order se_save writes the parts. The
    // 1-byte pad is counted as a piece so that data's offset comes out right.
    pieces se{"surface_entity_save"};
    se.add("list", sizeof(surface_entity_list_rec));
    // sizeof without parentheses applies to the variable se_sector_centre, and likewise to the
    // next two, so their declared sizes set each piece.
    se.add("sector_centre", sizeof se_sector_centre);
    se.add("sector_half_width", sizeof se_sector_half_width);
    se.add("threat_status", sizeof se_threat_status);
    se.add("pad", 1);
    // A field of se_block_2 sits at data's printed offset plus its own: if data were at 100 and
    // health at 4, health would sit at 104 in the section.
    se.add("data", sizeof(se_block_2));
    // The total is the list, the three variables, the pad byte and se_block_2.
    record(se.name, se.at);
    RECORD(se_block_2);
    FIELD(se_block_2, destruction_threshold);
    FIELD(se_block_2, health);
    FIELD(se_block_2, section_index);
    FIELD(se_block_2, units);
    FIELD(se_block_2, sites);
    RECORD(moving_unit_rec);
    RECORD(site_rec);

    // ---- A frame dump (".bmp"): the file header, then the info header.
    RECORD(bmp_file_header);
    // As with every RECORD, size and offsets are those of the compiled struct, padding included.
    FIELD(bmp_file_header, type);
    FIELD(bmp_file_header, file_size);
    FIELD(bmp_file_header, data_offset);
    // The info header's offsets count from its own start, which follows the file header in the
    // dump.
    RECORD(bmp_info_header);
    FIELD(bmp_info_header, size);
    FIELD(bmp_info_header, width);
    FIELD(bmp_info_header, height);
    FIELD(bmp_info_header, planes);
    FIELD(bmp_info_header, bits_per_pixel);
    // Always exits 0; all the results are in the printed lines.
    return 0;
}
