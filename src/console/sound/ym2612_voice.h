#pragma once
// The channel output stage run over a stretch of samples in which nothing
// that feeds it changes: no envelope step, no LFO step, no key on. For such a
// stretch each operator's attenuation and phase step are constants, worked
// out once into a YmVoice, and the four operators of a channel are run for
// every sample of the stretch in one tight loop per algorithm.

#include <cstdint>

#include "console/sound/ym2612_state.h"

// Added to the wave index of an operator whose attenuation reaches the
// silent range: every entry from there on is 0.
constexpr int32_t kYmSilentOffset = 3328;

// A stereo pair packed into one 64-bit sum, left + right * 2^32, so that one
// addition mixes both sides; ym_unpack_left/right take it apart again.
using YmPackedPair = int64_t;

inline int32_t ym_unpack_left(YmPackedPair pair) { return static_cast<int32_t>(static_cast<uint32_t>(pair)); }
inline int32_t ym_unpack_right(YmPackedPair pair) { return static_cast<int32_t>((pair - ym_unpack_left(pair)) >> 32); }

struct YmVoiceOp {
  int32_t level_offset;  // 4 * attenuation below 832, else kYmSilentOffset
  uint32_t step;         // phase step per sample, vibrato included
};

struct YmVoice {
  YmVoiceOp ops[4];
  int32_t feedback_shift;   // 10 - feedback, or 0 without feedback
  YmPackedPair sides;    // 1 for each enabled side
  YmPackedPair bias[2];  // [output < 0]: the ladder's offsets on both sides
  bool silent;              // all four operators output 0
};

// Works out the voice of `channel` from the record as it stands.
void ym_build_voice(YmVoice& voice, const YmChannel& channel, const YmGlobals& g, bool ladder);

// Runs `samples` samples of the channel: the phases, the feedback history and
// the carried modulation move exactly as ym_channel_output moves them. With
// `mix` set, each sample's output goes through the 9-bit DAC and the ladder
// into the packed pairs at `mix`, and `peak` keeps the largest
// absolute output; without it (channel 6 replaced by the DAC) only the
// record moves.
void ym_run_voice(YmChannel& channel, const YmVoice& voice, int samples, YmPackedPair* mix, int32_t& peak);

// What one sample of output `c` adds to the mix: the 9-bit DAC value on
// each enabled side plus the ladder's offsets.
inline YmPackedPair ym_voice_mix(const YmVoice& voice, int c) {
  return static_cast<int64_t>(c & ~0x1F) * voice.sides + voice.bias[c < 0 ? 1 : 0];
}
