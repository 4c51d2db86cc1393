// Cost of a rewind capture (taking the session's state and pushing it as a
// delta) next to a whole session frame, which it must stay far below: one
// capture runs every other frame while a game plays.
// Run a Release build: build/<folder>/bench/session_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "games/game_module.h"
#include "session/rewind.h"
#include "session/session.h"

namespace {

const char* const kRoms[] = {"sgdk-cube-3d.bin", "sgdk-joy-test.bin"};

struct RunningGame {
  explicit RunningGame(const std::string& name) {
    const char* env = std::getenv("QC_ROMS");
    std::ifstream in(std::string(env ? env : QC_TESTDATA_DIR "/roms") + "/" + name, std::ios::binary);
    rom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    module = create_rom_module(rom, name);
    session.apply_settings(Settings{});
    ok = session.load(module.get(), rom);
    for (int i = 0; ok && i < 120; ++i) session.run_frame(0, 0);
  }
  std::vector<uint8_t> rom;
  std::unique_ptr<GameModule> module;
  Session session;
  bool ok = false;
};

// One frame as the running game does it: emulation, colour conversion and
// resampling.
void frame(Session& s, std::vector<int16_t>& audio) {
  s.run_frame(0, 0);
  benchmark::DoNotOptimize(s.frame_picture(0).pixels);
  audio.clear();
  s.mix_audio(audio);
}

// The yardstick: the bare machine's frame of the same game.
void MachineFrame(benchmark::State& state) {
  RunningGame game(kRoms[state.range(0)]);
  if (!game.ok) return state.SkipWithError("ROM not found");
  for (auto _ : state) game.session.machine->run_frame();
}

void SessionFrame(benchmark::State& state) {
  RunningGame game(kRoms[state.range(0)]);
  if (!game.ok) return state.SkipWithError("ROM not found");
  std::vector<int16_t> audio;
  for (auto _ : state) frame(game.session, audio);
}

void SessionFrameWithRewind(benchmark::State& state) {
  RunningGame game(kRoms[state.range(0)]);
  if (!game.ok) return state.SkipWithError("ROM not found");
  RewindHistory history;
  game.session.frame_done = [&history](Session& s) { capture_rewind_frame(history, s); };
  std::vector<int16_t> audio;
  for (auto _ : state) frame(game.session, audio);
}

// One capture: the session's state taken, and a state of consecutive play
// pushed (so the deltas are the real ones; the copy it is pushed from makes
// this a little dearer than the capture itself).
void RewindCapture(benchmark::State& state) {
  RunningGame game(kRoms[state.range(0)]);
  if (!game.ok) return state.SkipWithError("ROM not found");
  std::vector<std::vector<uint8_t>> played;
  for (int i = 0; i < 64; ++i) {
    game.session.run_frame(0, 0);
    game.session.run_frame(0, 0);
    played.push_back(game.session.save_state());
  }
  RewindHistory history;
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game.session.save_state().data());
    history.push(played[next]);
    next = (next + 1) % played.size();
  }
  state.counters["delta_bytes"] =
      double(history.delta_bytes) / double(std::max<uint64_t>(1, history.deltas.size()));
}

}  // namespace

BENCHMARK(MachineFrame)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SessionFrame)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SessionFrameWithRewind)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RewindCapture)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
