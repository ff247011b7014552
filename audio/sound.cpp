#include "audio/sound.h"

// Stand-in until sound start-up is built: no device.
int32_t sound_device_code = 0;
