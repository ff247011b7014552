// Textures of the demo models: 8-bit BMPs in textures/, each with a palette of
// its own (the 3D kit matches the colours when it loads them). A picture taller
// than wide holds square frames stacked top to bottom: the terrain textures keep
// four frames for four altitude bands (less detail higher up), the tail texture
// six tail numbers, the explosion piece six stages from fire to smoke.
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/picture_writer.h"

namespace {

using mkdata::canvas;
using mkdata::palette;
using mkdata::rgb;

// Deterministic value noise, smooth over a grid of `cell` texels.
struct noise {
    uint32_t seed;
    float at(int x, int y) const {
        uint32_t h = seed ^ (static_cast<uint32_t>(x) * 374761393u) ^ (static_cast<uint32_t>(y) * 668265263u);
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    }
    // Wraps every `period` cells so that the texture tiles.
    float smooth(float x, float y, int cell, int period) const {
        float fx = x / static_cast<float>(cell), fy = y / static_cast<float>(cell);
        int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        auto w = [&](int i, int j) { return at(((i % period) + period) % period, ((j % period) + period) % period); };
        float a = w(x0, y0), b = w(x0 + 1, y0), c = w(x0, y0 + 1), d = w(x0 + 1, y0 + 1);
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
    }
};

// A palette of up to four ramps of 64 shades each.
palette ramps(std::initializer_list<std::pair<rgb, rgb>> list) {
    palette p{};
    int first = 0;
    for (const auto& [from, to] : list) {
        mkdata::ramp(p, first, 64, from, to);
        first += 64;
    }
    return p;
}

uint8_t shade(int ramp, float v) {
    int s = static_cast<int>(v * 63.0f + 0.5f);
    s = s < 0 ? 0 : (s > 63 ? 63 : s);
    return static_cast<uint8_t>(ramp * 64 + s);
}

constexpr int tile = 64;

// A four-frame ground texture: `texel(x, y, detail)` gives a palette index; the
// detail falls from 1 (frame 0, low altitude) to 0.25 (frame 3).
template <typename F>
void ground_texture(const mkdata::context& ctx, const std::string& name, const palette& pal, F&& texel) {
    canvas c(tile, tile * 4);
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x) c.put(x, f * tile + y, texel(x, y, 1.0f - 0.25f * static_cast<float>(f)));
    mkdata::write_file(ctx, "textures/" + name + ".bmp", mkdata::bmp_file(c, pal, false));
}

// Sand, scrub and rock mixed by noise; `bushes` scatters dark scrub.
void desert(const mkdata::context& ctx, const std::string& name, uint32_t seed, rgb sand_dark, rgb sand_light,
            float bushes, float rocks) {
    noise n{seed};
    palette pal = ramps({{sand_dark, sand_light}, {{40, 50, 25}, {110, 120, 70}}, {{70, 60, 50}, {150, 140, 125}}});
    ground_texture(ctx, name, pal, [&](int x, int y, float detail) {
        float base = 0.55f * n.smooth(static_cast<float>(x), static_cast<float>(y), 16, 4) +
                     0.3f * detail * n.smooth(static_cast<float>(x), static_cast<float>(y), 4, 16) + 0.15f;
        float speck = n.at(x * 3 + 1, y * 5 + 2);
        if (speck < bushes * detail) return shade(1, 0.3f + 0.5f * speck / bushes);
        if (n.smooth(static_cast<float>(x), static_cast<float>(y), 8, 8) > 1.0f - rocks) return shade(2, base);
        return shade(0, base);
    });
}

