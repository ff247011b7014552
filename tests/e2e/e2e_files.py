# Readers of the files the game writes, and the layouts of the records the
# scripts read or change in them, for the end-to-end scripts (lib.sh puts this
# folder on PYTHONPATH). Each Record names a record of the game's (its C++
# name first); check_layouts.py holds every one to the game's own layout.
import math
import os
import struct
import sys


class Record:
    """A packed little-endian record: NAME (the game's), SIZE in bytes, FIELDS as
    (name, offset, format) with a struct format ("<i", "<3f", "B", "80s") or a
    Record, and an optional count for an array of either."""

    def __init__(self, name, size, fields):
        self.name, self.size = name, size
        self.fields = {}
        for f in fields:
            name, offset, kind = f[:3]
            self.fields[name] = (offset, kind, f[3] if len(f) > 3 else None)

    def item_size(self, field):
        kind = self.fields[field][1]
        return kind.size if isinstance(kind, Record) else struct.calcsize("<" + kind.lstrip("<"))

    def offset(self, field):
        return self.fields[field][0]

    def view(self, data, base=0):
        """The record at BASE in DATA (a bytearray to set fields through it)."""
        return View(self, data, base)


def _read(kind, data, at):
    if isinstance(kind, Record):
        return kind.view(data, at)
    values = struct.unpack_from("<" + kind.lstrip("<"), data, at)
    return values[0] if len(values) == 1 else values


class View:
    """A record's fields as attributes: records as views, arrays as sequences,
    texts as bytes, a single value as itself, more values as a tuple."""

    def __init__(self, record, data, base):
        object.__setattr__(self, "_where", (record, data, base))

    def __getattr__(self, name):
        record, data, base = self._where
        if name not in record.fields:
            raise AttributeError(f"{record.name} has no field {name}")
        offset, kind, count = record.fields[name]
        if count is None:
            return _read(kind, data, base + offset)
        return Array(kind, record.item_size(name), count, data, base + offset)

    def __setattr__(self, name, value):
        record, data, base = self._where
        offset, kind, count = record.fields[name]
        assert count is None and not isinstance(kind, Record), f"{record.name}.{name} is set field by field"
        values = value if isinstance(value, (list, tuple)) else [value]
        struct.pack_into("<" + kind.lstrip("<"), data, base + offset, *values)


class Array:
    """COUNT items of KIND, SIZE bytes apart, from AT in DATA."""

    def __init__(self, kind, size, count, data, at):
        self.kind, self.size, self.count, self.data, self.at = kind, size, count, data, at

    def __len__(self):
        return self.count

    def __getitem__(self, i):
        if isinstance(i, slice):  # [:n] the first n, as many as the file says: n past the end is an error
            assert i.start is None and i.step is None, "only [:n]"
            return [self[k] for k in range(i.stop)]
        if not 0 <= i < self.count:
            raise IndexError(i)
        return _read(self.kind, self.data, self.at + i * self.size)


def file_set(path, record, **fields):
    """Sets FIELDS of the RECORD at the start of the file PATH in place."""
    b = bytearray(open(path, "rb").read())
    v = record.view(b)
    for name, value in fields.items():
        setattr(v, name, value)
    open(path, "wb").write(b)


# The fixed head of the ownship mission file: (field, offset, struct format),
# the fields of own_file_head in sim/world_files.h (test_sim holds the two to
# each other, as check_layouts.py does). The waypoints and the goals follow it.
OWN_FILE_HEAD = [
    ("type", 0, "<i"),
    ("side", 4, "<i"),
    ("airborne", 8, "<i"),
    ("speed", 12, "<f"),
    ("height", 16, "<f"),
    ("north", 20, "<d"),
    ("east", 28, "<d"),
    ("angles", 36, "<3f"),  # heading, climb, bank (degrees)
    ("gun_rounds", 48, "<i"),
    ("chaff", 52, "<i"),
    ("flares", 56, "<i"),
    ("stations", 60, "<18i"),  # nine (kind, count) pairs
    ("fuel", 132, "<f"),
    ("waypoint_count", 136, "<i"),
]


OWN_FILE = Record("own_file_head", 140, OWN_FILE_HEAD)

