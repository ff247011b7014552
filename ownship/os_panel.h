// The cockpit's numbers: the panel record the instruments and lamps read, the
// voice warnings, the data-entry display's pages and message timer, the
// rescaling of display symbols on a range change, and the ejection outcome.
#pragma once
#include <cstdint>

using ded_line = char[20];

// Fills the panel record once per frame, then runs the data-entry message timer
// and the voice-warning sequencer.
void os_display_values();
// value / the altitude band factor: with the Mach number, the indicated airspeed in knots.
float os_alt_band_scale(float value, float altitude);
// a - b in degrees, wrapped into -180..180 (each input first made non-negative).
float os_wrap_degrees(float a, float b);
// Truncation toward zero held to +-INT32_MAX (0 for a value that is not a number).
int32_t os_trunc(double value);

// Voice warnings 1..6: new failure, terrain ahead, low speed, fuel, gear up for
// landing, steerpoint. Testing warning 1 consumes the new-failure flag.
bool os_warning_condition(int n);
void os_voice_warnings();

// Data-entry pages; each writes the three lines and arms the message timer.
void os_page_ins(ded_line& line1, ded_line& line2, ded_line& line3);
// Air base and runway: indices into the air base table, -1 none. Range in ft,
// bearing in degrees, time in seconds.
void os_page_ils(int32_t airbase, int32_t runway, float range, float bearing, float time, ded_line& line1,
                 ded_line& line2, ded_line& line3);
void os_page_nav(ded_line& line1, ded_line& line2, ded_line& line3);
void os_page_iff(ded_line& line1, ded_line& line2, ded_line& line3);
void os_ded_message_timer();

// Moves the radar page's and the data-link page's symbols to a new range scale
// (factor = old range / new range).
void os_radar_rescale_tracks(float factor);
void os_datalink_rescale(float factor);
