// Frames per second of the whole console on the shared homebrew ROMs.
// Run a Release build: build/release/bench/console_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"

namespace {

// The QC_ROMS environment variable, when set, replaces the built-in test data folder; the result
// has no trailing slash, so callers add "/".
std::string rom_folder() {
  const char* env = std::getenv("QC_ROMS");
  return env ? env : QC_TESTDATA_DIR "/roms";
}

void run_rom(benchmark::State& state, const std::string& name) {
  std::ifstream in(rom_folder() + "/" + name, std::ios::binary);
  // A missing file leaves the stream failed, so bytes comes out empty rather than throwing.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto md = std::make_unique<MegaDrive>();
  // Whatever load_rom refuses, an empty vector included, is reported as skipped instead of timed.
  if (!md->load_rom(bytes)) {
    state.SkipWithError("ROM not found");
    return;
  }
  md->reset();
  // Get past the start-up screens before measuring.
  for (int i = 0; i < 120; ++i) md->run_frame();
  // Each timed iteration is exactly one emulated frame.
  for (auto _ : state) md->run_frame();
  // kIsRate divides iterations by elapsed seconds: 1200 frames in 2 s reports 600 fps.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Defines one function per ROM and registers it, timed for at least 2 s and reported in
// milliseconds.
#define QC_ROM_BENCHMARK(id, file) \
  void id(benchmark::State& state) { run_rom(state, file); } \
  BENCHMARK(id)->Unit(benchmark::kMillisecond)->MinTime(2.0);

QC_ROM_BENCHMARK(HelloWorld, "sgdk-hello-world.bin")
QC_ROM_BENCHMARK(Cube3d, "sgdk-cube-3d.bin")
QC_ROM_BENCHMARK(Partic, "sgdk-partic.bin")
QC_ROM_BENCHMARK(HilightShadow, "sgdk-hilight-shadow.bin")
QC_ROM_BENCHMARK(HintScaling, "sgdk-hint-scaling.bin")
QC_ROM_BENCHMARK(JoyTest, "sgdk-joy-test.bin")
QC_ROM_BENCHMARK(Multitasking, "sgdk-multitasking.bin")

BENCHMARK_MAIN();
