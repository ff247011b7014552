// STAND-IN for the kit's display device; see device_standin.h.
#include "platform/kit3d/device_standin.h"

#include <strings.h>

#include <cstring>

namespace {
const rw_device_entry g_devices[] = {{"DOS"}};
const rw_display_mode g_modes[] = {
    {320, 200, 8, 0, 1},
    {640, 400, 8, 0, 1},
    {640, 480, 8, 0, 1},
};
constexpr int32_t g_mode_count = sizeof g_modes / sizeof g_modes[0];

// Which step fails (see rw_device_standin_fault); 0 lets every step succeed.
int g_fault = 0;
bool g_library = false;
bool g_device = false;
// Mode -1 until control 3 picks one, and DAC width 6.
rw_device_standin_controls g_state{-1, 0, 0, 6, 0, false};
}  // namespace

bool rw_library_open() {
    if (g_fault == 1) return false;
    g_library = true;
    return true;
}

void rw_library_close() {
    g_library = false;
    g_device = false;
}

const rw_device_entry* rw_device_list(int32_t& count) {
    // The count is 1 only while the library is open. The pointer is returned either way.
    count = g_library ? 1 : 0;
    return g_devices;
}

int32_t rw_device_choose(const rw_device_requirement& requirement, const char* preferred_name) {
    if (!g_library || g_fault == 2) return -1;
    // Only depth 0 or 8 fits; the other requirement fields are not checked.
    if (requirement.depth != 0 && requirement.depth != 8) return -1;
    (void)preferred_name;  // one device: it is the choice whatever the preference
    return 0;
}

bool rw_device_open(const char* name) {
    if (!g_library || g_fault == 3 || name == nullptr || strcasecmp(name, g_devices[0].name) != 0) return false;
    g_device = true;
    // Each open resets the recorded controls to their start values.
    g_state = {-1, 0, 0, 6, 0, false};
    return true;
}

void rw_device_close() {
    g_device = false;
    // Closing clears only the started flag, so tests can still read the other recorded controls.
    g_state.started = false;
}

int32_t rw_device_info(int32_t code, void* answer, int32_t size) {
    // Only the mode count is answered, and only when there are at least four bytes of room.
    if (!g_device || answer == nullptr) return 0;
    if (code == rw_info_mode_count && size >= 4) {
        std::memcpy(answer, &g_mode_count, 4);
        return 1;
    }
    return 0;
}

int32_t rw_device_control(int32_t code, int32_t value, void* data, int32_t size) {
    if (!g_device) return 0;
    switch (code) {
        case rw_control_mode_info:
            // Copies the whole 20-byte record, one of the three modes listed above.
            if (value < 0 || value >= g_mode_count || data == nullptr || size < 20) return 0;
            std::memcpy(data, &g_modes[value], sizeof(rw_display_mode));
            return 1;
        case rw_control_mode_use:
            if (value < 0 || value >= g_mode_count) return 0;
            g_state.mode = value;
            return 1;
        case rw_control_double_buffer:
            g_state.double_buffer = value;
            return 1;
        case rw_control_gamma:
            g_state.gamma = value;
            return 1;
        case rw_control_dac_width:
            if (value != 6 && value != 8) return 0;
            g_state.dac_width = value;
            return 1;
        default:
            return 0;
    }
}

bool rw_device_start(int32_t parameter) {
    if (!g_device || g_fault == 4) return false;
    g_state.started = true;
    g_state.started_parameter = parameter;
    return true;
}

void rw_device_standin_fault(int step) { g_fault = step; }
bool rw_device_standin_library_open() { return g_library; }
bool rw_device_standin_device_open() { return g_device; }
rw_device_standin_controls rw_device_standin_state() { return g_state; }
