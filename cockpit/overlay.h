// The overlay window: a 64 x 64 inset from the third camera pasted into the
// rendered view, with a frame, a level bar, an edge pointer and the contact
// symbols on a ring, the selected one boxed.
#pragma once
#include <cstdint>

constexpr int32_t overlay_size = 64;
constexpr int32_t overlay_colour = 210;
constexpr int32_t overlay_symbol_size = 7;

extern uint16_t* overlay_frame_stream;
extern int32_t overlay_strip_slot;

void overlay_window_load();
void overlay_window_draw();
void overlay_window_free();
// Steps 4 to 7 of the drawing over a 64 x 64 raster (the frame, the level bar,
// the pointer and the symbols); the caller pastes it.
void overlay_window_decorate(uint8_t* raster);
