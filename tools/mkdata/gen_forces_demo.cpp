// The surface entities of the demo missions ("demo1.sfc"), in the layout its
// readers take: buildings, air-defence sites and a column of tanks in the
// valley where the enemy waits, around (680000, 600000..700000).
#include "tools/mkdata/mkdata.h"

namespace {

struct waypoint {
    double north, east;
};

// Every entity record starts with this header: slot, a zero int, model, side, north, east, a zero
// float and the heading. That is 40 bytes in all.
void head(mkdata::bytes& b, int32_t slot, int32_t model, int32_t side, double north, double east, float heading) {
    b.i32(slot);
    b.i32(0);
    b.i32(model);
    b.i32(side);
    b.f64(north);
    b.f64(east);
    b.f32(0.0f);
    b.f32(heading);
}

// Twenty-four zero floats (96 bytes) close every site and unit record.
void masking(mkdata::bytes& b) {
    for (int i = 0; i < 24; ++i) b.f32(0.0f);
}

void site(mkdata::bytes& b, int32_t slot, int32_t model, double north, double east, int32_t kind, int32_t type,
          int32_t weapon_class, int32_t rounds) {
    // All sites are placed on side 2 with heading 0.
    head(b, slot, model, 2, north, east, 0.0f);
    b.i32(kind);
    b.i32(2);  // searching
    b.i32(type);
    b.f32(0.0f);
    b.f32(3.14159f);
    b.i32(weapon_class);
    b.i32(rounds);
    b.i32(0);  // cue sites
    // A target list of length one, holding slot 0.
    b.i32(1);
    b.i32(0);  // targets: the ownship
    b.f32(0.3f);
    masking(b);
}

void unit(mkdata::bytes& b, int32_t slot, int32_t model, double north, double east, const std::vector<waypoint>& route,
          float start) {
    head(b, slot, model, 2, north, east, 0.0f);
    b.f32(0.0f), b.f32(0.0f), b.f32(0.0f);
    b.i32(6);
    b.i32(0);
    b.i32(0);
    b.f32(0.0f);
    b.f32(0.0f);
    b.i32(0);  // unarmed
    b.i32(0);
    b.i32(0);
    b.i32(0);
    b.f32(0.5f);
    b.f32(0.0f);  // start time
    b.i32(1);     // loop
    b.i32(static_cast<int32_t>(route.size()));
    // Each waypoint's time is 300 s after the previous one, counting from start. Unit 26 (start 0)
    // gets 300 and 600, and unit 27 (start 20) gets 320 and 620.
    float t = start;
    for (const waypoint& w : route) {
        t += 300.0f;
        b.f32(t);
        b.f64(w.north);
        b.f64(w.east);
        b.i32(0);
    }
    masking(b);
}

}  // namespace

MKDATA_GENERATOR(gen_forces_demo) {
    mkdata::bytes sfc;
    // A count precedes each group. Each static object is just a header plus one float. Slots 20
    // and 21 are on side 2 and slot 22 is on side 1.
    sfc.i32(3);  // static objects
    head(sfc, 20, 104, 2, 684000.0, 662000.0, 0.0f);
    sfc.f32(0.2f);
    head(sfc, 21, 104, 2, 684300.0, 662400.0, 0.0f);
    sfc.f32(0.2f);
    head(sfc, 22, 104, 1, 600600.0, 600900.0, 0.0f);
    sfc.f32(0.2f);
    sfc.i32(3);  // sites
    site(sfc, 23, 100, 676000.0, 650000.0, 8, 1, 1, 4);
    site(sfc, 24, 101, 682000.0, 664000.0, 9, 3, 4, 40);
    site(sfc, 25, 105, 688000.0, 640000.0, 10, 2, 0, 0);
    sfc.i32(2);  // moving units
    unit(sfc, 26, 102, 672000.0, 630000.0, {{672000.0, 640000.0}, {676000.0, 655000.0}}, 0.0f);
    // This unit follows unit 26 at a fixed offset of 400 ft north and 400 ft west, and starts 20 s
    // behind it.
    unit(sfc, 27, 102, 672400.0, 629600.0, {{672400.0, 639600.0}, {676400.0, 654600.0}}, 20.0f);
    mkdata::write_file(ctx, "theater/qor/demo1.sfc", sfc.data);
}
