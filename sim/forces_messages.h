// The message codes of the computer forces and weapons: the aircraft
// (module_ac), surface entities (module_se), missiles (module_msl), bombs
// (module_bmb) and gun (module_gun). The numbers are the protocol's own; every
// other code is ignored. Below them the payloads of a launch, a release and a
// burst, which the ownship, the computer aircraft and the sites fill and the
// weapon modules read, and the missile types and launch modes they carry.
#pragma once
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
// same numbers; a site fires the type of its weapon class 1..3.
enum msl_type : int32_t {
    msl_type_aim9 = 1,
    msl_type_aim120 = 2,
    msl_type_aircraft_ir = 3,     // the computer aircraft's short-range missile
    msl_type_aircraft_radar = 4,  // their medium-range missile
    msl_type_agm65 = 5,
    msl_type_agm88 = 6,
    msl_type_gbu10 = 7,  // the guided bomb: unpowered, an entity of the bomb kind
    msl_type_site_1 = 8,
    msl_type_site_2 = 9,
    msl_type_site_3 = 10,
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

#pragma pack(push, 1)
struct msl_launch_message {
    int32_t type;         // msl_type
    int32_t station;      // the ownship's 0..8, a computer aircraft's 4, a site's -1
    int32_t shooter;      // entity slot; 0 the ownship
    int32_t target;       // entity slot, -1 none
    uint8_t launch_mode;  // msl_launch_mode
    uint8_t spare[3];
};
static_assert(sizeof(msl_launch_message) == 20);

struct bmb_release_message {
    int32_t type;  // bomb type: 1..5 (MK_82, MK_84, MK_20, CBU_72, B_61), 6 a jettisoned store
    int32_t station;
    int32_t shooter;      // entity slot; 0 the ownship
    int32_t target;       // entity slot, -1 none
    int32_t store_model;  // the released store's visual model (a jettisoned store is drawn as it)
};
static_assert(sizeof(bmb_release_message) == 20);

struct gun_fire_message {
    int32_t type;     // gun type: 1 and 2 the aircraft's guns, 3 a site's
    int32_t shooter;  // entity slot; 0 the ownship
    int32_t target;   // entity slot, -1 none
    int32_t count;    // rounds
};
static_assert(sizeof(gun_fire_message) == 16);
#pragma pack(pop)
