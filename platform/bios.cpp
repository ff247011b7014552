#include "platform/bios.h"

#include "platform/host/host.h"

namespace {
int g_mode = 3;
}

void bios_set_video_mode(int mode) {
    g_mode = mode;
    host_video_mode_changed(mode);
}

int bios_video_mode() { return g_mode; }
