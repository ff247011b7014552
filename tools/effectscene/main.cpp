// effectscene: scripted scenes of the living world drawn headless as the flight
// draws its main view, each written as 8-bit BMPs with the faded palette:
//   effectscene PREFIX
// PREFIX_dusk_N.bmp   the air base from 17:20 to 18:00, the light fading and the
//                     runway lights coming on (the last one near the runway);
// PREFIX_impact_N.bmp a bomb's impact: the fireball, then the crater it leaves;
// PREFIX_wreck_N.bmp  a burning wreck on the ground that explodes, the column
//                     growing, burning and dying down;
// PREFIX_flash_N.bmp  a nuclear flash: white screen, glare, fireball and cloud.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "cockpit/cockpit.h"
#include "forces/forces.h"
#include "frontend/frontend.h"
#include "ownship/ownship.h"
#include "platform/bmp8.h"
#include "render/effects.h"
#include "render/group.h"
#include "render/light.h"
#include "render/object.h"
#include "render/render.h"
#include "render/view.h"
#include "render/visuals.h"
#include "shell/gamestate.h"
#include "shell/image.h"
#include "sim/bkp.h"
#include "sim/modules.h"
#include "sim/os_state.h"
#include "sim/terrain.h"
#include "tools/demo_world.h"
#include "vo/vo_lists.h"

namespace {

// Mean brightness (0..63 over the three channels) of the picture through the DAC.
double brightness(const uint8_t* pixels, int w, int h) {
    double sum = 0;
    for (int i = 0; i < w * h; ++i)
        sum += dac_palette[pixels[i] * 3] + dac_palette[pixels[i] * 3 + 1] + dac_palette[pixels[i] * 3 + 2];
    return sum / (3.0 * w * h);
}

int g_failures = 0;
void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "effectscene: %s\n", what);
    ++g_failures;
}

// Placed instances of a group (level, or -1 any) in the view just drawn.
int placed_of(int32_t group, int32_t level = -1) {
    int n = 0;
    for (int32_t i = 0; i < instance_count; ++i) {
        const int32_t c = instance_table[i].clump_index;
        if (group_levels[group] > 0 && c >= group_first[group] && c < group_first[group] + group_levels[group] &&
            (level < 0 || c == group_first[group] + level))
            ++n;
    }
    return n;
}

double g_last_brightness = 0;

// Instances drawn in the view just drawn, and how many of them were the flash object.
int g_drawn = 0, g_drawn_flash = 0;
void count_drawn(const placed_instance& in) {
    ++g_drawn;
    if (in.clump_index == find_group(603, 0)) ++g_drawn_flash;
}

constexpr double cell = 151902.5;
constexpr double rad = 3.14159265358979 / 180.0;
std::string g_prefix;
int g_written = 0;

// One pass of the frame render's world part for view 0; drawn only when asked.
void frame(bool draw, const char* shot = nullptr) {
    game_clock += 5;  // 20 frames a second
    time_of_day_light();
    const int32_t slot = flight_camera_slots[0];
    const uint8_t* pixels = group_camera_begin(slot, 0);
    group_camera_clear(0);
    demo_world_viewport();
    g_drawn = g_drawn_flash = 0;
    render_view_world(0, 0, slot, true, draw || shot);
    group_camera_end(0);
    flash_events_frame();
    palette_light_update();
    if (shot && std::getenv("EFFECTSCENE_TRACE")) {
        for (const object_instance& o : object_slots)
            if (o.key)
                std::printf("  anim %d key %d mode %d frame %d start %d clock %d\n", o.animation, o.key, o.mode,
                            o.current_frame, o.start_tick, game_clock.load());
        for (int32_t i = 0; i < instance_count; ++i) {
            const placed_instance& in = instance_table[i];
            std::printf("  inst %d clump %d (%s) kind %d frame %d key %.0f at %.0f %.0f %.0f\n", i, in.clump_index,
                        render_clump_name(in.clump_index), in.kind, in.frame, in.key, double(in.pose.x),
                        double(in.pose.y), double(in.pose.z));
        }
    }
    if (shot) {
        const std::string name = g_prefix + "_" + shot + ".bmp";
        // The picture as the screen shows it: through the 6-bit DAC palette.
        if (write_bmp8(name.c_str(), pixels, render_camera_width(slot), render_camera_height(slot),
                       render_camera_width(slot), dac_palette, 3, 6))
            ++g_written;
        g_last_brightness = brightness(pixels, render_camera_width(slot), render_camera_height(slot));
        std::printf(
            "%s: brightness %.1f, light %d%s, %d instances, %d animations, %d explosion pieces\n", name.c_str(),
            g_last_brightness, light_level, night_flag ? " (night)" : "", instance_count,
            [] {
                int n = 0;
                for (const auto& s : object_slots) n += s.key != 0;
                return n;
            }(),
            [] {
                int n = 0;
                for (const auto& x : explosion_slots) n += x.active ? x.live : 0;
                return n;
            }());
    }
}

