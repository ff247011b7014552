// The names of the chosen mission's world files, which the world loaders read:
// the front end allocates the buffers and fills them from the theater's files.
#pragma once

// The nine 80-byte mission name buffers: the terrain grid file name and the
// eight group-file slots GRP8, RWB0, GRP1, RWB1, GRP2, RWB2, GRP3, RWB3.
constexpr int mission_name_size = 80;
enum group_file_slot { grp8 = 0, rwb0, grp1, rwb1, grp2, rwb2, grp3, rwb3, group_file_slot_count };
extern char* terrain_grid_name;
extern char* group_file_slots[group_file_slot_count];
extern char object_list_name[mission_name_size];
