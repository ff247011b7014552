// The game-state block: the player's choices and preferences, kept in memory for
// the whole run and stored byte for byte as "hd:qd_exp.dat" (728 bytes,
// little-endian, packed, no header). The front end fills it; the simulation
// reads it at flight start.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct axis_calibration {
    int32_t lowest;
    int32_t highest;
    int32_t centre;
    int32_t dead_zone;       // 0..100
    int32_t response_curve;  // 0..2
    float sensitivity;       // 0.2..2.0
};
static_assert(sizeof(axis_calibration) == 24);

struct station_entry {
    uint8_t store_kind;
    uint8_t reserved[3];
    int32_t count;
};
static_assert(sizeof(station_entry) == 8);

constexpr int option_block_size = 17;
// The bytes of the option block: 0..7 on/off, 8..16 three-way (0 easiest, 2
// hardest).
enum option_byte : int {
    option_stores_used_up = 0,
    option_countermeasures_used_up = 1,  // flares and chaff
    option_fuel_burned = 2,
    option_map_hides_forces = 3,
    option_ownship_destructible = 4,
    option_ownship_damage = 5,  // hits, collisions and hard landings damage systems
    option_random_failures = 6,
    option_g_effects = 7,
    option_flight_model = 8,  // the first three-way byte
    option_radar = 9,
    option_own_weapons = 10,
    option_own_countermeasures = 11,
    option_landing = 12,
    option_computer_pilots = 13,
    option_sites = 14,
    option_enemy_weapons = 15,
    option_enemy_countermeasures = 16,
};
// Brings every option byte to a setting the modules read as it stands: a
// toggle other than 1 to 0, a three-way byte other than 0 or 2 to 1, as the
// difficulty page shows them. Done once, where the block is read from its
// file; the modules then take the bytes as they are.
void option_block_settle(uint8_t block[option_block_size]);

constexpr int station_count = 9;

struct game_state_block {
    float real_dt;
    char theater_name[80];
    char mission_file[80];
    char save_file[80];
    uint8_t mission_kind;  // 0 Training, 1 Active Duty, 2 Instant Action
    char pilot_file[80];
    char pilot_name[20];
    char callsign[20];
    char replay_file[80];
    uint8_t option_block[option_block_size];
    uint8_t reserved_462[2];
    uint8_t control_device;  // 0..3; 1 = mouse
    uint8_t pedals_flag;
    uint8_t throttle_flag;
    uint8_t skip_pictures;
    int32_t aircraft_count_setting;
    uint8_t sound_flag_1;
    uint8_t reserved_473[3];
    int32_t volume_3;
    int32_t volume_2;
    uint8_t sound_flag_2;
    uint8_t reserved_485[3];
    int32_t volume_1;
    uint8_t render_size;
    uint8_t impact_effect_variant;
    uint8_t reserved_494[2];
    int32_t detail_level;  // 0..3; -1 in a new block
    uint8_t weather_flag;
    uint8_t reserved_501[3];
    float key_repeat_rate;
    float key_repeat_delay;
    int32_t country;
    int32_t effect_scale;
    uint8_t custom_loadout;
    uint8_t reserved_521[3];
    station_entry stations[station_count];
    int32_t day;
    int32_t month;
    int32_t year;
    axis_calibration stick_axis_1;
    axis_calibration stick_axis_2;
    axis_calibration axis_3;
    int32_t throttle_highest;
    int32_t throttle_idle;
    int32_t throttle_military;
    int32_t throttle_lowest;
    double origin_latitude;
    double origin_longitude;
    double reference_longitude_position;
    double reference_latitude_position;
};
#pragma pack(pop)

static_assert(sizeof(game_state_block) == 728);
static_assert(offsetof(game_state_block, theater_name) == 4);
static_assert(offsetof(game_state_block, mission_kind) == 244);
static_assert(offsetof(game_state_block, pilot_file) == 245);
static_assert(offsetof(game_state_block, option_block) == 445);
static_assert(offsetof(game_state_block, control_device) == 464);
static_assert(offsetof(game_state_block, aircraft_count_setting) == 468);
static_assert(offsetof(game_state_block, volume_3) == 476);
static_assert(offsetof(game_state_block, volume_1) == 488);
static_assert(offsetof(game_state_block, detail_level) == 496);
static_assert(offsetof(game_state_block, key_repeat_rate) == 504);
static_assert(offsetof(game_state_block, effect_scale) == 516);
static_assert(offsetof(game_state_block, stations) == 524);
static_assert(offsetof(game_state_block, day) == 596);
static_assert(offsetof(game_state_block, stick_axis_1) == 608);
static_assert(offsetof(game_state_block, throttle_highest) == 680);
static_assert(offsetof(game_state_block, origin_latitude) == 696);
static_assert(offsetof(game_state_block, reference_latitude_position) == 720);

extern game_state_block game_state;
// The player's setting of an option byte (enum option_byte): a toggle's 0 or
// 1, a three-way byte's 0 (easiest) to 2 (hardest), the index into a module's
// table of three. Every module reads the block through it, as it stands: the
// block is settled once, where it is read from its file.
inline uint8_t option_setting(int byte) { return game_state.option_block[byte]; }
// The hour and minute of the day read at start-up (the start time of a save).
extern int32_t clock_hour;
extern int32_t clock_minute;
