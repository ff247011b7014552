// Pilot input on the demo data set: its button map reads, and a key flies
// through the executive's frame to the ownship's handler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/host/host_internal.h"
#include "platform/keyboard.h"
#include "shell/error.h"
#include "shell/gamestate.h"
#include "shell/memstack.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/pio.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "tests/support/demo_data.h"
#include "tests/support/trap.h"

namespace {

struct pio_demo : demo_data_fixture {};

TEST_F(pio_demo, the_demo_button_map_and_keys_reach_the_ownship) {
    game_state.control_device = pio_device_joystick_buttons;
    game_state.key_repeat_delay = 0.5f;
    bios_keyboard_reset();
    host_detail::joy_state(host_joystick_state{{0, 0, 0, 0}, 0, 0x0F});
    for (uint8_t m = 0; m < 12; ++m) msg_set_handler(m, nullptr);
    const int status = exit_status_of([] {
        te_load_mission();
        terrain_load_grid("hd:theater\\qor\\qor.grd");
        te_precompute_sites();
        te_frame();
    });
    ASSERT_EQ(status, -1) << error_message;
    EXPECT_EQ(pio_state.button_key_table[1], 0x3920);  // the trigger button fires the gun
    EXPECT_EQ(pio_state.button_key_table[2], 0x1C0D);

    const bool on_wheels = os_work.contact_count != 0;
    const uint8_t gear = os_work.gear_handle;
    bios_key_event(0x2267);  // g
    te_frame();
    if (on_wheels) {
        EXPECT_EQ(std::string(os_public.panel.ded_line2), " WT ON WHEELS LOCK ");
        EXPECT_EQ(os_work.gear_handle, gear);
    } else {
        EXPECT_NE(os_work.gear_handle, gear);
    }
    // Esc pauses a frame later; the cockpit view takes back the recentre request,
    // so keys count again after that frame.
    bios_key_event(0x011B);
    te_frame();
    EXPECT_EQ(pio_controls.recentre_view, 0);
    te_frame();
    EXPECT_EQ(te_block.pause, 1);
    bios_key_event(0x2368);  // h
    const uint8_t hud = os_public.hud.hud_on;
    te_frame();
    EXPECT_NE(os_public.hud.hud_on, hud);
    // Holding the trigger button keeps the gun trigger on.
    host_detail::joy_state(host_joystick_state{{0, 0, 0, 0}, 1, 0x0F});
    te_frame();
    EXPECT_EQ(pio_state.gun_trigger, 1);
    EXPECT_EQ(te_block.last_key, 0x3920);
    terrain_free_grid();
    dos_set_data_root("");
}

}  // namespace