void look(double north, double east, double height, double heading, double pitch) {
    const float ground = terrain_height(north, east);
    vo_view_eye = view_eye_rec{north,
                               east,
                               static_cast<float>(-(ground + height)),
                               static_cast<float>(heading * rad),
                               static_cast<float>(pitch * rad),
                               0.0f};
}

void set_time(int h, int m) {
    entity_table.time_of_day = static_cast<float>(h * 3600 + m * 60);
    vo_time_of_day = h * 3600 + m * 60;
}

void put(int32_t slot, uint8_t kind, int32_t model, double north, double east, float above_ground, float heading) {
    entity_table.entity_kind[slot] = kind;
    entity_table.entity_model[slot] = model;
    entity_table.entity_state[slot] = state_in_play;
    entity_table.entity_position[slot] = {north, east, -(terrain_height(north, east) + above_ground)};
    entity_table.entity_attitude[slot][0] = static_cast<float>(heading * rad);
    // Listed for the visuals as the visual output lists it.
    if (kind == kind_bomb || kind == kind_missile) {
        vo_weapon_launched(slot, 1);
    } else if (kind == kind_aircraft && find_view_entity(slot) < 0 && view_block.view_entity_count < vo_aircraft_max) {
        view_entity_rec& r = view_block.view_entities[view_block.view_entity_count++];
        r = view_entity_rec{};
        r.slot = slot;
        r.position = &entity_table.entity_position[slot];
        r.attitude = entity_table.entity_attitude[slot];
        r.model = &entity_table.entity_model[slot];
        r.state = &entity_table.entity_state[slot];
    }
}

