#include "platform/speaker.h"

#include "platform/host/host.h"

namespace {
uint16_t g_divisor = 0;
bool g_on = false;
speaker_event g_log[speaker_log_size];
int g_count = 0;
}  // namespace

void dos_sound(uint32_t hz) {
    if (hz <= 18) return;
    g_divisor = static_cast<uint16_t>(1193180 / hz);
    g_on = true;
}

void dos_nosound() { g_on = false; }

// The host has no speaker voice: the tone is silent, but the wait is real
// (virtual in headless runs).
void dos_delay(uint32_t ms) {
    if (g_count < speaker_log_size) g_log[g_count++] = {g_divisor, g_on, ms};
    const uint64_t end = host_tick_count() + (ms + 9) / 10;
    while (host_tick_count() < end) host_idle();
}

int speaker_log(const speaker_event** events) {
    *events = g_log;
    return g_count;
}

void speaker_log_clear() { g_count = 0; }

bool speaker_is_on() { return g_on; }
