// The four sound banks of a flight, with synthesised samples under every name
// the cockpit sounds play: one-shot cues and impacts ("cues.sfx", plain 8-bit
// chunks), looping engine, lock and threat tones ("tones.sfx", plain), spoken-
// like warning voices ("voices.sfx", step-coded chunks) and the exit voice
// ("jorvel.sfx", step-coded).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace {

constexpr double two_pi = 6.283185307179586;

// Each sample is stored as signed 8-bit values; `loops` only changes the first length field
// written into its chunk, which is 0 for a looping sample and the data length otherwise.
struct sample_def {
    std::string name;
    std::vector<int8_t> data;
    bool loops;
};

// Deterministic noise.
struct noise_source {
    // A linear congruential generator, so the same seed always yields the same samples and the
    // banks come out byte-identical on every run.
    uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, 0 to 16777215, are divided by 2^23 to give 0 to just under
        // 2, then shifted to the range -1 to just under 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Scales -1..1 to -127..127, rounding to nearest: 0.5 gives lround(63.5) = 64. Louder input is
// clipped, and -128 is never produced.
int8_t to_s8(double v) { return static_cast<int8_t>(std::clamp(std::lround(v * 127.0), -127L, 127L)); }

std::vector<int8_t> render(const std::vector<double>& wave) {
    std::vector<int8_t> out(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) out[i] = to_s8(wave[i]);
    return out;
}

// Truncates, so 0.08 s at 11000 Hz gives 880 frames.
size_t frames(double seconds, int rate) { return static_cast<size_t>(seconds * rate); }

// A tone, sine or square, with short fades so that it does not click.
std::vector<double> tone(double hz, double seconds, int rate, bool square, double level = 0.8) {
    size_t n = frames(seconds, rate);
    std::vector<double> w(n);
    // The fade is the shorter of 5 ms and an eighth of the tone. For 0.25 s at 8000 Hz that is
    // min(250, 40) = 40 frames. Tones under 8 frames get no fade, and the `fade > 0` tests avoid
    // dividing by zero.
    size_t fade = std::min<size_t>(n / 8, static_cast<size_t>(rate / 200));
    for (size_t i = 0; i < n; ++i) {
        double s = std::sin(two_pi * hz * static_cast<double>(i) / rate);
        // The square wave uses ±0.7 rather than the sine's peak, which keeps it from sounding much
        // louder.
        if (square) s = s >= 0 ? 0.7 : -0.7;
        double env = 1.0;
        if (fade > 0 && i < fade) env = static_cast<double>(i) / static_cast<double>(fade);
        // Because i < n, n - i runs from fade down to 1, so the last frame is 1/fade of full level
        // rather than zero. As fade is at most n/8, the two ramps never overlap.
        if (fade > 0 && n - i <= fade) env = static_cast<double>(n - i) / static_cast<double>(fade);
        w[i] = s * env * level;
    }
    return w;
}

std::vector<double> silence(double seconds, int rate) { return std::vector<double>(frames(seconds, rate), 0.0); }

void append(std::vector<double>& a, const std::vector<double>& b) { a.insert(a.end(), b.begin(), b.end()); }

// Beeps: `count` tones of `on` seconds with `off` seconds between.
std::vector<double> beeps(double hz, int count, double on, double off, int rate, bool square = true) {
    std::vector<double> w;
    for (int i = 0; i < count; ++i) {
        append(w, tone(hz, on, rate, square));
        // With `off` at 0 no gap is added, so one beep is just a tone.
        if (off > 0) append(w, silence(off, rate));
    }
    return w;
}

// A tone that glides from one pitch to another.
std::vector<double> sweep(double from, double to, double seconds, int rate, double level = 0.8) {
    size_t n = frames(seconds, rate);
    std::vector<double> w(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / static_cast<double>(n);
        // The phase adds up the instantaneous frequency, so the pitch glides from `from` towards
        // `to` without any jump in the waveform.
        phase += two_pi * (from + (to - from) * t) / rate;
        // Full level until t = 0.95, then a ramp down towards zero over the last 5 percent: (1 -
        // 0.95) * 20 = 1.
        w[i] = std::sin(phase) * level * std::min(1.0, (1.0 - t) * 20.0);
    }
    return w;
}

// Low-passed noise with a decay: blasts, thuds and launches.
std::vector<double> blast(double seconds, int rate, double smooth, double decay, uint32_t seed, double rumble_hz) {
    size_t n = frames(seconds, rate);
    std::vector<double> w(n);
    noise_source noise{seed};
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        // A one-pole low-pass filter. A `smooth` near 1 leaves the noise bright, while values such
        // as 0.03 (b61) leave only a slow rumble.
        lp += (noise.next() - lp) * smooth;
        double rumble = std::sin(two_pi * rumble_hz * t) * 0.3;
        // With decay 0 (the jamming loops) the level stays constant, and a `rumble_hz` of 0 adds
        // nothing.
        w[i] = (lp * 2.5 + rumble) * std::exp(-t * decay);
    }
    return w;
}

