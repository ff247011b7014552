// The audio-output module: turns the modules' sound messages and a few of the
// ownship's values into the sound-cue block that the cockpit sound logic reads
// once per frame. It never touches the sound hardware.
#include <algorithm>
#include <cstring>

#include "audio/cues.h"
#include "sim/ao_messages.h"
#include "sim/modules.h"
#include "sim/msg.h"
#include "sim/os_state.h"
#include "sim/te.h"

int32_t ao_reserved_word = 0;

namespace {

// One-frame cue bytes by their set code; the clear code is the set code + 1.
struct one_frame_code {
    uint32_t set_code;
    int byte_number;  // 1..17
};
constexpr one_frame_code one_frame_codes[] = {
    {msg_ao_ownship_hit, 15},    {msg_ao_engine_start, 1},    {msg_ao_gear, 2},
    {msg_ao_speed_brake, 3},     {msg_ao_cue_4, 4},           {msg_ao_eject, 5},
    {msg_ao_touchdown, 6},       {msg_ao_crash, 7},           {msg_ao_bump, 8},
    {msg_ao_new_threat, 9},      {msg_ao_launch_warning, 10}, {msg_ao_friendly_tone, 11},
    {msg_ao_missile_launch, 12}, {msg_ao_bomb_release, 13},   {msg_ao_jettison, 14},
    {msg_ao_gun_hit, 16},        {msg_ao_dispense, 17},
};

const one_frame_code* find_one_frame(uint32_t code) {
    for (const one_frame_code& c : one_frame_codes)
        if (c.set_code == code || c.set_code + 1 == code) return &c;
    return nullptr;
}

// The clear arrives with the next frame's dispatch: exactly one cockpit-sound
// pass sees the cue set.
void post_clear(uint32_t set_code) {
    const int32_t unused = 0;
    post_message(module_ao, set_code + 1, msg_next_frame, &unused, sizeof unused);
}

uint8_t payload_byte(const void* payload, int i) { return payload ? static_cast<const uint8_t*>(payload)[i] : 0; }

bool ao_section(bool save) {
    if (save) {
        save_section("AO", "AUDIO_OUTPUT_SAVE",
                     {{&sound_cue_block, sizeof sound_cue_block}, {&ao_reserved_word, sizeof ao_reserved_word}});
        return true;
    }
    return restore_section("AO", "AUDIO_OUTPUT_SAVE",
                           {{&sound_cue_block, sizeof sound_cue_block}, {&ao_reserved_word, sizeof ao_reserved_word}});
}

}  // namespace

void ao_load() {
    // Every cue and value up to the threat values; the reserved bytes belong to
    // the bookkeeper's load.
    std::memset(&sound_cue_block, 0, offsetof(sound_cue_block_rec, pad_50));
    sound_cue_block.sound_on = 1;
}

void ao_update() {
    const os_public_head& h = os_public.head;
    sound_cue_block.speed_brake_out = h.speed_brake_out;
    sound_cue_block.stall_warning = h.stall_warning;
    const int32_t rpm = os_public.panel.panel_rpm;  // packed record: copied out first
    const int32_t stage = os_public.panel.panel_ab_stage;
    sound_cue_block.engine_speed = std::clamp(rpm, 0, 100);
    sound_cue_block.afterburner_stage = std::clamp(stage, 0, 5);
    sound_cue_block.lock_tone_1 = h.air_lock_held == 1 ? 1 : 0;
    sound_cue_block.lock_tone_2 = h.air_lock_held == 2 ? 1 : 0;
    cue_selected_station = os_public.stores.selected_station;
    cue_jettison_station = os_public.stores.jettison_station;
}

void ao_handle_message(uint32_t code, const void* payload) {
    sound_cue_block_rec& b = sound_cue_block;
    if (const one_frame_code* c = find_one_frame(code)) {
        bool set = code == c->set_code;
        b.one_frame[c->byte_number - 1] = set ? 1 : 0;
        if (set) post_clear(code);
        return;
    }
    switch (code) {
        case msg_ao_impact: {
            int32_t value = 0;
            if (payload) std::memcpy(&value, payload, sizeof value);
            b.cue_value = value;
            post_clear(code);
            break;
        }
        case msg_ao_impact_clear: b.cue_value = 0; break;
        case msg_ao_refusal_tone:
            b.cue_byte = 1;
            post_clear(code);
            break;
        case msg_ao_refusal_tone_clear: b.cue_byte = 0; break;
        case msg_ao_voice_warning:
            b.cue_value_byte = payload_byte(payload, 0);
            post_clear(code);
            break;
        case msg_ao_voice_warning_clear: b.cue_value_byte = 0; break;
        case msg_ao_threat_on:
        case msg_ao_threat_select_on: b.threat_cue = 1; break;
        case msg_ao_threat_off:
        case msg_ao_threat_select_off: b.threat_cue = 0; break;
        case msg_ao_selected_threat:
            // Payload: level, type. The block keeps type first.
            b.threat_cue = payload_byte(payload, 0) != 0 ? 1 : 0;
            b.threat_values[0] = payload_byte(payload, 1);
            b.threat_values[1] = payload_byte(payload, 0);
            break;
        case msg_ao_gun_on: b.steady_cue = 1; break;
        case msg_ao_gun_off: b.steady_cue = 0; break;
        case msg_ao_sound_toggle: b.sound_on = b.sound_on ? 0 : 1; break;
        default: break;
    }
}

void ao_save() { ao_section(true); }
void ao_restore() { ao_section(false); }
bool ao_check() { return ao_section(false); }
