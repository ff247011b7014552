// The mission's forces files of the demo theater: the computer aircraft
// ("demo1.air"), the surface entities ("demo1.sfc") and the air bases
// ("qor.bas"), in the binary layouts their readers take. Both demo missions
// share them; the ownship flies from the base at (600000, 600000) north to
// the valley where the enemy waits around (680000, 600000..700000).
#include "tools/mkdata/mkdata.h"

namespace {

struct waypoint {
    double north, east;
    float down;
};

void aircraft(mkdata::bytes& b, int32_t slot, int32_t model, int32_t type, int32_t side, double north, double east,
              float altitude, float heading, const std::vector<waypoint>& route) {
    b.i32(slot);
    b.i32(0);
    b.i32(model);
    b.i32(type);
    b.i32(side);
    b.i32(1);        // aggressive
    b.f32(0.3f);     // kill threshold
    b.i32(1);        // airborne
    b.f32(750.0f);   // true airspeed
    b.f32(altitude);
    b.f64(north);
    b.f64(east);
    b.f32(heading);
    b.f32(0.0f);
    b.f32(0.0f);
    b.i32(2);  // stations
    b.i32(1), b.i32(2);  // AIM-9 pair
    b.i32(2), b.i32(2);  // radar missiles
    b.i32(30);  // chaff
    b.i32(30);  // flares
    b.i32(1);   // radar on
    b.f32(6000.0f);
    b.f32(0.0f);
    b.i32(static_cast<int32_t>(route.size()));
    for (const waypoint& w : route) {
        b.f32(750.0f);
        b.f64(w.north);
        b.f64(w.east);
        b.f32(w.down);
        b.i32(0);
        b.i32(0);
        b.f32(0.0f);
        b.i32(-1);
        b.f32(0.0f), b.f32(0.0f), b.f32(0.0f);
    }
    b.i32(1);
    b.i32(0);  // the ownship is the target
}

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

void masking(mkdata::bytes& b) {
    for (int i = 0; i < 24; ++i) b.f32(0.0f);
}

void site(mkdata::bytes& b, int32_t slot, int32_t model, double north, double east, int32_t kind, int32_t type,
          int32_t weapon_class, int32_t rounds) {
    head(b, slot, model, 2, north, east, 0.0f);
    b.i32(kind);
    b.i32(2);  // searching
    b.i32(type);
    b.f32(0.0f);
    b.f32(3.14159f);
    b.i32(weapon_class);
    b.i32(rounds);
    b.i32(0);  // cue sites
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

void name(mkdata::bytes& b, const char* text) { b.str(text, 10); }

}  // namespace

MKDATA_GENERATOR(gen_forces_demo) {
    mkdata::bytes air;
    air.i32(3);
    aircraft(air, 1, 2, 1, 2, 700000.0, 640000.0, 18000.0f, 180.0f,
             {{690000.0, 620000.0, -18000.0f}, {690000.0, 680000.0, -18000.0f}});
    aircraft(air, 2, 2, 1, 2, 705000.0, 660000.0, 20000.0f, 180.0f,
             {{695000.0, 640000.0, -20000.0f}, {695000.0, 700000.0, -20000.0f}});
    aircraft(air, 3, 4, 0, 1, 610000.0, 590000.0, 12000.0f, 0.0f, {{640000.0, 600000.0, -12000.0f}});
    mkdata::write_file(ctx, "theater/qor/demo1.air", air.data);

    mkdata::bytes sfc;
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
    unit(sfc, 26, 102, 672000.0, 630000.0, {{672000.0, 640000.0, 0.0f}, {676000.0, 655000.0, 0.0f}}, 0.0f);
    unit(sfc, 27, 102, 672400.0, 629600.0, {{672400.0, 639600.0, 0.0f}, {676400.0, 654600.0, 0.0f}}, 20.0f);
    mkdata::write_file(ctx, "theater/qor/demo1.sfc", sfc.data);

    mkdata::bytes bas;
    bas.i32(1);
    name(bas, "QOR AB");
    bas.i32(0);
    bas.i32(1);
    bas.f64(600000.0);
    bas.f64(600000.0);
    bas.f32(0.0f);
    bas.i32(1);
    name(bas, "36");
    name(bas, "18");
    bas.f64(600000.0);
    bas.f64(600000.0);
    bas.f32(0.0f);
    bas.f32(9000.0f);
    bas.f32(150.0f);
    bas.f32(4000.0f);
    bas.f32(400.0f);
    bas.i32(1);
    bas.i32(0);
    mkdata::write_file(ctx, "theater/qor/qor.bas", bas.data);
}