// Engine hum: harmonics over filtered noise, made to loop without a step.
std::vector<double> engine(int rate, double base_hz, double noise_level, uint32_t seed) {
    // A whole number of base periods keeps the loop seamless.
    int periods = static_cast<int>(base_hz * 0.5);
    // Rounds down to about half a second of whole periods, and the 2x and 3x harmonics also
    // complete whole cycles. For example, 110 Hz gives 55 periods and lround(55 * 11000 / 110) =
    // 5500 frames, as do 70 Hz and 220 Hz.
    size_t n = static_cast<size_t>(std::lround(periods * rate / base_hz));
    std::vector<double> w(n);
    noise_source noise{seed};
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        lp += (noise.next() - lp) * 0.2;
        w[i] = 0.35 * std::sin(two_pi * base_hz * t) + 0.2 * std::sin(two_pi * 2 * base_hz * t) +
               0.1 * std::sin(two_pi * 3 * base_hz * t) + noise_level * lp;
    }
    // Fade the noise across the seam.
    size_t seam = std::min<size_t>(n / 4, 400);
    for (size_t i = 0; i < seam; ++i) {
        double a = static_cast<double>(i) / static_cast<double>(seam);
        // At i = 0 the frame equals w[n - seam], so after the tail is cut, playback wrapping from
        // the new last frame into frame 0 continues the waveform without a step.
        w[i] = w[i] * a + w[n - seam + i] * (1.0 - a);
    }
    // Drops the tail that was blended into the start. With 5500 frames, the seam is 400 and 5100
    // frames remain.
    w.resize(n - seam);
    return w;
}

// Spoken-like words: a glottal buzz shaped by two formants per syllable.
struct syllable {
    // f1 and f2 are the two formant frequencies in Hz; `seconds` is the syllable length before its
    // trailing gap.
    double f1, f2, seconds;
};
std::vector<double> voice(const std::vector<syllable>& syllables, int rate, double pitch_hz) {
    std::vector<double> w;
    // These phases carry across syllables, so each formant oscillator runs on without restarting.
    double glottal = 0, p1 = 0, p2 = 0;
    for (const syllable& s : syllables) {
        size_t n = frames(s.seconds, rate);
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / static_cast<double>(n);
            // `glottal` is the position within one pitch period, from 0 to 1. The pitch falls by
            // 15 percent across each syllable.
            glottal += pitch_hz * (1.0 - 0.15 * t) / rate;
            if (glottal >= 1.0) glottal -= 1.0;
            double pulse = std::exp(-glottal * 6.0);  // sharp at the start of each period
            p1 += two_pi * s.f1 / rate;
            p2 += two_pi * s.f2 / rate;
            // A half-sine envelope starts and ends each syllable at zero.
            double env = std::sin(3.14159265 * t);
            w.push_back(std::clamp(pulse * (0.6 * std::sin(p1) + 0.35 * std::sin(p2)) * env * 2.4, -1.0, 1.0));
        }
        // A 40 ms silence follows every syllable, the last one included.
        append(w, silence(0.04, rate));
    }
    return w;
}

sample_def make(const std::string& name, const std::vector<double>& wave, bool loops = false) {
    return {name, render(wave), loops};
}

// SMPL and SPL2 chunks share one layout. The first length field is 0 when the sample loops, and
// the second always holds the sample count.
void smpl_chunk(mkdata::bytes& b, const sample_def& s) {
    uint32_t length = static_cast<uint32_t>(s.data.size());
    b.raw("SMPL", 4);
    b.u32(48 + length);
    b.str(s.name, 32);
    b.u32(s.loops ? 0 : length);
    b.u32(length);
    b.raw(s.data.data(), s.data.size());
}

