// The twelve simulation modules and their five operations. The executive loads,
// steps, saves and restores them in fixed orders; the message queue calls their
// handlers. A module never calls another module's handler: it posts a message.
//
// Every module has:
//   <tag>_load()            new-mission set-up from the mission files
//   <tag>_update()          one frame
//   <tag>_handle_message()  code and a pointer to the message's 100 payload bytes
//   <tag>_save()            appends its section to the mission save file
//   <tag>_restore()         finds its section and reads its blocks back; a
//                           missing section leaves the loaded state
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

#define SIM_MODULE_OPERATIONS(tag)                                  \
    void tag##_load();                                              \
    void tag##_update();                                            \
    void tag##_handle_message(uint32_t code, const void* payload);  \
    void tag##_save();                                              \
    void tag##_restore();

SIM_MODULE_OPERATIONS(ao)
SIM_MODULE_OPERATIONS(bmb)
SIM_MODULE_OPERATIONS(bkp)
SIM_MODULE_OPERATIONS(ac)
SIM_MODULE_OPERATIONS(gun)
SIM_MODULE_OPERATIONS(msl)
SIM_MODULE_OPERATIONS(os)
SIM_MODULE_OPERATIONS(pio)
SIM_MODULE_OPERATIONS(skp)
SIM_MODULE_OPERATIONS(se)
SIM_MODULE_OPERATIONS(vo)

#undef SIM_MODULE_OPERATIONS

// The executive's own handler (its other operations are in sim/te.h).
void te_handle_message(uint32_t code, const void* payload);

// ---- What the simulation core needs of the ownship's own record ----
// height_above_terrain of the ownship's public head (the bookkeeper tests the
// surface entities for collision only below 1000 ft).
float os_height_above_terrain();
// The airborne flag that the ownship mission file gave (1 = starts in the air).
bool os_starts_airborne();
// World preparation of an ownship that starts on the ground: its terrain-height
// and altitude fields. The caller sets the entity's down coordinate itself.
void os_set_ground_altitude(float terrain_height, float altitude);

// ---- The visual output's model-used table ----
// One byte per model number 0..499 (and 2 spare), set by the loads for every
// model a mission uses; cleared by the bookkeeper's load, carried by the visual
// output's save section.
constexpr int model_number_count = 500;
extern uint8_t model_used_table[model_number_count + 2];
