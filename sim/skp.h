// The scorekeeper (module 9, tag SKP): records every weapon shot and its
// outcome, counts kills, judges the mission goals when the pilot asks for the
// mission status, and at the end of the flight writes the debriefing into the
// pilot scoring file (".plt") with promotion, retirement, medals, capture and
// death. The front end reads the same file for the pilot's record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int skp_event_max = 100;
constexpr int skp_medal_count = 6;
constexpr int skp_debrief_size = 602;
constexpr int skp_failure_size = 600;
constexpr int skp_name_width = 20;     // pilot name, callsign
constexpr int skp_mission_width = 80;  // theater and mission names
// The front end keeps at most this many flown missions of a pilot; the oldest
// entry gives way so that the file stays readable there.
constexpr int skp_entry_max = 128;
constexpr int skp_completed_max = skp_entry_max + 1;

enum skp_rank : uint8_t { LIEUTENANT = 0, CAPTAIN, MAJOR, LT_COLONEL, COLONEL, GENERAL };
constexpr int skp_rank_count = 6;
enum skp_status : uint8_t { status_training = 0, status_active = 1, status_deceased = 2, status_retired = 3 };
enum skp_mission_kind : int32_t { kind_training = 0, kind_active_duty = 1, kind_instant_action = 2 };
enum skp_result : uint8_t { result_intact = 0, result_damaged = 1, result_lost = 2 };

// Result codes of a weapon that matter here.
constexpr int32_t skp_result_lost_target = 8;
constexpr int32_t skp_result_shot_down = 16;
constexpr float skp_miss_lost_target = 1000000.0f;

#pragma pack(push, 1)
struct mission_result_rec {
    int32_t mission_kind;  // skp_mission_kind
    int32_t day, month, year;
    float flight_time;  // seconds
    int32_t enemy_aircraft;
    int32_t enemy_surface;
    int32_t friendly_units;
    int32_t shots_a, shots_b;  // hit flag clear: with damage, without
    int32_t gun_a, gun_b;
    int32_t shots_c, shots_d;  // hit flag set: with damage, without
    int32_t realism;           // 0..100
    int32_t medals[skp_medal_count];
    uint8_t result;  // skp_result
    uint8_t goals_met;
    char text[skp_debrief_size];
};
static_assert(sizeof(mission_result_rec) == 688);
static_assert(offsetof(mission_result_rec, realism) == 56);
static_assert(offsetof(mission_result_rec, medals) == 60);
static_assert(offsetof(mission_result_rec, result) == 84);
static_assert(offsetof(mission_result_rec, text) == 86);

struct mission_event_rec {
    int32_t weapon_slot, shooter_slot, target_slot;  // -1 none
    float launch_time;
    int32_t weapon_model;
    uint8_t shooter_side;
    uint8_t pad_21[3];
    int32_t shooter_model;
    float shooter_mach, shooter_altitude;
    uint8_t target_side;
    uint8_t pad_37[3];
    int32_t target_model;
    float range, aspect;  // feet (3D); radians 0..pi
    float time_of_flight;
    int32_t result_code;
    float damage;
    float miss;  // feet
};
static_assert(sizeof(mission_event_rec) == 68);
static_assert(offsetof(mission_event_rec, target_side) == 36);
static_assert(offsetof(mission_event_rec, result_code) == 56);
static_assert(offsetof(mission_event_rec, miss) == 64);

struct pilot_rec {
    uint8_t rank;    // skp_rank
    uint8_t status;  // skp_status
    uint8_t pad_2[2];
    int32_t day, month, year;  // last promotion or creation
    float flight_time;
    int32_t missions_met;
    int32_t enemy_aircraft;
    int32_t enemy_surface;
    int32_t friendly_units;
    int32_t aircraft_lost;
    int32_t shots_a, shots_b, gun_a, gun_b, shots_c, shots_d;
    int32_t realism;  // average
    int32_t medals[skp_medal_count];
};
static_assert(sizeof(pilot_rec) == 92);
static_assert(offsetof(pilot_rec, flight_time) == 16);
static_assert(offsetof(pilot_rec, aircraft_lost) == 36);
static_assert(offsetof(pilot_rec, realism) == 64);
static_assert(offsetof(pilot_rec, medals) == 68);

struct score_block_rec {
    mission_result_rec result;
    int32_t event_count;  // 0..100
    int32_t priority_destroyed;
    int32_t protected_surviving;
    mission_event_rec events[skp_event_max];
    uint8_t done[skp_event_max];
    mission_event_rec spare;
    char failure_text[skp_failure_size];
};
#pragma pack(pop)
static_assert(sizeof(score_block_rec) == 8268);
static_assert(offsetof(score_block_rec, events) == 700);
static_assert(offsetof(score_block_rec, spare) == 7600);

extern score_block_rec score_block;  // defined aligned to 8

// Payload of msg_skp_shot_result.
#pragma pack(push, 1)
struct skp_result_msg {
    uint8_t hit;
    uint8_t pad[3];
    int32_t weapon_slot;
    int32_t result_code;
    float damage;
    float time_of_flight;
    float miss_distance;
};
#pragma pack(pop)
static_assert(sizeof(skp_result_msg) == 24);