# ---- The game-state block, "qd_exp.dat" whole.
OPTION_BLOCK = Record("option_block", 17, [  # each one byte: 0..1, from flight_model on 0..2
    ("stores_used_up", 0, "B"),
    ("countermeasures_used_up", 1, "B"),
    ("fuel_burned", 2, "B"),
    ("map_hides_forces", 3, "B"),
    ("ownship_destructible", 4, "B"),
    ("ownship_damage", 5, "B"),
    ("random_failures", 6, "B"),
    ("g_effects", 7, "B"),
    ("flight_model", 8, "B"),
    ("radar", 9, "B"),
    ("own_weapons", 10, "B"),
    ("own_countermeasures", 11, "B"),
    ("landing", 12, "B"),
    ("computer_pilots", 13, "B"),
    ("sites", 14, "B"),
    ("enemy_weapons", 15, "B"),
    ("enemy_countermeasures", 16, "B"),
])
STATION_ENTRY = Record("station_entry", 8, [("store_kind", 0, "B"), ("reserved", 1, "3s"), ("count", 4, "<i")])
AXIS_CALIBRATION = Record("axis_calibration", 24, [
    ("lowest", 0, "<i"),
    ("highest", 4, "<i"),
    ("centre", 8, "<i"),
    ("dead_zone", 12, "<i"),
    ("response_curve", 16, "<i"),
    ("sensitivity", 20, "<f"),
])
GAME_STATE = Record("game_state_block", 728, [
    ("real_dt", 0, "<f"),
    ("theater_name", 4, "80s"),
    ("mission_file", 84, "80s"),
    ("save_file", 164, "80s"),
    ("mission_kind", 244, "B"),  # 0 training, 1 active duty, 2 instant action
    ("pilot_file", 245, "80s"),
    ("pilot_name", 325, "20s"),
    ("callsign", 345, "20s"),
    ("replay_file", 365, "80s"),
    ("option_block", 445, OPTION_BLOCK),
    ("reserved_462", 462, "2s"),
    ("control_device", 464, "B"),
    ("pedals_flag", 465, "B"),
    ("throttle_flag", 466, "B"),
    ("skip_pictures", 467, "B"),
    ("aircraft_count_setting", 468, "<i"),
    ("sound_flag_1", 472, "B"),
    ("reserved_473", 473, "3s"),
    ("volume_3", 476, "<i"),
    ("volume_2", 480, "<i"),
    ("sound_flag_2", 484, "B"),
    ("reserved_485", 485, "3s"),
    ("volume_1", 488, "<i"),
    ("render_size", 492, "B"),
    ("impact_effect_variant", 493, "B"),
    ("reserved_494", 494, "2s"),
    ("detail_level", 496, "<i"),
    ("weather_flag", 500, "B"),
    ("reserved_501", 501, "3s"),
    ("key_repeat_rate", 504, "<f"),
    ("key_repeat_delay", 508, "<f"),
    ("country", 512, "<i"),
    ("effect_scale", 516, "<i"),
    ("custom_loadout", 520, "B"),
    ("reserved_521", 521, "3s"),
    ("stations", 524, STATION_ENTRY, 9),
    ("day", 596, "<i"),
    ("month", 600, "<i"),
    ("year", 604, "<i"),
    ("stick_axis_1", 608, AXIS_CALIBRATION),
    ("stick_axis_2", 632, AXIS_CALIBRATION),
    ("axis_3", 656, AXIS_CALIBRATION),
    ("throttle_highest", 680, "<i"),
    ("throttle_idle", 684, "<i"),
    ("throttle_military", 688, "<i"),
    ("throttle_lowest", 692, "<i"),
    ("origin_latitude", 696, "<d"),
    ("origin_longitude", 704, "<d"),
    ("reference_longitude_position", 712, "<d"),
    ("reference_latitude_position", 720, "<d"),
])

