// The simulation's binary demo data: the visual-model database of entity types
// and the theater's terrain grid.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/world_files.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/terrain_shape.h"

namespace {

struct vm_model {
    int32_t model;
    const char* name;
    float length, width, height, base_offset;
    float main_wheel_station, main_wheel_half_track, ground_offset, nose_wheel_station, radar_range;
    uint8_t model_class;
    std::vector<std::array<float, 2>> stations;  // body x (forward), y (right), feet
};

// The ownship first: a model number no record names reads the first record.
const std::vector<vm_model>& vm_models() {
    static const std::vector<vm_model> m = {
        {1,
         "F-16C",
         49.3f,
         31.0f,
         16.7f,
         5.0f,
         -2.0f,
         3.9f,
         5.5f,
         13.0f,
         30000.0f,
         0,
         {{0, 15.6f},
          {0, 13.2f},
          {1.0f, 10.5f},
          {1.5f, 6.6f},
          {2.0f, 0},
          {1.5f, -6.6f},
          {1.0f, -10.5f},
          {0, -13.2f},
          {0, -15.6f}}},
        // Aircraft numbered as the mission map's symbols and the mission log's
        // names number them: the friends' types from 1 (the transports and
        // support aircraft from 12), the enemy's from 100.
        {3, "F-15C", 63.8f, 42.8f, 18.5f, 5.5f, -2.8f, 5.5f, 6.0f, 16.0f, 36000.0f, 4, {}},
        {15, "C-130", 97.8f, 132.6f, 38.3f, 8.0f, -3.0f, 7.0f, 9.0f, 35.0f, 70000.0f, 0, {}},
        {100, "MiG-21", 51.8f, 23.5f, 13.5f, 4.0f, -2.0f, 4.0f, 5.0f, 14.0f, 28000.0f, 1, {}},
        {103, "MiG-29", 56.8f, 37.3f, 15.5f, 5.0f, -2.5f, 5.0f, 5.5f, 14.0f, 32000.0f, 2, {}},
        {107, "Su-27", 71.9f, 48.2f, 19.4f, 5.5f, -3.0f, 6.0f, 6.0f, 17.0f, 38000.0f, 3, {}},
        // Ground and sea models, numbered by kind as the mission map's symbols
        // and the explosions number them (the ground-mapping radar finds each
        // within its range, which grows with its size: a truck at 3 nm, a
        // shelter at 15, a freighter at 40; an aircraft on the ground likewise;
        // an SA-6 battery, its launchers, radar and vans spread over the site,
        // at 16, beyond the reach of its missiles, so that an AGM-88 can be
        // fired at it from outside that reach): 402 command post, 405 early-warning
        // radar, 406 SA-6, 407 guns, 411 aircraft shelter, 424 factory, 429 bridge,
        // 439 tank, 443 truck, 448 freighter, 449 patrol boat.
        {402, "Command bunker", 60.0f, 40.0f, 14.0f, 0.0f, 0, 0, 0.0f, 0, 45000.0f, 0, {}},
        {405, "Radar tower", 20.0f, 20.0f, 60.0f, 0.0f, 0, 0, 0.0f, 0, 120000.0f, 4, {}},
        {406, "SA-6 site", 24.0f, 10.5f, 11.0f, 0.0f, 0, 0, 0.0f, 0, 100000.0f, 7, {}},
        {407, "ZSU-23-4", 21.5f, 10.5f, 12.5f, 0.0f, 0, 0, 0.0f, 0, 26000.0f, 6, {}},
        {411, "Aircraft shelter", 90.0f, 72.0f, 25.0f, 0.0f, 0, 0, 0.0f, 0, 90000.0f, 0, {}},
        {424, "Factory", 200.0f, 120.0f, 60.0f, 0.0f, 0, 0, 0.0f, 0, 120000.0f, 0, {}},
        {429, "Bridge", 400.0f, 40.0f, 30.0f, 0.0f, 0, 0, 0.0f, 0, 100000.0f, 0, {}},
        {439, "T-72 tank", 31.0f, 11.8f, 7.3f, 0.0f, 0, 0, 0.0f, 0, 25000.0f, 0, {}},
        {443, "Army truck", 24.0f, 8.0f, 10.0f, 0.0f, 0, 0, 0.0f, 0, 20000.0f, 0, {}},
        {448, "Freighter", 450.0f, 60.0f, 70.0f, 20.0f, 0, 0, -20.0f, 0, 240000.0f, 0, {}},
        {449, "Patrol boat", 130.0f, 24.0f, 20.0f, 20.0f, 0, 0, -20.0f, 0, 180000.0f, 8, {}},
        // Store models, numbered as the ownship's store-kind table numbers them.
        {200, "AIM-9", 9.4f, 2.1f, 0.4f, 0.2f, 0, 0, 0, 0, 0, 0, {}},
        {201, "AIM-120", 12.0f, 2.1f, 0.6f, 0.3f, 0, 0, 0, 0, 0, 0, {}},
        {204, "AGM-65", 8.2f, 2.4f, 1.0f, 0.5f, 0, 0, 0, 0, 0, 0, {}},
        {205, "AGM-88", 13.7f, 3.7f, 0.8f, 0.4f, 0, 0, 0, 0, 0, 0, {}},
        {206, "GBU-10", 14.0f, 5.5f, 1.5f, 0.8f, 0, 0, 0, 0, 0, 0, {}},
        {207, "Mk 82", 7.3f, 1.3f, 0.9f, 0.5f, 0, 0, 0, 0, 0, 0, {}},
        {208, "Mk 84", 12.8f, 2.1f, 1.5f, 0.8f, 0, 0, 0, 0, 0, 0, {}},
        {209, "Mk 20", 7.6f, 1.1f, 1.1f, 0.6f, 0, 0, 0, 0, 0, 0, {}},
        {210, "CBU-72", 7.7f, 1.6f, 1.6f, 0.8f, 0, 0, 0, 0, 0, 0, {}},
        {211, "B61", 11.8f, 1.9f, 1.1f, 0.6f, 0, 0, 0, 0, 0, 0, {}},
        {212, "20 mm round", 0.5f, 0.1f, 0.1f, 0.05f, 0, 0, 0, 0, 0, 0, {}},
        {214, "ECM pod", 9.5f, 1.0f, 1.3f, 0.7f, 0, 0, 0, 0, 0, 0, {}},
        {215, "Fuel tank", 14.5f, 2.0f, 2.0f, 1.0f, 0, 0, 0, 0, 0, 0, {}},
        // The site missiles of site weapons 1 to 3, named as the mission log names them.
        {300, "SA-6 missile", 19.0f, 4.0f, 1.1f, 0.6f, 0, 0, 0, 0, 0, 0, {}},
        {301, "SA-8 missile", 10.2f, 2.1f, 0.7f, 0.4f, 0, 0, 0, 0, 0, 0, {}},
        {302, "SA-9 missile", 5.9f, 1.2f, 0.4f, 0.2f, 0, 0, 0, 0, 0, 0, {}},
    };
    return m;
}

void write_vm_database(const mkdata::context& ctx) {
    mkdata::bytes b;
    const auto& models = vm_models();
    b.i32(static_cast<int32_t>(models.size()));
    for (const vm_model& m : models) {
        vm_file_head h{};
        h.model = m.model;
        mkdata::name_field(h.name, m.name);
        const float values[vm_file_values] = {m.length,
                                              m.width,
                                              m.height,
                                              m.base_offset,
                                              m.main_wheel_station,
                                              m.main_wheel_half_track,
                                              m.ground_offset,
                                              m.nose_wheel_station,
                                              m.radar_range};
        std::memcpy(h.values, values, sizeof values);
        h.model_class[0] = static_cast<uint8_t>(m.model_class);
        h.station_count = static_cast<int32_t>(m.stations.size());
        b.record(h);
        for (size_t i = 0; i < m.stations.size(); ++i) {
            // The centre-line station keeps its arm for the ownship's roll balance, a float.
            const int32_t value = i == 4 ? std::bit_cast<int32_t>(2.0f) : static_cast<int32_t>(i);
            b.record(vm_file_station{m.stations[i][0], m.stations[i][1], value});
        }
        // Vulnerability to the 17 weapon kinds (missiles 200-206, bombs
        // 207-211, site missiles 300-302, heavy gun, light gun): aircraft and
        // surface models (below 200, and the ground and sea models from 400)
        // take full effect, the stores and weapons between none.
        const bool store = m.model >= 200 && m.model < 400;
        const float vulnerability = store ? 0.0f : 1.0f;
        for (int i = 0; i < 17; ++i) b.f32(vulnerability);
    }
    mkdata::write_file(ctx, "theater/qor/qor.vm", b.data);
}

// The terrain grid from the demo theater's one height source (terrain_shape.h).
// Every quad is cut along the same diagonal as the tile models' triangles, so
// the heights between samples agree too.
void write_terrain_grid(const mkdata::context& ctx) {
    using namespace terrain_shape;
    constexpr int first_tile = 3;  // tile entries follow the three grid entries
    const int entries_end = (first_tile + kind_count) * 8;
    const int grid_bytes = map_size * map_size * 2;
    const uint32_t object_offset = entries_end;
    const uint32_t turn_offset = object_offset + grid_bytes;
    const uint32_t tile_grid_offset = turn_offset + grid_bytes;
    uint32_t samples_offset = tile_grid_offset + grid_bytes;

    mkdata::bytes b;
    for (uint32_t off : {object_offset, turn_offset, tile_grid_offset}) {
        b.u32(off);
        b.u16(map_size);
        b.u16(map_size);
    }
    for (int k = 0; k < kind_count; ++k) {
        b.u32(samples_offset);
        b.u16(samples(k));
        b.u16(samples(k));
        samples_offset += samples(k) * samples(k) * 4;
    }
    for (int row = 0; row < map_size; ++row)
        for (int col = 0; col < map_size; ++col) b.u16(objects[row][col]);
    for (int row = 0; row < map_size; ++row)
        for (int col = 0; col < map_size; ++col) b.u16((row + col) % 4);
    for (int row = 0; row < map_size; ++row)
        for (int col = 0; col < map_size; ++col) b.u16(first_tile + kind_of_object(objects[row][col]));
    for (int k = 0; k < kind_count; ++k)
        for (int y = 0; y < samples(k); ++y)
            for (int x = 0; x < samples(k); ++x) {
                b.u16(static_cast<uint16_t>(sample_height(k, x, y)));
                b.u8(0x20);  // every quad cut from its north-east to its south-west corner
                b.u8(0);
            }
    mkdata::write_file(ctx, "theater/qor/qor.grd", b.data);
}

}  // namespace

MKDATA_GENERATOR(gen_sim) {
    write_vm_database(ctx);
    write_terrain_grid(ctx);
}
