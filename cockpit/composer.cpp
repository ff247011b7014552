#include "cockpit/composer.h"

#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/cockpit_view.h"
#include "cockpit/frame.h"
#include "cockpit/mask.h"
#include "platform/vesa.h"
#include "shell/screen.h"

int32_t redraw_flags[redraw_flag_count];

void clear_redraw_flags() {
    for (auto& f : redraw_flags) f = 0;
}
void set_redraw_flags() {
    for (auto& f : redraw_flags) f = 1;
}

int32_t render_size_horizontal() { return (render_size & 1) != 0 ? 2 : 1; }
int32_t render_size_vertical() { return (render_size & 2) != 0 ? 2 : 1; }

namespace {
constexpr int32_t window_bytes = 65536;

// One family of op handlers. The view pixel of a screen column c is view pixel
// c of the row at full width and c / 2 at half width, whatever runs lie before
// it in the row; at half height every view row is shown on two screen rows.
template <bool half_width, bool half_height>
struct family {
    uint8_t* window;
    int32_t so = 0;  // screen offset within the video window
    const uint8_t* cockpit;
    const uint8_t* row_view;
    int32_t col = 0;
    bool rewind = true;
    const uint8_t* lo;
    const uint8_t* hi;

    // The part of a run that still lies inside the video window; a stream never
    // runs past it, but a damaged one must not write outside it either.
    int32_t fit(int32_t n) const {
        if (so + n <= window_bytes) return n;
        return so < window_bytes ? window_bytes - so : 0;
    }
    void advance(int32_t n) {
        so += n;
        cockpit += n;
        col += n;
    }
    uint8_t view_pixel(int32_t c) const {
        const uint8_t* p = row_view + (half_width ? c >> 1 : c);
        return p >= lo && p < hi ? *p : 0;
    }
    void put_view(int32_t n) {
        const int32_t m = fit(n);
        uint8_t* d = window + so;
        if (!half_width) {
            const uint8_t* s = row_view + col;
            if (s >= lo && s + m <= hi) std::memcpy(d, s, static_cast<size_t>(m));
            else
                for (int32_t i = 0; i < m; ++i) d[i] = view_pixel(col + i);
        } else {
            const uint8_t* s = row_view + (col >> 1);
            if (s >= lo && row_view + ((col + m) >> 1) < hi) {
                int32_t i = 0;
                if (col & 1) {
                    if (m > 0) d[0] = *s++;
                    i = 1;
                }
                // Four view pixels at a time, each byte spread over two.
                for (; i + 8 <= m; i += 8, s += 4) {
                    uint32_t w;
                    std::memcpy(&w, s, 4);
                    uint64_t x = w;
                    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
                    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
                    x |= x << 8;
                    std::memcpy(d + i, &x, 8);
                }
                for (; i + 1 < m; i += 2, ++s) d[i] = d[i + 1] = *s;
                if (i < m) d[i] = *s;
            } else {
                for (int32_t i = 0; i < m; ++i) d[i] = view_pixel(col + i);
            }
        }
        advance(n);
    }
    void put_cockpit(int32_t n) {
        std::memcpy(window + so, cockpit, static_cast<size_t>(fit(n)));
        advance(n);
    }
    void merge_hud(int32_t n) {
        const int32_t m = fit(n);
        uint8_t* d = window + so;
        for (int32_t i = 0; i < m; ++i) {
            const uint8_t c = cockpit[i];
            d[i] = c != 0 ? c : view_pixel(col + i);
        }
        advance(n);
    }
    // The window is the bank's own memory: asked for again after each switch.
    void to_bank(int32_t bank) {
        set_video_bank(bank);
        window = video_window();
        so = 0;
    }
    void row_end() {
        col = 0;
        if (!half_height || !rewind) row_view += view_raster_row;
        if (half_height) rewind = !rewind;
    }

    void run(const uint16_t* s, int32_t pass) {
        for (;;) {
            const uint32_t code = s[0];
            const int32_t n = s[1];
            s += 2;
            switch (code) {
                case op_view: put_view(n); break;
                case op_view_quads: put_view(4 * n); break;
                case op_view_row: put_view(640); break;
                case op_view_168: put_view(168); break;
                case op_view_208: put_view(208); break;
                case op_view_480: put_view(480); break;
                case op_plain:
                    if (redraw_flags[redraw_plain]) put_cockpit(n);
                    else advance(n);
                    break;
                case op_hud:
                    if ((half_width || half_height) && redraw_flags[redraw_hud]) merge_hud(2 * n);
                    else put_view(2 * n);
                    break;
                case op_bank_top:
                    if (pass == 0) to_bank(n);
                    break;
                case op_bank_bottom:
                    if (pass == 1) to_bank(n);
                    break;
                case op_skip_bottom:
                    if (pass == 1) so += n;
                    break;
                case op_row_end: row_end(); break;
                case op_end: return;
                default: {
                    int k;
                    if (code >= op_area_first && code <= op_area_last && code % 4 == 0)
                        k = static_cast<int>(code / 4) - 10;
                    else if (code >= op_area46 && code <= op_area48 && code % 4 == 0)
                        k = static_cast<int>(code / 4) - 12;
                    else return;  // not an op: nothing more of this stream is trusted
                    if (redraw_flags[k]) put_cockpit(2 * n);
                    else advance(2 * n);
                }
            }
        }
    }
};

template <bool hw, bool hh>
void run_family(const uint16_t* stream, const uint8_t* view, const uint8_t* cockpit, int32_t pass, const uint8_t* lo,
                const uint8_t* hi) {
    family<hw, hh> f{video_window(), 0, cockpit, view, 0, true, lo, hi};
    f.run(stream, pass);
}
}  // namespace

void compose_half(int32_t size, const uint16_t* stream, const uint8_t* view, const uint8_t* cockpit, int32_t pass,
                  const uint8_t* raster, int32_t raster_bytes) {
    if (stream == nullptr || cockpit == nullptr) return;
    const uint8_t* hi = raster + raster_bytes;
    switch (size & 3) {
        case 0: run_family<false, false>(stream, view, cockpit, pass, raster, hi); break;
        case 1: run_family<true, false>(stream, view, cockpit, pass, raster, hi); break;
        case 2: run_family<false, true>(stream, view, cockpit, pass, raster, hi); break;
        default: run_family<true, true>(stream, view, cockpit, pass, raster, hi); break;
    }
}

void compose_screen() {
    const uint8_t* raster = main_view_raster;
    const int32_t cv = cockpit_view;
    if (raster != nullptr && back_buffer != nullptr && cv >= 0 && cv < cockpit_view_count) {
        const int32_t hf = render_size_horizontal(), vf = render_size_vertical();
        // The full-screen MFD's picture lands 80 screen pixels right of its
        // raster column.
        const int32_t shift = view_byte == 3 ? (hf == 1 ? 80 : 40) : 0;
        const uint8_t* view = raster - shift;
        const int32_t bytes = view_raster_row * view_raster_rows;
        compose_half(render_size, cockpit_top[cv].stream, view, back_buffer, 0, raster, bytes);
        compose_half(render_size, cockpit_bottom[cv].stream,
                     view + (vf == 1 ? half_screen_bytes : half_screen_bytes / 2), back_buffer + half_screen_bytes, 1,
                     raster, bytes);
    }
    clear_redraw_flags();
    vesa_frame_shown();
}
