// Cost of one frame of sound (889 samples at master / 1008) from each chip,
// silent and playing. Run a Release build: build/release/bench/sound_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "console/sound/psg.h"
#include "console/sound/ym2612.h"

namespace {

constexpr double kMaster = 53693175.0;
constexpr int kSamplesPerFrame = 889;

// Channel `c` (0-5): all four operators at full level, instant attack, held.
void ym_voice(Ym2612& ym, int c, int algorithm) {
  const int part = c >= 3 ? 0x100 : 0;
  const int low = c % 3;
  for (int slot = 0; slot < 4; ++slot) {
    const int r = part + low + 4 * slot;
    ym.write_register(r + 0x30, 0x01);
    ym.write_register(r + 0x40, 0x00);
    ym.write_register(r + 0x50, 0x1F);
    ym.write_register(r + 0x80, 0x0F);
  }
  ym.write_register(part + 0xB0 + low, static_cast<uint8_t>(algorithm));
  ym.write_register(part + 0xB4 + low, 0xC0);
  ym.write_register(part + 0xA4 + low, 0x24);
  ym.write_register(part + 0xA0 + low, static_cast<uint8_t>(0x3B + 16 * c));
  ym.write_register(0x28, static_cast<uint8_t>(0xF0 | (c >= 3 ? 4 : 0) | low));
}

// Argument: channels playing (0 = silent chip, as between the notes of a game).
void YmFrame(benchmark::State& state) {
  Ym2612 ym;
  for (int c = 0; c < state.range(0); ++c) ym_voice(ym, c, c % 8);
  std::vector<int32_t> out(2 * kSamplesPerFrame);
  for (auto _ : state) {
    ym.render(kSamplesPerFrame, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

// Argument: channels heard, tones first and the noise fourth.
void PsgFrame(benchmark::State& state) {
  Psg psg;
  for (uint8_t b : {0x9F, 0xBF, 0xDF, 0xFF, 0x8E, 0x0F, 0xAD, 0x0A, 0xC1, 0x08, 0xE4}) psg.write(b);
  static constexpr uint8_t kLoud[4] = {0x92, 0xB2, 0xD2, 0xF2};
  for (int c = 0; c < state.range(0); ++c) psg.write(kLoud[c]);
  std::vector<int32_t> out(kSamplesPerFrame);
  for (auto _ : state) {
    psg.render(kSamplesPerFrame, kMaster / 15.0, kMaster / 1008.0, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(YmFrame)->Arg(0)->Arg(1)->Arg(6);
BENCHMARK(PsgFrame)->Arg(0)->Arg(1)->Arg(4);
BENCHMARK_MAIN();
