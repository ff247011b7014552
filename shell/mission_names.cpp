/*
 * Storage for the mission names; the pointers start null, object_list_name empty.
 */
#include "shell/mission_names.h"

char* terrain_grid_name = nullptr;
char* group_file_slots[group_file_slot_count] = {};
char object_list_name[mission_name_size] = {};
