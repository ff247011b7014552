// The radar warning receiver against a fixture of sites and aircraft: the
// power-up pattern, priority order, rings and sectors, stacking, blink, the
// announcements, the quiet failure freeze and the limits of its coverage.
#include "ownship/os_rwr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ownship/os_command.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "tests/ownship/radar_fixture.h"

namespace {

struct announced {
    uint32_t code;
    uint8_t mode, type;
};
std::vector<announced> g_ao;
void keep_ao(uint32_t code, const void* payload) {
    const auto* p = static_cast<const uint8_t*>(payload);
    g_ao.push_back({code, code == 92 && p ? p[0] : uint8_t{0}, code == 92 && p ? p[1] : uint8_t{0}});
}

constexpr int32_t model_class3 = 31, model_class7 = 42, model_class8 = 43, model_class9 = 44;

struct Rwr : ::testing::Test {
    void SetUp() override {
        fx_reset();
        os_work.altitude = 2000.0f;
        os_work.pos_down = -2000.0f;
        entity_table.entity_position[0].down = -2000.0f;
        os_public.head.height_above_terrain = 2000.0f;
        fx_model(6, model_class3, 0.0f, 3, 60.0f, 40.0f, 18.0f);
        fx_model(7, model_class7, 0.0f, 7, 20.0f, 10.0f, 10.0f);
        fx_model(8, model_class8, 0.0f, 8, 20.0f, 10.0f, 10.0f);
        fx_model(9, model_class9, 0.0f, 9, 20.0f, 10.0f, 10.0f);
        msg_set_handler(1, keep_ao);
        g_ao.clear();
    }
    // A site at a bearing (degrees) and horizontal distance, its radar in a mode.
    void site(int slot, int32_t model, float bearing, double dist, uint8_t mode) {
        const double b = bearing * 0.017453292519943295;
        fx_surface(slot, dist * std::cos(b), dist * std::sin(b), model);
        se_emitter_mode[slot] = mode;
    }
    int aircraft(int32_t model, float bearing, double dist, uint8_t mode, bool nose_at_us) {
        const double b = bearing * 0.017453292519943295;
        const float n = static_cast<float>(-std::cos(b)), e = static_cast<float>(-std::sin(b));
        const int k = fx_aircraft(dist * std::cos(b), dist * std::sin(b), 2000.0f,
                                  nose_at_us ? 300.0f * n : -300.0f * n, nose_at_us ? 300.0f * e : -300.0f * e);
        entity_table.entity_model[k + 1] = model;
        ac_radar_on[k] = 1;
        ac_radar_mode[k] = mode;
        return k;
    }
    // Powers up and runs the first scan after the 5 s pattern.
    void first_scan() {
        os_rwr();
        fx_time(entity_table.mission_time + 5.01f);
        os_rwr();
    }
    void scan_again() {
        fx_time(entity_table.mission_time + 1.2f);
        os_rwr();
    }
    std::vector<uint32_t> codes() {
        dispatch_messages(entity_table.mission_time);
        std::vector<uint32_t> out;
        for (const auto& a : g_ao) out.push_back(a.code);
        g_ao.clear();
        return out;
    }
    std::vector<int32_t> order() {
        std::vector<int32_t> out;
        for (int i = 0; i < os_work.threat_count; ++i)
            out.push_back(+os_work.threat_list[os_work.threat_order[i]].entity);
        return out;
    }
    void fixture() {
        site(20, fx_sam_model, 0.0f, 20000.0, 3);    // SAM tracking, near, ahead
        site(21, model_class8, 90.0f, 50000.0, 4);   // guiding a missile, far, right
        site(22, model_class7, 185.0f, 60000.0, 1);  // searching, its beam on us, near, behind
        se_antenna_azimuth[22] = 5.0f * 0.017453292f;
        se_beam_half_width[22] = 0.1f;
        aircraft(fx_fighter_model, 40.0f, 30000.0, 3, true);  // tracking us, near
        aircraft(model_class3, 270.0f, 150000.0, 1, true);    // searching toward us, far, left
    }
};

TEST_F(Rwr, PowerUpPatternForFiveSeconds) {
    const float start = entity_table.mission_time;
    os_rwr();
    const rwr_display_rec& d = os_public.rwr;
    EXPECT_EQ(+(d.self_test), 1);
    const uint8_t near[12] = {1, 4, 3, 7, 2, 5, 8, 5, 11, 9, 10, 6};
    const uint8_t far[8] = {3, 4, 7, 2, 8, 11, 9, 6};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(+(d.near_slots[i].symbol), near[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(+(d.far_slots[i].symbol), far[i]) << i;
    fx_time(start + 4.9f);
    os_rwr();
    EXPECT_EQ(+(d.self_test), 1);
    fx_time(start + 5.1f);
    os_rwr();
    EXPECT_EQ(+(d.self_test), 0);
    EXPECT_EQ(+(d.near_slots[0].symbol), 0);
    EXPECT_EQ(+(d.rwr_active), 0);
    EXPECT_EQ(+(os_work.selected_threat), -1);
}

TEST_F(Rwr, ThreeSitesAndTwoAircraft) {
    fixture();
    first_scan();
    EXPECT_EQ(order(), (std::vector<int32_t>{21, 1, 20, 2, 22}));
    const rwr_display_rec& d = os_public.rwr;
    struct {
        bool near;
        int sector;
        uint8_t symbol, locked;
    } slots[] = {
        {false, 2, 8, 0},  // guiding: dark at the first blink phase
        {true, 1, 2, 1},  {true, 0, 5, 1}, {false, 6, 3, 0}, {true, 6, 7, 0},
    };
    for (const auto& s : slots) {
        const rwr_slot& slot = s.near ? d.near_slots[s.sector] : d.far_slots[s.sector];
        EXPECT_EQ(+(slot.symbol), s.symbol) << s.near << " " << s.sector;
        EXPECT_EQ(+(slot.locked), s.locked) << s.near << " " << s.sector;
        EXPECT_EQ(+(slot.stacked), 0);
    }
    int shown = 0;
    for (const rwr_slot& s : d.near_slots) shown += s.symbol != 0;
    for (const rwr_slot& s : d.far_slots) shown += s.symbol != 0;
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(+(d.rwr_active), 1);
    EXPECT_EQ(+(d.rwr_primary_near), 0);
    EXPECT_EQ(+(d.rwr_primary_sector), 2);
    EXPECT_EQ(+(d.launch_warning), 1);
    // New threats and the launch are announced once.
    EXPECT_EQ(codes(), (std::vector<uint32_t>{40, 44}));
    scan_again();
    EXPECT_EQ(codes(), (std::vector<uint32_t>{}));
    // Priorities: far guiding 7 + 48, near tracking 10 + 12 and 4 + 12, far 11, near 8.
    EXPECT_EQ(+(os_work.threat_list[os_work.threat_order[0]].priority), 55);
    EXPECT_EQ(+(os_work.threat_list[os_work.threat_order[4]].priority), 8);
}

TEST_F(Rwr, GuidingThreatBlinks) {
    site(21, model_class8, 90.0f, 50000.0, 4);
    first_scan();
    const threat_rec& t = os_work.threat_list[0];
    ASSERT_EQ(+(t.launching), 1);
    int flips = 0;
    uint8_t last = t.blink_on;
    for (int i = 0; i < 20; ++i) {  // 1 s
        fx_time(entity_table.mission_time + 0.05f);
        os_rwr();
        if (t.blink_on != last) ++flips;
        last = t.blink_on;
    }
    // Phases of 0.2 and 0.1 s: five flips a second.
    EXPECT_GE(flips, 5);
    EXPECT_LE(flips, 8);
    // The next scan keeps the blink running and raises no new launch alert.
    codes();
    scan_again();
    EXPECT_EQ(codes(), (std::vector<uint32_t>{}));
    // It stops guiding: no launch warning.
    se_emitter_mode[21] = 3;
    scan_again();
    EXPECT_EQ(+(os_public.rwr.launch_warning), 0);
    EXPECT_EQ(+(os_public.rwr.far_slots[2].locked), 1);
}

TEST_F(Rwr, StackedSlotsAndTheSelectedThreat) {
    site(21, model_class8, 90.0f, 50000.0, 3);  // far tracking: 7 + 24
    site(23, model_class9, 95.0f, 40000.0, 1);  // far search: 6, same far sector
    se_antenna_azimuth[23] = 275.0f * 0.017453292f;
    se_beam_half_width[23] = 0.2f;
    first_scan();
    const rwr_display_rec& d = os_public.rwr;
    EXPECT_EQ(+(d.far_slots[2].symbol), 8);
    EXPECT_EQ(+(d.far_slots[2].stacked), 1);
    EXPECT_EQ(+(d.far_slots[2].locked), 1);
    // Threat select on (code 3 as the receiver is the sensor of interest), then the
    // next threat (code 2): the lower one is selected and shown over the other.
    os_work.soi_select = 2;
    os_handle_message(msg_os_radar_mode_next, nullptr);
    EXPECT_EQ(+(d.threat_select), 1);
    EXPECT_EQ(+(os_work.selected_threat), 0);
    os_handle_message(msg_os_target_previous, nullptr);
    EXPECT_EQ(+(os_work.selected_threat), 1);
    scan_again();
    EXPECT_EQ(+(d.far_slots[2].symbol), 9);
    EXPECT_EQ(+(d.far_slots[2].stacked), 1);
    EXPECT_EQ(+(d.far_slots[2].locked), 0);
    EXPECT_EQ(+(d.rwr_primary_sector), 2);
    // Announcements: 90 and the first threat, then the second threat.
    dispatch_messages(entity_table.mission_time);
    ASSERT_GE(g_ao.size(), 3u);
    bool on = false, first = false, second = false;
    for (const auto& a : g_ao) {
        on |= a.code == 90;
        first |= a.code == 92 && a.mode == 3 && a.type == 8;
        second |= a.code == 92 && a.mode == 1 && a.type == 9;
    }
    EXPECT_TRUE(on && first && second);
    // Off again: 91.
    g_ao.clear();
    os_handle_message(msg_os_radar_mode_next, nullptr);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{91}));
    EXPECT_EQ(+(d.threat_select), 0);
}

TEST_F(Rwr, PriorityOrderAndTheSixteenLimit) {
    os_work.threat_count = 0;
    for (int i = 0; i < 16; ++i) os_rwr_add_threat(100 + i, 10 + i, 1000.0f, 0, 5, 1, 0);
    EXPECT_EQ(+(os_work.threat_count), 16);
    EXPECT_EQ(+(os_work.threat_list[os_work.threat_order[0]].entity), 115);
    EXPECT_EQ(+(os_work.threat_list[os_work.threat_order[15]].entity), 100);
    // Lower than all sixteen: not listed.
    os_rwr_add_threat(150, 5, 1000.0f, 0, 5, 1, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NE(+(os_work.threat_list[i].entity), 150);
    // Higher: the lowest falls out and its record is reused.
    os_rwr_add_threat(151, 40, 1000.0f, 0, 5, 1, 0);
    EXPECT_EQ(+(os_work.threat_count), 16);
    EXPECT_EQ(+(os_work.threat_list[os_work.threat_order[0]].entity), 151);
    EXPECT_EQ(+(os_work.threat_list[os_work.threat_order[15]].entity), 101);
    bool lowest_listed = false;
    for (int i = 0; i < 16; ++i) lowest_listed |= os_work.threat_list[i].entity == 100;
    EXPECT_FALSE(lowest_listed);
    // Equal priorities: the nearer first; the same range: the newcomer first.
    os_work.threat_count = 0;
    os_rwr_add_threat(1, 10, 5000.0f, 0, 5, 1, 0);
    os_rwr_add_threat(2, 10, 3000.0f, 0, 5, 1, 0);
    os_rwr_add_threat(3, 10, 5000.0f, 0, 5, 1, 0);
    os_rwr_add_threat(4, 10, 9000.0f, 0, 5, 1, 0);
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1, 4}));
}

