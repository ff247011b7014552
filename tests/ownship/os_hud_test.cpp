// The HUD symbol sets of every master mode, the flight-data values, projection
// and clipping, and the weapon and approach solutions for small fixture states.
#include "ownship/os_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "ownship/os_fc.h"
#include "ownship/os_fm.h"
#include "ownship/os_tables.h"
#include "sim/os_state.h"
#include "tests/ownship/os_test_support.h"

namespace {

constexpr float nm = 6076.1f;

struct OwnshipHud : ::testing::Test {
    void SetUp() override {
        world_reset();
        os_reset_state();
        entity_table.entity_state[0] = 1;
        entity_table.entity_kind[0] = 1;
        // Level, nose north, 10000 ft up, 500 ft/s.
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(os_work.body_matrix, identity, sizeof identity);
        place(0.0, 0.0, 10000.0f, 500.0f, 0.0f, 0.0f);
        os_work.airborne = 1;
        os_work.frame_dt = os_work.substep_dt = 0.05f;
    }
    void place(double north, double east, float altitude, float vn, float ve, float vd) {
        entity_table.entity_position[0] = entity_position_rec{north, east, -altitude};
        os_work.pos_north = north;
        os_work.pos_east = east;
        os_work.pos_down = -altitude;
        os_work.altitude = altitude;
        os_work.vel_north = vn;
        os_work.vel_east = ve;
        os_work.vel_down = vd;
        entity_table.entity_velocity[0][0] = vn;
        entity_table.entity_velocity[0][1] = ve;
        entity_table.entity_velocity[0][2] = vd;
        os_work.true_airspeed = std::sqrt(vn * vn + ve * ve + vd * vd);
        os_public.head.height_above_terrain = altitude;
    }
    // An entity in a slot, in play.
    void entity(int32_t slot, uint8_t kind, double north, double east, float altitude, float vn = 0, float ve = 0,
                float vd = 0) {
        entity_table.entity_kind[slot] = kind;
        entity_table.entity_state[slot] = 1;
        entity_table.entity_position[slot] = entity_position_rec{north, east, -altitude};
        entity_table.entity_velocity[slot][0] = vn;
        entity_table.entity_velocity[slot][1] = ve;
        entity_table.entity_velocity[slot][2] = vd;
    }
    void mode(uint8_t m) {
        os_public.hud.master_mode = m;
        os_set_master_mode(m);
    }
};

// Every flag and request the symbol sets write, by name.
std::map<std::string, uint8_t*> set_fields() {
    hud_symbol_rec& h = os_public.hud;
    os_work_block& w = os_work;
    return {
        {"req_velocity_vector", &w.req_velocity_vector},
        {"req_ils", &w.req_ils},
        {"req_command_speed", &w.req_command_speed},
        {"req_steer_heading", &w.req_steer_heading},
        {"req_break_cue", &w.req_break_cue},
        {"req_warning_cue", &w.req_warning_cue},
        {"req_compression_cue", &w.req_compression_cue},
        {"req_target_range", &w.req_target_range},
        {"req_closure", &w.req_closure},
        {"req_time_to_go", &w.req_time_to_go},
        {"req_steerpoint_data", &w.req_steerpoint_data},
        {"req_designator", &w.req_designator},
        {"req_launch_zone", &w.req_launch_zone},
        {"req_no_escape_zone", &w.req_no_escape_zone},
        {"req_landing_cue", &w.req_landing_cue},
        {"req_aspect", &w.req_aspect},
        {"req_in_range_cue", &w.req_in_range_cue},
        {"req_emitter_cue", &w.req_emitter_cue},
        {"speed_on", &h.speed_on},
        {"speed_box_on", &h.speed_box_on},
        {"speed_calibrated", &h.speed_calibrated},
        {"altitude_on", &h.altitude_on},
        {"altitude_box_on", &h.altitude_box_on},
        {"radar_altitude_on", &h.radar_altitude_on},
        {"terrain_elevation_on", &h.terrain_elevation_on},
        {"vertical_speed_on", &h.vertical_speed_on},
        {"heading_tape_on", &h.heading_tape_on},
        {"bank_scale_on", &h.bank_scale_on},
        {"gun_cross_on", &h.gun_cross_on},
        {"weapon_label_on", &h.weapon_label_on},
        {"mach_on", &h.mach_on},
        {"load_factor_on", &h.load_factor_on},
        {"mode_name_on", &h.mode_name_on},
        {"dogfight_label_on", &h.dogfight_label_on},
        {"srm_reticle_on", &h.srm_reticle_on},
        {"mrm_circle_on", &h.mrm_circle_on},
        {"srm_seeker_on", &h.srm_seeker_on},
        {"gun_funnel_on", &h.gun_funnel_on},
        {"gun_no_target", &h.gun_no_target},
        {"ccip_pipper_on", &h.ccip_pipper_on},
        {"ccip_release_cue_on", &h.ccip_release_cue_on},
        {"eo_seeker_on", &h.eo_seeker_on},
    };
}

std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t j = text.find(' ', i);
        const std::string w = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!w.empty()) out.insert(w);
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