# ---- The pilot file (".plt"): PILOT_FILE_HEAD, then entry_count entries, each
# PILOT_FILE_ENTRY followed by its event_count events. Texts are right-aligned
# in their width.
PILOT_REC = Record("pilot_rec", 92, [
    ("rank", 0, "B"),  # 0 lieutenant .. 5 general
    ("status", 1, "B"),  # 0 training, 1 active, 2 deceased, 3 retired
    ("day", 4, "<i"),
    ("month", 8, "<i"),
    ("year", 12, "<i"),
    ("flight_time", 16, "<f"),
    ("missions_met", 20, "<i"),
    ("enemy_aircraft", 24, "<i"),
    ("enemy_surface", 28, "<i"),
    ("friendly_units", 32, "<i"),
    ("aircraft_lost", 36, "<i"),
    ("shots_a", 40, "<i"),
    ("shots_b", 44, "<i"),
    ("gun_a", 48, "<i"),
    ("gun_b", 52, "<i"),
    ("shots_c", 56, "<i"),
    ("shots_d", 60, "<i"),
    ("realism", 64, "<i"),
    ("medals", 68, "<6i"),
])
MISSION_RESULT = Record("mission_result_rec", 688, [
    ("mission_kind", 0, "<i"),  # 0 training, 1 active duty, 2 instant action
    ("day", 4, "<i"),
    ("month", 8, "<i"),
    ("year", 12, "<i"),
    ("flight_time", 16, "<f"),
    ("enemy_aircraft", 20, "<i"),
    ("enemy_surface", 24, "<i"),
    ("friendly_units", 28, "<i"),
    ("shots_a", 32, "<i"),
    ("shots_b", 36, "<i"),
    ("gun_a", 40, "<i"),  # rounds that hit
    ("gun_b", 44, "<i"),  # rounds that missed
    ("shots_c", 48, "<i"),
    ("shots_d", 52, "<i"),
    ("realism", 56, "<i"),
    ("medals", 60, "<6i"),
    ("result", 84, "B"),  # 0 intact, 1 damaged, 2 lost
    ("goals_met", 85, "B"),
    ("text", 86, "602s"),  # the debriefing, zero-terminated
])
MISSION_EVENT = Record("mission_event_rec", 68, [
    ("weapon_slot", 0, "<i"),
    ("shooter_slot", 4, "<i"),
    ("target_slot", 8, "<i"),
    ("launch_time", 12, "<f"),
    ("weapon_model", 16, "<i"),
    ("shooter_side", 20, "B"),
    ("shooter_model", 24, "<i"),
    ("shooter_mach", 28, "<f"),
    ("shooter_altitude", 32, "<f"),
    ("target_side", 36, "B"),
    ("target_model", 40, "<i"),
    ("range", 44, "<f"),
    ("aspect", 48, "<f"),
    ("time_of_flight", 52, "<f"),
    ("result_code", 56, "<i"),  # 7 fuzed on the target, 16 destroyed it
    ("damage", 60, "<f"),
    ("miss", 64, "<f"),
])
PILOT_FILE_HEAD = Record("pilot_file_head", 136, [
    ("name", 0, "20s"),
    ("callsign", 20, "20s"),
    ("pilot", 40, PILOT_REC),
    ("entry_count", 132, "<i"),
])
PILOT_FILE_ENTRY = Record("pilot_file_entry", 852, [  # the events follow it
    ("theater", 0, "80s"),
    ("mission", 80, "80s"),
    ("result", 160, MISSION_RESULT),
    ("event_count", 848, "<i"),
    ("events", 852, MISSION_EVENT, 100),
])

