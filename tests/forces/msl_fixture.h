// Shared set-up of the weapon and surface tests: an empty world with the
// message queue, a recorder of every message the modules post, and helpers to
// place entities and to give a model its vulnerability factors.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "forces/forces.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/forces_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/simutil.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/sim/sim_fixture.h"
#include "vo/vo.h"

struct posted_message {
    uint8_t destination;
    uint32_t code;
    std::vector<uint8_t> payload;
    template <typename T>
    T as(int offset = 0) const {
        T v{};
        if (offset + sizeof v <= payload.size()) std::memcpy(&v, payload.data() + offset, sizeof v);
        return v;
    }
    int32_t i32(int offset) const { return as<int32_t>(offset); }
    float f32(int offset) const { return as<float>(offset); }
};

inline std::vector<posted_message>& posted() {
    static std::vector<posted_message> list;
    return list;
}

template <uint8_t M>
void record_message(uint32_t code, const void* payload) {
    posted_message m{M, code, {}};
    m.payload.assign(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + message_payload_size);
    posted().push_back(m);
}

struct weapons_fixture : sim_fixture {
    // Modules whose handlers the test runs for real; the others are recorded.
    std::vector<uint8_t> live_modules;

    void SetUp() override {
        sim_fixture::SetUp();
        std::memset(&entity_table, 0, sizeof entity_table);
        std::memset(&os_public, 0, sizeof os_public);
        os_public.head.radar_lock_entity = -1;
        os_public.head.chaff_time = -1.0f;
        os_public.head.launch_flight_time = -1.0f;
        ac_count = 0;
        std::memset(ac_slots, 0, sizeof ac_slots);
        // No store visuals: weapons leave from the ownship's reference point.
        std::memset(view_block.view_entities[0].stores, 0, sizeof view_block.view_entities[0].stores);
        entity_table.sim_dt = 0.05f;
        entity_table.random_seed = -7;
        posted().clear();
        route_messages();
        // The ownship, in play, on side 1.
        place(0, kind_ownship, 1, 0.0, 0.0, 10000.0f);
    }
    void route_messages() {
        msg_set_handler(module_ao, record_message<module_ao>);
        msg_set_handler(module_ac, record_message<module_ac>);
        msg_set_handler(module_os, record_message<module_os>);
        msg_set_handler(module_skp, record_message<module_skp>);
        msg_set_handler(module_vo, record_message<module_vo>);
        msg_set_handler(module_se, record_message<module_se>);
        msg_set_handler(module_msl, record_message<module_msl>);
        msg_set_handler(module_bmb, record_message<module_bmb>);
        msg_set_handler(module_gun, record_message<module_gun>);
        for (uint8_t m : live_modules) msg_set_handler(m, nullptr);
    }
    void live(std::initializer_list<uint8_t> modules) {
        live_modules = modules;
        route_messages();
    }
    void place(int32_t slot, uint8_t kind, uint8_t side, double north, double east, float altitude, int32_t model = 0) {
        entity_table.entity_kind[slot] = kind;
        entity_table.entity_side[slot] = side;
        entity_table.entity_state[slot] = 1;
        entity_table.entity_model[slot] = model;
        entity_table.entity_position[slot] = {north, east, -altitude};
    }
    void velocity(int32_t slot, float vn, float ve, float vd) {
        entity_table.entity_velocity[slot][0] = vn;
        entity_table.entity_velocity[slot][1] = ve;
        entity_table.entity_velocity[slot][2] = vd;
    }
    // A database record for a model with the 17 vulnerability factors all f
    // (or as given).
    void vulnerable(int32_t model, float f, int record = 1) {
        vm_rec& r = entity_table.vm_database[record];
        r.model = model;
        for (int i = 0; i < 17; ++i) std::memcpy(r.weapon_params + 4 * i, &f, 4);
        entity_table.model_slot_table[model] = record;
    }
    void set_vulnerability(int32_t model, int index, float f) {
        vm_rec& r = entity_table.vm_database[entity_table.model_slot_table[model]];
        std::memcpy(r.weapon_params + 4 * index, &f, 4);
    }
    // Delivers the messages due now and those posted for this frame.
    void dispatch() { dispatch_messages(entity_table.mission_time); }
    void frame(void (*update)()) {
        update();
        entity_table.mission_time += entity_table.sim_dt;
        dispatch();
    }
    std::vector<posted_message> of(uint8_t destination, uint32_t code) const {
        std::vector<posted_message> out;
        for (const auto& m : posted())
            if (m.destination == destination && m.code == code) out.push_back(m);
        return out;
    }
    // Sends a message to a module's handler through the queue.
    void send(uint8_t destination, uint32_t code, const std::vector<int32_t>& words) {
        post_message(destination, code, msg_this_frame, words.data(), static_cast<int32_t>(words.size() * 4));
    }
};