TEST_F(OwnshipHud, EachModeShowsItsFullOrDeclutteredSymbolSet) {
    const std::string always = "req_warning_cue req_compression_cue req_landing_cue mode_name_on dogfight_label_on ";
    const std::string air =
        "req_velocity_vector req_command_speed req_break_cue req_target_range req_closure "
        "req_designator req_launch_zone req_no_escape_zone req_aspect speed_on speed_calibrated "
        "altitude_on load_factor_on srm_seeker_on ";
    const std::string air_full =
        "req_steer_heading req_steerpoint_data radar_altitude_on terrain_elevation_on "
        "heading_tape_on gun_cross_on weapon_label_on mach_on";
    const std::string ground =
        "req_velocity_vector req_break_cue req_target_range req_time_to_go req_designator "
        "speed_on speed_calibrated altitude_on radar_altitude_on load_factor_on ";
    const std::string ground_full =
        "req_steer_heading req_steerpoint_data terrain_elevation_on heading_tape_on "
        "gun_cross_on weapon_label_on mach_on";
    const struct {
        uint8_t mode;
        std::string both, full_only;
        uint8_t designator_base, tape_place_full, tape_place_decl;
    } sets[] = {
        {NAV,
         always + "req_velocity_vector req_command_speed req_steer_heading req_break_cue req_steerpoint_data "
                  "speed_on altitude_on heading_tape_on",
         "req_time_to_go radar_altitude_on terrain_elevation_on vertical_speed_on bank_scale_on gun_cross_on mach_on "
         "load_factor_on",
         0, 1, 1},
        {ILS,
         always + "req_velocity_vector req_ils req_command_speed req_steerpoint_data speed_on altitude_on "
                  "radar_altitude_on vertical_speed_on",
         "req_steer_heading req_time_to_go terrain_elevation_on heading_tape_on gun_cross_on mach_on load_factor_on", 0,
         4, 0},
        {SRM, always + air + "req_in_range_cue srm_reticle_on", air_full, 1, 1, 0},
        {MRM, always + air + "mrm_circle_on", air_full, 1, 2, 0},
        {EEGS,
         always + "req_break_cue req_target_range req_closure req_designator speed_box_on speed_calibrated "
                  "altitude_box_on gun_cross_on load_factor_on gun_funnel_on gun_no_target",
         "req_steerpoint_data speed_on altitude_on weapon_label_on mach_on", 5, 0, 0},
        {CCIP, always + ground + "ccip_pipper_on ccip_release_cue_on", ground_full, 3, 4, 0},
        {EO, always + ground + "req_launch_zone eo_seeker_on", ground_full, 3, 4, 0},
        {ARM, always + ground + "req_launch_zone req_emitter_cue", ground_full, 3, 4, 0},
        {STRF, always + ground + "ccip_pipper_on", ground_full, 3, 4, 0},
    };
    for (const auto& s : sets) {
        for (uint8_t declutter : {0, 1}) {
            os_work.declutter = declutter;
            mode(s.mode);
            const std::set<std::string> both = words(s.both), full = words(s.full_only);
            for (const auto& [name, field] : set_fields()) {
                const bool on = both.count(name) || (declutter == 0 && full.count(name));
                EXPECT_EQ(*field, on ? 1 : 0)
                    << "mode " << int(s.mode) << " declutter " << int(declutter) << " " << name;
            }
            EXPECT_EQ(+(os_work.designator_base), s.designator_base) << int(s.mode);
            EXPECT_EQ(+(os_public.hud.heading_tape_place), declutter ? s.tape_place_decl : s.tape_place_full)
                << int(s.mode) << " " << int(declutter);
        }
    }
    // The viewer's mode clears everything but the compression cue's request.
    mode(9);
    for (const auto& [name, field] : set_fields()) EXPECT_EQ(*field, name == "req_compression_cue" ? 1 : 0) << name;
}