# ---- The sections of a saved mission (".sav"): the block each starts with.
SCORE_BLOCK = Record("score_block_rec", 8268, [  # "SCOREKEEPER_SAVE"
    ("result", 0, MISSION_RESULT),
    ("event_count", 688, "<i"),
    ("priority_destroyed", 692, "<i"),
    ("protected_surviving", 696, "<i"),
    ("events", 700, MISSION_EVENT, 100),
    ("done", 7500, "100s"),
    ("spare", 7600, MISSION_EVENT),
    ("failure_text", 7668, "600s"),
])
ENTITY_SLOTS = 171
ENTITY_POSITION = Record("entity_position_rec", 20, [("north", 0, "<d"), ("east", 8, "<d"), ("down", 16, "<f")])
VM_REC = Record("vm_rec", 316, [])
ENTITY_TABLE = Record("entity_table_block", 58152, [  # "BOOKKEEPER_SAVE"
    ("entity_model", 0, "<171i"),
    ("entity_kind", 684, "171s"),
    ("entity_side", 855, "171s"),
    ("entity_state", 1026, "171s"),  # 0 out of play, 1 in play, 2 destroyed or ejected
    ("pad", 1197, "3s"),
    ("entity_position", 1200, ENTITY_POSITION, ENTITY_SLOTS),
    ("entity_velocity", 4620, "<3f", ENTITY_SLOTS),  # ft/s north, east, down
    ("entity_attitude", 6672, "<3f", ENTITY_SLOTS),
    ("mission_time", 8724, "<f"),
    ("time_of_day", 8728, "<f"),
    ("time_of_day_offset", 8732, "<f"),
    ("sim_dt", 8736, "<f"),
    ("time_compression", 8740, "<i"),
    ("model_slot_table", 8744, "<500i"),
    ("reserved", 10744, "4s"),
    ("vm_database", 10748, VM_REC, 150),
    ("random_seed", 58148, "<i"),
])
PANEL_DISPLAY = Record("panel_display_rec", 157, [
    ("panel_on", 0, "B"),
    ("caution_lamp", 1, "B"),
    ("fire_lamp", 2, "B"),
    ("warning_lamp", 3, "B"),
    ("gear_down", 4, "B"),
    ("brake_lamp", 5, "B"),
    ("autopilot_on", 6, "B"),
    ("tacan_on", 7, "B"),
    ("iff_alert", 9, "B"),  # the IFF lamp: lit some 2 s after an enemy's answer
    ("ded_line1", 15, "20s"),
    ("ded_line2", 35, "20s"),
    ("ded_line3", 55, "20s"),
    ("panel_fuel_flow", 83, "<i"),  # the fuel flow readout, pounds an hour
    ("panel_rpm", 87, "<i"),  # the RPM gauge: the engine's speed, in percent
    ("panel_ab_stage", 91, "<i"),  # the afterburner's stage: 0 at military power
    ("panel_ias", 95, "<i"),  # the KTS dial: indicated airspeed
    ("panel_altitude", 103, "<i"),
    ("panel_aoa", 115, "<f"),
    ("panel_vvi", 119, "<i"),
    ("panel_steer_range", 141, "<i"),
])
RWR_SLOT = Record("rwr_slot", 3, [("symbol", 0, "B"), ("stacked", 1, "B"), ("locked", 2, "B")])
RWR_DISPLAY = Record("rwr_display_rec", 72, [
    ("rwr_active", 0, "B"),
    ("rwr_primary_near", 1, "B"),
    ("rwr_primary_sector", 2, "<i"),
    ("near_slots", 6, RWR_SLOT, 12),
    ("far_slots", 42, RWR_SLOT, 8),
])
RADAR_TRACK = Record("radar_track", 17, [
    ("track_symbol", 0, "B"),  # 2 the target of interest, 3 the locked track
    ("track_x", 1, "<f"),
    ("track_y", 5, "<f"),
    ("track_entity", 9, "<i"),
    ("track_aspect", 13, "<i"),
])
RADAR_DISPLAY = Record("radar_display_rec", 852, [
    ("radar_mode", 0, "B"),
    ("radar_range", 1, "<i"),
    ("track_count", 49, "<i"),
    ("radar_tracks", 53, RADAR_TRACK, 40),
    ("range_shown", 792, "B"),
    ("toi_range", 793, "<f"),
    ("toi_priority", 807, "B"),  # the "P": the target of interest is one of the mission's priority targets
])
STATION = Record("station_rec", 5, [("station_kind", 0, "B"), ("station_count", 1, "<i")])
STORES_DISPLAY = Record("stores_display_rec", 66, [
    ("gun_rounds", 0, "<i"),
    ("chaff_count", 4, "<i"),
    ("flare_count", 8, "<i"),
    ("current_weapon", 12, "B"),
    ("selected_station", 13, "<i"),
    ("jettison_station", 17, "<i"),
    ("stations", 21, STATION, 9),
])
WAYPOINT = Record("waypoint_rec", 28, [])
STEERPOINT_DISPLAY = Record("steerpoint_display_rec", 351, [
    ("steer_valid", 16, "B"),
    ("waypoint_index", 17, "<i"),
    ("waypoints", 71, WAYPOINT, 10),
])
DATALINK_ENTRY = Record("datalink_entry", 13, [("side", 0, "B"), ("right", 1, "<f"), ("ahead", 5, "<f"), ("aspect", 9, "<i")])
JTIDS_DISPLAY = Record("jtids_display_rec", 167, [
    ("datalink_range", 0, "<i"),
    ("datalink_range_up", 4, "B"),
    ("datalink_range_down", 5, "B"),
    ("datalink_count", 6, "<i"),
    ("datalink_entries", 10, DATALINK_ENTRY, 10),
])
OVERLAY_SYMBOL = Record("overlay_symbol", 10, [("selected", 0, "B"), ("side", 1, "B"), ("bearing", 2, "<f"), ("entity", 6, "<i")])
OVERLAY_WINDOW = Record("overlay_window_rec", 162, [
    ("window_on", 0, "B"),
    ("view_entity", 49, "<i"),
    ("symbol_count", 53, "<i"),
    ("symbols", 57, OVERLAY_SYMBOL, 10),
])
OS_PUBLIC_HEAD = Record("os_public_head", 218, [
    ("airborne_out", 53, "B"),  # 0 once the wheels carry the jet
    ("speed_brake_out", 54, "B"),
    ("stall_warning", 56, "B"),  # the STL lamp
    ("height_above_terrain", 57, "<f"),
    ("chaff_time", 65, "<f"),  # the mission time of the last chaff bundle dropped
    ("ownship_health", 69, "<f"),  # 1 undamaged
])
# What the HUD shows, by the names the game gives its fields.
HUD_SYMBOL = Record("hud_symbol_rec", 415, [
    ("speed_calibrated", 4, "B"),  # which of the two speeds the scale shows
    ("true_airspeed_kt", 5, "<i"),
    ("calibrated_airspeed_kt", 9, "<i"),
    ("altitude_ft", 20, "<i"),
    ("radar_altitude_on", 24, "B"),
    ("radar_altitude_ft", 25, "<i"),  # the boxed "R" figure: the height above the ground under the jet
    ("vertical_speed_on", 34, "B"),  # its scale shown: NAV (not decluttered) and ILS only
    ("vertical_speed_fpm", 35, "<i"),  # worked out only while shown; else the last figure shown (panel_vvi is live)
    ("hud_heading_deg", 41, "<f"),
    ("ladder_pitch_deg", 60, "<f"),  # the nose above the horizon (down: below)
    ("ladder_roll_deg", 64, "<f"),
    ("compression_cue_on", 73, "B"),  # the time compression shown
    ("compression_factor", 76, "<i"),  # its "5x"
    ("weapon_label_on", 80, "B"),
    ("weapon_label", 81, "B"),  # the store the HUD names
    ("mach_on", 86, "B"),
    ("hud_mach", 87, "<f"),  # the three-figure Mach number under the speed scale: the HUD's one speed figure
    ("master_mode", 97, "B"),  # NAV 0, ILS 1: the steerpoint line reads "NN/QOR" in ILS only
    ("target_range_on", 100, "B"),
    ("target_range_nm", 101, "<f"),
    ("steerpoint_data_on", 115, "B"),
    ("steerpoint_distance", 116, "<i"),  # the "NN/QOR" miles, cut down to whole ones
    ("steerpoint_number", 120, "<i"),
    ("airbase_tag", 124, "5s"),
    ("in_range_cue_on", 184, "B"),
])
OS_PUBLIC = Record("os_public_block", 2956, [  # "OWNSHIP_SAVE"
    ("head", 0, OS_PUBLIC_HEAD),
    ("panel", 218, PANEL_DISPLAY),
    ("rwr", 375, RWR_DISPLAY),
    ("pad_hud", 447, "B"),
    ("hud", 448, HUD_SYMBOL),
    ("radar", 863, RADAR_DISPLAY),
    ("mfd_page_left", 1715, "B"),
    ("mfd_page_right", 1716, "B"),
    ("stores", 1717, STORES_DISPLAY),
    ("steer", 1783, STEERPOINT_DISPLAY),
    ("jtids", 2134, JTIDS_DISPLAY),
    ("systems", 2301, Record("systems_display_rec", 15, [])),
    ("video", 2316, Record("weapon_video_rec", 63, [
        ("video_weapon", 0, "B"),  # 1 the AGM-65's seeker, 2 the GBU-10's
        ("aircraft_view", 1, "B"),  # 0 while a released weapon is followed
        ("seeker_locked", 3, "B"),
        ("in_range", 4, "B"),
    ])),
    ("overlay", 2379, OVERLAY_WINDOW),
    ("reserve", 2541, "415s"),
])
SE_BLOCK_2 = Record("se_block_2", 14772, [
    ("destruction_threshold", 0, "<171f"),
    ("health", 684, "<171f"),  # by entity slot
    ("section_index", 1368, "<171i"),
    ("units", 2052, Record("moving_unit_rec", 444, []), 20),
    ("sites", 10932, Record("site_rec", 192, []), 20),
])
SURFACE_ENTITY_SAVE = Record("surface_entity_save", 16960, [  # "SURFACE_ENTITY_SAVE" whole
    ("list", 0, "648s"),
    ("sector_centre", 648, "<171f"),
    ("sector_half_width", 1332, "<171f"),
    ("threat_status", 2016, "171s"),
    ("pad", 2187, "B"),
    ("data", 2188, SE_BLOCK_2),
])
GUN_REC = Record("gun_rec", 984, [  # a gun's burst in the air
    ("type", 0, "B"),  # 0 a free record
    ("shooter", 972, "<i"),
    ("target", 976, "<i"),
])
GUN_SAVE = Record("gun_save", 3900 + 3936, [  # "GUN_SAVE": its table, then its records
    ("table", 0, Record("gun_table_block", 3900, [])),
    ("records", 3900, Record("gun_records_block", 3936, [("records", 0, GUN_REC, 4)])),
])
MISSILE_TABLE = Record("missile_table_block", 672, [  # "MISSILE_SAVE": its table first
    ("count", 0, "<i"),  # the guided weapons in flight: missiles and guided bombs
    ("slots", 4, "<10i"),  # by row: the weapon's entity slot
    ("targets", 44, "<10i"),
    ("shooters", 84, "<10i"),
    ("states", 124, "10s"),  # 0 guided; 8 and on unguided (12: fired at a jammer)
])
# ---- A frame dump (".bmp"): BMP_FILE_HEADER, BMP_INFO_HEADER, the palette and
# the rows.
BMP_FILE_HEADER = Record("bmp_file_header", 14, [("type", 0, "2s"), ("file_size", 2, "<I"), ("data_offset", 10, "<I")])
BMP_INFO_HEADER = Record("bmp_info_header", 40, [
    ("size", 0, "<I"),
    ("width", 4, "<i"),
    ("height", 8, "<i"),  # negative: top-down
    ("planes", 12, "<H"),
    ("bits_per_pixel", 14, "<H"),
])
RECORDS = [OWN_FILE, GAME_STATE, PILOT_FILE_HEAD, PILOT_FILE_ENTRY, SCORE_BLOCK, ENTITY_TABLE, OS_PUBLIC,
           SURFACE_ENTITY_SAVE, GUN_REC, GUN_SAVE.fields["records"][1], GUN_SAVE.fields["table"][1], BMP_FILE_HEADER, BMP_INFO_HEADER,
           MISSILE_TABLE]


