// The twelve simulation modules and their six operations. The executive loads,
// steps, saves and restores them in fixed orders; the message queue calls their
// handlers. A module never calls another module's handler: it posts a message.
//
// Every module has:
//   <tag>_load()            new-mission set-up from the mission files
//   <tag>_update()          one frame
//   <tag>_handle_message()  code and a pointer to the message's 100 payload bytes
//   <tag>_save()            appends its section to the mission save file
//   <tag>_restore()         finds its section and reads its blocks back; a
//                           missing section leaves the loaded state (run
//                           alone; the executive's restore refuses it)
//   <tag>_check()           the restore's reading of its section without
//                           applying it: false when the restore would refuse
#pragma once
#include <cstdint>

enum module_id : uint8_t {
    module_te = 0,   // executive
    module_ao = 1,   // audio output
    module_bmb = 2,  // bombs
    module_bkp = 3,  // bookkeeper
    module_ac = 4,   // computer aircraft
    module_gun = 5,  // gun
    module_msl = 6,  // missiles
    module_os = 7,   // ownship
    module_pio = 8,  // pilot input
    module_skp = 9,  // scorekeeper
    module_se = 10,  // surface entities
    module_vo = 11,  // visual output
};
constexpr int module_count = 12;

using message_handler = void (*)(uint32_t code, const void* payload);

// Declares a module's operations; each module's own header uses it.
#define SIM_MODULE_OPERATIONS(tag)                                 \
    void tag##_load();                                             \
    void tag##_update();                                           \
    void tag##_handle_message(uint32_t code, const void* payload); \
    void tag##_save();                                             \
    void tag##_restore();                                          \
    bool tag##_check();

// The simulation core's own modules.
SIM_MODULE_OPERATIONS(ao)
SIM_MODULE_OPERATIONS(bkp)
SIM_MODULE_OPERATIONS(pio)
SIM_MODULE_OPERATIONS(skp)

// The six operations of one module; the executive's own load, update, save and
// restore are its mission-wide operations (sim/te.h), so its entry holds only
// its handler.
struct module_entry_points {
    void (*load)();
    void (*update)();
    message_handler handle_message;
    void (*save)();
    void (*restore)();
    bool (*check)();
};
// By module_id. The program's top fills it before the first mission loads; the
// executive and the message queue reach every module through it, and nothing
// else in the simulation core calls a module above it.
extern module_entry_points module_table[module_count];

struct ac_ground_state;
// What the simulation core asks of the modules above it besides their six
// operations, filled with the module table.
struct module_queries {
    // The airborne flag that the ownship mission file gave (1 = starts in the air).
    bool (*os_starts_airborne)();
    // World preparation of an ownship that starts on the ground: its
    // terrain-height and altitude fields. The caller sets the entity's down
    // coordinate itself.
    void (*os_set_ground_altitude)(float terrain_height, float altitude);
    // The fields of an aircraft's record that the world preparation reads and writes.
    void (*ac_get_ground_state)(int32_t index, ac_ground_state& out);
    void (*ac_set_ground_state)(int32_t index, const ac_ground_state& in);
    // The terrain-masking table of the site in an entity slot, or null.
    float* (*se_site_mask)(int32_t slot);
    // Flies a missile of the type (1, 2, 5, 6) from the ownship toward the
    // target slot until its fly-out ends, changing no world state (the
    // ownship's launch zones and seekers ask it).
    void (*msl_launch_geometry)(int32_t target_slot, int32_t type, double& end_north, double& end_east, float& end_down,
                                float& flyout_time, float& intercept_time);
};
extern module_queries module_query;

// The executive's own handler (its other operations are in sim/te.h).
void te_handle_message(uint32_t code, const void* payload);