TEST_F(OwnshipHud, ProjectionAndClipping) {
    float u, v;
    uint8_t c;
    // Less than 16 ft ahead: the centre, not clipped.
    os_hud_project(15.9f, 100.0f, -50.0f, u, v, c);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(c, 0);
    // 1000 ft ahead of the eye, 100 ft right, level with the reference point.
    os_hud_project(1015.0f, 100.0f, 0.0f, u, v, c);
    EXPECT_NEAR(u, 0.30047f, 1e-5f);
    EXPECT_NEAR(v, 3.5756f * (0.1516f - 0.003f), 1e-5f);
    EXPECT_EQ(c, 0);
    // Not a number goes to the centre.
    os_hud_project(NAN, 1.0f, 1.0f, u, v, c);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);

    u = 2.0f;
    v = 1.0f;
    os_hud_clip(u, v, c);
    EXPECT_FLOAT_EQ(u, 0.95f);
    EXPECT_FLOAT_EQ(v, 0.475f);
    EXPECT_EQ(c, 1);
    u = 0.0f;
    v = 2.0f;
    os_hud_clip(u, v, c);
    EXPECT_EQ(u, 0.0f);
    EXPECT_TRUE(std::signbit(u));  // an exact 0 counts as negative
    EXPECT_FLOAT_EQ(v, 0.95f);
    u = -0.5f;
    v = 0.9f;
    os_hud_clip(u, v, c);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(u, -0.5f);
}

TEST_F(OwnshipHud, FlightDataValues) {
    hud_symbol_rec& h = os_public.hud;
    steerpoint_display_rec& sp = os_public.steer;
    sp.steer_valid = 1;
    // The commanded-speed caret only strictly between 100 and 1000 knots.
    for (const auto& [speed, on] : {std::pair{100, 0}, std::pair{101, 1}, std::pair{999, 1}, std::pair{1000, 0}}) {
        sp.required_speed_kt = speed;
        mode(NAV);
        EXPECT_EQ(+(h.command_speed_on), on) << speed;
    }
    // Below 85 ft/s the flight-path symbol goes even where the mode asks for it.
    place(0.0, 0.0, 10000.0f, 84.0f, 0.0f, 0.0f);
    os_fire_control();
    EXPECT_EQ(+(h.velocity_vector_on), 0);
    place(0.0, 0.0, 10000.0f, 500.0f, 0.0f, 50.0f);
    os_fire_control();
    EXPECT_EQ(+(h.velocity_vector_on), 1);
    EXPECT_EQ(+(h.vertical_speed_fpm), -3000);
    EXPECT_EQ(+(h.true_airspeed_kt), static_cast<int32_t>(os_work.true_airspeed * 0.59248f));
    // Departed: the symbol drops to the bottom.
    os_work.departed = 1;
    os_fire_control();
    EXPECT_EQ(+(h.velocity_vector_y), -1.0f);
    os_work.departed = 0;

    // Horizon dip: 5 ft at the least; beyond about 4238 ft the distance holds at 80 nm.
    os_work.path_angle = 0.0f;
    place(0.0, 0.0, 1.0f, 500.0f, 0.0f, 0.0f);
    os_fire_control();
    EXPECT_NEAR(+(h.ladder_pitch_deg), 5.0f / (7466.9f * std::sqrt(5.0f)) * 57.2958f, 1e-6f);
    place(0.0, 0.0, 20000.0f, 500.0f, 0.0f, 0.0f);
    os_fire_control();
    EXPECT_NEAR(+(h.ladder_pitch_deg), 20000.0f / 486088.0f * 57.2958f, 1e-4f);

    // Gun mode decluttered: figures, no scales, no flight-path symbol unless the second one is on.
    os_work.declutter = 1;
    os_public.hud.velocity_vector_b_on = 0;
    mode(EEGS);
    EXPECT_EQ(+(h.speed_on), 0);
    EXPECT_EQ(+(h.altitude_on), 0);
    EXPECT_EQ(+(h.speed_box_on), 1);
    EXPECT_EQ(+(h.altitude_box_on), 1);
    EXPECT_EQ(+(h.velocity_vector_on), 0);

    // The tick's factor and its cue.
    entity_table.time_compression = 3;
    mode(NAV);
    EXPECT_EQ(os_compression_factor(), 3);
    EXPECT_EQ(+(h.compression_cue_on), 1);
}

