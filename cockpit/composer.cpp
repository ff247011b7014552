#include "cockpit/composer.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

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

// A stream is walked once into the pieces it writes, each with the place it
// writes to and reads from; every frame then writes the pieces, the cockpit's
// where their redraw flag is set, without walking the stream's ops again
// (a cockpit view's two streams hold about 4,000 ops, most of them runs of
// unchanged cockpit that are only stepped over).
struct piece {
    enum kind_t : uint8_t { view, plain, hud, bank } kind;  // plain: cockpit bytes
    uint8_t flag;                                           // cockpit: the redraw flag that lets it through
    int32_t n;                                              // bytes (bank: the bank's number)
    int32_t so;                                             // offset within the video window
    int32_t col;                                            // view, hud: the first byte's screen column in its row
    int32_t row;                                            // view, hud: the view row's offset from the half's first
    int32_t cockpit;                                        // cockpit, hud: offset into the cockpit buffer
};

// Walks a stream as the composer's ops say, for one family: the view pixel of
// a screen column c is view pixel c of the row at full width and c / 2 at half
// width, whatever runs lie before it in the row; at half height every view row
// is shown on two screen rows.
template <bool half_width, bool half_height>
struct walk {
    std::vector<piece>& out;
    int32_t so = 0;  // screen offset within the video window
    int32_t cockpit = 0;
    int32_t row = 0;
    int32_t col = 0;
    bool rewind = true;

    void advance(int32_t n) {
        so += n;
        cockpit += n;
        col += n;
    }
    // A piece that goes on where the last one ended, from the same source,
    // is the last one made longer: the same bytes land in the same places.
    void add(piece p) {
        if (!out.empty()) {
            piece& l = out.back();
            const bool follows = l.kind == p.kind && l.so + l.n == p.so;
            const bool same_source = p.kind == piece::view    ? (half_width ? l.row == p.row && l.col + l.n == p.col
                                                                            : l.row + l.col + l.n == p.row + p.col)
                                     : p.kind == piece::plain ? l.flag == p.flag && l.cockpit + l.n == p.cockpit
                                                              : false;
            if (follows && same_source) {
                l.n += p.n;
                return;
            }
        }
        out.push_back(p);
    }
    void put_view(int32_t n) {
        add({piece::view, 0, n, so, col, row, cockpit});
        advance(n);
    }
    void put_cockpit(int flag, int32_t n) {
        add({piece::plain, static_cast<uint8_t>(flag), n, so, col, row, cockpit});
        advance(n);
    }
    void put_hud(int32_t n) {
        // At full size the HUD's glass shows the view alone.
        if (!half_width && !half_height) return put_view(n);
        add({piece::hud, redraw_hud, n, so, col, row, cockpit});
        advance(n);
    }
    void to_bank(int32_t bank) {
        out.push_back({piece::bank, 0, bank, 0, 0, 0, 0});
        so = 0;
    }
    void row_end() {
        col = 0;
        if (!half_height || !rewind) row += view_raster_row;
        if (half_height) rewind = !rewind;
    }

    // The number of words read: the op that ends the stream, or the first
    // that is no op (nothing after it is trusted), is the last.
    int32_t run(const uint16_t* stream, int32_t pass) {
        for (const uint16_t* s = stream;;) {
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
                case op_plain: put_cockpit(redraw_plain, n); break;
                case op_hud: put_hud(2 * n); break;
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
                case op_end: return static_cast<int32_t>(s - stream);
                default: {
                    int k;
                    if (code >= op_area_first && code <= op_area_last && code % 4 == 0)
                        k = static_cast<int>(code / 4) - 10;
                    else if (code >= op_area46 && code <= op_area48 && code % 4 == 0)
                        k = static_cast<int>(code / 4) - 12;
                    else return static_cast<int32_t>(s - stream);
                    put_cockpit(k, 2 * n);
                }
            }
        }
    }
};

// Writes the pieces of one family into the video window. The view's bytes are
// read only inside [lo, hi); outside it they are 0.
template <bool half_width, bool half_height>
struct writer {
    uint8_t* window;
    const uint8_t* lo;
    const uint8_t* hi;

