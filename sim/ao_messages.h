// The audio output's message codes (module_ao). A one-frame cue's set code is
// even and its clear code (set + 1) is posted by the audio output itself for
// the next frame; the steady cues stay until their off code. The numbers are
// the protocol's own; every other code is ignored.
#pragma once
#include <cstdint>

enum ao_message : uint32_t {
    msg_ao_impact = 10,  // cue value: an explosion by its model number (or 200.. an impact)
    msg_ao_impact_clear = 11,
    msg_ao_ownship_hit = 12,
    msg_ao_engine_start = 20,
    msg_ao_gear = 22,
    msg_ao_speed_brake = 24,
    msg_ao_cue_4 = 26,  // one-frame byte 4; nothing posts it
    msg_ao_eject = 28,
    msg_ao_touchdown = 30,
    msg_ao_crash = 32,
    msg_ao_bump = 34,
    msg_ao_new_threat = 40,
    msg_ao_threat_on = 42,  // steady
    msg_ao_threat_off = 43,
    msg_ao_launch_warning = 44,
    msg_ao_friendly_tone = 46,
    msg_ao_missile_launch = 50,
    msg_ao_bomb_release = 52,  // bombs and the guided bomb
    msg_ao_jettison = 54,
    msg_ao_gun_hit = 56,
    msg_ao_dispense = 58,  // flares or chaff
    msg_ao_refusal_tone = 60,
    msg_ao_refusal_tone_clear = 61,
    msg_ao_voice_warning = 62,  // payload byte: the warning's number
    msg_ao_voice_warning_clear = 63,
    msg_ao_gun_on = 80,  // steady
    msg_ao_gun_off = 81,
    msg_ao_threat_select_on = 90,  // steady
    msg_ao_threat_select_off = 91,
    msg_ao_selected_threat = 92,  // payload: level, type
    msg_ao_sound_toggle = 100,
};
