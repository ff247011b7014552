// The message codes of the computer forces and weapons: the aircraft
// (module_ac), surface entities (module_se), missiles (module_msl), bombs
// (module_bmb) and gun (module_gun). The numbers are the protocol's own; every
// other code is ignored.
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
    msg_msl_launch = 1,     // type, station, shooter slot, target slot, launch mode
    msg_msl_decoy = 2,      // entity slot that dropped a flare
    msg_msl_end = 3,        // entity slot of the missile (posted by the missiles themselves)
    msg_msl_site_lost = 4,  // entity slot of the site that lost its track
};

enum bmb_message : uint32_t {
    msg_bmb_release = 1,  // type, station, shooter slot, target slot, model
    msg_bmb_end = 2,      // entity slot of the bomb (posted by the bombs themselves)
};

enum gun_message : uint32_t {
    msg_gun_fire = 1,         // gun type, shooter slot, target slot, rounds
    msg_gun_round_ended = 2,  // gun record, ring index (posted by the gun itself)
};
