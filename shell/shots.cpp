// Screen shots: the visible screen and the DAC palette written into a copy of
// the BMP template "cd:shots\\demo.dat", as "hd:shots\\shot<N>.bmp" with the
// counter N kept in "hd:shots\\demo.inf".
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/vesa.h"
#include "platform/vga.h"
#include "shell/error.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/misc.h"
#include "shell/screen.h"

namespace {
constexpr int32_t shot_number_max = INT32_MAX;
// How many taken names a shot steps past before it gives up.
constexpr int32_t shot_name_tries = 100000;

// After the largest number the counter starts again at 0.
int32_t next_shot_number(int32_t n) { return n == shot_number_max ? 0 : n + 1; }
}  // namespace

int save_screen_shot() {
    constexpr int32_t header_bytes = 1078;
    constexpr int32_t pixel_bytes = 640 * 480;
    char* image = load_file("cd:shots\\demo.dat");
    if (image == nullptr) fatal_error_deslo("Demo Data Not Found", "cd:shots\\demo.dat", 3);
    int32_t image_size = loaded_size;
    // A template that cannot hold the headers and the whole picture is refused.
    if (image_size < header_bytes + pixel_bytes) {
        mfree(image);
        return 0;
    }
    const uint8_t* dac = dac_palette;
    auto* entries = reinterpret_cast<uint8_t*>(image) + 54;
    for (int i = 0; i < 256; ++i) {
        entries[i * 4 + 0] = static_cast<uint8_t>(dac[i * 3 + 2] * 4);
        entries[i * 4 + 1] = static_cast<uint8_t>(dac[i * 3 + 1] * 4);
        entries[i * 4 + 2] = static_cast<uint8_t>(dac[i * 3 + 0] * 4);
        entries[i * 4 + 3] = 0;
    }
    auto* pixels = reinterpret_cast<uint8_t*>(image) + header_bytes;
    // The visible screen, 64 KB banks through the video window, top row first.
    for (int bank = 0; bank < 5; ++bank) {
        set_video_bank(bank);
        int32_t count = bank < 4 ? 65536 : 45056;
        std::memcpy(pixels + bank * 65536, video_window(), static_cast<size_t>(count));
    }
    for (int r = 0; r < 240; ++r) {
        uint8_t tmp[640];
        std::memcpy(tmp, pixels + r * 640, 640);
        std::memcpy(pixels + r * 640, pixels + (479 - r) * 640, 640);
        std::memcpy(pixels + (479 - r) * 640, tmp, 640);
    }
    errno = 0;
    char* counter = load_file("hd:shots\\demo.inf");
    if (counter == nullptr) {
        // A counter that cannot be read where something stands in its place (a
        // folder of its name) is this shot's write error; only a missing one
        // ends the game.
        const int err = errno;
        if (!name_on_disc("hd:shots\\demo.inf")) fatal_error_deslo("Demo inf Not Found", "hd:shots\\demo.inf", 3);
        file_error = err != 0 ? err : EIO;
        mfree(image);
        return 0;
    }
    // The shot's number is the counter's leading digits, held to the range of
    // the numbers the counter can hold.
    int32_t n = 0;
    for (const char* c = counter; std::isdigit(static_cast<unsigned char>(*c)); ++c)
        n = n > (shot_number_max - (*c - '0')) / 10 ? shot_number_max : n * 10 + (*c - '0');
    mfree(counter);
    // A shot never takes a name on disc, whatever stands there: a counter that
    // was edited, damaged, ran out, or came from the data root (the player's
    // folder has none yet) steps on to the first free name.
    char name[64];
    int32_t tries = 0;
    for (; tries < shot_name_tries; ++tries, n = next_shot_number(n)) {
        std::snprintf(name, sizeof name, "%s%d.bmp", "hd:shots\\shot", n);
        if (!name_on_disc(name)) break;
    }
    if (tries == shot_name_tries) {
        file_error = EEXIST;
        mfree(image);
        return 0;
    }
    // The counter moves on first: a process killed between the two files
    // leaves a gap in the numbers, never a later shot written over this one.
    char text[16];
    int len = std::snprintf(text, sizeof text, "%d", next_shot_number(n));
    int written = save_file("hd:shots\\demo.inf", text, len) == 1 && save_file(name, image, image_size) == 1;
    mfree(image);
    return written;
}