def own_file_set(path, **fields):
    """Sets fields of the ownship mission file PATH in place: own_file_set(p, speed=450.0,
    angles=(0.0, -3.0, 0.0), stations=[(kind, count)] * 9)."""
    if "stations" in fields:
        fields["stations"] = [v for pair in fields["stations"] for v in pair]
    file_set(path, OWN_FILE, **fields)


def section(data, name, size, who, what):
    """The SIZE bytes after the save's line NAME; exits with "WHO: no WHAT section" without it."""
    tag = name + b"\n"
    at = data.find(tag)
    if at < 0:
        sys.exit(f"{who}: no {what} section")
    return data[at + len(tag):at + len(tag) + size]


def saved(data, name, record, who, what):
    """The RECORD that starts the save's section NAME, as section() finds it."""
    return record.view(section(data, name, record.size, who, what))


def at_default_level(root):
    """Whether the game-state block in ROOT has the level a new pilot flies at, the demo's
    default: the aircraft can be hit, damaged and shot down, and the sites and enemy weapons fire."""
    options = GAME_STATE.view(open(os.path.join(root, "qd_exp.dat"), "rb").read()).option_block
    return (options.ownship_destructible, options.ownship_damage, options.sites, options.enemy_weapons) == (1, 1, 1, 1)


