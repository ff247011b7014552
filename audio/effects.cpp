/*
 * Turns the sound-cue block into numbered effects and shares four sound-kit channels among them.
 * On each flight-loop pass, cockpit_sounds reads the cue bytes, the volume settings and the
 * stations. It defines one-shots, which restart each time their cue is set, and steady tones,
 * which are kept while their field holds and stopped when it clears, and then it runs audio_frame.
 * audio_frame advances each defined effect's time and restart clock by the ticks counted since its
 * last call, stops effects whose duration has passed, and gives free or taken-over channels to
 * effects that are waiting. An effect's channel field and that channel's entry in channel_table
 * point at each other, so they must always be cleared together.
 */
#include "audio/effects.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "audio/cues.h"
#include "audio/sfx.h"
#include "audio/sound.h"
#include "platform/sndkit/sndkit.h"
#include "shell/gamestate.h"

sound_cue_block_rec sound_cue_block{};
int32_t cue_selected_station = 0;
int32_t cue_jettison_station = 0;

// Indexed by effect number. Effect 0 is never scheduled: audio_frame starts at 1, and effect_on
// treats a channel entry of 0 as free.
effect_rec effect_table[effect_count];
int16_t channel_table[audio_channel_count];
uint8_t sound_was_on = 0;

namespace {

// Clamps into the int16_t range instead of truncating: 40000 becomes 32767 and -40000 becomes
// -32768.
int16_t fit16(int32_t v) {
    return static_cast<int16_t>(
        std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool valid_effect(int32_t n) { return n >= 0 && n < effect_count; }

// The effect on channel k (1..4), or null when the channel is free.
effect_rec* effect_on(int32_t k) {
    // An entry of 0 or less, or one past the table, reads as a free channel.
    int16_t n = channel_table[k - 1];
    return n > 0 && n < effect_count ? &effect_table[n] : nullptr;
}

// Milliseconds add up in 16-bit fields; a long wait between passes stops at the
// largest value instead of wrapping to a negative time.
int16_t add_ms(int16_t field, int32_t ms) { return fit16(static_cast<int32_t>(field) + ms); }

// Rate in Hz of the steady cockpit tones in the tones table of cockpit_sounds.
constexpr int32_t rate_voice = 11000;

struct one_shot_def {
    const char* sample;
    int32_t rate;
    int32_t effect;
    int32_t priority;
};

// Defines a one-shot: stopped and defined again with the duration the kit
// reports. A sample the banks do not hold leaves the effect alone.
void one_shot(const char* name, int32_t rate, int32_t n, int32_t priority, int32_t volume) {
    int32_t sample = sfx_sample_number(name);
    if (sample <= 0) return;
    // Stopping first lets effect_start accept the new definition, so a cue that is set again
    // restarts the sample from its beginning. The reported duration makes audio_frame stop it once
    // it has played through.
    effect_stop(n);
    int32_t period = audio_period(rate);
    effect_start(n, priority, sample, period, volume, 0, snd_sample_duration(0, sample, period));
}

void one_shot(const one_shot_def& d, int32_t volume) { one_shot(d.sample, d.rate, d.effect, d.priority, volume); }

// A tone that plays until its field clears.
void steady(const char* name, int32_t period, int32_t n, int32_t priority, int32_t volume, int32_t retrig_time) {
    int32_t sample = sfx_sample_number(name);
    if (sample <= 0) return;
    // A duration of 0 means audio_frame never ends it. effect_start ignores a call for an effect
    // that is already defined, so calling this on every pass keeps one uninterrupted tone instead
    // of restarting it.
    effect_start(n, priority, sample, period, volume, retrig_time, 0);
}

// One-frame cue bytes (1..17) and their sounds; the station-dependent ones
// (12 and 14) are chosen in cockpit_sounds.
struct cue_sound {
    int byte_number;
    one_shot_def sound;
};
// byte_number indexes one_frame at byte_number - 1. A nonzero byte defines its one-shot on that
// pass.
constexpr cue_sound cue_sounds[] = {
    {2, {"4_2_02", 11000, 4, 41}},   {4, {"4_2_04", 8000, 6, 44}},    {5, {"4_2_05", 8000, 7, 1}},
    {6, {"4_2_06", 8000, 8, 45}},    {7, {"4_2_07", 11000, 9, 0}},    {8, {"minor", 11000, 10, 46}},
    {9, {"4_2_09", 11000, 11, 20}},  {10, {"4_2_10", 11000, 12, 19}}, {11, {"4_2_11", 8000, 13, 21}},
    {13, {"4_2_12", 11000, 14, 23}},
};
constexpr int missile_cue_byte = 12;
constexpr int jettison_cue_byte = 14;
constexpr cue_sound late_cue_sounds[] = {
    {15, {"4_2_14", 8000, 17, 2}},
    {16, {"4_2_15", 11000, 18, 3}},
    {17, {"4_2_16", 11000, 19, 40}},
};
// Played on any pass where cue_byte is nonzero.
constexpr one_shot_def refusal_tone{"beep", 11000, 51, 50};

// Stations 0 and 8 are the wing tips.
bool wing_tip(int32_t station) { return station == 0 || station == 8; }

struct impact_sound {
    int32_t value;
    one_shot_def sound;
};
// Matched against the whole 32-bit cue_value; a value that is not listed plays nothing. Several
// entries share a sample at different rates, so one recording sounds at several pitches, each on
// its own effect (20..34).
constexpr impact_sound impact_sounds[] = {
    {200, {"4_2_17a", 22000, 20, 24}}, {201, {"4_2_17a", 16000, 21, 25}}, {202, {"4_2_17a", 13000, 22, 26}},
    {203, {"4_2_17a", 19000, 23, 27}}, {204, {"4_2_17b", 22000, 24, 28}}, {205, {"4_2_17b", 16000, 25, 29}},
    {206, {"4_2_17b", 15000, 26, 30}}, {207, {"4_2_17b", 12000, 27, 31}}, {208, {"4_2_17b", 10000, 28, 32}},
    {209, {"cluster", 11000, 29, 33}}, {210, {"fae", 11000, 30, 34}},     {211, {"b61", 11000, 31, 35}},
    {300, {"4_2_17a", 11000, 32, 36}}, {301, {"4_2_17b", 16000, 33, 37}}, {302, {"sa9", 11000, 34, 38}},
};

// Warning voices by warning number 1..6.
constexpr int warning_voice_count = 6;
constexpr one_shot_def warning_voices[warning_voice_count] = {
    {"caution", 11000, 35, 4}, {"pullup", 11000, 36, 5}, {"speedlow", 16000, 37, 6},
    {"bingo", 11000, 38, 7},   {"gearup", 11000, 39, 8}, {"beacon", 11000, 40, 9},
};
// Warning w uses effect 34 + w. The stop loop in cockpit_sounds covers first_voice_effect through
// first_voice_effect + 5, so this must match the first effect number in warning_voices.
constexpr int32_t first_voice_effect = 35;

constexpr int32_t engine_effect = 2;
constexpr int32_t afterburner_effect = 3;
// Added per afterburner stage to the engine speed (clamped to 0..100); stage 2 adds 24.
constexpr int32_t engine_rise_per_stage = 12;

struct steady_tone {
    const char* sample;
    int32_t effect;
    int32_t priority;
};

// Threat tones: an effect per level 1..5, and per threat type 2..11 and level
// the sample, its rate and its restart interval (0: none).
constexpr int threat_level_count = 5;
// Level l uses entry l - 1. Level 5 has the smallest priority value, so it wins a channel over
// levels 1..4.
constexpr int32_t threat_level_effect[threat_level_count] = {46, 47, 48, 49, 45};
constexpr int32_t threat_level_priority[threat_level_count] = {15, 16, 17, 18, 14};
struct threat_tone {
    const char* sample;  // null: no tone
    int32_t rate;
    int32_t retrig_time;
};
constexpr int first_threat_type = 2;
constexpr int threat_type_count = 10;
// Indexed by [type - 2][level - 1]. An entry with a null sample starts nothing. A retrig_time such
// as 300 makes audio_frame retrigger the tone every 300 ms.
constexpr threat_tone threat_tones[threat_type_count][threat_level_count] = {
    {{"tws", 11000, 2500}, {"tws", 11000, 300}, {"eceptt", 11000, 0}, {"weoldsig", 11000, 0}, {"jamold", 11000, 0}},
    {{"enedop", 11000, 2000},
     {"enedop", 11000, 300},
     {"doppler", 11000, 0},
     {"wenewsig", 11000, 0},
     {"jamnew", 11000, 0}},
    {{"lssearch", 11000, 10000}, {"lssearch", 11000, 10000}, {"lssearch", 11000, 10000}, {}, {}},
    {{"mrsearch", 9500, 6000}, {"mrsearch", 9500, 6000}, {"mrsearch", 9500, 6000}, {}, {}},
    {{"srsearch", 11000, 3000}, {"srsearch", 11000, 300}, {"aaa", 5000, 0}, {"aaa", 5000, 0}, {}},
    {{"lssearch", 11000, 6000}, {"lssearch", 11000, 300}, {"zsu23", 8000, 0}, {"mact", 11000, 0}, {}},
    {{"mrsearch", 11000, 4000}, {"mrsearch", 11000, 300}, {"sa8track", 8000, 0}, {"mact", 11000, 0}, {}},
    {{"srsearch", 11000, 4000}, {"srsearch", 11000, 300}, {"sa9track", 8000, 0}, {"mact", 11000, 0}, {}},
    {{"tws", 11000, 6000}, {"tws", 11000, 6000}, {"tws", 11000, 6000}, {}, {}},
    {{"tws", 11000, 2500}, {"tws", 11000, 2500}, {"tws", 11000, 2500}, {}, {}},
};

// Stops every level effect except the one for keep_level. A keep_level of 0, or any value outside
// 1..5, stops all five.
void stop_threat_tones(int keep_level) {
    for (int l = 0; l < threat_level_count; ++l)
        if (l + 1 != keep_level) effect_stop(threat_level_effect[l]);
}

// Stopped at once when the pilot turns the sound off.
constexpr int32_t sound_off_stops[] = {46, 47, 48, 49, 45, 35, 36, 37, 38, 39, 40, 2};

// The afterburner stage (0..5) read on the previous pass of cockpit_sounds.
int32_t g_afterburner_seen = 0;

}  // namespace

// Integer division, so the period rounds down. A rate of 0 or less gives 0 instead of dividing by
// zero.
int32_t audio_period(int32_t rate) { return rate > 0 ? snd_period_clock / rate : 0; }

void effect_start(int32_t n, int32_t priority, int32_t sample, int32_t period, int32_t volume, int32_t retrig_time,
                  int32_t duration) {
    if (!valid_effect(n)) return;
    effect_rec& e = effect_table[n];
    // An effect that is already defined keeps its sample, pitch, volume and timing. A caller that
    // wants a restart calls effect_stop first, as one_shot does.
    if (e.index != 0) return;
    e.index = fit16(sample);
    // Channel 0 leaves the effect waiting: the next audio_frame finds it a channel and only then
    // calls snd_play. A duration of 0 means the effect has no end.
    e.channel = 0;
    e.period = fit16(period);
    e.volume = fit16(std::clamp(volume, 0, snd_volume_max));
    e.retrig_pos = 0;
    e.retrig_time = fit16(retrig_time);
    e.time = 0;
    e.duration = fit16(duration);
    e.priority = fit16(priority);
}

void effect_stop(int32_t n) {
    if (!valid_effect(n)) return;
    effect_rec& e = effect_table[n];
    if (e.index == 0) return;
    e.index = 0;
    // Only an effect that holds a channel is silenced in the kit. An effect that is still waiting
    // just loses its definition, so the scheduler never plays it.
    if (e.channel >= 1 && e.channel <= audio_channel_count) {
        channel_table[e.channel - 1] = 0;
        snd_play(e.channel - 1, 0, 0, 0);
    }
    e.channel = 0;
}

void effect_retrigger(int32_t n) {
    if (!valid_effect(n)) return;
    effect_rec& e = effect_table[n];
    if (e.index == 0 || e.channel == 0) return;
    // Clearing both links makes the next audio_frame assign a channel and call snd_play again,
    // which starts the sample over. The old channel keeps sounding until that happens or until
    // another effect takes it.
    if (e.channel >= 1 && e.channel <= audio_channel_count) channel_table[e.channel - 1] = 0;
    e.channel = 0;
}

void effect_set_pitch(int32_t n, int32_t period, int32_t volume) {
    if (!valid_effect(n)) return;
    effect_rec& e = effect_table[n];
    int16_t p = fit16(period);
    int16_t v = fit16(std::clamp(volume, 0, snd_volume_max));
    // Skips the kit when the effect is undefined or nothing has changed, so a call on every pass
    // at a steady engine speed does no kit work.
    if (e.index == 0 || (e.period == p && e.volume == v)) return;
    snd_lock();
    e.period = p;
    e.volume = v;
    // Every channel whose entry names this effect gets the new period and volume while the kit
    // lock is held.
    for (int32_t k = 1; k <= audio_channel_count; ++k) {
        if (channel_table[k - 1] != n) continue;
        snd_set_period(k - 1, p);
        snd_set_volume(k - 1, v);
    }
    snd_unlock();
}

// The first loop takes the lowest-numbered free channel. The second loop takes the first channel,
// in channel order, whose effect has a larger priority value; that effect loses its channel but
// stays defined, and it is not silenced here because the caller's snd_play replaces it. An equal
// priority never evicts. Example: channels holding priorities 10, 48, 20 and 30, with a request of
// 25, give channel 2.
int32_t audio_pick_channel(int32_t priority) {
    for (int32_t k = 1; k <= audio_channel_count; ++k)
        if (effect_on(k) == nullptr) return k;
    // Reached only when every channel holds an effect, so effect_on returns a non-null pointer
    // here.
    for (int32_t k = 1; k <= audio_channel_count; ++k) {
        effect_rec* e = effect_on(k);
        if (e->priority > priority) {
            e->channel = 0;  // stays defined and waits for a channel
            channel_table[k - 1] = 0;
            return k;
        }
    }
    return 0;
}

void audio_frame() {
    snd_lock();
    // The count is read and the last-seen value is replaced within one kit lock, so the difference
    // and the new last-seen value come from the same reading.
    int32_t now = audio_ticks.load(std::memory_order_relaxed);
    int32_t ticks = now - audio_ticks_seen;
    audio_ticks_seen = now;
    snd_unlock();
    // Each tick counts as 10 ms. Clamping to 0..3276 keeps the product within int16_t (3276 ticks
    // give 32760 ms) and turns a counter that went backwards into 0 ms. Example: 7 ticks give 70
    // ms.
    int32_t elapsed = std::clamp(ticks, 0, std::numeric_limits<int16_t>::max() / 10) * 1000 / 100;

    for (int32_t n = 1; n < effect_count; ++n) {
        effect_rec& e = effect_table[n];
        if (e.index == 0) continue;
        if (e.duration != 0) {
            // Signed: a duration of -1 (the kit could not tell) ends at once.
            if (e.time >= e.duration) {
                effect_stop(n);
                continue;
            }
            // The duration check runs before the add, so an effect lasts until the first pass on
            // which its time has reached its duration. Example: with 50 ms passes and a 120 ms
            // duration, time reads 0, 50, 100 and 150, and the effect stops on the fourth pass.
            e.time = add_ms(e.time, elapsed);
        }
        if (e.retrig_time > 0) {
            // Example: retrig_time 300, retrig_pos 280 and 50 ms elapsed give 330. That triggers a
            // retrigger, and 30 is carried into the next period.
            e.retrig_pos = add_ms(e.retrig_pos, elapsed);
            if (e.retrig_pos >= e.retrig_time) effect_retrigger(n);
            e.retrig_pos = static_cast<int16_t>(e.retrig_pos % e.retrig_time);
        }
        // Covers new effects, retriggered ones and ones evicted by a more important effect. When
        // no channel can be had, the effect waits while its time keeps running.
        if (e.channel == 0) {
            int32_t k = audio_pick_channel(e.priority);
            if (k == 0) continue;
            e.channel = static_cast<int16_t>(k);
            channel_table[k - 1] = static_cast<int16_t>(n);
            snd_play(k - 1, e.index, e.volume, e.period);
        }
    }
}

void cockpit_sounds() {
    // Passes run in a fixed order: volumes, cues, impacts, voices, engine, steady tones, threat
    // tones, and then one audio_frame. This lets everything defined on a pass get a channel on
    // that same pass.
    if (sound_device_code == 0) return;
    const sound_cue_block_rec& b = sound_cue_block;

    // The afterburner counts only in the pass where its stage rose; the block
    // itself is left as the audio-output module wrote it.
    int32_t stage_seen = std::clamp(b.afterburner_stage, 0, 5);
    // Example: a stage that reads 0, 2, 2, 3 gives stage 2, 0 and 3 on the last three passes.
    int32_t stage = stage_seen > g_afterburner_seen ? stage_seen : 0;
    g_afterburner_seen = stage_seen;

    int32_t cue_volume = 0;
    int32_t tone_volume = 0;
    if (b.sound_on) {
        // Each setting and the master are clamped to 0..10, and setting × master × 64 / 100 gives
        // the effect volume. Full settings give 64, the top of the 0..64 range, and a setting of 5
        // with master 10 gives 32.
        int32_t master = std::clamp(game_state.volume_1, 0, 10);
        cue_volume = std::clamp(game_state.volume_3, 0, 10) * master * 64 / 100;
        tone_volume = std::clamp(game_state.volume_2, 0, 10) * master * 64 / 100;
        // On the first pass with sound on, an afterburner rise is dropped, so the engine tone
        // starts instead of the afterburner sample.
        if (!sound_was_on) {
            stage = 0;
            sound_was_on = 1;
        }
    } else if (sound_was_on) {
        // Threat tones, warning voices and the engine stop once, on the pass where the sound goes
        // off.
        for (int32_t n : sound_off_stops) effect_stop(n);
        sound_was_on = 0;
    }
    int32_t engine = std::clamp(b.engine_speed, 0, 100) + engine_rise_per_stage * stage;

    // One-frame cues.
    for (const cue_sound& c : cue_sounds)
        if (b.one_frame[c.byte_number - 1]) one_shot(c.sound, cue_volume);
    if (b.one_frame[missile_cue_byte - 1]) {
        const char* name = wing_tip(cue_selected_station) ? "4_2_12d" : "4_2_12e";
        one_shot(name, 11000, 15, 22, cue_volume);
    }
    if (b.one_frame[jettison_cue_byte - 1]) {
        if (wing_tip(cue_jettison_station)) one_shot("4_2_13", 11000, 16, 39, cue_volume);
        else one_shot("4_2_13_1", 8000, 16, 39, cue_volume);
    }
    for (const cue_sound& c : late_cue_sounds)
        if (b.one_frame[c.byte_number - 1]) one_shot(c.sound, cue_volume);
    if (b.cue_byte) one_shot(refusal_tone, cue_volume);

    // Impacts by the cue value.
    for (const impact_sound& s : impact_sounds)
        if (b.cue_value == s.value) one_shot(s.sound, cue_volume);

    // Warning voices.
    if (game_state.sound_flag_2) {
        // Only warnings 1..6 play. Any other value starts nothing and leaves a voice that is
        // already playing alone.
        int w = b.cue_value_byte;
        if (w >= 1 && w <= warning_voice_count) one_shot(warning_voices[w - 1], cue_volume);
    } else {
        // With warnings off, all six voice effects (35..40) are stopped on every pass.
        for (int32_t n = first_voice_effect; n < first_voice_effect + warning_voice_count; ++n) effect_stop(n);
    }

    // Engine and afterburner.
    if (game_state.sound_flag_1) {
        // A rise in the afterburner stage swaps the engine tone for the afterburner sample. On
        // later passes without a rise, the afterburner stops and the engine tone returns.
        if (stage != 0) {
            steady("4_3_03", audio_period(11000), afterburner_effect, 13, tone_volume, 0);
            effect_stop(engine_effect);
        } else {
            effect_stop(afterburner_effect);
            if (engine != 0) {
                // Engine speed maps linearly onto a rate of 5000..11000 Hz; speed 50 gives 8000
                // Hz. steady defines the tone only once, so effect_set_pitch carries every later
                // speed and volume change, at half the tone volume.
                int32_t period = audio_period(engine * 6000 / 100 + 5000);
                steady("4_3_02b", period, engine_effect, 48, tone_volume, 0);
                effect_set_pitch(engine_effect, period, tone_volume / 2);
            } else {
                effect_stop(engine_effect);
            }
        }
    } else {
        effect_stop(engine_effect);
    }

    // Steady tones.
    const struct {
        uint8_t on;
        steady_tone tone;
    } tones[] = {
        {b.lock_tone_2, {"aim9lock", 41, 12}}, {b.steady_cue, {"m60lped", 42, 11}},
        {b.stall_warning, {"4_3_1a", 43, 10}}, {b.speed_brake_out, {"4_2_03", 44, 42}},
        {b.lock_tone_1, {"aim9on", 50, 49}},
    };
    // Each tone follows its block byte on every pass: nonzero keeps or starts it, and zero stops
    // it.
    for (const auto& t : tones) {
        if (t.on) steady(t.tone.sample, audio_period(rate_voice), t.tone.effect, t.tone.priority, tone_volume, 0);
        else effect_stop(t.tone.effect);
    }

    // Threat tones by type and level.
    if (b.threat_cue) {
        int type = b.threat_values[0];
        int level = b.threat_values[1];
        if (type >= first_threat_type && type < first_threat_type + threat_type_count && level >= 1 &&
            level <= threat_level_count) {
            const threat_tone& t = threat_tones[type - first_threat_type][level - 1];
            if (t.sample != nullptr)
                steady(t.sample, audio_period(t.rate), threat_level_effect[level - 1], threat_level_priority[level - 1],
                       tone_volume, t.retrig_time);
        }
        // Runs after the start, so only the current level's effect survives. A level outside 1..5
        // stops all five. When the entry's sample is null, whatever already plays on that level's
        // effect keeps playing.
        stop_threat_tones(level);
    } else {
        stop_threat_tones(0);
    }

    audio_frame();
}

void audio_play_exit_voice() {
    int32_t sample = sfx_sample_number("jorvel");
    if (sample <= 0) return;
    // Stopping effect 52 first makes the voice restart. It plays at full volume whatever the
    // settings are. The immediate audio_frame gives it a channel without waiting for a flight-loop
    // pass, unless all four channels hold effects with priority values of 47 or less.
    effect_stop(52);
    int32_t period = audio_period(11025);
    effect_start(52, 47, sample, period, snd_volume_max, 0, snd_sample_duration(0, sample, period));
    audio_frame();
}

void audio_dump_effects() {
    std::printf("\neffects:\n");
    // Prints every effect record, including undefined ones, and then the four channel entries, to
    // standard output.
    for (int32_t n = 0; n < effect_count; ++n) {
        const effect_rec& e = effect_table[n];
        std::printf("  number=%d\n", n);
        std::printf("    index=%d\n", e.index);
        std::printf("    channel=%d\n", e.channel);
        std::printf("    period=%d\n", e.period);
        std::printf("    volume=%d\n", e.volume);
        std::printf("    retrig_pos=%d\n", e.retrig_pos);
        std::printf("    retrig_time=%d\n", e.retrig_time);
        std::printf("    time=%d\n", e.time);
        std::printf("    duration=%d\n", e.duration);
        std::printf("    priority=%d\n", e.priority);
    }
    std::printf("\nchannels:\n");
    for (int32_t k = 0; k < audio_channel_count; ++k) std::printf("  %d : sfx=%d\n", k + 1, channel_table[k]);
}

// Lets the next pass count the current afterburner stage as a rise.
void cockpit_sounds_reset() { g_afterburner_seen = 0; }
