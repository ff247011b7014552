// The C library's PC-speaker calls. sound() programs timer channel 2 with
// 1193180 / hz and switches the speaker bits of port 0x61 on; 18 Hz or less
// leaves the speaker as it is. nosound() switches it off; delay() waits (in
// 10 ms host ticks).
#pragma once
#include <cstdint>

void dos_sound(uint32_t hz);
void dos_nosound();
void dos_delay(uint32_t ms);

// What the speaker does, as the ports were last written, and the waits since
// the log was cleared (for checking tunes).
struct speaker_event {
    uint16_t divisor;  // channel 2
    bool on;           // speaker bits of port 0x61
    uint32_t wait_ms;  // the delay that followed
};
constexpr int speaker_log_size = 64;
int speaker_log(const speaker_event** events);
void speaker_log_clear();
bool speaker_is_on();
