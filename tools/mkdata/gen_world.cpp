// The world palettes: "pally.bmp" (the world's colours in entries 1..208, the
// cockpit's in 209..255) and "lightest.bmp" (the same, read for the lights
// whose colours must not darken with distance or shading).
#include <cstdint>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

namespace {

using mkdata::palette;
using mkdata::ramp;
using mkdata::rgb;
using mkdata::set;

// Ramps of the colours a landscape needs, then a coarse colour cube for the rest.
palette world_palette() {
    palette p = mkdata::demo_palette();
    int e = 1;
    auto add_ramp = [&](int count, rgb from, rgb to) {
        ramp(p, e, count, from, to);
        e += count;
    };
    add_ramp(16, {8, 8, 8}, {250, 250, 250});        // greys
    add_ramp(16, {40, 70, 130}, {200, 225, 250});    // sky
    add_ramp(16, {5, 20, 60}, {70, 130, 190});       // sea
    add_ramp(16, {15, 40, 10}, {120, 190, 80});      // grass
    add_ramp(16, {35, 40, 15}, {170, 170, 100});     // scrub
    add_ramp(16, {40, 25, 10}, {170, 120, 70});      // earth
    add_ramp(16, {90, 80, 50}, {250, 235, 190});     // sand
    add_ramp(8, {60, 10, 5}, {250, 60, 40});         // red
    add_ramp(8, {90, 60, 0}, {255, 230, 80});        // yellow and orange
    for (int r = 0; r < 4; ++r)                      // 4 x 4 x 4 cube
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 4; ++b) set(p, e++, {r * 85, g * 85, b * 85});
    // Distant land fading into the haze at the horizon (the sky's colour there):
    // without these the fade passes through greys.
    add_ramp(16, {182, 166, 120}, {158, 184, 224});
    // Airfield and warning lights: they keep their colour at every shading level.
    set(p, 209, {255, 255, 220});
    set(p, 211, {255, 40, 30});
    set(p, 212, {60, 110, 255});
    set(p, 213, {255, 190, 40});
    set(p, 214, {40, 255, 60});
    set(p, 0, {0, 0, 0});
    return p;
}

}  // namespace

MKDATA_GENERATOR(gen_world) {
    const palette p = world_palette();
    static_assert(1 + 16 * 7 + 8 * 2 + 64 + 16 == 209, "world entries stay below 209");
    mkdata::canvas c(16, 16, 0);
    for (int i = 0; i < 256; ++i) c.put(i % 16, i / 16, static_cast<uint8_t>(i));
    mkdata::write_file(ctx, "pally.bmp", mkdata::bmp_file(c, p, false));
    mkdata::write_file(ctx, "lightest.bmp", mkdata::bmp_file(c, p, false));
}
