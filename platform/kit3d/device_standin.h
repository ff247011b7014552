// STAND-IN: the 3D kit's display device, only as far as the screen's device
// start needs it (library open and close, the device list and choice, device
// open, information 13, controls 3 to 6 and 1071, start). The kit replaces this
// file with its own device operations.
#pragma once
#include <cstdint>

// What a caller asks of a device; fields left 0 ask nothing.
struct rw_device_requirement {
    int32_t depth;
    int32_t double_buffer;
    int32_t zbuffer_depth;
    int32_t texture_size;
};

struct rw_device_entry {
    const char* name;
};

// Device information and control codes.
enum : int32_t {
    rw_info_mode_count = 13,
    rw_control_mode_use = 3,
    rw_control_mode_info = 4,
    rw_control_gamma = 5,
    rw_control_double_buffer = 6,
    rw_control_dac_width = 1071,
};

// The 20-byte answer of control 4.
struct rw_display_mode {
    int32_t width, height, depth, unused, flags;  // flags bit 0: double buffering possible
};
static_assert(sizeof(rw_display_mode) == 20);

bool rw_library_open();
void rw_library_close();
const rw_device_entry* rw_device_list(int32_t& count);
// Index into the device list of the device that meets the requirement, the
// preferred name first; -1 when none does.
int32_t rw_device_choose(const rw_device_requirement& requirement, const char* preferred_name);
bool rw_device_open(const char* name);
void rw_device_close();
// Information: writes up to `size` bytes of the answer; 0 when the code is unknown.
int32_t rw_device_info(int32_t code, void* answer, int32_t size);
// Control: non-zero when answered.
int32_t rw_device_control(int32_t code, int32_t value, void* data, int32_t size);
bool rw_device_start(int32_t parameter);

// Tests: which step fails (0 none, 1 library open, 2 choose, 3 device open,
// 4 start), what is open, and the controls last set.
void rw_device_standin_fault(int step);
bool rw_device_standin_library_open();
bool rw_device_standin_device_open();
struct rw_device_standin_controls {
    int32_t mode, double_buffer, gamma, dac_width, started_parameter;
    bool started;
};
rw_device_standin_controls rw_device_standin_state();
