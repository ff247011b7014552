// The VESA BIOS (INT 10h, AX = 4Fxx) over a virtual video memory. Only mode
// 0x101 (640 x 480, 256 colours) is offered. The CPU sees video memory through
// one 64 KB window at 0xA0000 whose position the BIOS sets (function 4F05);
// here the window is the video memory at that position, so that a bank switch
// copies nothing: its address changes with the position, and a caller asks
// for it again after moving the window.
#pragma once
#include <cstdint>

constexpr uint16_t vesa_ok = 0x004F;
constexpr uint16_t vesa_mode_640x480 = 0x101;
constexpr uint32_t vesa_window_size = 65536;
constexpr uint32_t vesa_video_memory_size = 1024 * 1024;

// Function 4F00: 512-byte controller information block (begins "VESA").
uint16_t vesa_get_controller_info(void* buffer);
// Function 4F01: 256-byte mode information block of a mode.
uint16_t vesa_get_mode_info(uint16_t mode, void* buffer);
// Function 4F02 / 4F03.
uint16_t vesa_set_mode(uint16_t mode);
uint16_t vesa_get_mode(uint16_t& mode);
// Function 4F05 (BH = 0): window 0 (A) to a position in granularity units.
uint16_t vesa_set_window(uint16_t window, uint16_t position);

// The window at its present position (64 KB; valid until the window moves).
uint8_t* vesa_window();

// What the monitor shows: the whole video memory, 640 bytes a row. Null while
// a VESA mode is not set.
const uint8_t* vesa_visible_memory();

// Tests: make a function answer with a failure code (0 = normal), or make the
// controller block lack its signature.
void vesa_fault(uint16_t function, uint16_t ax);
void vesa_fault_signature(bool missing);
// Back to power-on: text mode, memory cleared, no faults.
void vesa_reset();

// The program has shown what it wrote to video memory (the host puts it on
// the window).
void vesa_frame_shown();
