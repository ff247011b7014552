// Stand-in for the audio-output module until the real one lands: the cue block
// is set up at load and saved whole; no message changes it yet. Delete this
// file when the module is added.
#include <cstring>

#include "sim/ao.h"
#include "sim/modules.h"
#include "sim/te.h"

sound_cue_block_rec sound_cue_block{};
int32_t ao_reserved_word = 0;

void ao_load() {
    std::memset(&sound_cue_block, 0, offsetof(sound_cue_block_rec, pad_50));
    sound_cue_block.sound_on = 1;
}
void ao_update() {}
void ao_handle_message(uint32_t, const void*) {}
void ao_save() {
    save_section("AO", "AUDIO_OUTPUT_SAVE", {{&sound_cue_block, sizeof sound_cue_block}, {&ao_reserved_word, sizeof ao_reserved_word}});
}
void ao_restore() {
    restore_section("AO", "AUDIO_OUTPUT_SAVE", {{&sound_cue_block, sizeof sound_cue_block}, {&ao_reserved_word, sizeof ao_reserved_word}});
}
