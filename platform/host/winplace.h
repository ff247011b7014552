// Where the main window and the second display's window go on the desktop.
// Kept apart from SDL so that the layout can be tried without a display.
#pragma once

struct win_rect {
    int x, y, w, h;
};

struct win_layout {
    int main_scale;  // whole multiple of the 640 x 480 screen
    win_rect main;
    win_rect mono;
};

// One desktop display (its usable area) holding both windows: the main window
// takes the largest whole scale at which the second display's window (mono_w x
// mono_h) still fits beside it, right of it or else below it, the pair centred,
// `gap` pixels apart; where even scale 1 leaves no room, the second window goes
// to the desktop's bottom-right corner, over as little of the main one as can be.
win_layout win_place_pair(win_rect desktop, int screen_w, int screen_h, int max_scale, int mono_w, int mono_h, int gap);