// The goal check (msg_skp_goal_check): sets the executive's goals_met and goal text
// and the failure text.
void skp_goal_check();
// Final scoring and the pilot file update (msg_skp_final_scoring).
void skp_final_scoring();

// A rank's names: as the mission files and the debriefing write it, as the
// career record shows it, and the short title before a pilot's name.
struct skp_rank_names {
    const char* name;
    const char* word;
    const char* title;
};
extern const skp_rank_names skp_ranks[skp_rank_count];

// ---- The pilot scoring file ----
// Its bytes: name (20) and callsign (20), the pilot_rec, the entry count
// (4), then each entry: theater (80), mission (80), the mission_result_rec,
// the event count (4) and its events.
constexpr long long skp_pilot_header_size = static_cast<long long>(2 * skp_name_width + sizeof(pilot_rec) + 4);
constexpr long long skp_entry_size_max = static_cast<long long>(2 * skp_mission_width + sizeof(mission_result_rec) + 4 +
                                                                skp_event_max * sizeof(mission_event_rec));
// The biggest pilot file there is: every entry the header may count, each
// with every event. A bigger file is no pilot file.
constexpr long long skp_pilot_file_size_max = skp_pilot_header_size + skp_entry_max * skp_entry_size_max;
static_assert(skp_pilot_file_size_max == 979592);
// A text field as the file holds it: right-aligned in `width` characters. The
// text stops at the first character the reader cannot read back (anything but
// letters, digits, blank, period, colon, underscore, slash and backslash) and is
// cut to the width, so the fixed-width layout always holds. `out` takes width + 1.
void skp_print_field(char* out, const char* text, int width);
bool skp_field_char(char c);

// The header of a pilot file: name, callsign, career record and entry count.
struct skp_pilot_header {
    char name[skp_name_width + 1];
    char callsign[skp_name_width + 1];
    alignas(4) pilot_rec pilot;  // aligned so that its fields can be bound by reference
    int32_t entry_count;
};
// A fresh header: name and callsign from the game-state block, rank 0, status 0,
// today's date, every total 0, no entries.
void skp_fresh_header(skp_pilot_header& h);

// One entry of the file (the events are read into the caller's array).
struct skp_entry {
    char theater[skp_mission_width + 1];
    char mission[skp_mission_width + 1];
    alignas(4) mission_result_rec result;
    int32_t event_count;
    alignas(4) mission_event_rec events[skp_event_max];
};

// Readers: each corruption is fatal as "FILE IO ERROR [SKP.n]. PLT file
// corrupted. Delete <name>", n naming the part that could not be read.
void skp_read_header(std::FILE* f, const char* name, skp_pilot_header& h);
void skp_read_entry(std::FILE* f, const char* name, skp_entry& e);
// The same readers without the fatal error: 0 when read whole, else the part n
// that could not be read (the front end shows a damaged pilot and goes on).
int skp_check_header(std::FILE* f, skp_pilot_header& h);
int skp_check_entry(std::FILE* f, skp_entry& e);
// A pilot file ends with its last counted entry: bytes after it mean that the
// entry count was lowered, and the entries it no longer counts would be lost
// with the next rewrite. 0 at the end of the file, else 2 (the count).
int skp_check_end(std::FILE* f);
// The held save's copy of the career (te_save_check passed it) put in place
// of the chosen pilot's career before the flight, as the restore would: 0, or
// the errno that stopped it (the career file then as it was, nothing left
// beside it). The restore of the same save then leaves the career as it is.
int skp_place_saved_career();
void skp_read_end(std::FILE* f, const char* name);
// A whole pilot file by the checks above: 0 when it reads whole, the part n
// that could not be read, or -1 when it cannot be opened.
int skp_check_pilot_file(const char* name);
// The message of a damaged pilot file, as the fatal error gives it.
void skp_corrupt_text(char* out, size_t size, int n, const char* name);
void skp_write_header(std::FILE* f, const skp_pilot_header& h);
void skp_write_entry(std::FILE* f, const skp_entry& e);
// Copies a whole pilot file (header and entries, re-printed field by field).
void skp_copy_pilot_file(std::FILE* from, const char* from_name, std::FILE* to);
// The same copy without the fatal error: 0 when it read whole, else the part n
// that could not be read (what was copied so far is in `to`).
int skp_copy_checked(std::FILE* from, std::FILE* to);

// The pilot file name from the game-state block, as a terminated string.
void skp_pilot_file_name(char (&out)[81]);
// The temporary name beside the pilot file: its last three characters become
// "TMP". False when the name is shorter than 5 characters.
bool skp_temp_name(const char* name, char (&out)[81]);
// Puts the finished temporary file in place of the pilot file (a rename over
// it, so an old file is never lost first). 0 done, else the errno of the failed
// rename (the temporary file is removed, the pilot file stays as it was).
int skp_replace_pilot_file(const char* temp, const char* name);

// The errno that kept the flight's end from writing the career file (0 when it
// was written); the career file then stays as it was before the flight.
extern int32_t skp_career_error;

[[noreturn]] void skp_corrupt(int n, const char* name);
[[noreturn]] void skp_file_error(const char* what, const char* name, int32_t number);
