// One whole flight frame of the demo sweep mission at full detail, headless on
// one core: the flight loop's own pass (the simulation frame with every module,
// the cockpit sounds, the views into their cameras, the HUD, both MFDs and the
// panel, the composed screen, and the sound kit mixing on its timer while the
// frame waits for the retrace).
//
// The flight is started as the program starts it after the Control Center (the
// game-state block of the data root: the sweep mission, full detail), flown with
// no input until every aircraft of the mission is up (a little past a minute of
// mission time) and kept there as a saved mission; every case restores it and
// flies the same fixed number of frames (about 21 s of mission time):
//   bm_frame              the loop's pass as the game runs it; counters give the
//                         median, 90th percentile and slowest frame in microseconds
//   bm_frame_three_views  the same with the weapon video and the overlay window
//                         drawn as well
//   bm_frame_clouds       the same with the weather on: the cloud layer over every tile
//   bm_frame_split        the same pass taken apart into its steps, each timed,
//                         and the simulation frame into its modules (through the
//                         module table): sim, forces, ownship, views, cockpit (HUD,
//                         MFDs, panel, composer) and sound, in microseconds per frame
// bench/README.md has the figures.
#include "cockpit/frame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "audio/effects.h"
#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "frontend/frontend.h"
#include "frontend/missions.h"
#include "platform/files.h"
#include "platform/host/host.h"
#include "platform/sndkit/sndkit.h"
#include "program/flight.h"
#include "program/flight_loop.h"
#include "program/modules.h"
#include "program/startup.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/render.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "shell/input.h"
#include "shell/memstack.h"
#include "shell/menus.h"
#include "shell/misc.h"
#include "shell/screen.h"
#include "sim/bkp.h"
#include "sim/forces_data.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/te.h"

namespace {

// The thread's own processor time: the machine this runs on is often shared,
// and time spent waiting for the core is not the frame's.
struct cpu_clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<cpu_clock, duration>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec));
    }
};
constexpr int frames_per_case = 1500;
constexpr float all_up_seconds = 62.0f;  // the last aircraft start at a minute
constexpr const char* warm_save = "hd:theater\\qor\\saved\\benchfrm.sav";

// The flight runs on a copy of the data root, removed at exit, so that what it
// writes (the warm save, the pilot's files) never meets another run of the
// same build, a test's or a player's.
std::string data_root_copy() {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "bench_frame_XXXXXX").string();
    std::error_code e;
    if (mkdtemp(folder.data()) == nullptr || (fs::copy(GAME_DATA_ROOT, folder, fs::copy_options::recursive, e), e)) {
        std::fprintf(stderr, "bench_frame: cannot copy the data root %s to %s\n", GAME_DATA_ROOT, folder.c_str());
        std::exit(1);
    }
    static std::string kept;
    kept = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(kept, ignored);
    });
    return folder;
}

double micros(cpu_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The program's start of a flight, from the start-up sequence after the front
// end has chosen the theater and mission named in the game-state block.
void start_flight() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("GAME_BACKEND", "headless", 1);
    host_set_max_ticks(uint64_t{1} << 40);
    program_install_modules();
    static const std::string root = data_root_copy();
    dos_set_data_root(root.c_str());
    dos_set_current_drive('C');
    startup_services();
    load_game_state_block();
    game_state.detail_level = 3;
    alloc_mission_name_buffers();
    image_init();
    init_vesa();
    load_cockpit_views();
    palette_light_reset();
    init_mouse();
    init_theatres();
    load_mission_world();  // the mission's row chosen in the Control Center
    map_reset_forces();
    map_release_symbols();
    free_theatres();
    flight_setup(false);
    flight_loop_enter();

    bool result = true;
    while (entity_table.mission_time < all_up_seconds && flight_state == loop_flying) flight_loop_pass(result);
    // Kept as a saved mission (beside the copy's own saves), so that every
    // case flies on from the same moment.
    std::memset(game_state.save_file, 0, sizeof game_state.save_file);
    std::strcpy(game_state.save_file, warm_save);
    te_save_mission();
}

// Back to the moment every aircraft was up: the mission restored as a flight
// start restores a saved one, in plain flight.
void back_to_warm_flight() {
    start_flight();
    // A flight start restores into an empty entity table (the program starts
    // afresh for every flight).
    std::memset(&entity_table, 0, sizeof entity_table);
    te_restore_mission();
    flight_state = loop_flying;
    frame_ticks = 1;
}