# The demo world's places and the units the HUD counts in.
NM_FT = 6076.1                               # feet in a nautical mile
QOR_FIELD = (531658.75, 531658.75)           # Qor air base (north, east): the 5 nm of a landing count from it
QOR_THRESHOLD_36 = (526658.75, 531658.75)    # runway 36's threshold, whose miles the HUD counts ("NN/QOR")
HIT_CODES = (7, 16, 17)                      # mission-log result codes of a hit: damaged, destroyed, killed


def miles_from(place, position):
    """Nautical miles from PLACE (north, east) to an entity POSITION (its .north, .east)."""
    return math.hypot(position.north - place[0], position.east - place[1]) / NM_FT


VIDEO_PAGE = 6  # a display's page: the weapon video


def radar_tracks(radar):
    """The radar display's tracks in use (its track count, at most the 40 it holds)."""
    return radar.radar_tracks[:min(radar.track_count, 40)]


def gun_bursts_at_pilot(data):
    """A gun's bursts in the air at the pilot in the save DATA's bytes, as texts (gun rounds are
    not logged: a look or a save shows them while they fly)."""
    guns = GUN_SAVE.view(section(data, b"\nGUN_SAVE", GUN_SAVE.size, "gun_bursts_at_pilot", "gun"))
    return ["a gun's burst by slot %d at the pilot" % g.shooter
            for g in guns.records.records[:4] if g.type != 0 and g.target == 0 and g.shooter != 0]