MKDATA_GENERATOR(gen_textures) {
    desert(ctx, "scrub", 11, {150, 125, 80}, {215, 190, 140}, 0.12f, 0.1f);
    desert(ctx, "kuw001", 12, {175, 145, 95}, {235, 210, 160}, 0.02f, 0.0f);
    desert(ctx, "kuw002", 13, {140, 115, 80}, {205, 180, 135}, 0.03f, 0.35f);
    desert(ctx, "screst4", 14, {140, 120, 80}, {200, 175, 130}, 0.2f, 0.15f);

    // Fields among the scrub: squares of green and ochre.
    {
        noise n{21};
        palette pal =
            ramps({{{150, 125, 80}, {215, 190, 140}}, {{40, 80, 25}, {110, 160, 60}}, {{120, 95, 40}, {200, 170, 80}}});
        ground_texture(ctx, "scruest3", pal, [&](int x, int y, float detail) {
            int fx = x / 16, fy = y / 16;
            float v = 0.3f + 0.4f * n.smooth(static_cast<float>(x), static_cast<float>(y), 8, 8) * detail + 0.2f;
            float pick = n.at(fx + 40, fy + 40);
            bool edge = detail > 0.5f && (x % 16 == 0 || y % 16 == 0);
            if (edge) return shade(0, 0.35f);
            return shade(pick < 0.35f ? 1 : pick < 0.6f ? 2 : 0, v);
        });
    }
    // Coast: sea on the left, a sandy shore across the middle. The texture
    // spans the cell once from the sea to the land, a texel some 2400 ft of
    // it, so the shore stays near the middle column, where the ground reaches
    // the sea, with a thin line of surf: a wider wave would put pale surf
    // miles out at sea.
    {
        noise n{31};
        palette pal = ramps(
            {{{160, 140, 95}, {230, 210, 165}}, {{15, 45, 90}, {60, 120, 170}}, {{90, 160, 170}, {170, 215, 210}}});
        ground_texture(ctx, "coast", pal, [&](int x, int y, float detail) {
            float shore = 31.5f + 1.5f * std::sin(static_cast<float>(y) * 6.2831853f / 64.0f) +
                          1.0f * n.smooth(0, static_cast<float>(y), 8, 8);
            float fx = static_cast<float>(x);
            float tex = n.smooth(fx, static_cast<float>(y), 4, 16) * detail;
            if (fx < shore - 1) return shade(1, 0.35f + 0.3f * tex);
            if (fx < shore) return shade(2, 0.4f + 0.4f * tex);
            return shade(0, 0.45f + 0.4f * tex);
        });
    }
    // River valley: a winding river between green banks.
    {
        noise n{41};
        palette pal =
            ramps({{{150, 125, 80}, {215, 190, 140}}, {{40, 80, 25}, {110, 160, 60}}, {{20, 50, 95}, {70, 120, 170}}});
        ground_texture(ctx, "river5", pal, [&](int x, int y, float detail) {
            float centre = 32.0f + 10.0f * std::sin(static_cast<float>(y) * 6.2831853f / 64.0f);
            float d = std::fabs(static_cast<float>(x) - centre);
            float tex = n.smooth(static_cast<float>(x), static_cast<float>(y), 4, 16) * detail;
            if (d < 4) return shade(2, 0.4f + 0.3f * tex);
            if (d < 11) return shade(1, 0.35f + 0.4f * tex);
            return shade(0, 0.4f + 0.4f * tex);
        });
    }
    // Roads: a grey crossing over scrub.
    {
        noise n{51};
        palette pal = ramps({{{150, 125, 80}, {215, 190, 140}}, {{50, 50, 52}, {140, 140, 140}}});
        ground_texture(ctx, "road03", pal, [&](int x, int y, float detail) {
            float tex = n.smooth(static_cast<float>(x), static_cast<float>(y), 4, 16) * detail;
            bool road = (x >= 30 && x < 34) || (y >= 46 && y < 50);
            if (road)
                return shade(1, 0.35f + (detail > 0.5f && (x == 32 || y == 48) && ((x + y) / 3) % 2 ? 0.6f : 0.1f));
            return shade(0, 0.4f + 0.45f * tex);
        });
    }
    // Night lights: dark ground with warm points along roads and in towns; the
    // mask is dark (clear) everywhere but at the lights.
    {
        noise n{61};
        palette pal = ramps({{{0, 0, 0}, {60, 50, 30}}, {{200, 150, 60}, {255, 240, 180}}});
        canvas mask(tile, tile, 0);
        palette mask_pal = ramps({{{0, 0, 0}, {255, 255, 255}}});
        auto lit = [&](int x, int y) {
            bool road = ((x == 32) || (y == 48)) && (x + y) % 3 == 0;
            float town = n.smooth(static_cast<float>(x), static_cast<float>(y), 16, 4);
            return road || (town > 0.7f && n.at(x, y) < 0.35f);
        };
        for (int y = 0; y < tile; ++y)
            for (int x = 0; x < tile; ++x)
                if (lit(x, y)) mask.put(x, y, 63);
        mkdata::write_file(ctx, "textures/lightmsk.bmp", mkdata::bmp_file(mask, mask_pal, false));
        ground_texture(ctx, "lights", pal, [&](int x, int y, float detail) {
            return lit(x, y) ? shade(1, 0.5f + 0.5f * detail * n.at(x + 7, y + 3)) : shade(0, 0.1f);
        });
    }
    // Tail numbers of the player's jet: six frames, grey fin with a white number.
    {
        palette pal = ramps({{{70, 76, 84}, {150, 156, 164}}, {{200, 200, 200}, {255, 255, 255}}});
        constexpr int w = 32;
        canvas c(w, w * 6);
        for (int f = 0; f < 6; ++f) {
            c.fill(0, f * w, w, w, shade(0, 0.55f));
            c.fill(0, f * w + 4, w, 2, shade(0, 0.3f));
            c.text(std::to_string(401 + f), 3, f * w + 14, 1, shade(1, 1.0f));
        }
        mkdata::write_file(ctx, "textures/f16ttail.bmp", mkdata::bmp_file(c, pal, false));
    }
    // Explosion piece: six frames, white-hot, yellow, orange, red, black smoke, grey smoke.
    {
        const rgb stage[6] = {{255, 250, 210}, {255, 210, 60}, {250, 130, 30},
                              {180, 50, 20},   {40, 38, 36},   {120, 118, 115}};
        palette pal{};
        for (int i = 0; i < 6; ++i)
            mkdata::ramp(pal, i * 32, 32, {stage[i].r / 2, stage[i].g / 2, stage[i].b / 2}, stage[i]);
        noise n{71};
        constexpr int w = 8;
        canvas c(w, w * 6);
        for (int f = 0; f < 6; ++f)
            for (int y = 0; y < w; ++y)
                for (int x = 0; x < w; ++x)
                    c.put(x, f * w + y,
                          static_cast<uint8_t>(
                              f * 32 + (x == 0 && y == 0 ? 31 : 16 + static_cast<int>(15 * n.at(x, y + f * w)))));
        mkdata::write_file(ctx, "textures/expiece.bmp", mkdata::bmp_file(c, pal, false));
    }
    // Afterburner glow and the two animated nuclear-fire textures: four frames of shifting flame.
    for (const auto& [name, seed] :
         {std::pair<const char*, uint32_t>{"afterbn", 81}, {"anuc001", 91}, {"anuc002", 101}}) {
        noise n{seed};
        palette pal = ramps({{{120, 20, 0}, {255, 240, 150}}});
        canvas c(tile / 2, tile * 2);
        for (int f = 0; f < 4; ++f)
            for (int y = 0; y < tile / 2; ++y)
                for (int x = 0; x < tile / 2; ++x)
                    c.put(x, f * (tile / 2) + y,
                          shade(0, n.smooth(static_cast<float>(x), static_cast<float>(y + f * 5), 6, 64)));
        mkdata::write_file(ctx, std::string("textures/") + name + ".bmp", mkdata::bmp_file(c, pal, false));
    }
}

}  // namespace
