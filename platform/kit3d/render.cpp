// The rasteriser: clumps drawn into the current camera's raster.
#include "platform/kit3d/kit_internal.h"

rw_clump* rw_clump_render(rw_clump* c) {
    if (c == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return nullptr;
    }
    if (rw_camera_current() == nullptr) {
        rw_error_set(rw_err_not_open);
        return nullptr;
    }
    return c;
}

int rw_clump_screen_rect(const rw_clump* c, const rw_camera* cam, rw_rect* out) {
    if (out) *out = rw_rect{};
    if (c == nullptr || cam == nullptr || out == nullptr) {
        rw_error_set(rw_err_missing_argument);
        return 0;
    }
    return 0;
}

void kit_render_free() {}