// The case's passes of the flight loop, each one's time in microseconds.
std::vector<double> timed_passes(benchmark::State& state) {
    std::vector<double> us;
    us.reserve(frames_per_case);
    bool result = true;
    for (auto _ : state) {
        const cpu_clock::time_point t0 = cpu_clock::now();
        flight_loop_pass(result);
        us.push_back(micros(cpu_clock::now() - t0));
    }
    return us;
}

// Every counter any case reports. The CSV output wants the same columns from
// every case: the counters a case does not measure are there as 0.
constexpr const char* every_counter[] = {"median_us",  "p90_us",      "max_us",        "mission_s",      "flying",
                                         "entities",   "video_drawn", "overlay_drawn", "cloud_altitude", "sim_us",
                                         "forces_us",  "ownship_us",  "views_us",      "cockpit_us",     "sound_us",
                                         "voices",     "sim_vo_us",   "sim_ac_us",     "sim_se_us",      "sim_msl_us",
                                         "hud_mfd_us", "composer_us", "retrace_us"};

void frame_counters(benchmark::State& state, std::vector<double>& us, float mission_start) {
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p90_us"] = us[us.size() * 9 / 10];
        state.counters["max_us"] = us.back();
    }
    state.counters["mission_s"] = entity_table.mission_time - mission_start;
    state.counters["flying"] = flight_state == loop_flying ? 1 : 0;
    int32_t active = 0;
    for (int32_t slot = 1; slot < entity_slot_count; ++slot)
        active += entity_table.entity_state[slot] == state_in_play ? 1 : 0;
    state.counters["entities"] = active;  // besides the ownship, at the end
    for (const char* name : every_counter) state.counters.try_emplace(name, 0.0);
}

void bm_frame(benchmark::State& state) {
    back_to_warm_flight();
    const float mission_start = entity_table.mission_time;
    std::vector<double> us = timed_passes(state);
    frame_counters(state, us, mission_start);
}
BENCHMARK(bm_frame)->Unit(benchmark::kMicrosecond)->Iterations(frames_per_case);

// The same pass with all three views drawn: the weapon video on the left MFD
// and the overlay window open, as the frame driver draws them when the ownship
// carries a video weapon and has a contact in the window (the sweep's F-16
// carries air-to-air missiles only, so plain flight draws the main view alone).
// Both are switched on after the simulation frame, before the render.
void show_every_view(uint8_t module, char operation) {
    if (module != module_bkp || operation != 'U') return;
    os_public.video.video_weapon = 1;
    os_public.overlay.window_on = 1;
}

void bm_frame_three_views(benchmark::State& state) {
    back_to_warm_flight();
    const float mission_start = entity_table.mission_time;
    const uint8_t left_page = mfd_page_byte(0);
    mfd_page_byte(0) = 6;
    te_trace = show_every_view;
    std::vector<double> us = timed_passes(state);
    te_trace = nullptr;
    mfd_page_byte(0) = left_page;
    state.counters["video_drawn"] = weapon_video_raster != nullptr ? 1 : 0;
    state.counters["overlay_drawn"] = overlay_raster != nullptr ? 1 : 0;
    frame_counters(state, us, mission_start);
}
BENCHMARK(bm_frame_three_views)->Unit(benchmark::kMicrosecond)->Iterations(frames_per_case);

// The same pass with the weather on: the cloud layer at the mission's cloud
// altitude over every tile (the weather preference and the cloud option byte of
// the game-state block set).
void bm_frame_clouds(benchmark::State& state) {
    uint8_t* block = reinterpret_cast<uint8_t*>(&game_state);
    constexpr size_t cloud_option = 493;
    start_flight();
    const uint8_t weather = game_state.weather_flag, option = block[cloud_option];
    game_state.weather_flag = 1;
    block[cloud_option] = 1;
    back_to_warm_flight();
    const float mission_start = entity_table.mission_time;
    std::vector<double> us = timed_passes(state);
    state.counters["cloud_altitude"] = vo_cloud_altitude;
    game_state.weather_flag = weather;
    block[cloud_option] = option;
    frame_counters(state, us, mission_start);
}
BENCHMARK(bm_frame_clouds)->Unit(benchmark::kMicrosecond)->Iterations(frames_per_case);

// ---- The split ----------------------------------------------------------------

