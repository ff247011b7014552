// Stand-in for the visual-output module until the real one lands: it reads its
// two header values (lines 7 and 8) of the main mission file and carries the model-used table
// at the start of its first saved block (the rest zero-filled, at the real
// sizes). Delete this file when the module is added.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/vo_view.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/pio.h"
#include "sim/te.h"

int32_t vo_cloud_altitude = 0;
int32_t vo_header_value_8 = 0;

namespace {
constexpr int block_1_size = 12932;
uint8_t g_block_1_rest[block_1_size - sizeof model_used_table];
uint8_t g_block_2[276];
}  // namespace

void vo_load() {
    std::memset(g_block_1_rest, 0, sizeof g_block_1_rest);
    std::memset(g_block_2, 0, sizeof g_block_2);
    std::FILE* f = open_main_mission("VO");
    char line[save_line_limit] = "";
    int32_t values[2] = {0, 0};
    for (int n = 1; n <= 8 && read_save_line(f, line, save_line_limit, true) == 1; ++n)
        if (n >= 7) std::sscanf(line, "%d", &values[n - 7]);
    std::fclose(f);
    vo_cloud_altitude = values[0];
    vo_header_value_8 = values[1];
}
// The cockpit view: the eye rides with the ownship.
void vo_update() {
    const entity_position_rec pos = entity_table.entity_position[0];
    vo_view_eye.north = pos.north;
    vo_view_eye.east = pos.east;
    vo_view_eye.down = pos.down;
    vo_view_eye.heading = entity_table.entity_attitude[0][0];
    vo_view_eye.pitch = entity_table.entity_attitude[0][1];
    vo_view_eye.roll = entity_table.entity_attitude[0][2];
}
// Code 10 selects the cockpit view, which takes back the pilot's recentre request
// (pilot input drops keys until then).
void vo_handle_message(uint32_t code, const void*) {
    if (code == 10) pio_controls.recentre_view = 0;
    if (code == 110 || code == 111) screenshot_request = 1;
}
void vo_save() {
    save_section("VO", "VISUAL_OUTPUT_SAVE",
                 {{model_used_table, sizeof model_used_table}, {g_block_1_rest, sizeof g_block_1_rest}, {g_block_2, sizeof g_block_2}});
}
void vo_restore() {
    restore_section("VO", "VISUAL_OUTPUT_SAVE",
                    {{model_used_table, sizeof model_used_table}, {g_block_1_rest, sizeof g_block_1_rest}, {g_block_2, sizeof g_block_2}});
}
