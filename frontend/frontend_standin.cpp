// Stand-in for the front end until its pages are built: the theater named in
// the game-state block (else the first one found), its mission named in the
// block (else its first), and a one-key prompt: Enter flies, Escape quits.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "frontend/frontend.h"
#include "shell/textlist.h"
#include "platform/files.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/screen.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "shell/misc.h"

uint8_t final_mission_chosen = 0;
uint8_t restore_chosen = 0;

namespace {
char g_theater_path[mission_name_size];
char g_first_theater[mission_name_size];

void copy_field(char* dst, const char* src, size_t len) {
    size_t n = len < mission_name_size - 1 ? len : mission_name_size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// The line of `text` that starts at `p`, without its CR LF.
size_t line_length(const char* p) {
    size_t n = 0;
    while (p[n] && p[n] != '\r' && p[n] != '\n') ++n;
    return n;
}

const char* skip_line(const char* p) {
    while (*p && *p != '\n') ++p;
    return *p ? p + 1 : p;
}

// The prompt: the mission's title over the title picture; Enter flies, Escape quits.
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

void first_theater(const char* name, void*) {
    if (g_first_theater[0] == '\0') std::snprintf(g_first_theater, sizeof g_first_theater, "hd:theater\\%s", name);
}

bool theater_exists(const char* path) {
    char* text = load_file(path);
    if (!text) return false;
    mfree(text);
    return true;
}

// Reads the world names of a main mission file: group-file names on lines 8..15 after "#".
void read_mission_names(const char* mission_path) {
    char* text = load_file(mission_path);
    if (!text) return;
    const char* p = std::strchr(text, '#');
    if (p) {
        p = skip_line(p);
        for (int line = 1; line <= 15 && *p; ++line) {
            if (line >= 8) copy_field(group_file_slots[line - 8], p, line_length(p));
            p = skip_line(p);
        }
    }
    mfree(text);
}

// The campaign's final mission is flown at the rank of general and names Jorvel
// in its header block (from the fifth line after the rank line to the "^").
bool is_final_mission(const char* mission_path) {
    char* text = load_file(mission_path);
    if (!text) return false;
    bool final_mission = false;
    const char* p = skip_line(text);  // past the title
    while (*p && *p != 'T' && *p != 'A' && *p != 'I') ++p;
    if (*p) {
        const char* rank = skip_line(p);
        size_t n = 0;
        while (rank[n] && rank[n] != ' ' && rank[n] != '\r' && rank[n] != '\n') ++n;
        if (n == 7 && strncasecmp(rank, "general", 7) == 0) {
            const char* block = rank;
            for (int i = 0; i < 5 && *block; ++i) block = skip_line(block);
            const char* end = std::strchr(block, '^');
            size_t len = end ? static_cast<size_t>(end - block) : std::strlen(block);
            for (size_t i = 0; i + 6 <= len && !final_mission; ++i)
                final_mission = std::strncmp(block + i, "Jorvel", 6) == 0;
        }
    }
    mfree(text);
    return final_mission;
}

// Sets the theater's names and reference values; returns its first mission.
void set_theatre(const char* path) {
    char* text = load_file(path);
    if (!text) return;
    copy_field(g_theater_path, path, std::strlen(path));
    std::snprintf(game_state.theater_name, sizeof game_state.theater_name, "%s", path);
    const char* p = text;
    double numbers[4] = {};
    for (int line = 1; line <= 9 && *p; ++line) {
        size_t n = line_length(p);
        if (line == 4) copy_field(terrain_grid_name, p, n);
        if (line == 5) copy_field(object_list_name, p, n);
        if (line >= 6) numbers[line - 6] = std::strtod(p, nullptr);
        p = skip_line(p);
    }
    game_state.origin_longitude = numbers[0];
    game_state.origin_latitude = numbers[1];
    game_state.reference_longitude_position = numbers[2];
    game_state.reference_latitude_position = numbers[3];

    // Missions: the lines between the first two "#" lines.
    const char* list = std::strchr(p, '#');
    char first[mission_name_size] = {};
    bool current_found = false;
    if (list) {
        list = skip_line(list);
        while (*list && *list != '#') {
            size_t n = line_length(list);
            if (n > 0) {
                char name[mission_name_size];
                copy_field(name, list, n);
                if (!first[0]) std::snprintf(first, sizeof first, "%s", name);
                if (std::strcmp(name, game_state.mission_file) == 0) current_found = true;
            }
            list = skip_line(list);
        }
    }
    if (!current_found && first[0]) std::snprintf(game_state.mission_file, sizeof game_state.mission_file, "%s", first);
    mfree(text);
}
}  // namespace

void alloc_mission_name_buffers() {
    terrain_grid_name = static_cast<char*>(cmalloc(mission_name_size));
    for (auto& slot : group_file_slots) slot = static_cast<char*>(cmalloc(mission_name_size));
}

void init_theatres() {
    g_first_theater[0] = '\0';
    dos_list_dir(resolve_path("hd:theater"), "*.thr", first_theater, nullptr);
    const char* chosen = game_state.theater_name[0] && theater_exists(game_state.theater_name) ? game_state.theater_name
                                                                                                   : g_first_theater;
    char path[mission_name_size];
    std::snprintf(path, sizeof path, "%s", chosen);
    if (path[0]) set_theatre(path);
}

int run_front_end() {
    // Defaults the front end puts into the block.
    game_state.real_dt = 0.054347824f;
    if (!game_state.save_file[0])
        std::snprintf(game_state.save_file, sizeof game_state.save_file, "%s", "hd:theater\\qor\\saved\\save0001.sav");
    if (!game_state.pilot_file[0])
        std::snprintf(game_state.pilot_file, sizeof game_state.pilot_file, "%s", "hd:pilots\\qorp0001.plt");
    if (!game_state.replay_file[0]) std::snprintf(game_state.replay_file, sizeof game_state.replay_file, "replay.rpl");
    game_state.key_repeat_rate = 15.0f;
    game_state.key_repeat_delay = 0.5f;
    if (game_state.effect_scale < 1 || game_state.effect_scale > 4) game_state.effect_scale = 1;
    for (int32_t* v : {&game_state.volume_1, &game_state.volume_2, &game_state.volume_3})
        if (*v < 0 || *v > 10) *v = 5;
    read_mission_names(game_state.mission_file);
    restore_chosen = 0;
    return front_end_prompt();
}

void map_reset_forces() {}
void map_release_symbols() {}

void free_theatres() {
    final_mission_chosen = is_final_mission(game_state.mission_file) ? 1 : 0;
}

void add_saved_mission() {}
