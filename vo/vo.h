// The visual-output module (VO, module 11): the view the pilot looks through
// with its eye and head angles, the view subject, the lists of entities that
// carry visual state (aircraft, ground sites, weapons in flight, gun rounds),
// the pointers through which every display reads the ownship's outputs, and
// the steps of the view and zoom keys. The displays and the world rendering
// read these records and never write them (but `fade_level` and
// `screenshot_request`, which the flight loop sets, and the two MFD page
// bytes behind `ownship_view_ptrs`).
#pragma once
#include <cstdint>

#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/vo_messages.h"

SIM_MODULE_OPERATIONS(vo)

constexpr int vo_trail_point_max = 5;
constexpr int vo_store_max = 9;
constexpr int vo_aircraft_max = 11;  // the ownship and ten computer aircraft
constexpr int vo_ground_site_max = 140;
constexpr int vo_weapon_max = 20;
constexpr int vo_gun_max = 4;
constexpr int vo_gun_round_max = 40;
constexpr int vo_airfield_object_max = 40;
constexpr int vo_airfield_max = 20;

// Sizes of the two images of the module's save section.
constexpr int vo_view_block_size = 12932;
constexpr int vo_view_steps_size = 276;

struct trail_point {
    double north;
    double east;
    float down;
};

// A smoke trail: point 0 the head (recomputed every frame), point 1 the head
// of the frame before, points 2..4 samples taken once a second of mission time.
struct trail_rec {
    int32_t count;  // 0 no trail, else 3..5
    float next_sample;
    trail_point points[vo_trail_point_max];
};

// An external store of the ownship as drawn: its model (0 nothing drawn), the
// number of stores on the station, its offset from the aircraft in world axes
// and its attitude.
struct store_visual_rec {
    int32_t model;
    int32_t count;
    double north;
    double east;
    float down;
    float heading, pitch, roll;
};

struct view_entity_rec {
    int32_t slot;
    const entity_position_rec* position;
    const float* attitude;  // heading, pitch, roll (radians)
    const int32_t* model;
    const uint8_t* state;   // entity_state_id
    const uint8_t* engine;  // engine flame: 0 none, 1 and 2 the two flame levels
    const uint8_t* gear;    // non-zero: gear down
    uint8_t hit;            // one frame after the aircraft was destroyed or crashed
    trail_rec trail;
    uint8_t chaff;  // one frame after chaff was released
    uint8_t flare;  // one frame after flares were released
    store_visual_rec stores[vo_store_max];
};

struct ground_site_rec {
    int32_t slot;
    const entity_position_rec* position;
    const float* attitude;
    const int32_t* model;
    const uint8_t* state;
    uint8_t hit;  // one frame after the site was hit
};

struct weapon_view_rec {
    int32_t slot;
    int32_t shooter;  // 0 the ownship
    const entity_position_rec* position;
    const float* attitude;
    const int32_t* model;
    const uint8_t* motor;  // missile motor: 0 burnt out, 1 burning, 2 launch phase; a bomb's stays 0
    uint8_t ended;         // the weapon has ended; removed one frame later
    uint8_t near_ground;   // it ended less than 10 ft above the terrain
    trail_rec trail;
};

struct gun_burst_rec {
    int32_t round_count;
    const entity_position_rec* rounds[vo_gun_round_max];
};

// The ownship's output records, in the order of the saved pointer table.
struct ownship_view_ptrs_rec {
    const panel_display_rec* panel;
    const rwr_display_rec* rwr;
    const hud_symbol_rec* hud;
    const radar_display_rec* radar;
    uint8_t* mfd_page_left;
    uint8_t* mfd_page_right;
    const stores_display_rec* stores;
    const steerpoint_display_rec* steer;
    const jtids_display_rec* jtids;
    const systems_display_rec* systems;
    const weapon_video_rec* video;
    const overlay_window_rec* overlay;
};
constexpr int ownship_view_ptr_count = 12;

struct view_eye_rec {
    double north;
    double east;
    float down;
    float heading, pitch, roll;  // radians
};

// The module's first saved block. In memory it holds live pointers; the save
// writes it field by field (a pointer as its entity slot) and the restore
// rebuilds the pointers.
// The pages of the second display. Its pages 1..5 carry the numbers of the
// MFD pages that show the same (the ownship reads them so).
enum mono_page_id : uint8_t {
    mono_page_debug = 0,
    mono_page_radar = page_radar,
    mono_page_jtids = page_datalink,
    mono_page_stores = page_stores,
    mono_page_nav = page_steer,
    mono_page_damage = page_systems,
};

