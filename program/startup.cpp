#include "program/startup.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "frontend/fe.h"
#include "frontend/frontend.h"
#include "platform/dos.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "program/file_caps.h"
#include "program/finish_writes.h"
#include "program/flight.h"
#include "program/flight_loop.h"
#include "program/player_files.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/render.h"
#include "shell/entry.h"
#include "shell/font.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "sim/skp.h"

namespace {
constexpr const char* game_state_file = "hd:qd_exp.dat";

void show_and_release(const char* name) {
    int32_t slot = show_picture(name);
    dos_read_char();
    fade_out(slot, 0.6f);
    image_unload_image(slot, 255);
}
}  // namespace

int32_t read_date_time() {
    dos_date d = dos_get_date();
    dos_time t = dos_get_time();
    game_state.day = d.day;
    game_state.month = d.month;
    game_state.year = d.year;
    clock_hour = t.hour;
    clock_minute = t.minute;
    return t.second % 20;
}

void load_game_state_block() {
    std::memset(&game_state, 0, sizeof game_state);
    char* data = load_file(game_state_file);
    if (!data && file_unreadable(game_state_file)) {
        // Told, and kept as it is (the block is not written over it): the
        // demo data's settings stand in for it.
        fe_unreadable_list(game_state_file);
        data = load_data_file(game_state_file);
    }
    if (data) {
        // A short file leaves the rest zero; a longer one gives its first 728 bytes.
        size_t n = loaded_size < static_cast<int32_t>(sizeof game_state) ? static_cast<size_t>(loaded_size)
                                                                         : sizeof game_state;
        std::memcpy(&game_state, data, n);
        mfree(data);
        // Strings from the file are ended inside their fields.
        for (char* field : {game_state.theater_name, game_state.mission_file, game_state.save_file,
                            game_state.pilot_file, game_state.replay_file})
            field[79] = '\0';
        game_state.pilot_name[19] = '\0';
        game_state.callsign[19] = '\0';
        // The option bytes are settled here, once: every module reads them as
        // they stand.
        option_block_settle(game_state.option_block);
        // The detail level is kept as stored: the front end's preferences bring
        // a value outside 0..3 to 0 before anything reads it.
    } else {
        game_state.detail_level = -1;
    }
    game_state.country = country;
    if (game_state.detail_level == -1) game_state.detail_level = memory_tier;
}

void startup_services() {
    composer_state = composer_off;
    mem_register_exit();
    main_heap_init();
    audio_init();
    low_pool_init();
    register_mouse_exit();
}

void flight_setup(bool pictures, int32_t intro_slot) {
    flash_events_reset();
    init_mouse_flight();
    flight_start();
    group_flags_init();
    audio_load();
    InitVex();
    composer_state = composer_off;
    if (pictures) {
        fade_out(intro_slot, 0.6f);
        image_unload_image(intro_slot, 255);
    }

    render_open();
    set_vesa_mode();
    int32_t info_slot = pictures ? show_picture("cd:fmv\\kel_info.bmp") : -1;
    group_init();
    init_mouse_flight();
    flight_view_setup();
    flight_prepare();
    airfield_lights_build();
    if (pictures) {
        fade_out(info_slot, 0.6f);
        image_unload_image(info_slot, 255);
    }

    if (render_palette_slot() >= 0) image_use_palette(render_palette_slot());
    set_palette_changed();
    hud_init_colour();
}

void startup_sequence() {
    cap_player_file_sizes();
    startup_services();

    // A write cut short between its file made whole and its rename is
    // finished; what is left of the others goes.
    finish_cut_writes();
    load_game_state_block();
    if (game_state.skip_pictures == 0 && intro_wanted) platform_exit(2);

    alloc_mission_name_buffers();
    image_init();
    init_vesa();

    if (game_state.skip_pictures == 0 && show_brief_flag) {
        flush_keys();
        show_and_release("cd:fmv\\scene.bmp");
    }
    int32_t s = read_date_time();
    const char* title = s == 0 ? "cd:fmv\\title_2.bmp" : s == 1 ? "cd:fmv\\title_3.bmp" : "cd:fmv\\title_4.bmp";
    int32_t title_slot = show_picture(title);
    load_cockpit_views();
    palette_light_reset();

    init_mouse();
    init_theatres();
    image_unload_image(title_slot, 255);

    if (const char* problem = player_files_problem()) fe_error_later(problem);
    int quit = run_front_end();
    read_date_time();
    int32_t intro_slot = -1;
    if (!quit) {
        intro_slot = show_picture("cd:fmv\\intro.bmp");
        image_unload_image(intro_slot, 239);
    }
    map_reset_forces();
    map_release_symbols();
    // A block that cannot be written leaves the old one on disc, which the next
    // start (the debriefing among them) reads: the player is told.
    static char not_saved[200] = "";
    char box[80] = "";
    // A file that cannot be read is kept: told at the start, it is not told
    // again; one that could be read then is told now, by its cause.
    if (save_file(game_state_file, &game_state, sizeof game_state) != 1 &&
        (!file_unreadable(game_state_file) || fe_first_telling(game_state_file))) {
        const char* cause = file_error_words(file_error);
        std::fprintf(stderr, "Settings not saved: %s (%s)\n", cause, resolve_path(game_state_file));
        // The display's font has no underscore: the file's name goes to standard error only.
        std::snprintf(not_saved, sizeof not_saved, "SETTINGS NOT SAVED: %s.", cause);
        std::snprintf(box, sizeof box, "SETTINGS NOT SAVED:\n%s", cause);
        upper_case(not_saved);
        upper_case(box);
    }
    free_theatres();
    if (quit) {
        if (box[0]) {
            error_box(box);
            error_box_wait();
        }
        quit_program();
    }

    flight_setup(true, intro_slot);
    if (not_saved[0]) flight_message_at_start(not_saved);
    bool back_to_control_centre = flight_loop();
    flight_end_and_tell();
    if (back_to_control_centre) exit_after_flight();
    quit_program();
}
