// The keyboard controller: data port 0x60, status port 0x64 (bit 0: output
// buffer full). Only the typematic command (F3h then the parameter byte) is
// understood; the keyboard acknowledges each byte with FAh and the host repeats
// held keys at the rate programmed.
#pragma once
#include <cstdint>

constexpr uint16_t kbc_data_port = 0x60;
constexpr uint16_t kbc_status_port = 0x64;
constexpr uint8_t kbc_ack = 0xFA;
constexpr uint8_t kbc_typematic_command = 0xF3;

void kbc_out(uint16_t port, uint8_t value);
uint8_t kbc_in(uint16_t port);

// The typematic setting last acknowledged: delay before the first repeat and
// time between repeats, in milliseconds. Power-on: 500 ms, 10.9 per second.
int kbc_repeat_delay_ms();
int kbc_repeat_period_ms();
// Makes the keyboard refuse every byte (tests); false = acknowledges again.
void kbc_fault(bool silent);
void kbc_reset();
