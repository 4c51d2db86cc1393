// Cost of taking and restoring a machine state, next to the cost of the frame
// it must stay well below (the rewind history takes one every other frame).
// Run a Release build: build/release/bench/state_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "console/state_fixture.h"

namespace {

// A machine that has run a while, so every chip holds something.
std::unique_ptr<MegaDrive> running_machine() {
  auto md = std::make_unique<MegaDrive>();
  const char* env = std::getenv("QC_ROMS");
  std::ifstream in(std::string(env ? env : QC_TESTDATA_DIR "/roms") + "/sgdk-cube-3d.bin", std::ios::binary);
  const std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (md->load_rom(rom)) {
    md->reset();
  } else {
    state_fixture::start(*md);
  }
  for (int i = 0; i < 120; ++i) md->run_frame();
  return md;
}

void SaveState(benchmark::State& state) {
  auto md = running_machine();
  for (auto _ : state) benchmark::DoNotOptimize(md->save_state());
}

void LoadState(benchmark::State& state) {
  auto md = running_machine();
  const std::vector<uint8_t> blob = md->save_state();
  for (auto _ : state) benchmark::DoNotOptimize(md->load_state(blob));
}

void SaveAndLoadState(benchmark::State& state) {
  auto md = running_machine();
  for (auto _ : state) {
    const std::vector<uint8_t> blob = md->save_state();
    benchmark::DoNotOptimize(md->load_state(blob));
  }
}

// The yardstick: one emulated frame of the same machine.
void RunFrame(benchmark::State& state) {
  auto md = running_machine();
  for (auto _ : state) md->run_frame();
}

}  // namespace

BENCHMARK(SaveState)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadState)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveAndLoadState)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
