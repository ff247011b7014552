// The ownship's command handler: the commands of the controls, systems, HUD and
// viewer, each refusal with its exact three lines and tone, the quiet rule and
// the ejection gate.
#include "ownship/os_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ownship/os_tables.h"
#include "platform/keyboard.h"
#include "shell/entry.h"
#include "sim/os_messages.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "tests/ownship/os_test_support.h"

namespace {

// One message as a handler received it: the module it went to, its code, and payload bytes. The
// defaulted == lets a test compare a whole ordered list of deliveries at once.
struct delivery {
    uint8_t module;
    uint32_t code;
    std::vector<uint8_t> payload;
    bool operator==(const delivery&) const = default;
};
// Filled by the keep handlers and cleared at the start of every command() call and in SetUp, so it
// only ever holds what one command produced.
std::vector<delivery> g_delivered;

// One instance is registered per module number in SetUp, so each recorded delivery carries the
// module that received it.
template <uint8_t M>
void keep(uint32_t code, const void* payload) {
    // The executive's end-of-flight flag is the one payload here.
    const auto* p = static_cast<const uint8_t*>(payload);
    // Only module 0, code 30 with a payload keeps a byte, the first one. Every other delivery is
    // stored with an empty payload, so payload contents are never compared for them. For example,
    // ejection expects {0, 30, {1}}.
    const bool flag = M == 0 && code == 30 && p != nullptr;
    g_delivered.push_back({M, code, flag ? std::vector<uint8_t>(p, p + 1) : std::vector<uint8_t>{}});
}

struct OwnshipCommand : ::testing::Test {
    // The ownship reset comes before the flying flags are written, so whatever os_reset_state
    // leaves there is overridden: airborne with no wheel contact, throttle 1.0, mission time 200,
    // compression 1 and developer mode off. Handlers go only on modules 0, 1 and 9.
    void SetUp() override {
        world_reset();
        os_reset_state();
        msg_set_handler(0, keep<0>);
        msg_set_handler(1, keep<1>);
        msg_set_handler(9, keep<9>);
        g_delivered.clear();
        entity_table.mission_time = 200.0f;
        entity_table.time_compression = 1;
        pio_controls = pio_controls_rec{};
        pio_controls.throttle = 1.0f;
        developer_mode = 0;
        // Flying, gear up, nothing failed.
        os_work.airborne = 1;
        os_work.contact_count = 0;
    }
    // Clears handlers 0 to 11, not only the three SetUp installed, so no handler set by a test
    // outlives it.
    void TearDown() override {
        for (uint8_t m = 0; m < 12; ++m) msg_set_handler(m, nullptr);
        developer_mode = 0;
    }
    // Calls the handler directly and then delivers what is due at the current mission time. The
    // returned list therefore holds only posts due now, in delivery order.
    std::vector<delivery> command(uint32_t code, const void* payload = nullptr) {
        g_delivered.clear();
        os_handle_message(code, payload);
        dispatch_messages(entity_table.mission_time);
        return g_delivered;
    }
    // DED lines are 20-byte arrays that may lack a NUL. strnlen stops at 20, so a full line is
    // read without running past it, and a shorter one ends at its NUL.
    static std::string line(const char (&l)[20]) { return std::string(l, strnlen(l, sizeof l)); }
};

// Every refusal expects exactly this: one post to module 1 with code 60 and nothing else, so no
// sound of the refused action.
const std::vector<delivery> tone = {{1, 60, {}}};
std::vector<delivery> audio(uint32_t code) { return {{1, code, {}}}; }

// ---- Refusals ----

TEST_F(OwnshipCommand, EachRefusalShowsItsThreeLinesWithTheTone) {
    // One refusal case: a label for failure output, a setup on top of SetUp, the command code, and
    // the three exact DED lines.
    struct row {
        const char* what;
        std::function<void()> set_up;
        uint32_t code;
        const char *header, *reason, *footer;
    };
    auto fail = [](int system) { return [system] { os_public.systems.failed[system] = 1; }; };
    // Several rows set more than one cause at once to pin the order of checks. The ENG footer has
    // different spacing from the other footers, and the exact strings are compared.
    const row rows[] = {
        {"gear, a wheel down", [] { os_work.contact_count = 1; }, 20, "    LGR SYS MSG:   ", " WT ON WHEELS LOCK ",
         "  > REQ DENIED <   "},
        {"gear, damaged", fail(SYS_LGR), 20, "    LGR SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"speed brake toggle, damaged", fail(SYS_SPB), 21, "    SPB SYS MSG:   ", "  DAMAGE LOCK-OUT  ",
         "  > REQ DENIED <   "},
        {"speed brake out, damaged", fail(SYS_SPB), 210, "    SPB SYS MSG:   ", "  DAMAGE LOCK-OUT  ",
         "  > REQ DENIED <   "},
        {"speed brake in, damaged",
         [] {
             // The brake is set out first because an "in" command on a brake that is already in is
             // dropped before any damage check (see the brakes test).
             os_work.speed_brake_switch = 1;
             os_public.systems.failed[SYS_SPB] = 1;
         },
         211, "    SPB SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"restart, seized", [] { os_work.engine_state = 3; }, 23, "    ENG SYS MSG:   ", "  RESTART LOCK-OUT ",
         "   > REQ DENIED <  "},
        {"restart, on fire", [] { os_work.engine_state = 4; }, 23, "    ENG SYS MSG:   ", "  RESTART LOCK-OUT ",
         "   > REQ DENIED <  "},
        {"restart, throttle open", [] { pio_controls.throttle = 1.21f; }, 23,
         "    ENG SYS MSG:   ", "  RESTART LOCK-OUT ", "   > REQ DENIED <  "},
        {"restart, still spooling", [] { os_work.spool = 0.51f; }, 23, "    ENG SYS MSG:   ", "  RESTART LOCK-OUT ",
         "   > REQ DENIED <  "},
        {"ECM, no pod", [] { os_work.ecm_pod_fitted = 0; }, 30, "    ECM SYS MSG:   ", "    NO ECM POD     ",
         "  > REQ DENIED <   "},
        {"ECM, damaged",
         [] {
             // The pod is fitted so the damage check is reached instead of the no-pod reason.
             os_work.ecm_pod_fitted = 1;
             os_public.systems.failed[SYS_ECM] = 1;
         },
         30, "    ECM SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"autopilot, on the ground first",
         [] {
             // On the ground with a deep stall and both failures set, the wheels reason wins, so
             // it is checked first.
             os_work.airborne = 0;
             os_work.departed = 1;
             os_public.systems.failed[SYS_AP] = 1;
             os_public.systems.failed[SYS_FCS] = 1;
         },
         51, "    AP SYS MSG:    ", " WT ON WHEELS LOCK ", "  > REQ DENIED <   "},
        {"autopilot, deep stall before damage",
         [] {
             // departed = 1 with the autopilot failed gives the stall reason, so the stall is
             // checked before damage.
             os_work.departed = 1;
             os_public.systems.failed[SYS_AP] = 1;
         },
         51, "    AP SYS MSG:    ", "  DEEP STALL LOCK  ", "  > REQ DENIED <   "},
        {"autopilot, damaged before the controls",
         [] {
             // Both failures set gives the general damage reason, so autopilot damage is checked
             // before flight-control damage.
             os_public.systems.failed[SYS_AP] = 1;
             os_public.systems.failed[SYS_FCS] = 1;
         },
         51, "    AP SYS MSG:    ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"autopilot, flight controls damaged", fail(SYS_FCS), 51, "    AP SYS MSG:    ", " FCS DMG LOCK-OUT  ",
         "  > REQ DENIED <   "},
    };
    // gtest has already run SetUp once. Calling it again resets shared state between rows, so one
    // row's failures don't leak into the next.
    for (const row& r : rows) {
        SetUp();
        r.set_up();
        // Snapshots taken after the row's setup, so the checks below see only what the refused
        // command itself changed.
        const os_work_block work_before = os_work;
        const uint8_t panel_before[4] = {os_public.panel.gear_down, os_public.panel.autopilot_on,
                                         os_public.panel.ecm_on, os_public.head.eject_state};
        EXPECT_EQ(command(r.code), tone) << r.what;
        EXPECT_EQ(line(os_public.panel.ded_line1), r.header) << r.what;
        EXPECT_EQ(line(os_public.panel.ded_line2), r.reason) << r.what;
        EXPECT_EQ(line(os_public.panel.ded_line3), r.footer) << r.what;
        // A refusal marks the display for redraw, as not yet seen, with message type 2.
        EXPECT_EQ(os_public.panel.ded_refresh, 1) << r.what;
        EXPECT_EQ(os_work.ded_seen, 0) << r.what;
        EXPECT_EQ(os_work.ded_msg_type, 2) << r.what;
        // Refused: nothing else changed.
        EXPECT_EQ(os_work.gear_handle, work_before.gear_handle) << r.what;
        EXPECT_EQ(os_work.speed_brake_switch, work_before.speed_brake_switch) << r.what;
        EXPECT_EQ(os_work.engine_off, work_before.engine_off) << r.what;
        EXPECT_EQ(os_work.engine_state, work_before.engine_state) << r.what;
        EXPECT_EQ(os_public.panel.autopilot_on, panel_before[1]) << r.what;
        EXPECT_EQ(os_public.panel.ecm_on, panel_before[2]) << r.what;
    }
}

// With the radar option at 1 or 2, the quiet reasons make os_refuse return false, post nothing and
// leave the DED untouched. The other reasons still return true and sound the tone.
TEST_F(OwnshipCommand, QuietRuleSilencesOnlyTheFiveSensorReasons) {
    const char* quiet[] = {os_why_standby, os_why_eo_ops, os_why_eo_geom, os_why_rwr_ops, os_why_no_toi};
    const char* loud[] = {os_why_damage, os_why_wheels, os_why_launch, os_why_bad_soi, os_why_init_test};
    for (uint8_t option : {1, 2}) {
        game_state.option_block[option_radar] = option;
        for (const char* why : quiet) {
            // Zeroed before each quiet call so a refusal that touches nothing can be told from one
            // that redraws.
            os_public.panel.ded_refresh = 0;
            g_delivered.clear();
            EXPECT_FALSE(os_refuse(os_msg_rdr, why)) << why;
            dispatch_messages(entity_table.mission_time);
            EXPECT_TRUE(g_delivered.empty()) << why;
            EXPECT_EQ(os_public.panel.ded_refresh, 0) << why;
        }
        for (const char* why : loud) {
            g_delivered.clear();
            // The footer is passed as a third argument; the quiet calls leave it out, so it has a
            // default.
            EXPECT_TRUE(os_refuse(os_msg_rdr, why, os_end_rdr_inop)) << why;
            dispatch_messages(entity_table.mission_time);
            EXPECT_EQ(g_delivered, tone) << why;
        }
    }
    // Option 0 turns the quiet rule off, so even a quiet reason is shown.
    game_state.option_block[option_radar] = 0;
    EXPECT_TRUE(os_refuse(os_msg_rdr, os_why_no_toi));
    EXPECT_EQ(line(os_public.panel.ded_line2), "    NO TOI SEL     ");
    EXPECT_TRUE(os_refuse(os_msg_rwr, os_why_bad_soi, os_end_rwr_inop));
    EXPECT_EQ(line(os_public.panel.ded_line1), "    RWR SYS MSG:   ");
    // This reason text is shorter than the others, and line() keeps only what comes before its
    // NUL, so its length is part of the check.
    EXPECT_EQ(line(os_public.panel.ded_line2), "    BAD SOI SEL ");
    EXPECT_EQ(line(os_public.panel.ded_line3), "   > RWR INOP <    ");
}

// ---- Controls and systems ----

TEST_F(OwnshipCommand, GearMovesWithItsTransitTimeAndSound) {
    // With compression 3 at mission time 200, the transit end lands at 204.5, 4.5 s later.
    entity_table.time_compression = 3;
    EXPECT_EQ(command(msg_os_gear), audio(22));
    EXPECT_EQ(os_work.gear_handle, 1);
    EXPECT_FLOAT_EQ(os_work.gear_transit_end, 204.5f);
    // Moving the gear sounds code 22 but writes no DED message.
    EXPECT_EQ(os_public.panel.ded_refresh, 0);  // no message
    EXPECT_EQ(command(msg_os_gear), audio(22));
    EXPECT_EQ(os_work.gear_handle, 0);
}

TEST_F(OwnshipCommand, BrakesInTheAirAndOnTheGround) {
    // In the air the speed brake.
    EXPECT_EQ(command(msg_os_brakes), audio(24));
    EXPECT_EQ(os_work.speed_brake_switch, 1);
    // brakes_on with the brake already out is dropped: no change, no sound.
    EXPECT_TRUE(command(msg_os_brakes_on).empty());  // already out: nothing, no sound
    EXPECT_EQ(command(msg_os_brakes_off), audio(24));
    EXPECT_EQ(os_work.speed_brake_switch, 0);
    os_public.systems.failed[SYS_SPB] = 1;
    // The "already in" check comes before the damage check, so this is dropped with no refusal
    // tone and no redraw.
    EXPECT_TRUE(command(msg_os_brakes_off).empty());  // already in: not even refused
    EXPECT_EQ(os_public.panel.ded_refresh, 0);
    os_public.systems.failed[SYS_SPB] = 0;
    EXPECT_EQ(command(msg_os_brakes_on), audio(24));
    EXPECT_EQ(os_work.speed_brake_switch, 1);

    // On the ground the wheel brakes, only with the gear down, silently.
    os_work.contact_count = 3;
    os_public.panel.gear_down = 0;
    EXPECT_TRUE(command(msg_os_brakes).empty());
    EXPECT_TRUE(command(msg_os_brakes_on).empty());
    EXPECT_EQ(os_work.wheel_brakes, 0);
    EXPECT_EQ(os_work.speed_brake_switch, 1);
    os_public.panel.gear_down = 1;
    EXPECT_TRUE(command(msg_os_brakes).empty());
    EXPECT_EQ(os_work.wheel_brakes, 1);
    command(msg_os_brakes);
    EXPECT_EQ(os_work.wheel_brakes, 0);
    // brakes_on sets rather than toggles: given twice, the wheel brakes stay on.
    command(msg_os_brakes_on);
    command(msg_os_brakes_on);
    EXPECT_EQ(os_work.wheel_brakes, 1);
    command(msg_os_brakes_off);
    EXPECT_EQ(os_work.wheel_brakes, 0);
    EXPECT_EQ(os_work.speed_brake_switch, 1);
}

TEST_F(OwnshipCommand, EngineShutDownAndRestart) {
    // A restart keeps state 2. Together with the refusal rows, throttle 1.2 and spool 0.5 are
    // accepted while 1.21 and 0.51 are refused.
    os_work.engine_state = 2;  // damaged but running: a restart leaves that
    EXPECT_TRUE(command(msg_os_engine_stop).empty());
    EXPECT_EQ(os_work.engine_off, 1);
    pio_controls.throttle = 1.2f;
    os_work.spool = 0.5f;
    EXPECT_EQ(command(msg_os_engine_start), audio(20));
    EXPECT_EQ(os_work.engine_off, 0);
    EXPECT_EQ(os_work.engine_state, 2);

    // Restarting from state 1 returns the engine to 0 and sets the engine failure time back to -1.
    os_work.engine_state = 1;  // flamed out
    os_work.failures[FR_ENG].failure_time = 150.0f;
    EXPECT_EQ(command(msg_os_engine_start), audio(20));
    EXPECT_EQ(os_work.engine_state, 0);
    EXPECT_FLOAT_EQ(os_work.failures[FR_ENG].failure_time, -1.0f);
}

TEST_F(OwnshipCommand, EcmAndAutopilotToggle) {
    os_work.ecm_pod_fitted = 1;
    // ECM and autopilot toggles post nothing.
    EXPECT_TRUE(command(msg_os_ecm).empty());
    EXPECT_EQ(os_public.panel.ecm_on, 1);
    command(msg_os_ecm);
    EXPECT_EQ(os_public.panel.ecm_on, 0);
    EXPECT_TRUE(command(msg_os_autopilot).empty());
    EXPECT_EQ(os_public.panel.autopilot_on, 1);
    command(msg_os_autopilot);
    EXPECT_EQ(os_public.panel.autopilot_on, 0);
    // Only departed = 1 blocks the autopilot, so with 2 it engages.
    os_work.departed = 2;  // only 1 is a deep stall
    command(msg_os_autopilot);
    EXPECT_EQ(os_public.panel.autopilot_on, 1);
}

TEST_F(OwnshipCommand, EjectionEndsTheFlightAndMarksThePoint) {
    entity_table.entity_state[0] = 1;
    entity_table.entity_position[0] = entity_position_rec{1234.5, -678.25, -9000.0f};
    entity_table.entity_attitude[0][0] = 1.25f;
    entity_table.entity_attitude[0][1] = 0.5f;
    // Order matters: sound 28 on module 1, then code 9 to module 9, then the end-of-flight flag 1
    // to module 0.
    const std::vector<delivery> want = {{1, 28, {}}, {9, 9, {}}, {0, 30, {1}}};
    EXPECT_EQ(command(msg_os_eject), want);
    // The ownship entity goes from state 1 to 2.
    EXPECT_EQ(entity_table.entity_state[0], 2);
    EXPECT_EQ(os_public.head.eject_state, 1);
    EXPECT_DOUBLE_EQ(os_public.head.eject_point.north, 1234.5);
    EXPECT_DOUBLE_EQ(os_public.head.eject_point.east, -678.25);
    EXPECT_FLOAT_EQ(os_public.head.eject_point.down, -9000.0f);
    EXPECT_FLOAT_EQ(os_public.head.eject_heading[0], 1.25f);
    // Only the first attitude value becomes the eject heading. The others read zero even though
    // attitude[1] is 0.5.
    EXPECT_FLOAT_EQ(os_public.head.eject_heading[1], 0.0f);
    EXPECT_FLOAT_EQ(os_public.head.eject_heading[2], 0.0f);
}

TEST_F(OwnshipCommand, AfterEjectionEveryCommandIsDropped) {
    command(msg_os_eject);
    const os_work_block work = os_work;
    const os_public_block pub = os_public;
    // Code 9 is in the list, so a second ejection is dropped too.
    for (uint32_t code : {9u, 20u, 21u, 22u, 23u, 24u, 30u, 51u, 70u, 71u, 72u, 160u, 210u}) {
        EXPECT_TRUE(command(code).empty()) << code;
    }
    // memcmp also compares padding bytes, so not even a partial write to either block goes
    // unnoticed.
    EXPECT_EQ(std::memcmp(&work, &os_work, sizeof work), 0);
    EXPECT_EQ(std::memcmp(&pub, &os_public, sizeof pub), 0);
}

// ---- HUD and viewer ----

TEST_F(OwnshipCommand, HudSwitches) {
    hud_symbol_rec& h = os_public.hud;
    const uint8_t on = h.hud_on;
    command(msg_os_hud_power);
    EXPECT_EQ(h.hud_on, on ? 0 : 1);
    // Declutter toggles its flag and leaves the master mode as it was.
    h.master_mode = CCIP;
    command(msg_os_declutter);
    EXPECT_EQ(os_work.declutter, 1);
    EXPECT_EQ(h.master_mode, CCIP);
    command(msg_os_declutter);
    EXPECT_EQ(os_work.declutter, 0);
    h.hud_colour = 0;
    // hud_colour steps through 0 to 3: next wraps 3 to 0, previous wraps 0 to 3.
    const uint8_t next[] = {1, 2, 3, 0, 1};
    for (uint8_t want : next) {
        command(msg_os_hud_colour_next);
        EXPECT_EQ(h.hud_colour, want);
    }
    h.hud_colour = 0;
    const uint8_t back[] = {3, 2, 1, 0, 3};
    for (uint8_t want : back) {
        command(msg_os_hud_colour_previous);
        EXPECT_EQ(h.hud_colour, want);
    }
    const uint8_t vv = h.velocity_vector_b_on;
    command(msg_os_flight_path_b);
    EXPECT_EQ(h.velocity_vector_b_on, vv ? 0 : 1);
}

TEST_F(OwnshipCommand, ViewerOnlyInDeveloperModeAndItsModelWalk) {
    overlay_window_rec& o = os_public.overlay;
    // Each record's model is 1000 plus its index, so entity_model shows which index was applied.
    for (int i = 0; i < vm_record_max; ++i) entity_table.vm_database[i].model = 1000 + i;
    entity_table.entity_model[0] = 1;
    o.viewer_model_index = 5;
    // Outside developer mode both viewer commands are ignored: the viewer stays off and the index
    // stays 5.
    command(msg_os_viewer);
    command(msg_os_viewer_model_next);
    EXPECT_EQ(o.viewer_mode, 0);
    EXPECT_EQ(int32_t{o.viewer_model_index}, 5);

    developer_mode = 1;
    // With the viewer off, the index walks but the aircraft keeps its own model.
    command(msg_os_viewer_model_next);  // viewer off: the index walks, the aircraft keeps its model
    EXPECT_EQ(int32_t{o.viewer_model_index}, 6);
    EXPECT_EQ(entity_table.entity_model[0], 1);
    os_public.hud.master_mode = SRM;
    command(msg_os_viewer);
    EXPECT_EQ(o.viewer_mode, 1);
    EXPECT_EQ(os_public.hud.master_mode, SRM);  // the mode stays to come back to
    // Stepping forward from 149 wraps to 1, not 0, and applies model 1001. Stepping back from 0
    // gives 149.
    o.viewer_model_index = 149;
    command(msg_os_viewer_model_next);
    EXPECT_EQ(int32_t{o.viewer_model_index}, 1);
    EXPECT_EQ(entity_table.entity_model[0], 1001);
    o.viewer_model_index = 0;
    command(msg_os_viewer_model_previous);
    EXPECT_EQ(int32_t{o.viewer_model_index}, 149);
    EXPECT_EQ(entity_table.entity_model[0], 1149);
    command(msg_os_viewer_model_previous);
    EXPECT_EQ(int32_t{o.viewer_model_index}, 148);
    // An index from a damaged save never reads outside the database.
    o.viewer_model_index = -40;
    command(msg_os_viewer_model_next);
    EXPECT_EQ(int32_t{o.viewer_model_index}, 1);
    o.viewer_model_index = 100000;
    command(msg_os_viewer_model_previous);
    EXPECT_EQ(int32_t{o.viewer_model_index}, 149);
    // Turning the viewer off puts the aircraft's own model 1 back.
    command(msg_os_viewer);
    EXPECT_EQ(o.viewer_mode, 0);
    EXPECT_EQ(entity_table.entity_model[0], 1);
}

TEST_F(OwnshipCommand, CodesWithoutARowDoNothing) {
    const os_work_block work = os_work;
    const os_public_block pub = os_public;
    // These codes are mixed with the handled ones, plus 0 and the largest 32-bit value. None posts
    // or changes either block.
    for (uint32_t code : {0u,  13u,  19u,  25u,  29u,  34u,  39u,  47u,  59u,  66u,  75u,        90u,
                          99u, 103u, 149u, 153u, 161u, 200u, 204u, 212u, 219u, 221u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(command(code).empty()) << code;
    }
    EXPECT_EQ(std::memcmp(&work, &os_work, sizeof work), 0);
    EXPECT_EQ(std::memcmp(&pub, &os_public, sizeof pub), 0);
}

TEST_F(OwnshipCommand, KeysReachTheHandlerThroughTheQueue) {
    msg_set_handler(7, nullptr);  // the ownship's own handler
    // Zeroing game_state also clears its option block, and real_dt is set afterwards so the update
    // step has a nonzero frame time.
    std::memset(&game_state, 0, sizeof game_state);
    game_state.real_dt = 0.05f;
    bios_keyboard_reset();
    pio_load();
    bios_key_event(0x2267);  // g: gear
    bios_key_event(0x2368);  // h: HUD
    // Read after the key events but before pio_update, so the expectation is the toggle of the
    // state the keys act on.
    const uint8_t hud = os_public.hud.hud_on;
    // pio_update turns the queued keys into messages, and dispatch_messages then delivers them to
    // the ownship's handler.
    pio_update();
    dispatch_messages(entity_table.mission_time);
    EXPECT_EQ(os_work.gear_handle, 1);
    EXPECT_EQ(os_public.hud.hud_on, hud ? 0 : 1);
}

}  // namespace