TEST_F(Rwr, SearchRadarsMustPointAtUs) {
    site(22, model_class7, 0.0f, 60000.0, 1);  // ahead: its bearing to us is 180
    se_beam_half_width[22] = 0.1f;
    const struct {
        uint8_t mode;
        float antenna_deg;
        bool listed;
    } cases[] = {{1, 180.0f, true}, {1, -177.0f, true}, {1, 90.0f, false},
                 {3, 90.0f, true},  {4, 0.0f, true},    {0, 180.0f, false}};
    for (const auto& c : cases) {
        se_emitter_mode[22] = c.mode;
        se_antenna_azimuth[22] = c.antenna_deg * 0.017453292f;
        os_rwr_scan();
        EXPECT_EQ(os_work.threat_count == 1, c.listed) << int(c.mode) << " " << c.antenna_deg;
    }
    // Our own side's radars and ones beyond their detection range are not threats.
    se_emitter_mode[22] = 3;
    entity_table.entity_side[22] = 1;
    os_rwr_scan();
    EXPECT_EQ(+(os_work.threat_count), 0);
    entity_table.entity_side[22] = 2;
    entity_table.entity_position[22].north = 190000.0;
    os_rwr_scan();
    EXPECT_EQ(+(os_work.threat_count), 0);
}

