// Cost of run-ahead per displayed frame: a whole session frame (emulation,
// colour conversion, resampling) alone, and followed by running one or two
// frames ahead and restoring the machine.
// Run a Release build: build/<folder>/bench/run_ahead_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "games/game_module.h"
#include "session/run_ahead.h"
#include "session/session.h"

namespace {

const char* const kRoms[] = {"sgdk-cube-3d.bin", "sgdk-joy-test.bin"};

void DisplayedFrame(benchmark::State& state) {
  const char* env = std::getenv("QC_ROMS");
  const std::string name = kRoms[state.range(0)];
  std::ifstream in(std::string(env ? env : QC_TESTDATA_DIR "/roms") + "/" + name, std::ios::binary);
  const std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto module = create_rom_module(rom, name);
  Session session;
  session.apply_settings(Settings{});
  if (!session.load(module.get(), rom)) return state.SkipWithError("ROM not found");
  for (int i = 0; i < 120; ++i) session.run_frame(0, 0);

  const int ahead = int(state.range(1));
  RunAhead run_ahead;
  std::vector<int16_t> audio;
  for (auto _ : state) {
    session.run_frame(0, 0);
    audio.clear();
    session.mix_audio(audio);
    if (ahead > 0) run_ahead.run(session, 0, 0, ahead);
    benchmark::DoNotOptimize(session.frame_picture(0).pixels);
  }
  state.SetLabel(name + (ahead ? ", run-ahead " + std::to_string(ahead) : ", run-ahead off"));
}

}  // namespace

BENCHMARK(DisplayedFrame)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