// Step coding: each sample moves the running value by one of 16 steps; the
// step nearest to the wanted value is chosen.
void spl2_chunk(mkdata::bytes& b, const sample_def& s) {
    // Index 8 is the zero step. The steps are asymmetric: -128 down, but at most +64 up.
    static constexpr int steps[16] = {-128, -64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64};
    uint32_t length = static_cast<uint32_t>(s.data.size());
    // Two 4-bit codes are packed per byte. With an odd length, the high nibble of the last byte
    // stays 0.
    std::vector<uint8_t> codes((length + 1) / 2, 0);
    int8_t value = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // The search starts at the zero step. The strict `<` below keeps the lowest index when two
        // steps tie.
        int best = 8, best_error = 1 << 20;
        for (int c = 0; c < 16; ++c) {
            // The candidate wraps in 8 bits exactly as the running value does, so an overflowing
            // step is scored where it lands. For example, 100 + 64 becomes -92, so it is not
            // chosen for a high target.
            int8_t v = static_cast<int8_t>(static_cast<uint8_t>(value + steps[c]));
            int e = std::abs(v - s.data[i]);
            if (e < best_error) best_error = e, best = c;
        }
        // The running value follows the chosen code, so later steps correct earlier error.
        value = static_cast<int8_t>(static_cast<uint8_t>(value + steps[best]));
        // Even samples go in the low nibble and odd samples in the high nibble.
        codes[i / 2] |= static_cast<uint8_t>((i & 1) ? best << 4 : best);
    }
    b.raw("SPL2", 4);
    // The size counts packed code bytes, while the length fields below keep the sample count.
    b.u32(48 + static_cast<uint32_t>(codes.size()));
    b.str(s.name, 32);
    b.u32(s.loops ? 0 : length);
    b.u32(length);
    b.raw(codes.data(), codes.size());
}

// Chunks are appended in vector order with nothing before them. `step_coded` selects SPL2 for
// every sample in the bank.
void write_bank(const mkdata::context& ctx, const std::string& file, const std::vector<sample_def>& samples,
                bool step_coded) {
    mkdata::bytes b;
    for (const sample_def& s : samples) {
        if (step_coded) spl2_chunk(b, s);
        else smpl_chunk(b, s);
    }
    mkdata::write_file(ctx, "sfx/" + file, b.data);
}

}  // namespace