// The Mach number at the HUD's lower left is the figure the manual's checks read to the third
// decimal: the true airspeed over the speed of sound at the height flown, in every mode.
TEST_F(OwnshipHud, MachFigureIsTheTrueAirspeedOverTheSpeedOfSound) {
    hud_symbol_rec& h = os_public.hud;
    const struct {
        float altitude, knots;  // true airspeed
        uint8_t mode;
    } cases[] = {
        {400.0f, 150.0f, ILS},    // a touchdown at the field: some .227
        {1730.0f, 160.0f, NAV},   // a way down's check
        {9000.0f, 146.0f, NAV},   // the settle from high up
        {8800.0f, 290.0f, CCIP},  // a weapon selected: the same figure
        {27500.0f, 470.0f, MRM},
    };
    for (const auto& c : cases) {
        const float fps = c.knots / 0.59248f;
        place(0.0, 0.0, c.altitude, fps, 0.0f, 0.0f);
        os_fm_atmosphere();
        mode(c.mode);
        os_fire_control();
        ASSERT_EQ(+(h.mach_on), 1) << c.altitude;
        // The speed of sound falls some 4 ft/s a thousand feet up to the tropopause.
        const float sound = 1116.3655f - 0.0041111f * c.altitude;
        EXPECT_NEAR(+(h.hud_mach), fps / sound, 0.0005f) << c.altitude << " ft, " << c.knots << " knots";
    }
}

// The HUD's climb-rate figure is worked out only while its scale is shown, so the record
// keeps an old one through the weapon modes (and the declutter); the scale must never come
// back with it: the climb rate flown since is on it the moment the mode brings it back.
TEST_F(OwnshipHud, VerticalSpeedLiveWhenTheScaleReturns) {
    hud_symbol_rec& h = os_public.hud;
    const struct {
        uint8_t away, back;
        bool declutter_away;
    } cases[] = {{MRM, NAV, false}, {SRM, ILS, false}, {CCIP, NAV, false}, {NAV, NAV, true}, {EEGS, ILS, false}};
    for (const auto& c : cases) {
        os_work.declutter = 0;
        place(0.0, 0.0, 6000.0f, 500.0f, 0.0f, 8.5f);  // a level-off's last sink, 510 ft/min
        mode(NAV);
        os_fire_control();
        ASSERT_EQ(+(h.vertical_speed_fpm), -510);
        os_work.declutter = c.declutter_away;
        mode(c.away);
        EXPECT_EQ(+(h.vertical_speed_on), 0) << +c.away;
        place(0.0, 0.0, 3400.0f, 500.0f, 0.0f, 140.0f);  // diving at 8,400 ft/min
        for (int frame = 0; frame < 3; ++frame) os_fire_control();
        os_work.declutter = 0;
        mode(c.back);
        EXPECT_EQ(+(h.vertical_speed_on), 1) << +c.away;
        EXPECT_EQ(+(h.vertical_speed_fpm), -8400) << +c.away << " to " << +c.back;
        place(0.0, 0.0, 3400.0f, 500.0f, 0.0f, -2.0f);  // and it follows the climb rate from then on
        os_fire_control();
        EXPECT_EQ(+(h.vertical_speed_fpm), 120) << +c.away << " to " << +c.back;
    }
}

