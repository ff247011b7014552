// The kit library: error state, open and close, modules, file lookup.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/kit3d/kit_internal.h"

namespace {
int g_error = 0;
bool g_open = false;
bool g_building = false;
const char* (*g_finder)(const char*) = nullptr;

constexpr int module_room = 8;
struct module {
    int (*open)();
    int (*close)();
};
module g_modules[module_room];
int g_module_count = 0;
int g_modules_open = 0;
}  // namespace

void rw_error_set(int code) {
    // The first pending code wins and 0 is ignored: rw_error_set(3) then rw_error_set(20) leaves 3
    // until rw_error_take clears it.
    if (g_error != 0 || code == 0) return;
    g_error = code > 95 ? 95 : code;
}

int rw_error_take() {
    int e = g_error;
    g_error = 0;
    return e;
}

int rw_library_add_module(int (*open)(), int (*close)()) {
    // Only an identical open and close pair counts as already registered; the same open with
    // another close takes a new slot.
    for (int i = 0; i < g_module_count; ++i)
        if (g_modules[i].open == open && g_modules[i].close == close) return 1;
    if (g_module_count >= module_room) {
        rw_error_set(rw_err_no_memory);
        return 0;
    }
    g_modules[g_module_count++] = {open, close};
    return 1;
}

void rw_set_file_finder(const char* (*find)(const char* name)) { g_finder = find; }

FILE* kit_open_file(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    // With no finder the name is opened as given; a finder's null result means not found.
    const char* found = g_finder ? g_finder(name) : name;
    if (found == nullptr) return nullptr;
    return dos_fopen(found, "rb");
}

int rw_library_open() {
    if (g_open) return 1;
    kit_current_matrix_init();
    kit_material_stack_init();
    kit_device_init();
    kit_scenes_init();
    g_building = false;
    // g_open is set before the modules start so that the rw_library_close on failure does not
    // return early.
    g_open = true;
    // g_modules_open counts the modules started, so a failing module's own close is not run; only
    // the earlier ones are closed, in reverse.
    for (g_modules_open = 0; g_modules_open < g_module_count; ++g_modules_open) {
        int (*open)() = g_modules[g_modules_open].open;
        if (open != nullptr && !open()) {
            rw_library_close();
            return 0;
        }
    }
    return 1;
}

int rw_library_close() {
    if (!g_open) return 1;
    for (int i = g_modules_open - 1; i >= 0; --i)
        if (g_modules[i].close) g_modules[i].close();
    g_modules_open = 0;
    kit_scenes_free();
    kit_render_free();
    kit_material_stack_free();
    kit_textures_free();
    rw_device_close();
    g_open = false;
    return 1;
}

int rw_library_is_open() { return g_open ? 1 : 0; }

void rw_set_building(int on) { g_building = on != 0; }