def shots_at_pilot(events):
    """Every shot by another at the pilot in the mission log, as texts: a missile or a bomb at his
    slot or at none (-1: a missile that lost its target is logged so, whoever it was fired at)."""
    return ["%s model %d at %.0f s from %.1f nm by slot %d (model %d), result %d" % (
        "a launch" if e.target_slot == 0 else "a launch that lost its target", e.weapon_model, e.launch_time,
        e.range / NM_FT, e.shooter_slot, e.shooter_model, e.result_code)
        for e in events if e.shooter_slot != 0 and e.target_slot in (0, -1)]


def launches(events, models):
    """The pilot's own launches and releases in the log whose weapon model is one of MODELS."""
    return [e for e in events if e.shooter_slot == 0 and e.weapon_model in models]


def mission_saves(root):
    """The bytes of every mission save in ROOT, oldest first."""
    folder = os.path.join(root, "theater/qor/saved")
    names = sorted(n for n in os.listdir(folder) if n.endswith(".sav")) if os.path.isdir(folder) else []
    return [open(os.path.join(folder, n), "rb").read() for n in names]


class Problems(list):
    """What keeps a run from the end the manual promises: need(ok, what) notes WHAT unless OK."""

    def need(self, ok, what):
        if not ok:
            self.append(what)
        return ok


def mission_won(root, mission):
    """The one flown mission of the demo pilot's career in ROOT (its entry and debriefing text), and
    what keeps it from the end the manual promises, as a list of problems: the mission file MISSION
    (b"hammer.msn") flown once, its goals met ("CONGRATULATIONS, YOUR MISSION WAS A SUCCESS!"), the
    landing accepted, the pilot alive on active duty and no aircraft lost."""
    b = open(os.path.join(root, "pilots/qorp0001.plt"), "rb").read()
    head = PILOT_FILE_HEAD.view(b)
    entry = PILOT_FILE_ENTRY.view(b, PILOT_FILE_HEAD.size)
    text = entry.result.text.split(b"\0")[0].decode(errors="replace")
    problems = []
    if head.entry_count != 1:
        problems.append("%d flown missions, not 1" % head.entry_count)
    if mission not in entry.mission:
        problems.append("the entry is not %s: %r" % (mission.decode(), entry.mission.split(b"\0")[0]))
    if head.pilot.status != 1:
        problems.append("pilot status %d, not alive on active duty" % head.pilot.status)
    if head.pilot.aircraft_lost != 0 or entry.result.result == 2:
        problems.append("the aircraft was lost (%d lost, result %d): %s" % (head.pilot.aircraft_lost,
                                                                           entry.result.result, text))
    if entry.result.goals_met != 1 or not text.startswith("CONGRATULATIONS, YOUR MISSION WAS A SUCCESS!"):
        problems.append("the goals were not met: %s" % text)
    if "LAND" in text:
        problems.append("the landing was not accepted: %s" % text)
    return entry, text, problems


class Frame:
    """A frame dump (an 8-bit BMP): its palette index at (x, y), y down from the top."""

    def __init__(self, path):
        self.data = open(path, "rb").read()
        self.offset = BMP_FILE_HEADER.view(self.data).data_offset
        info = BMP_INFO_HEADER.view(self.data, BMP_FILE_HEADER.size)
        self.width, self.height = info.width, info.height
        self.stride = (self.width + 3) & ~3

    def at(self, x, y):
        row = y if self.height < 0 else abs(self.height) - 1 - y
        return self.data[self.offset + row * self.stride + x]

    def rgb(self, x, y):
        """The colour at (x, y) through the frame's palette (red, green, blue)."""
        entry = BMP_FILE_HEADER.size + BMP_INFO_HEADER.view(self.data, BMP_FILE_HEADER.size).size + 4 * self.at(x, y)
        blue, green, red = self.data[entry:entry + 3]
        return red, green, blue


