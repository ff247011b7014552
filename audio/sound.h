// Sound start-up and the sound device.
#pragma once
#include <cstdint>

// The sound device in use: 0 none, 1 PC speaker, 2 GUS, 4 GUS mixing, 8 SB FM, 16 SB mixing.
extern int32_t sound_device_code;