struct view_block_rec {
    int32_t clock_seconds;   // time of day, whole seconds
    int32_t cloud_altitude;  // feet, 0 = no cloud layer
    int32_t header_value;    // second value of the main mission file; unused
    uint8_t view_byte;
    view_eye_rec view_eye;
    uint8_t mfd_view_side;  // MFD view: 0 the right display, 1 the left
    float AZIM;             // head or camera azimuth, degrees, + right
    float ELEV;             // head or camera elevation, degrees, + up
    float zoom;
    int32_t subject;   // entity slot of the view subject, -1 none
    uint8_t internal;  // 1 the eye sits in the subject
    int32_t fade_level;
    int32_t spare;
    int32_t view_entity_count;
    view_entity_rec view_entities[vo_aircraft_max];
    int32_t ground_site_count;
    ground_site_rec ground_sites[vo_ground_site_max];
    int32_t weapon_view_count;
    weapon_view_rec weapons[vo_weapon_max];
    int32_t gun_burst_count;
    gun_burst_rec gun_bursts[vo_gun_max];
    ownship_view_ptrs_rec ownship_view_ptrs;
    uint8_t second_display_page;  // mono_page_id
    uint8_t render_size;          // 0 full, 1 half width, 2 half height, 3 both
    uint8_t screenshot_request;
};

// The module's second saved block, byte for byte as saved.
struct view_steps_rec {
    int32_t mono_present;
    int32_t mono_enabled;
    int32_t mono_draw_base;
    int32_t mono_shown_page;
    int32_t mono_draw_page;
    int32_t mono_countdown;
    uint8_t debug_view_flag;
    uint8_t pad[3];
    int32_t az_index;
    float az_steps[12];
    float az_rad;
    float head_cos, head_sin;
    int32_t el_index;
    float el_steps[13];
    float el_rad;
    float el_cos, el_sin;
    int32_t weapon_view_az, weapon_view_el;
    int32_t chase_view_az, chase_view_el;
    int32_t zoom_index;
    float zoom_steps[10];
    float zoom_value;
    float zoom_rate;
    int32_t view_zoom_index[10];
    int32_t spare[2];
};
static_assert(sizeof(view_steps_rec) == vo_view_steps_size);

extern view_block_rec view_block;
extern view_steps_rec view_steps;

// The names the rest of the program reads the view block by.
inline uint8_t& view_byte = view_block.view_byte;
inline float& AZIM = view_block.AZIM;
inline float& ELEV = view_block.ELEV;
inline uint8_t& screenshot_request = view_block.screenshot_request;
inline int32_t& fade_level = view_block.fade_level;
inline int32_t& vo_blackout_level = view_block.fade_level;  // + black-out, - red-out
inline view_eye_rec& vo_view_eye = view_block.view_eye;
inline int32_t& vo_cloud_altitude = view_block.cloud_altitude;
inline int32_t& vo_time_of_day = view_block.clock_seconds;
inline int32_t& vo_view_subject = view_block.subject;
inline uint8_t& vo_inside_view = view_block.internal;
inline ownship_view_ptrs_rec& ownship_view_ptrs = view_block.ownship_view_ptrs;

// Objects of the airfields, for the world rendering; emptied at load and
// restore (not saved). The demo fields' buildings are parts of their tiles.
struct vo_airfield_rec {
    int32_t object_count;
    trail_point objects[vo_airfield_object_max];
};
struct vo_airfield_list_rec {
    int32_t count;
    vo_airfield_rec records[vo_airfield_max];
};
extern vo_airfield_list_rec vo_airfield_list;

// The model of a store kind of the stores record, and whether a single store
// on its station is drawn rolled.
int32_t vo_store_model(int32_t kind);
bool vo_store_rolled(int32_t kind);

// Index of the first record holding the slot, or -1.
int32_t find_view_entity(int32_t slot);
int32_t find_weapon_view(int32_t slot);
int32_t find_ground_site(int32_t slot);

// Views, subjects and cameras.
void vo_place_camera(int32_t slot, view_eye_rec* eye);
void vo_track_view(int32_t view, int32_t subject, view_eye_rec* eye);
void vo_snap_view_to_subject(const entity_position_rec& from, const entity_position_rec& to, float heading,
                             float* azimuth, float* elevation);
int32_t vo_next_friend(int32_t subject, int32_t direction);
int32_t vo_next_radar_contact(int32_t subject, int32_t direction);
int32_t vo_next_ground_site(int32_t subject, int32_t direction);
int32_t vo_next_weapon(int32_t subject, int32_t direction);
int32_t step_next(int32_t i, int32_t n);
int32_t step_prev(int32_t i, int32_t n);
int32_t nearest_track(int32_t count, const radar_track* tracks);
// The view codes 10..29, 130 and 131 of the message handler.
void vo_view_message(uint32_t code);
// Sets the view state of a new mission (view 0, the step tables).
void vo_views_reset();

// Eyes of the weapon-video and contact-window cameras, from the ownship's
// display records.
view_eye_rec ownship_weapon_video_eye();
view_eye_rec ownship_overlay_window_eye();

// The second display, when one is fitted.
void mono_init();
