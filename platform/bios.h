// Video BIOS services (INT 10h).
#pragma once

// Function 00h: sets a video mode (3 = 80 x 25 text). The host is told, so that
// the window can stop showing the graphics screen.
void bios_set_video_mode(int mode);
int bios_video_mode();