TEST_F(Rwr, AircraftSearchConeFollowsTheOption) {
    // 40 degrees off the aircraft's nose: inside the 45 and 60 degree cones only.
    const int k = aircraft(fx_fighter_model, 0.0f, 30000.0, 1, true);
    const float r = 0.017453292f * 40.0f;
    const float axes[9] = {-std::cos(r), -std::sin(r), 0, std::sin(r), -std::cos(r), 0, 0, 0, 1};
    std::memcpy(ac_body_axes[k], axes, sizeof axes);
    const bool listed[4] = {false, true, true, false};
    for (uint8_t option = 0; option < 4; ++option) {
        game_state.option_block[option_computer_pilots] = option;
        os_rwr_scan();
        EXPECT_EQ(os_work.threat_count == 1, listed[option]) << int(option);
    }
    // Tracking: whatever it points at. Radar off: never.
    ac_radar_mode[k] = 3;
    game_state.option_block[option_computer_pilots] = 0;
    os_rwr_scan();
    EXPECT_EQ(+(os_work.threat_count), 1);
    ac_radar_on[k] = 0;
    os_rwr_scan();
    EXPECT_EQ(+(os_work.threat_count), 0);
}

TEST_F(Rwr, CoverageLeavesOutTheNadirAndHighAbove) {
    const float s = 0.0f, c = 1.0f;
    // Straight below (within 10 degrees of the nadir), more than 30 degrees above.
    EXPECT_EQ(os_rwr_rotate_a(100.0f, 0.0f, 5000.0f, 5001.0f, s, c), -1);
    EXPECT_EQ(os_rwr_rotate_b(100.0f, 0.0f, 5000.0f, 5001.0f, s, c), -1);
    EXPECT_EQ(os_rwr_rotate_a(8000.0f, 0.0f, -5000.0f, 9434.0f, s, c), -1);
    EXPECT_NE(os_rwr_rotate_a(10000.0f, 0.0f, -5000.0f, 11180.0f, s, c), -1);
    EXPECT_NE(os_rwr_rotate_b(1000.0f, 0.0f, 5000.0f, 5099.0f, s, c), -1);
    // The sectors clockwise from the nose, far ring 45 degrees, near ring 30.
    const float far_heading = -22.5f * 0.017453292f, near_heading = -15.0f * 0.017453292f;
    for (int bearing = 7; bearing < 360; bearing += 10) {
        const float b = static_cast<float>(bearing) * 0.017453292f;
        const float n = 1000.0f * std::cos(b), e = 1000.0f * std::sin(b);
        EXPECT_EQ(os_rwr_rotate_a(n, e, 0.0f, 1000.0f, std::sin(far_heading), std::cos(far_heading)),
                  ((bearing + 22) / 45) % 8)
            << bearing;
        EXPECT_EQ(os_rwr_rotate_b(n, e, 0.0f, 1000.0f, std::sin(near_heading), std::cos(near_heading)),
                  ((bearing + 15) / 30) % 12)
            << bearing;
    }
}

TEST_F(Rwr, FailedReceiverFreezesTheDisplay) {
    fixture();
    first_scan();
    const rwr_display_rec before = os_public.rwr;
    os_public.systems.failed[SYS_RWR] = 1;
    for (int i = 0; i < 5; ++i) {
        entity_table.entity_state[20 + i % 3] = 0;
        scan_again();
    }
    EXPECT_EQ(std::memcmp(&before, &os_public.rwr, sizeof before), 0);
}

TEST_F(Rwr, BelowTheTerrainValueNoNumberGoesBad) {
    fixture();
    os_work.terrain_under = 3000.0f;  // a stale terrain above the aircraft
    first_scan();
    // Surface radars are below the horizon; the aircraft still show.
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2}));
    for (int i = 0; i < os_work.threat_count; ++i) EXPECT_TRUE(std::isfinite(os_work.threat_list[i].range));
}

}  // namespace
