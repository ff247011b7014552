// The cockpit panel: lamps, digit readouts, needle gauges, tapes, the
// data-entry display, the attitude and situation indicators and the threat
// warning scope. Each instrument draws into the cockpit buffer only when its
// value changed (or after a reload of the cockpit picture) and sets its redraw
// flag, so that the composer copies exactly the changed areas.
#pragma once
#include <cstdint>

#include "shell/textlist.h"

constexpr int32_t needle_colour = 212;
constexpr int32_t second_needle_colour = 221;
constexpr int32_t symbol_colour = 213;

extern int32_t circle30[61];
extern int32_t circle22[45];
extern picture_font rwr_font;

void draw_instruments();
void needle_draw(int32_t cx, int32_t cy, int32_t length, double angle, int32_t colour);
int32_t cockpit_elapsed_seconds();
// The needle angle of the airspeed indicator, radians.
double airspeed_angle(int32_t knots);
// Forgets every last drawn value (tests).
void panel_reset();

// Attitude and situation indicators.
void small_adi_draw(int32_t offset);
void large_adi_draw();
void hsi_draw();
// Puts the situation indicator's panel back under it.
void hsi_restore();
void attitude_reset();
// The two textures of the large indicator: 60 bytes a row, at least 61 rows.
extern const uint8_t* adi_blue;
extern const uint8_t* adi_yellow;

// Threat warning scope.
void rwr_scope_load();
void rwr_scope_draw();
void rwr_scope_free();
void rwr_scope_reset();
