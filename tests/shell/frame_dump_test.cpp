// A scripted headless run: the program draws into the back buffer, shows it,
// and the script's frame dump holds exactly those pixels through the DAC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/vesa.h"
#include "platform/vga.h"
#include "shell/memstack.h"
#include "shell/screen.h"
#include "tests/support/trap.h"

namespace {

// Reads a little-endian 32-bit value from the four bytes starting at at. The top byte is widened
// to uint32_t before its shift of 24, so a byte of 0x80 or more does not land in the sign bit of
// an int.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

TEST(frame_dump, shot_shows_the_screen_through_the_palette) {
    trap_exit trap;
    temp_drive drive;
    mem_reset_for_tests();
    vesa_reset();
    vga_reset();
    back_buffer = nullptr;
    init_vesa();

    // A palette with three bits of each colour in use, and a picture using all of it.
    vga_out(vga_dac_write_index_port, 0);
    // Entry i gets red i & 63, green (i * 5) & 63 and blue 63 - (i & 63), all within the DAC's six
    // bits. Entry 63, for example, is red 63, green 59 and blue 0.
    for (int i = 0; i < 256; ++i) {
        vga_out(vga_dac_data_port, static_cast<uint8_t>(i & 63));
        vga_out(vga_dac_data_port, static_cast<uint8_t>((i * 5) & 63));
        vga_out(vga_dac_data_port, static_cast<uint8_t>(63 - (i & 63)));
    }
    fill_rect_clipped(0, 0, 640, 480, 7);
    std::vector<uint8_t> picture(300 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) picture[y * 300 + x] = static_cast<uint8_t>((x * 3 + y * 11) & 0xFF);
    // The first copy starts 50 columns left of the screen. The second runs past the right and
    // bottom edges, leaving 140 columns and 80 rows. Both clipped paths therefore feed the dump.
    blit_clipped(-50, 90, picture.data(), 0, 0, 300, 200, 300, -1);
    blit_clipped(500, 400, picture.data(), 0, 0, 300, 200, 300, -1);
    update_screen_rect(0, 0, 640, 480);
    // The copy is taken right after the update. The fill that follows changes only the back
    // buffer, so a dump that matches this copy must come from what was shown.
    std::vector<uint8_t> shown(back_buffer, back_buffer + 640 * 480);
    // Drawn but never shown: not on screen.
    fill_rect_clipped(0, 0, 10, 10, 99);

    const std::string file = drive.path() + "/frame.bmp";
    // The script asks for a shot at tick 3. The loop idles the host until the tick count reaches
    // 3, so the file exists before it is read.
    ASSERT_TRUE(host_headless_load_script(("3 shot " + file + "\n").c_str(), "dump"));
    while (host_tick_count() < 3) host_idle();
    std::string bmp = drive.read("frame.bmp");
    // 1078 bytes are the 14-byte file header, the 40-byte info header and 256 four-byte palette
    // entries; one byte per pixel follows.
    ASSERT_EQ(bmp.size(), 1078u + 640 * 480);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(le32(bmp, 2), bmp.size());
    EXPECT_EQ(le32(bmp, 10), 1078u);
    EXPECT_EQ(le32(bmp, 18), 640u);
    EXPECT_EQ(le32(bmp, 22), 480u);
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 8);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* dac = vga_dac_state() + i * 3;
        for (int c = 0; c < 3; ++c) {
            // Widens the 6-bit DAC value to 8 bits by shifting it left 2 and repeating its top two
            // bits at the bottom: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
            uint8_t want = static_cast<uint8_t>(dac[c] << 2 | dac[c] >> 4);
            // BMP palette entries are stored blue, green, red, then a spare byte, so DAC component
            // c sits at offset 2 - c.
            ASSERT_EQ(static_cast<uint8_t>(bmp[54 + i * 4 + (2 - c)]), want) << "entry " << i;
        }
    }
    EXPECT_EQ(static_cast<uint8_t>(bmp[54 + 63 * 4 + 2]), 255);  // 6-bit 63 is full red
    // BMP rows are stored bottom row first, so screen row y is file row 479 - y.
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(std::memcmp(bmp.data() + 1078 + (479 - y) * 640, shown.data() + y * 640, 640), 0) << "row " << y;

    // Stops the script and frees every block on the memory stack, so later tests start from reset
    // state.
    host_headless_load_script("", "none");
    for (auto& r : MEM_STACK)
        if (r.block) std::free(r.block);
    mem_reset_for_tests();
    back_buffer = nullptr;
    vesa_reset();
    vga_reset();
}

}  // namespace
