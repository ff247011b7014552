/*
 * Tries each whole scale from max_scale down to 1, first with the second window right of the main
 * one and then below it, centring the pair in the desktop rectangle. The first arrangement that
 * fits is returned; when none fits, a fixed fallback is used.
 */
#include "platform/host/winplace.h"

#include <algorithm>

win_layout win_place_pair(win_rect d, int screen_w, int screen_h, int max_scale, int mono_w, int mono_h, int gap) {
    win_layout l{};
    // A max_scale below 1 is treated as 1.
    for (int s = std::max(max_scale, 1); s >= 1; --s) {
        const int w = screen_w * s, h = screen_h * s;
        if (w + gap + mono_w <= d.w && std::max(h, mono_h) <= d.h) {
            const int left = d.x + (d.w - (w + gap + mono_w)) / 2, top = d.y + (d.h - h) / 2;
            l.main_scale = s;
            l.main = {left, top, w, h};
            // The second window's top is clamped inside the desktop; e.g. desktop 1920x1080 at
            // 0,0, screen 640x480, mono 720x350, gap 8: scale 1 fits, main at 276,300 and mono at
            // 924,300.
            l.mono = {left + w + gap, std::max(d.y, std::min(top, d.y + d.h - mono_h)), mono_w, mono_h};
            return l;
        }
        if (h + gap + mono_h <= d.h && std::max(w, mono_w) <= d.w) {
            const int top = d.y + (d.h - (h + gap + mono_h)) / 2, left = d.x + (d.w - w) / 2;
            l.main_scale = s;
            l.main = {left, top, w, h};
            l.mono = {std::max(d.x, std::min(left, d.x + d.w - mono_w)), top + h + gap, mono_w, mono_h};
            return l;
        }
    }
    l.main_scale = 1;
    // Fallback: main window centred at scale 1, offsets floored at 0 so it never starts left of or
    // above the desktop.
    l.main = {d.x + std::max(0, (d.w - screen_w) / 2), d.y + std::max(0, (d.h - screen_h) / 2), screen_w, screen_h};
    l.mono = {d.x + std::max(0, d.w - mono_w), d.y + std::max(0, d.h - mono_h), mono_w, mono_h};
    return l;
}