TEST_F(OwnshipHud, WarningCueByModeAndHeight) {
    hud_symbol_rec& h = os_public.hud;
    const struct {
        uint8_t mode;
        float height;
        uint8_t gear, engine, fcs, on;
    } cases[] = {
        {NAV, 99.0f, 0, 0, 0, 1},   {NAV, 101.0f, 0, 0, 0, 0},  {ILS, 1400.0f, 0, 0, 0, 1},
        {ILS, 1400.0f, 1, 0, 0, 0}, {NAV, 5000.0f, 1, 2, 0, 1}, {SRM, 5000.0f, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        os_public.panel.gear_down = c.gear;
        os_work.engine_state = c.engine;
        os_public.systems.failed[SYS_FCS] = c.fcs;
        mode(c.mode);
        os_public.head.height_above_terrain = c.height;
        os_fire_control();
        EXPECT_EQ(+(h.warning_cue_on), c.on) << int(c.mode) << " " << c.height;
    }
}

// Gun at a target 1000 ft dead ahead, level, both still: the rounds fly 0.5 s.
TEST_F(OwnshipHud, GunLeadPipperAndSevenGLead) {
    hud_symbol_rec& h = os_public.hud;
    place(0.0, 0.0, 10000.0f, 0.0f, 0.0f, 0.0f);
    entity(1, 2, 1000.0, 0.0, 10000.0f);
    world_add_aircraft(1, 2, false);
    os_work.ac_index_of_slot[1] = 0;
    ac_size_class[0] = 1;
    ac_load_factor[0] = 4.5f;
    ac_specific_force[0][0] = 0.0f;
    ac_specific_force[0][1] = 64.348f;
    ac_specific_force[0][2] = -32.174f;
    os_work.toi_entity = 1;
    mode(EEGS);
    EXPECT_EQ(+(h.gun_no_target), 0);
    EXPECT_EQ(+(h.pipper_on), 1);
    EXPECT_EQ(+(h.lead_on), 1);
    EXPECT_EQ(+(h.lead_7g_on), 1);
    // The drop 16.087 x 0.25 ft raises the aim point.
    EXPECT_NEAR(+(h.pipper_x), 0.0f, 1e-6f);
    EXPECT_NEAR(+(h.pipper_y), -3.5756f * 4.02175f / 985.0f, 1e-5f);
    // Half the sideways force over 0.5 s: 8.0435 ft to the right.
    EXPECT_NEAR(+(h.lead_x), -3.0047f * 8.0435f / 985.0f, 1e-5f);
    // Scaled to 7 g: 201.44 ft/s2 sideways, 25.18 ft.
    EXPECT_NEAR(+(h.lead_7g_x), -3.0047f * 25.180f / 985.0f, 2e-5f);
    // Span bars: across the line to the gun cross, half-length by the target's load factor.
    EXPECT_EQ(+(h.gun_span_on), 1);
    const float w = 0.6f * 4.5f / 9.0f;
    EXPECT_NEAR(h.span_outer_b.x - h.span_outer_a.x, 2.0f * w, 1e-5f);
    EXPECT_NEAR(h.span_inner_b.x - h.span_inner_a.x, 0.2f, 1e-5f);
    // Funnel of class 1 at 600 ft.
    EXPECT_NEAR(h.funnel_right[0].x - h.funnel_left[0].x, 2.0f * 0.127324f, 1e-5f);

    // 2999 ft shows the lead, 3000 only the pipper.
    for (const auto& [range, lead] : {std::pair{2999.0, 1}, std::pair{3000.0, 0}}) {
        entity(1, 2, range, 0.0, 10000.0f);
        os_fire_control();
        EXPECT_EQ(+(h.lead_on), lead) << range;
        EXPECT_EQ(+(h.pipper_on), 1) << range;
    }
}

TEST_F(OwnshipHud, GunSolutionWithoutAnswerTurnsItsSymbolsOff) {
    hud_symbol_rec& h = os_public.hud;
    place(0.0, 0.0, 10000.0f, 0.0f, 0.0f, 0.0f);
    os_work.toi_entity = 1;
    mode(EEGS);
    const struct {
        const char* what;
        double north, east;
        float vn;
    } cases[] = {
        {"target on the ownship", 0.0, 0.0, 0.0f},
        {"target running away faster than the rounds", 1000.0, 0.0, 2500.0f},
        {"target due south", -1000.0, 0.0, 0.0f},
    };
    for (const auto& c : cases) {
        entity(1, 7, c.north, c.east, 10000.0f, c.vn);
        os_fire_control();
        for (float f : {h.pipper_x, h.pipper_y, h.lead_x, h.lead_y, h.lead_7g_x, h.lead_7g_y, h.span_outer_a.x,
                        h.funnel_left[5].x, h.funnel_left[5].y, h.funnel_right[0].y, h.funnel_lean_deg})
            EXPECT_TRUE(std::isfinite(f)) << c.what;
    }
    // South: the mirrored frame still gives an answer.
    EXPECT_EQ(+(h.pipper_on), 1);
    entity(1, 7, 0.0, 0.0, 10000.0f);
    os_fire_control();
    EXPECT_EQ(+(h.pipper_on), 0);
    EXPECT_EQ(+(h.lead_on), 0);
    EXPECT_EQ(+(h.gun_span_on), 0);
    entity(1, 7, 1000.0, 0.0, 10000.0f, 2500.0f);
    os_fire_control();
    EXPECT_EQ(+(h.pipper_on), 0);
    EXPECT_EQ(+(h.gun_funnel_on), 1);  // the funnel itself still stands
}

TEST_F(OwnshipHud, FunnelWithoutTarget) {
    hud_symbol_rec& h = os_public.hud;
    mode(EEGS);
    EXPECT_EQ(+(h.gun_no_target), 1);
    EXPECT_EQ(+(h.gun_funnel_on), 1);
    // 600 ft out, 0.3 s of flight, 1.448 ft of drop; class 2 width.
    const float v = 3.5756f * (0.1516f - (3.0f - 0.5f * 32.174f * 0.09f) / 585.0f);
    EXPECT_NEAR(+(h.funnel_right[0].x), 0.190986f, 1e-5f);
    EXPECT_NEAR(+(h.funnel_left[0].x), -0.190986f, 1e-5f);
    EXPECT_NEAR(+(h.funnel_right[0].y), v, 1e-5f);
    // The far end stands straight above the gun cross.
    EXPECT_NEAR(std::fabs(h.funnel_lean_deg), 180.0f, 1e-3f);
    // A roll rate leans the far end, lagged per point.
    os_work.roll_rate = 90.0f;
    for (int i = 0; i < 40; ++i) os_fire_control();
    EXPECT_LT(std::fabs(h.funnel_lean_deg), 179.0f);
    EXPECT_NEAR(+(os_work.funnel_roll_lag[0]), -90.0f, 0.1f);
    // An acceleration that is not a number hides the funnel rather than drawing garbage.
    os_public.head.body_accel[2] = NAN;
    os_fire_control();
    EXPECT_EQ(+(h.gun_funnel_on), 0);
    for (int j = 0; j < 6; ++j) EXPECT_TRUE(std::isfinite(+h.funnel_left[j].y) && std::isfinite(+h.funnel_right[j].x));
    EXPECT_TRUE(std::isfinite(+h.funnel_lean_deg));
    os_public.head.body_accel[2] = 0.0f;
    os_fire_control();
    EXPECT_EQ(+(h.gun_funnel_on), 1);
}

TEST_F(OwnshipHud, ZoneScaleDoublesOnceAndHalvesStepByStep) {
    hud_symbol_rec& h = os_public.hud;
    os_work.lz_valid = 1;
    os_work.lz_max_range = 100.0f * nm;
    os_work.lz_min_range = 2.0f * nm;
    os_work.lz_result = 30.0f;
    os_work.toi_entity = 3;
    entity(3, 2, 120.0 * nm, 0.0, 10000.0f);
    mode(MRM);
    EXPECT_EQ(+(h.launch_zone_on), 1);
    EXPECT_EQ(+(h.zone_scale_nm), 80);
    os_fire_control();
    EXPECT_EQ(+(h.zone_scale_nm), 80);
    EXPECT_FLOAT_EQ(+(h.zone_max), 1.0f);
    EXPECT_NEAR(+(h.zone_min), 2.0f / 80.0f, 1e-6f);
    EXPECT_EQ(+(h.zone_time_s), 30);
    EXPECT_EQ(+(h.no_escape_on), 1);
    EXPECT_NEAR(+(h.no_escape_max), 1.0f - 0.3f * (1.0f - 0.025f), 1e-6f);
    entity(3, 2, 2.0 * nm, 0.0, 10000.0f);
    for (int expected : {40, 20, 10, 5, 5}) {
        os_fire_control();
        EXPECT_EQ(+(h.zone_scale_nm), expected);
    }
    // The missile's time to impact wins; the time holds within -1..120.
    msl_time_to_impact = 500.0f;
    os_fire_control();
    EXPECT_EQ(+(h.zone_time_s), 120);
    msl_time_to_impact = -1.0f;
    os_work.lz_valid = 0;
    os_fire_control();
    EXPECT_EQ(+(h.launch_zone_on), 0);
    EXPECT_EQ(+(h.no_escape_on), 0);
}

TEST_F(OwnshipHud, IlsNeedles) {
    hud_symbol_rec& h = os_public.hud;
    world_add_runway(0.0, 0.0, 0.0f, 9000.0f, 150.0f);
    os_work.selected_airbase = 0;
    os_work.selected_runway = 0;
    // Inside 5728 ft: linear in feet; 500 ft off the centre line is full scale.
    place(-3000.0, 500.0, 200.0f, 200.0f, 0.0f, 0.0f);
    mode(ILS);
    EXPECT_EQ(+(h.ils_on), 1);
    EXPECT_EQ(+(h.steer_heading_on), 1);
    EXPECT_NEAR(+(h.ils_lateral), -0.15f, 1e-6f);
    const float d = std::sqrt(3000.0f * 3000.0f + 500.0f * 500.0f);
    EXPECT_NEAR(+(h.ils_vertical), (d * 0.05240778f - 200.0f) / 400.0f * 0.15f - 0.3864f, 1e-5f);
    // Beyond: angular; a panel heading more than 90 degrees off the bearing reverses the localizer.
    const float dd = 20025.0f * 0.052408f;
    place(-20000.0, -1000.0, dd, 200.0f, 0.0f, 0.0f);
    os_public.panel.panel_heading = 0.0f;
    os_fire_control();
    const float b = std::atan2(1000.0f, 20000.0f) * 57.2958f;
    EXPECT_NEAR(+(h.ils_lateral), b * 0.25f * 0.15f, 1e-4f);
    EXPECT_NEAR(+(h.ils_vertical), -0.3864f, 1e-3f);
    os_public.panel.panel_heading = 180.0f;
    os_fire_control();
    EXPECT_NEAR(+(h.ils_lateral), -b * 0.25f * 0.15f, 1e-4f);
    // Flying away from the runway abandons the approach.
    place(-20000.0, -1000.0, dd, -200.0f, 0.0f, 0.0f);
    os_public.panel.panel_ils_on = 1;
    os_fire_control();
    EXPECT_EQ(+(h.ils_on), 0);
    EXPECT_EQ(+(h.steer_heading_on), 0);
    EXPECT_EQ(+(os_public.panel.panel_ils_on), 0);
}

TEST_F(OwnshipHud, IlsWithoutAnAirBaseShowsNoApproach) {
    hud_symbol_rec& h = os_public.hud;
    world_add_runway(0.0, 0.0, 0.0f, 9000.0f, 150.0f);
    place(-3000.0, 0.0, 200.0f, 200.0f, 0.0f, 0.0f);
    for (const auto& [base, runway] : {std::pair{-1, -1}, std::pair{0, -1}, std::pair{5, 0}, std::pair{0, 3}}) {
        os_work.selected_airbase = base;
        os_work.selected_runway = runway;
        h.ils_on = 1;
        mode(ILS);
        EXPECT_EQ(+(h.ils_on), 0) << base << " " << runway;
        EXPECT_EQ(+(h.steer_heading_on), 0);
        EXPECT_EQ(+(h.steerpoint_data_on), 0);
        EXPECT_TRUE(std::isfinite(h.ils_lateral) && std::isfinite(h.ils_vertical));
    }
    EXPECT_STREQ(h.airbase_tag, "");
}

TEST_F(OwnshipHud, AngleOfAttackIndexerOnlyInIls) {
    hud_symbol_rec& h = os_public.hud;
    const struct {
        float alpha;
        uint8_t fast, on_speed, slow;
    } cases[] = {{11.9f, 1, 0, 0}, {12.0f, 0, 1, 0}, {14.0f, 0, 1, 0}, {14.1f, 0, 0, 1}};
    for (const auto& c : cases) {
        os_work.alpha_display = c.alpha;
        mode(ILS);
        EXPECT_EQ(+(h.aoa_fast), c.fast) << c.alpha;
        EXPECT_EQ(+(h.aoa_on_speed), c.on_speed) << c.alpha;
        EXPECT_EQ(+(h.aoa_slow), c.slow) << c.alpha;
        mode(NAV);
        EXPECT_EQ(h.aoa_fast + h.aoa_on_speed + h.aoa_slow, 0);
    }
}

TEST_F(OwnshipHud, BreakCueLooksFurtherAheadForATrackComingStraightIn) {
    hud_symbol_rec& h = os_public.hud;
    place(0.0, 0.0, 10000.0f, 0.0f, 0.0f, 0.0f);
    world_add_aircraft(1, 2, false);
    os_work.ac_index_of_slot[1] = 0;
    os_work.radar_state = 1;
    os_public.radar.track_count = 1;
    os_public.radar.radar_tracks[0].track_entity = 1;
    const struct {
        float closest_in, aspect_cos;
        uint8_t cue;
    } cases[] = {{2.9f, 1.0f, 1}, {3.1f, 1.0f, 0}, {1.4f, -1.0f, 1}, {1.6f, -1.0f, 0}};
    for (const auto& c : cases) {
        os_work.cand_aspect_cos[0] = c.aspect_cos;
        entity(1, 2, 1000.0 * c.closest_in, 100.0, 10000.0f, -1000.0f);
        mode(NAV);
        EXPECT_EQ(+(h.break_cue_on), c.cue) << c.closest_in << " " << c.aspect_cos;
    }
    // The ground 7 s ahead with the gear up.
    os_public.radar.track_count = 0;
    place(0.0, 0.0, 1000.0f, 300.0f, 0.0f, 200.0f);
    os_fire_control();
    EXPECT_EQ(+(h.break_cue_on), 1);
    os_public.panel.gear_down = 1;
    os_fire_control();
    EXPECT_EQ(+(h.break_cue_on), 0);
}

TEST_F(OwnshipHud, CcipTimeToGoByStore) {
    hud_symbol_rec& h = os_public.hud;
    place(0.0, 0.0, 3000.0f, 500.0f, 0.0f, 0.0f);
    entity(4, 7, 20000.0, 0.0, 0.0f);
    os_work.toi_entity = 4;
    float fall = 0.0f;
    double n, e;
    bomb_impact_predict(0, 3000.0f, MK_82, &n, &e, &fall);
    mode(CCIP);
    EXPECT_EQ(+(h.ccip_pipper_on), 1);
    EXPECT_EQ(+(h.time_to_go_on), 1);
    EXPECT_EQ(+(h.time_to_go_s), static_cast<int32_t>(fall - 1.5f));
    os_public.stores.stations[2] = station_rec{B_61, 1};
    os_public.stores.selected_station = 2;
    bomb_impact_predict(0, 3000.0f, B_61, &n, &e, &fall);
    os_fire_control();
    EXPECT_EQ(+(h.time_to_go_s), std::max(0, static_cast<int32_t>(fall - 20.0f)));
    // A radar-tracked ground target: the time to release along the nose.
    os_public.radar.radar_mode = 8;
    os_public.stores.stations[2] = station_rec{MK_82, 1};
    bomb_impact_predict(0, 3000.0f, MK_82, &n, &e, &fall);
    os_fire_control();
    EXPECT_EQ(+(h.designated_impact_on), 1);
    EXPECT_EQ(+(h.ccip_pipper_on), 0);
    EXPECT_EQ(+(h.time_to_go_s), static_cast<int32_t>((20000.0 - n) / 500.0));
    // Standing still: no time can be given.
    place(0.0, 0.0, 3000.0f, 0.0f, 0.0f, 0.0f);
    os_fire_control();
    EXPECT_EQ(+(h.time_to_go_on), 0);
}

TEST_F(OwnshipHud, StrafeAndFiringRangeTimesHoldAt1200) {
    hud_symbol_rec& h = os_public.hud;
    entity(4, 7, 50000.0 * nm, 0.0, 0.0f);
    os_work.toi_entity = 4;
    // Strafe in a shallow dive from high up: the point lies far above the ground.
    place(0.0, 0.0, 90000.0f, 100.0f, 0.0f, 0.0f);
    mode(STRF);
    EXPECT_EQ(+(h.strafe_in_range), 0);
    EXPECT_EQ(+(h.time_to_go_on), 1);
    EXPECT_EQ(+(h.time_to_go_s), 1200);
    // Electro-optical: slowly closing on a far target.
    os_work.lz_valid = 1;
    os_work.lz_max_range = 10.0f * nm;
    mode(EO);
    EXPECT_EQ(+(h.time_to_go_on), 1);
    EXPECT_EQ(+(h.time_to_go_s), 1200);
    // Too slow to give a time: off, no overflow.
    place(0.0, 0.0, 40000.0f, 0.5f, 0.0f, 0.0f);
    os_fire_control();
    EXPECT_EQ(+(h.time_to_go_on), 0);
    EXPECT_EQ(+(h.time_to_go_s), 0);
}

TEST_F(OwnshipHud, SeekerWandersAboutTheDesignatorWithinItsBox) {
    hud_symbol_rec& h = os_public.hud;
    entity(1, 2, 5000.0, 0.0, 10000.0f);
    os_work.toi_entity = 1;
    os_work.scan_valid = 1;
    os_public.radar.radar_mode = 2;
    os_public.stores.current_weapon = AIM_9;
    os_public.head.aim9_tone = 2;
    mode(SRM);
    for (int i = 0; i < 200; ++i) {
        world_set_mission_time(0.05f * static_cast<float>(i));
        os_fire_control();
        EXPECT_LE(std::fabs(h.srm_seeker_x - h.designator_x), 0.0491f);
        EXPECT_LE(std::fabs(h.srm_seeker_y - h.designator_y), 0.0491f);
    }
    EXPECT_NE(+(h.designator_kind), 0);
    // Tone lost: the seeker sits at 0 and the wander resets.
    os_public.head.aim9_tone = 1;
    os_fire_control();
    EXPECT_EQ(+(h.srm_seeker_x), 0.0f);
    EXPECT_EQ(+(os_work.seeker_wander_until), 0.0f);
    // Outside the short-range mode the tone is cleared.
    os_public.head.aim9_tone = 2;
    mode(MRM);
    EXPECT_EQ(+(os_public.head.aim9_tone), 0);
}

}  // namespace
