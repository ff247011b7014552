// The message codes of the computer forces and weapons: the aircraft
// (module_ac), surface entities (module_se), missiles (module_msl), bombs
// (module_bmb) and gun (module_gun). The numbers are the protocol's own; every
// other code is ignored. Below them the payloads of a launch, a release and a
// burst, which the ownship, the computer aircraft and the sites fill and the
// weapon modules read, and the missile, bomb and gun types and the launch
// modes they carry.
#pragma once
#include <cstddef>
#include <cstdint>

enum ac_message : uint32_t {
    msg_ac_hit = 1,        // the 36-byte hit record
    msg_ac_collision = 2,  // entity slot of the aircraft the ownship met
    msg_ac_wingmen_attack = 3,
    msg_ac_wingmen_rejoin = 4,
};

enum se_message : uint32_t {
    msg_se_hit = 1,        // the 36-byte hit record
    msg_se_collision = 2,  // entity slot of the surface entity the ownship met
};

enum msl_message : uint32_t {
    msg_msl_launch = 1,     // msl_launch_message
    msg_msl_decoy = 2,      // entity slot that dropped a flare
    msg_msl_end = 3,        // entity slot of the missile (posted by the missiles themselves)
    msg_msl_site_lost = 4,  // entity slot of the site that lost its track
};

enum bmb_message : uint32_t {
    msg_bmb_release = 1,  // bmb_release_message
    msg_bmb_end = 2,      // entity slot of the bomb (posted by the bombs themselves)
};

enum gun_message : uint32_t {
    msg_gun_fire = 1,         // gun_fire_message
    msg_gun_round_ended = 2,  // gun record, ring index (posted by the gun itself)
};

// The missile types: the missile module flies each by its row of the missile
// types' table. The computer aircraft's missile store types 1..4 are the
// same numbers; a site fires the type its se_weapon names (forces/se.h).
enum msl_type : int32_t {
    msl_type_aim9 = 1,
    msl_type_aim120 = 2,
    msl_type_aircraft_ir = 3,     // the computer aircraft's short-range missile
    msl_type_aircraft_radar = 4,  // their medium-range missile
    msl_type_agm65 = 5,
    msl_type_agm88 = 6,
    msl_type_gbu10 = 7,  // the guided bomb: unpowered, an entity of the bomb kind
    msl_type_sa6 = 8,
    msl_type_sa8 = 9,
    msl_type_sa9 = 10,  // infrared: flares decoy it
};

// The bomb types, as the bomb module numbers them: the five free-fall bombs
// (the ownship's store kinds MK_82 to B_61 and the computer aircraft's bomb
// stores, in the same order), and any store jettisoned, which falls as a dud.
enum bmb_type : int32_t {
    bmb_type_mk82 = 1,
    bmb_type_mk84 = 2,
    bmb_type_mk20 = 3,
    bmb_type_cbu72 = 4,
    bmb_type_b61 = 5,
    bmb_type_jettisoned = 6,
};

// The gun types: the aircraft's two (the ownship's M61A1 is the first; the
// computer aircraft's two gun stores are the two) and the gun sites' heavier one.
enum gun_type : int32_t {
    gun_type_aircraft_1 = 1,
    gun_type_aircraft_2 = 2,
    gun_type_site = 3,
};

// How a missile leaves: guided at its target, or unguided from the start for
// one of four reasons (each gives its own unguided state).
enum msl_launch_mode : uint8_t {
    launch_guided = 0,
    launch_unguided = 1,        // no target, or one the seeker cannot take
    launch_no_tone = 2,         // an AIM-9 whose seeker has no tone on the target
    launch_at_jammer = 3,       // an AIM-120 at a jamming track
    launch_at_silent_site = 4,  // an AGM-88 at a site whose radar is off
};

// What struck, as a hit message (and a weapon result) names it: the ownship's
// damage reads it too. Not a site's weapon (se_weapon) nor the aircraft store
// table's class (store_class).
enum hit_weapon : uint8_t { hit_weapon_missile = 0, hit_weapon_gun = 1, hit_weapon_bomb = 2 };

#pragma pack(push, 1)
struct msl_launch_message {
    msl_type type;
    int32_t station;  // the ownship's 0..8, a computer aircraft's 4, a site's -1
    int32_t shooter;  // entity slot; 0 the ownship
    int32_t target;   // entity slot, -1 none
    msl_launch_mode launch_mode;
    uint8_t spare[3];
};
static_assert(sizeof(msl_launch_message) == 20);
static_assert(offsetof(msl_launch_message, target) == 12 && offsetof(msl_launch_message, launch_mode) == 16);

struct bmb_release_message {
    bmb_type type;
    int32_t station;
    int32_t shooter;      // entity slot; 0 the ownship
    int32_t target;       // entity slot, -1 none
    int32_t store_model;  // the released store's visual model (a jettisoned store is drawn as it)
};
static_assert(sizeof(bmb_release_message) == 20);
static_assert(offsetof(bmb_release_message, store_model) == 16);

struct gun_fire_message {
    gun_type type;
    int32_t shooter;  // entity slot; 0 the ownship
    int32_t target;   // entity slot, -1 none
    int32_t count;    // rounds
};
static_assert(sizeof(gun_fire_message) == 16);
static_assert(offsetof(gun_fire_message, count) == 12);
#pragma pack(pop)