cpu_clock::duration g_module_time[module_count];
void (*g_module_update[module_count])() = {};

template <module_id M>
void timed_update() {
    const cpu_clock::time_point t0 = cpu_clock::now();
    g_module_update[M]();
    g_module_time[M] += cpu_clock::now() - t0;
}

template <module_id... M>
void wrap_updates() {
    ((g_module_update[M] = module_table[M].update, module_table[M].update = timed_update<M>), ...);
}

template <module_id... M>
void unwrap_updates() {
    ((module_table[M].update = g_module_update[M]), ...);
}

constexpr module_id forces_modules[] = {module_ac, module_se, module_msl, module_bmb, module_gun};

void bm_frame_split(benchmark::State& state) {
    back_to_warm_flight();
    for (auto& t : g_module_time) t = {};
    wrap_updates<module_ao, module_bmb, module_bkp, module_ac, module_gun, module_msl, module_os, module_pio,
                 module_skp, module_se, module_vo>();
    std::vector<double> us;
    us.reserve(frames_per_case);
    const float mission_start = entity_table.mission_time;
    cpu_clock::duration state_step{}, sounds{}, views{}, displays{}, retrace{}, compose{};
    int64_t voices = 0;
    bool result = true;
    for (auto _ : state) {
        // The loop's pass, step by step (flight_loop_pass in plain flight).
        const cpu_clock::time_point t0 = cpu_clock::now();
        flight_state_step(0, result);
        const cpu_clock::time_point t1 = cpu_clock::now();
        cockpit_sounds();
        const cpu_clock::time_point t2 = cpu_clock::now();
        frame_draw_views();
        const cpu_clock::time_point t3 = cpu_clock::now();
        cockpit_displays_draw();
        flash_events_frame();
        const cpu_clock::time_point t4 = cpu_clock::now();
        wait_retrace();
        const cpu_clock::time_point t5 = cpu_clock::now();
        present_after_retrace();
        const cpu_clock::time_point t6 = cpu_clock::now();
        state_step += t1 - t0;
        sounds += t2 - t1;
        views += t3 - t2;
        displays += t4 - t3;
        retrace += t5 - t4;
        compose += t6 - t5;
        us.push_back(micros(t6 - t0));
        for (int c = 0; c < snd_channel_count; ++c) voices += snd_channel_active(c) ? 1 : 0;
    }
    unwrap_updates<module_ao, module_bmb, module_bkp, module_ac, module_gun, module_msl, module_os, module_pio,
                   module_skp, module_se, module_vo>();

    const double n = static_cast<double>(us.size());
    auto per_frame = [n](cpu_clock::duration d) { return n > 0 ? micros(d) / n : 0.0; };
    cpu_clock::duration forces{};
    for (module_id m : forces_modules) forces += g_module_time[m];
    const cpu_clock::duration ownship = g_module_time[module_os];
    const cpu_clock::duration audio_out = g_module_time[module_ao];
    // The simulation frame's own share: the executive, the message queue and
    // the modules that are neither forces, ownship nor audio output.
    state.counters["sim_us"] = per_frame(state_step - forces - ownship - audio_out);
    state.counters["forces_us"] = per_frame(forces);
    state.counters["ownship_us"] = per_frame(ownship);
    state.counters["views_us"] = per_frame(views);
    state.counters["cockpit_us"] = per_frame(displays + compose);
    // The audio-output module, the cockpit sounds, and the wait for the retrace,
    // in which the headless host runs the kit's timer (its mixing of the frame's
    // samples, and the 100 Hz tick).
    state.counters["sound_us"] = per_frame(audio_out + sounds + retrace);
    state.counters["voices"] = n > 0 ? static_cast<double>(voices) / n : 0.0;  // sounding, per frame
    state.counters["sim_vo_us"] = per_frame(g_module_time[module_vo]);
    state.counters["sim_ac_us"] = per_frame(g_module_time[module_ac]);
    state.counters["sim_se_us"] = per_frame(g_module_time[module_se]);
    state.counters["sim_msl_us"] = per_frame(g_module_time[module_msl]);
    state.counters["hud_mfd_us"] = per_frame(displays);
    state.counters["composer_us"] = per_frame(compose);
    state.counters["retrace_us"] = per_frame(retrace);
    frame_counters(state, us, mission_start);
}
BENCHMARK(bm_frame_split)->Unit(benchmark::kMicrosecond)->Iterations(frames_per_case);

}  // namespace
