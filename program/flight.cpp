#include "program/flight.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "frontend/frontend.h"
#include "platform/dpmi.h"
#include "shell/entry.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "shell/misc.h"
#include "sim/os_state.h"
#include "sim/skp.h"
#include "sim/te.h"

int32_t frame_tick_count = 1;

const float typematic_delay_seconds[typematic_delay_count] = {0.25f, 0.5f, 0.75f, 1.0f};
// The keyboard controller's typematic rates, fastest first.
const float typematic_rate_per_second[typematic_rate_count] = {
    30.0f, 26.7f, 24.0f, 21.8f, 20.0f, 18.5f, 17.1f, 16.0f, 15.0f, 13.3f, 12.0f, 10.9f, 10.0f, 9.2f, 8.6f, 8.0f,
    7.5f,  6.7f,  6.0f,  5.5f,  5.0f,  4.6f,  4.3f,  4.0f,  3.7f,  3.3f,  3.0f,  2.7f,  2.5f,  2.3f, 2.1f, 2.0f};

namespace {
void set_typematic(int32_t delay, int32_t rate) {
    if (keyboard_typematic(delay, rate) == 0) fatal_error_deslo("Keyboard System Failed to be set correctly", "", 20);
}
}  // namespace

void flight_start() {
    frame_tick_count = 1;
    set_typematic(typematic_delay, typematic_rate);
    // The switches are the player's: out-of-range indices read the nearest entry.
    game_state.key_repeat_delay = typematic_delay_seconds[std::clamp(typematic_delay, 0, typematic_delay_count - 1)];
    game_state.key_repeat_rate = typematic_rate_per_second[std::clamp(typematic_rate, 0, typematic_rate_count - 1)];
    game_state.real_dt = flight_start_real_dt;
    if (restore_chosen != 0) te_restore_mission();
    else te_load_mission();
    compression_factor.store(os_public.hud.compression_factor, std::memory_order_relaxed);
}

void flight_prepare() { te_precompute_sites(); }

void flight_frame() {
    // The count goes back to 0, not to 1 as it did on the machines the game
    // was made for: there a frame took several ticks and the extra one was
    // small, but at a hundred frames a second and more it is most of the frame
    // time and the whole world runs ahead of the clock. A frame that finds no
    // tick since the last one waits for the next, so no frame is shorter than
    // 0.01 s and every frame counts only the ticks that really passed. Taken
    // and reset in one step, so that a tick arriving in between counts towards
    // the next frame instead of being lost.
    int32_t ticks = frame_ticks.exchange(0, std::memory_order_relaxed);
    while (ticks == 0) {
        dpmi_release_time_slice();
        ticks = frame_ticks.exchange(0, std::memory_order_relaxed);
    }
    frame_tick_count = ticks;
    game_state.real_dt = static_cast<float>(ticks) * seconds_per_tick;
    te_frame();
    // The tick adds the factor the ownship published in this frame.
    compression_factor.store(os_public.hud.compression_factor, std::memory_order_relaxed);
    if (view_byte == view_reselect) view_byte = view_cockpit;
}

bool flight_save() { return te_save_mission(); }
bool flight_save_written() { return te_save_mission_written(); }
bool flight_save_placed() { return te_save_mission_placed(); }

void flight_end() {
    // The backup is the career as the last flight left it: a file that became
    // damaged since is not copied over it (the scoring then stops on it, and
    // the backup is there to put back).
    char pilot[81];
    skp_pilot_file_name(pilot);
    char bak[backup_name_size];
    if (skp_check_pilot_file(pilot) == 0 && backup_file(pilot) != 0 && backup_name(pilot, bak))
        std::fprintf(stderr, "Career backup not saved: %s (%s)\n", file_error_words(file_error), resolve_path(bak));
    te_end_flight();
    set_typematic(flight_end_typematic_delay, flight_end_typematic_rate);
}