// A target's scripted flight: straight at its velocity, or in a level turn at
// a rate (rad/s, positive to the right), from where it is at time 0.
struct target_path {
    int32_t slot = -1;
    entity_position_rec start{};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float turn_rate = 0.0f;

    entity_position_rec at(double t) const {
        entity_position_rec p = start;
        p.down = static_cast<float>(start.down + double(velocity[2]) * t);
        if (turn_rate == 0.0f) {
            p.north += velocity[0] * t;
            p.east += velocity[1] * t;
            return p;
        }
        const double speed = std::hypot(double(velocity[0]), double(velocity[1]));
        const double h0 = std::atan2(double(velocity[1]), double(velocity[0])), h = h0 + turn_rate * t;
        p.north += speed / turn_rate * (std::sin(h) - std::sin(h0));
        p.east += speed / turn_rate * (std::cos(h0) - std::cos(h));
        return p;
    }
    void velocity_at(double t, float out[3]) const {
        const double speed = std::hypot(double(velocity[0]), double(velocity[1]));
        const double h = std::atan2(double(velocity[1]), double(velocity[0])) + turn_rate * t;
        out[0] = static_cast<float>(speed * std::cos(h));
        out[1] = static_cast<float>(speed * std::sin(h));
        out[2] = velocity[2];
    }
};

// The game's frame for the weapons: the executive's own step (te_frame), its
// modules in their order, the aircraft module's place taken by the scripted
// targets, which it moves to the frame's end before the missiles fly, as the
// aircraft module moves the aircraft. The missile module is its own; the
// others stand still. The clock is kept here, as the bookkeeper keeps it.
struct game_frames {
    static std::vector<target_path>& paths() {
        static std::vector<target_path> list;
        return list;
    }
    static double& clock() {
        static double t = 0.0;
        return t;
    }
    static void move_targets() {
        const double end = clock() + entity_table.sim_dt;
        for (const target_path& p : paths()) {
            entity_table.entity_position[p.slot] = p.at(end);
            p.velocity_at(end, entity_table.entity_velocity[p.slot]);
        }
    }

    module_entry_points kept[module_count];
    game_frames() {
        std::memcpy(kept, module_table, sizeof kept);
        for (module_entry_points& e : module_table) e.update = nullptr;
        module_table[module_ac].update = move_targets;
        module_table[module_msl].update = kept[module_msl].update;
        paths().clear();
        // A fresh queue, as a mission's load starts one: no message of the
        // last flight reaches this one.
        msg_init();
        clock() = 0.0;
        entity_table.mission_time = 0.0f;
    }
    ~game_frames() { std::memcpy(module_table, kept, sizeof kept); }
    game_frames(const game_frames&) = delete;
    game_frames& operator=(const game_frames&) = delete;

    // Puts a target on its path at time 0.
    void fly_target(const target_path& p) {
        paths().push_back(p);
        entity_table.entity_position[p.slot] = p.at(clock());
        p.velocity_at(clock(), entity_table.entity_velocity[p.slot]);
    }
    // One frame of dt seconds.
    void frame(float dt) {
        entity_table.sim_dt = dt;
        entity_table.mission_time = static_cast<float>(clock());
        te_frame();
        clock() += dt;
    }
};
