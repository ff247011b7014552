// The default game-state block "qd_exp.dat": the demo theater, mission and
// pilot, middle difficulty, keyboard controls, centred calibration, full detail.
#include <cstring>

#include "shell/gamestate.h"
#include "tools/mkdata/mkdata.h"

MKDATA_GENERATOR(gen_gamestate) {
    game_state_block b{};
    auto put = [](char* field, size_t size, const char* text) { std::strncpy(field, text, size - 1); };
    b.real_dt = 0.054347824f;
    put(b.theater_name, sizeof b.theater_name, "hd:theater\\qor.thr");
    put(b.mission_file, sizeof b.mission_file, "hd:theater\\qor\\demo1.msn");
    put(b.save_file, sizeof b.save_file, "hd:theater\\qor\\saved\\save0001.sav");
    b.mission_kind = 0;
    put(b.pilot_file, sizeof b.pilot_file, "hd:pilots\\qorp0001.plt");
    put(b.pilot_name, sizeof b.pilot_name, "Kai Harper");
    put(b.callsign, sizeof b.callsign, "Jester");
    put(b.replay_file, sizeof b.replay_file, "replay.rpl");
    // The "Intermediate" difficulty; the mission map shows the mission's forces.
    const uint8_t options[option_block_size] = {1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::memcpy(b.option_block, options, sizeof options);
    b.control_device = 0;
    b.aircraft_count_setting = 1;
    b.sound_flag_1 = 1;
    b.sound_flag_2 = 1;
    b.volume_1 = b.volume_2 = b.volume_3 = 5;
    b.detail_level = 3;
    b.key_repeat_rate = 15.0f;
    b.key_repeat_delay = 0.5f;
    b.effect_scale = 1;
    // Any impact-effect variant but 0 lets the weather option bring the cloud layer.
    b.impact_effect_variant = 1;
    b.day = 15;
    b.month = 6;
    b.year = 1996;
    // The travel of the game port's joystick; the throttle's readings in the
    // order first end (idle side), idle, military power, second end.
    for (axis_calibration* a : {&b.stick_axis_1, &b.stick_axis_2, &b.axis_3}) *a = {10, 990, 500, 5, 0, 1.0f};
    b.throttle_highest = 990;
    b.throttle_idle = 900;
    b.throttle_military = 300;
    b.throttle_lowest = 10;
    b.origin_latitude = 0.55;
    b.origin_longitude = 0.6;
    mkdata::bytes out;
    out.raw(&b, sizeof b);
    mkdata::write_file(ctx, "qd_exp.dat", out.data);
}
