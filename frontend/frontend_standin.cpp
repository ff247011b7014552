// Stand-in for the front end's pages until they are built: the theater and
// mission chosen at start-up (the game-state block's, else the first), their
// world names set, and a one-key prompt: Enter flies, Escape quits.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "cockpit/textlist.h"
#include "frontend/frontend.h"
#include "frontend/fe.h"
#include "frontend/missions.h"
#include "frontend/options.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/screen.h"

namespace {
int front_end_prompt() {
    picture_rec strip{0, 0, 0, nullptr, "cd:cockpit\\mfdfnt8.bmp"};
    load_picture_record(&strip);
    picture_font font{6, strip.height, strip.width, strip.pixels[0], strip.pixels};
    static char mission_line[mission_name_size + 16];
    std::snprintf(mission_line, sizeof mission_line, "MISSION: %s", game_state.mission_file);
    for (char* c = mission_line; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    text_item lines[3] = {{278, 400, "CONTROL CENTER", &lines[1]},
                          {320 - static_cast<int32_t>(std::strlen(mission_line)) * 3, 420, mission_line, &lines[2]},
                          {227, 440, "ENTER: FLY    ESC: QUIT", nullptr}};
    fill_rect_clipped(60, 392, 520, 64, 0);
    draw_text_list(lines, &font);
    update_screen_rect(0, 0, screen_width, screen_height);
    flush_keys();
    for (;;) {
        int32_t key = read_key();
        if (key == 13) return 0;
        if (key == 27) return 1;
        wait_retrace();
    }
}
}  // namespace

int run_front_end() {
    clamp_game_state();
    if (const mission_rec* m = current_mission_rec()) {
        game_state.mission_kind = m->kind;
        load_mission_world();
        if (!game_state.custom_loadout) loadout_from_ownship_file(m->ownship_file);
    }
    restore_chosen = 0;
    return front_end_prompt();
}
