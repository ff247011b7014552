// The game port (I/O port 201h) and the BIOS joystick service (INT 15h,
// function 84h). Writing the port fires the four one-shots; each axis bit
// (0 stick x, 1 stick y, 2 second stick x = rudder, 3 second stick y =
// throttle) then reads 1 until its timer runs out, after a time that grows with
// the axis position. Bits 4..7 are the four buttons, 0 while pressed. The host's
// joystick supplies the positions and buttons; an axis no device gives never
// runs out. As on the usual throttle lever, the throttle's count falls as the
// lever goes forward.
#pragma once
#include <cstdint>

constexpr uint16_t gameport_address = 0x201;

// OUT 201h: fires the one-shots (the value is ignored).
void gameport_write(uint8_t value);
// IN 201h. Each read after a fire is one step of the timers.
uint8_t gameport_read();

// Port reads after which an axis at -1, 0 and +1 of the host's travel drops
// its bit (the throttle: +1, full power, at the low count); the count moves
// linearly between them, inside the 0..1000 the calibration holds.
constexpr int32_t gameport_count_low = 10;
constexpr int32_t gameport_count_centre = 500;
constexpr int32_t gameport_count_high = 990;

// INT 15h function 84h, DX = 0: the switch settings; bits 4..7 are buttons 1..4
// of the two joysticks, 0 while pressed; bits 0..3 are 0.
uint8_t bios_joystick_switches();
