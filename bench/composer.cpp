// The screen composer over the demo cockpit view ahead: one whole 640 x 480
// frame through the op streams into the banked video memory, as in the frame
// after a view change (every flag set) and in an ordinary frame (the window,
// the HUD glass and a lamp), at full and at quarter render size.
#include "cockpit/composer.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/cockpit_view.h"
#include "cockpit/frame.h"
#include "platform/files.h"
#include "platform/vesa.h"
#include "shell/image.h"
#include "shell/memstack.h"
#include "shell/screen.h"

namespace {

std::vector<uint8_t> g_raster(view_raster_row* view_raster_rows);

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    mem_register_exit();
    dos_set_data_root(GAME_DATA_ROOT);
    dos_set_current_drive('C');
    image_init();
    init_vesa();
    set_vesa_mode();
    load_cockpit_views();
    view_byte = 0;
    update_cockpit_view();
    decode_cockpit_view_pictures();
    for (size_t i = 0; i < g_raster.size(); ++i) g_raster[i] = static_cast<uint8_t>(i * 13);
    main_view_raster = g_raster.data();
}

void compose(benchmark::State& state, bool every_flag) {
    set_up();
    render_size = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        if (every_flag) set_redraw_flags();
        else redraw_flags[5] = 1;
        compose_screen();
        benchmark::DoNotOptimize(vesa_window()[0]);
    }
    render_size = 0;
}

void bm_compose_full_redraw(benchmark::State& state) { compose(state, true); }
void bm_compose_frame(benchmark::State& state) { compose(state, false); }
BENCHMARK(bm_compose_full_redraw)->Arg(0)->Arg(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bm_compose_frame)->Arg(0)->Arg(3)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