view_entity_rec& listed_aircraft(int32_t slot) { return view_block.view_entities[find_view_entity(slot)]; }
weapon_view_rec& listed_weapon(int32_t slot) { return view_block.weapons[find_weapon_view(slot)]; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: effectscene PREFIX\n");
        return 2;
    }
    g_prefix = argv[1];
    game_state.detail_level = 3;
    game_state.weather_flag = 0;
    game_state.impact_effect_variant = 1;
    game_state.effect_scale = 1;
    demo_world_names();
    particles_reset();
    explosions_reset();
    if (!demo_world_start({1, 103, 411, 205})) {
        std::fprintf(stderr, "effectscene: the 3D kit did not open\n");
        return 1;
    }
    os_public.hud.compression_factor = 1;
    vo_view_subject = -1;
    vo_inside_view = 0;
    draw_instances_trace = count_drawn;

    // The air base cell and its runway, which runs north-south through the cell's middle.
    int32_t base_column = -1, base_row = -1;
    for (int32_t c = 0; c < terrain_grid_width(0) && base_column < 0; ++c)
        for (int32_t r = 0; r < terrain_grid_height(0) && base_column < 0; ++r)
            if (terrain_grid_object(c, r) == 29) base_column = c, base_row = r;
    if (base_column < 0) {
        std::fprintf(stderr, "effectscene: no air base cell in the terrain grid\n");
        return 1;
    }
    const double rn = base_row * cell + cell / 2, re = base_column * cell + cell / 2;
    airbase_table.airbase_count = 1;
    airbase_table.bases[0].runway_count = 1;
    airbase_table.bases[0].runways[0].north = rn;
    airbase_table.bases[0].runways[0].east = re;
    airbase_table.bases[0].runways[0].heading = 0;
    airfield_lights_build();
    airbase_table.airbase_count = 0;  // the runway lights only, no airfield objects

    // Dusk: the light falls from 17:20 to 18:00; the runway lights come on.
    look(rn - 6800, re + 250, 120, 0, -2.5);
    const struct {
        int h, m;
        const char* shot;
    } dusk[] = {{17, 20, "dusk_1"}, {17, 30, "dusk_2"}, {17, 40, "dusk_3"}, {17, 50, "dusk_4"}, {18, 0, "dusk_5"}};
    double before = 1e9;
    for (const auto& d : dusk) {
        set_time(d.h, d.m);
        for (int i = 0; i < 30; ++i) frame(false);  // the fade moves 4 a frame
        frame(true, d.shot);
        expect(g_last_brightness < before, "the light does not fade at dusk");
        before = g_last_brightness;
    }
    expect(night_flag && placed_of(650) == 1, "no runway lights at night");

    look(rn - 5300, re + 120, 25, -3, -1);  // the runway lights close by
    frame(true, "dusk_6");

    // Noon from here on.
    set_time(12, 0);
    for (int i = 0; i < 30; ++i) frame(false);

    // An impact beside the runway: a 500 lb bomb hits the ground.
    const double in = rn - 4200, ie = re + 500;
    look(in - 420, ie - 80, 160, 11, -18);
    put(150, kind_bomb, 205, in, ie, 2.0f, 0);
    listed_weapon(150).ended = 1;
    frame(true, "impact_1");
    expect(placed_of(502, 0) == 1, "no fireball at the impact");
    vo_weapon_remove(150);
    entity_table.entity_kind[150] = kind_free;  // the bomb is gone
    for (int i = 0; i < 3; ++i) frame(false);
    frame(true, "impact_2");
    for (int i = 0; i < 4; ++i) frame(false);
    frame(true, "impact_3");
    for (int i = 0; i < 30; ++i) frame(false);
    frame(true, "impact_4");  // the crater
    expect(placed_of(502, 1) == 1 && placed_of(502, 0) == 0, "no crater after the impact");

    // A MiG-29 wreck burning on the ground, then exploding.
    const double wn = rn - 3000, we = re - 700;
    look(wn - 420, we + 60, 30, -8, 3);  // close by while it burns
    put(5, kind_aircraft, 103, wn, we, 0.0f, 40);
    entity_table.entity_state[5] = state_destroyed;
    listed_aircraft(5).hit = 1;
    frame(true);
    listed_aircraft(5).hit = 0;
    for (int i = 0; i < 20; ++i) frame(false);
    frame(true, "wreck_1");  // burning
    expect(placed_of(800) + placed_of(801) == 1 && placed_of(103, 1) == 0, "the wreck does not burn");
    while (!explosion_slots[0].active && game_clock < 100000) frame(false);
    for (int i = 0; i < 20; ++i) frame(false);
    frame(true, "wreck_2");  // the explosion begins
    expect(explosion_slots[0].active && explosion_slots[0].key == 6 && placed_of(702) > 0,
           "the burnt-out wreck on the ground does not explode");
    look(wn - 2600, we + 500, 80, -10, 6);  // back off to see the column
    for (int i = 0; i < 400; ++i) frame(false);
    frame(true, "wreck_3");
    while (explosion_slots[0].total < 36 && game_clock < 200000) frame(false);
    frame(true, "wreck_4");  // full column
    expect(explosion_slots[0].live == 36 && placed_of(702) == 36, "the explosion does not grow to 36 pieces");
    for (int i = 0; i < 200; ++i) frame(false);
    frame(true, "wreck_5");  // dying down
    expect(explosion_slots[0].live < 36, "the explosion does not die down");

    // A nuclear flash far up the valley: the white screen, the glare, then the
    // fireball and mushroom cloud while the glare fades.
    explosions_reset();
    look(rn - 9000, re, 300, 0, 4);
    world_pose ground_zero{};
    ground_zero.x = re;
    ground_zero.z = -(rn + 60000);
    ground_zero.y = terrain_height(rn + 60000, re);
    flash_event_start(ground_zero);
    frame(false);            // the flash flag is set after this frame's views
    frame(true, "flash_1");  // the white screen: only the flash object drawn
    expect(g_drawn == 1 && g_drawn_flash == 1 && g_last_brightness > 62, "no white screen at the flash");
    for (int i = 0; i < 4; ++i) frame(false);
    frame(true, "flash_2");  // full glare
    expect(flash_intensity == 99 && g_last_brightness > 60, "no glare after the flash");
    for (int i = 0; i < 80; ++i) frame(false);
    frame(true, "flash_3");  // the fireball, the glare fading
    expect(flash_intensity > 50 && flash_intensity < 99 && placed_of(2010) == 1, "no fireball after the glare");
    for (int i = 0; i < 400; ++i) frame(false);
    frame(true, "flash_4");  // the glare gone, the cloud held
    expect(flash_intensity == 0 && placed_of(2010, 3) == 1, "the mushroom cloud is not held");
    std::printf("effectscene: %d pictures\n", g_written);
    return g_written == 19 && g_failures == 0 ? 0 : 1;
}