    // The part of a run that still lies inside the video window; a stream never
    // runs past it, but a damaged one must not write outside it either.
    static int32_t fit(int32_t so, int32_t n) {
        if (so + n <= window_bytes) return n;
        return so < window_bytes ? window_bytes - so : 0;
    }
    uint8_t view_pixel(const uint8_t* row_view, int32_t c) const {
        const uint8_t* p = row_view + (half_width ? c >> 1 : c);
        return p >= lo && p < hi ? *p : 0;
    }
    void put_view(int32_t so, const uint8_t* row_view, int32_t col, int32_t n) const {
        const int32_t m = fit(so, n);
        uint8_t* d = window + so;
        if (!half_width) {
            const uint8_t* s = row_view + col;
            if (s >= lo && s + m <= hi) std::memcpy(d, s, static_cast<size_t>(m));
            else
                for (int32_t i = 0; i < m; ++i) d[i] = view_pixel(row_view, col + i);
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
                for (int32_t i = 0; i < m; ++i) d[i] = view_pixel(row_view, col + i);
            }
        }
    }
    void put_cockpit(int32_t so, const uint8_t* cockpit, int32_t n) const {
        std::memcpy(window + so, cockpit, static_cast<size_t>(fit(so, n)));
    }
    void merge_hud(int32_t so, const uint8_t* cockpit, const uint8_t* row_view, int32_t col, int32_t n) const {
        const int32_t m = fit(so, n);
        uint8_t* d = window + so;
        for (int32_t i = 0; i < m; ++i) {
            const uint8_t c = cockpit[i];
            d[i] = c != 0 ? c : view_pixel(row_view, col + i);
        }
    }

    void write(const std::vector<piece>& pieces, const uint8_t* view, const uint8_t* cockpit) {
        for (const piece& p : pieces) {
            switch (p.kind) {
                case piece::view: put_view(p.so, view + p.row, p.col, p.n); break;
                case piece::plain:
                    if (redraw_flags[p.flag]) put_cockpit(p.so, cockpit + p.cockpit, p.n);
                    break;
                case piece::hud:
                    if (redraw_flags[redraw_hud]) merge_hud(p.so, cockpit + p.cockpit, view + p.row, p.col, p.n);
                    else put_view(p.so, view + p.row, p.col, p.n);
                    break;
                case piece::bank:
                    // The window is the bank's own memory: asked for again after each switch.
                    set_video_bank(p.n);
                    window = video_window();
                    break;
            }
        }
    }
};

// The pieces of the streams last composed, each with what it was made from:
// the stream's words as they were read, its family and pass, and where the
// half's view lies in the raster.
struct walked_half {
    const uint16_t* stream = nullptr;
    std::vector<uint16_t> words;
    int32_t size = 0, pass = 0, raster_bytes = 0;
    std::ptrdiff_t view_at = 0;
    std::vector<piece> pieces;
};
walked_half g_walked[4];
int g_next_walked = 0;

template <bool hw, bool hh>
int32_t walk_family(const uint16_t* stream, int32_t pass, std::vector<piece>& out) {
    walk<hw, hh> w{out};
    return w.run(stream, pass);
}

const std::vector<piece>& pieces_of(int32_t size, const uint16_t* stream, int32_t pass, std::ptrdiff_t view_at,
                                    int32_t raster_bytes) {
    for (const walked_half& h : g_walked)
        if (h.stream == stream && h.size == size && h.pass == pass && h.view_at == view_at &&
            h.raster_bytes == raster_bytes &&
            std::memcmp(stream, h.words.data(), h.words.size() * sizeof(uint16_t)) == 0)
            return h.pieces;
    walked_half& h = g_walked[g_next_walked];
    g_next_walked = (g_next_walked + 1) % static_cast<int>(std::size(g_walked));
    h.pieces.clear();
    int32_t words = 0;
    switch (size) {
        case 0: words = walk_family<false, false>(stream, pass, h.pieces); break;
        case 1: words = walk_family<true, false>(stream, pass, h.pieces); break;
        case 2: words = walk_family<false, true>(stream, pass, h.pieces); break;
        default: words = walk_family<true, true>(stream, pass, h.pieces); break;
    }
    h.stream = stream;
    h.words.assign(stream, stream + words);
    h.size = size;
    h.pass = pass;
    h.view_at = view_at;
    h.raster_bytes = raster_bytes;
    return h.pieces;
}

template <bool hw, bool hh>
void write_family(const std::vector<piece>& pieces, const uint8_t* view, const uint8_t* cockpit, const uint8_t* lo,
                  const uint8_t* hi) {
    writer<hw, hh> w{video_window(), lo, hi};
    w.write(pieces, view, cockpit);
}
}  // namespace

void compose_half(int32_t size, const uint16_t* stream, const uint8_t* view, const uint8_t* cockpit, int32_t pass,
                  const uint8_t* raster, int32_t raster_bytes) {
    if (stream == nullptr || cockpit == nullptr) return;
    size &= 3;
    const std::vector<piece>& pieces = pieces_of(size, stream, pass, view - raster, raster_bytes);
    const uint8_t* hi = raster + raster_bytes;
    switch (size) {
        case 0: write_family<false, false>(pieces, view, cockpit, raster, hi); break;
        case 1: write_family<true, false>(pieces, view, cockpit, raster, hi); break;
        case 2: write_family<false, true>(pieces, view, cockpit, raster, hi); break;
        default: write_family<true, true>(pieces, view, cockpit, raster, hi); break;
    }
}

void compose_screen() {
    const uint8_t* raster = main_view_raster;
    const int32_t cv = cockpit_view;
    if (raster != nullptr && back_buffer != nullptr && cv >= 0 && cv < cockpit_view_count) {
        const int32_t hf = render_size_horizontal(), vf = render_size_vertical();
        // The full-screen MFD's picture lands 80 screen pixels right of its
        // raster column.
        const int32_t shift = view_byte == view_mfd ? (hf == 1 ? 80 : 40) : 0;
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