# ---- Input scripts and what a run shows.
def script_problems(path):
    """What in the input script PATH would not reach the game as written: the host delivers its
    lines in file order once the clock reaches each one's tick, so a line whose tick comes before
    the one above it is late; and a line ticked inside a pause-menu save the script did not mean
    it for (lib.sh's save_and_continue, whose seven lines end in "# save") lands in that menu."""
    problems, last, saves, lines = [], -1, [], []
    for n, line in enumerate(open(path), 1):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        tick = int(words[0])
        if tick < last and len(problems) < 3:
            problems.append("line %d: tick %d after tick %d" % (n, tick, last))
        last = max(last, tick)
        if words[-2:] == ["#", "save"]:
            if words[2] == "Escape" or not saves:
                saves.append([tick, tick])
            saves[-1][1] = tick
        else:
            lines.append((n, tick, line.strip()))
    for start, end in saves:
        # the save's last key is let go 2 ticks after its press: a key before then is lost
        inside = ["line %d: %s" % (n, text) for n, tick, text in lines if start <= tick <= end + 1]
        if inside:
            problems.append("in the save at %d..%d: %s" % (start, end, "; ".join(inside)))
    return problems


class SaveView:
    """One mission save as a cue sees it: what the HUD, the panel, the radar and the weapon video
    show, and where the jet is (e2e_drive.Look gives a look's cues these names). A save, a pause
    menu's or a look's, appears whole (by rename); one cut short or missing a section is damaged:
    section() exits naming it."""

    def __init__(self, data):
        self.data = data
        self.table = saved(data, b"BOOKKEEPER_SAVE", ENTITY_TABLE, "look", "entity table")
        self.own = saved(data, b"\nOWNSHIP_SAVE", OS_PUBLIC, "look", "ownship")
        # The view on the screen (0 the cockpit, 2 the instrument view): the view block's byte
        # after its clock, cloud height and header.
        self.view = section(data, b"\nVISUAL_OUTPUT_SAVE", 13, "look", "view")[12]

    def names(self):
        own, hud = self.own, self.own.hud
        v = self.table.entity_velocity[0]
        return dict(
            data=self.data, table=self.table, own=own, view=self.view, head=own.head, hud=hud, panel=own.panel,
            radar=own.radar, video=own.video, stores=own.stores,
            tracks=[(t.track_symbol, t.track_y, t.track_entity) for t in radar_tracks(own.radar)],
            speed=hud.calibrated_airspeed_kt if hud.speed_calibrated else hud.true_airspeed_kt,  # as the HUD shows it
            # The Mach number as its figure reads, in thousandths (a person reads the speed scale's
            # marker to some 10 knots, the figure to a knot and a half).
            mach=round(hud.hud_mach * 1000) if hud.mach_on else None,
            height=hud.altitude_ft, pitch=hud.ladder_pitch_deg,
            # The boxed "R" figure under the height scale: the height above the ground under the jet.
            radar_alt=hud.radar_altitude_ft if hud.radar_altitude_on else None,
            range_nm=hud.target_range_nm if hud.target_range_on else None,  # the HUD's target range
            # The air base the HUD's steerpoint line names: in ILS only (off it the line counts the
            # miles to the waypoint, though the record keeps the last tag).
            base=hud.airbase_tag.split(b"\0")[0].strip().decode(errors="replace")
            if hud.master_mode == 1 and hud.steerpoint_data_on else "",
            steer=hud.steerpoint_distance,  # the HUD's "NN/QOR" miles
            pos=self.table.entity_position[0], ground_speed_kt=math.hypot(v[0], v[1]) * 3600 / NM_FT,
            on_ground=own.head.airborne_out == 0, time=self.table.mission_time,
            miles=lambda place: miles_from(place, self.table.entity_position[0]),
            video_on=VIDEO_PAGE in (own.mfd_page_left, own.mfd_page_right),  # the weapon video on a display
            on_board=lambda kind: sum(st.station_count for st in own.stores.stations if st.station_kind == kind),
            **{k: v for k, v in globals().items() if k.isupper()})