MKDATA_GENERATOR(gen_sound) {
    // The rate only sets frame counts and pitch in the generators. No chunk records it, and some
    // samples use other rates (9500, 5000, 16000, 11025).
    constexpr int r11 = 11000, r8 = 8000;
    // One-shot cues and impacts.
    std::vector<sample_def> cues = {
        make("4_2_02", beeps(1200, 2, 0.08, 0.05, r11)),
        make("4_2_04", sweep(300, 900, 0.35, r8)),
        make("4_2_05", blast(0.4, r8, 0.5, 9.0, 5, 90)),
        make("4_2_06", beeps(700, 3, 0.06, 0.04, r8)),
        make("4_2_07", blast(0.6, r11, 0.35, 6.0, 7, 60)),
        make("minor", blast(0.35, r11, 0.25, 10.0, 8, 140)),
        make("4_2_09", sweep(900, 400, 0.3, r11)),
        make("4_2_10", beeps(1500, 1, 0.15, 0.0, r11)),
        make("4_2_11", blast(0.5, r8, 0.6, 7.0, 11, 40)),
        make("4_2_12", blast(0.8, r11, 0.7, 3.5, 12, 30)),
        make("4_2_12e", blast(0.9, r11, 0.5, 3.0, 13, 25)),
        make("4_2_12d", blast(0.9, r11, 0.3, 3.0, 14, 20)),
        make("4_2_13_1", blast(0.5, r8, 0.2, 6.0, 15, 70)),
        make("4_2_13", blast(0.5, r11, 0.2, 6.0, 16, 70)),
        make("4_2_14", tone(440, 0.25, r8, true)),
        make("4_2_15", sweep(1200, 1800, 0.25, r11)),
        make("4_2_16", beeps(1000, 2, 0.1, 0.1, r11, false)),
        make("beep", tone(1000, 0.12, r11, true)),
        make("4_2_17a", blast(1.0, r11, 0.15, 4.0, 17, 35)),
        make("4_2_17b", blast(1.1, r11, 0.08, 3.5, 18, 28)),
        make("cluster",
             [&] {
                 std::vector<double> w;
                 // Five short bursts play back to back, with seeds 20 to 24 so that each one
                 // differs.
                 for (int i = 0; i < 5; ++i) append(w, blast(0.18, r11, 0.3, 14.0, 20 + i, 50));
                 return w;
             }()),
        make("fae", blast(1.3, r11, 0.05, 2.5, 26, 22)),
        make("b61", blast(1.4, r11, 0.03, 2.0, 27, 18)),
        make("sa9", sweep(200, 1400, 0.6, r11, 0.6)),
    };
    // Steady and threat tones loop; restarts and levels come from the cockpit logic.
    std::vector<sample_def> tones = {
        make("4_3_02b", engine(r11, 110, 0.5, 31), true),       make("4_3_03", engine(r11, 70, 0.9, 32), true),
        make("aim9lock", tone(1600, 0.5, r11, false), true),    make("aim9on", tone(800, 0.5, r11, false, 0.6), true),
        make("m60lped", beeps(1100, 1, 0.1, 0.1, r11), true),   make("4_3_1a", beeps(550, 1, 0.12, 0.08, r11), true),
        make("4_2_03", engine(r11, 220, 0.8, 33), true),        make("tws", beeps(1300, 2, 0.06, 0.06, r11), true),
        make("eceptt", beeps(1800, 1, 0.05, 0.05, r11), true),  make("weoldsig", beeps(900, 1, 0.2, 0.2, r11), true),
        make("jamold", blast(0.4, r11, 0.3, 0.0, 41, 0), true), make("enedop", beeps(1000, 3, 0.04, 0.04, r11), true),
        make("doppler", sweep(800, 1600, 0.3, r11), true),      make("wenewsig", beeps(1200, 1, 0.2, 0.2, r11), true),
        make("jamnew", blast(0.4, r11, 0.2, 0.0, 42, 0), true), make("lssearch", beeps(500, 1, 0.25, 0.25, r11), true),
        make("mrsearch", beeps(700, 1, 0.2, 0.3, 9500), true),  make("srsearch", beeps(950, 1, 0.15, 0.2, r11), true),
        make("aaa", beeps(400, 2, 0.05, 0.05, 5000), true),     make("zsu23", beeps(600, 2, 0.04, 0.04, r8), true),
        make("sa8track", beeps(1400, 2, 0.05, 0.03, r8), true), make("sa9track", beeps(1700, 2, 0.05, 0.03, r8), true),
        make("mact", beeps(2000, 4, 0.03, 0.03, r11), true),
    };
    // Spoken-like warnings (formants of a few vowels).
    const syllable ah{730, 1090, 0.18}, ee{270, 2290, 0.16}, oo{300, 870, 0.18}, eh{530, 1840, 0.16},
        oh{570, 840, 0.18}, uh{640, 1190, 0.15};
    // Voices go into a step-coded bank, like the exit voice below.
    std::vector<sample_def> voices = {
        make("caution", voice({ah, uh}, r11, 130)),        make("pullup", voice({oo, uh, oo, ah}, r11, 140)),
        make("speedlow", voice({ee, ee, oh}, 16000, 130)), make("bingo", voice({ee, oh}, r11, 125)),
        make("gearup", voice({ee, ah, uh}, r11, 130)),     make("beacon", voice({ee, uh, eh}, r11, 120)),
    };
    std::vector<sample_def> jorvel = {
        make("jorvel", voice({oh, eh, ah, uh, ee, oh, ah, oo, eh, ah}, 11025, 105)),
    };
    // Each bank is written to its own file, so the order of these calls does not matter.
    write_bank(ctx, "cues.sfx", cues, false);
    write_bank(ctx, "tones.sfx", tones, false);
    write_bank(ctx, "voices.sfx", voices, true);
    write_bank(ctx, "jorvel.sfx", jorvel, true);
}
