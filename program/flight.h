// How the shell drives the simulation: start a flight (new or restored), prepare
// the loaded world, run one frame on the ticks since the last one, save the
// mission, end the flight. The real frame time real_dt is the first field of
// the game-state block.
#pragma once
#include <cstdint>

// The tick count of the last frame (at least 1).
extern int32_t frame_tick_count;

constexpr float flight_start_real_dt = 0.054347824f;  // 1 / 18.4 s
constexpr float seconds_per_tick = 0.01f;
constexpr int typematic_delay_count = 4;
constexpr int typematic_rate_count = 32;
extern const float typematic_delay_seconds[typematic_delay_count];
extern const float typematic_rate_per_second[typematic_rate_count];
// The keyboard repeat restored at the end of a flight: 0.5 s, 10.9 per second.
constexpr int32_t flight_end_typematic_delay = 1;
constexpr int32_t flight_end_typematic_rate = 11;

void flight_start();
void flight_prepare();
void flight_frame();
// False when the save could not be written (te_save_error says why).
bool flight_save();
// The same in two steps: the save whole in its temporary file, then put in
// place (see te_save_mission_written).
bool flight_save_written();
bool flight_save_placed();
void flight_end();
