// What Starwick's widescreen hooks cost per frame (and, further down, what
// Gloamhold's line fix costs per line): a 448-pixel frame with the
// sprite shift and mark, the per-line plane B offsets, the margins and the
// level-map redraw of both planes on every line, against the same program's
// 4:3 frame. The program is a shared homebrew ROM; the game RAM the hooks
// read is set up to look like a level before every frame. Counts heap
// allocations during the measured frames, which must stay at 0.
// Run a Release build: build/release/bench/wide_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/gloamhold.h"
#include "games/gloamhold_wide.h"
#include "games/starwick.h"
#include "games/starwick_wide.h"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

// Every allocation of the program goes through this counter. GCC cannot see
// that the replaced operators pair malloc with free and warns when it inlines
// them into library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

namespace sw = starwick_wide;

std::string rom_folder() {
  const char* env = std::getenv("QC_ROMS");
  return env ? env : QC_TESTDATA_DIR "/roms";
}

// A level the hooks can work on: bounds, a camera well inside them, and map
// pointers into work RAM, so every column the planes do not hold is looked up
// and drawn.
void set_level(MegaDrive& md) {
  set_ram_byte(md, sw::kGameState, 3);
  set_ram_word(md, sw::kScrollLeft, 0);
  set_ram_word(md, sw::kScrollRight, 4000);
  set_ram_word(md, sw::kCameraX, 1000);
  set_ram_word(md, sw::kScrollSpeed, 2);
  set_ram_byte(md, sw::kViewAllowed, 1);
  set_ram_byte(md, sw::kRepairFlags, 0);
  for (uint32_t record : {sw::kPlaneARecord, sw::kPlaneBRecord}) {
    set_ram_long(md, record, 0xFF4000);
    set_ram_long(md, record + 4, 0xFF4100);
    set_ram_long(md, record + 8, 0xFF4000);
    set_ram_word(md, record + 0x10, 1000);
  }
}

void run(benchmark::State& state, int wide) {
  std::ifstream in(rom_folder() + "/sgdk-hello-world.bin", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto md = std::make_unique<MegaDrive>();
  if (!md->load_rom(bytes)) {
    state.SkipWithError("ROM not found");
    return;
  }
  md->reset();
  const Starwick game;
  GameConfig cfg;
  cfg.wide = wide;
  cfg.hud_anchor = true;
  md->vdp.wide = wide;
  md->vdp.wide_flag = wide > 0;
  md->vdp.sprite_marker = 1;
  game.apply_config(*md, cfg);
  for (int i = 0; i < 120; ++i) {
    set_level(*md);
    md->run_frame();
  }
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    set_level(*md);
    md->run_frame();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = double(allocations.load() - before) / double(state.iterations());
  if (md->vdp.output_width != 320 + 2 * wide) state.SkipWithError("picture has the wrong width");
}

// Gloamhold's line fix alone, called for every line of a frame as the
// renderer calls it: a level (state 14, stage 5) with the camera in its
// middle and a block map in work RAM, so above 64 the columns beyond the
// planes are drawn from the map, and lines 192 on are the status bar drawn
// from the window plane. `wide` 40 measures the status bar alone.
void gloamhold_lines(benchmark::State& state, int wide) {
  namespace gw = gloamhold_wide;
  auto md = std::make_unique<MegaDrive>();
  md->load_rom(std::vector<uint8_t>(0x80000, 0xFF));
  md->reset();
  const Gloamhold game;
  GameConfig cfg;
  cfg.wide = wide;
  cfg.hud_anchor = true;
  md->vdp.wide = wide;
  md->vdp.wide_flag = 1;
  md->vdp.output_width = 320 + 2 * wide;
  md->vdp.regs[12] = 0x81;
  md->vdp.regs[18] = 0x98;
  game.apply_config(*md, cfg);
  MegaDrive& m = *md;
  set_ram_word(m, gw::kGameState, 14);
  set_ram_word(m, gw::kStage, 5);
  set_ram_word(m, gw::kCameraX, 600);
  set_ram_word(m, 0xFFFA8A, 0x8000);
  set_ram_word(m, 0xFFFA8C, 16);
  set_ram_word(m, 0xFFFA8E, 100);
  set_ram_word(m, 0xFFFA92, 0x9000);
  set_ram_word(m, gw::kScrollRight, 1280);
  for (uint32_t i = 0; i < 100 * 16; ++i) set_ram_byte(m, 0xFF8000 + i, 1);
  static uint8_t a[Vdp::kRowStride], b[Vdp::kRowStride], sprites[Vdp::kRowStride];
  for (int line = 0; line < 224; ++line) gw::line_fix(md.get(), line, a, b, sprites);
  const uint64_t before = allocations.load();
  for (auto _ : state) {
    for (int line = 0; line < 224; ++line) gw::line_fix(md.get(), line, a, b, sprites);
    benchmark::DoNotOptimize(a);
  }
  state.counters["ns_per_line"] = benchmark::Counter(
      double(state.iterations()) * 224, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = double(allocations.load() - before) / double(state.iterations());
}

void GloamholdLines40(benchmark::State& state) { gloamhold_lines(state, 40); }
void GloamholdLines108(benchmark::State& state) { gloamhold_lines(state, 108); }

void FourByThree(benchmark::State& state) { run(state, 0); }
void Wide40NoRedraw(benchmark::State& state) { run(state, 40); }
void Wide64WithRedraw(benchmark::State& state) { run(state, 64); }

}  // namespace

BENCHMARK(FourByThree)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Wide40NoRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Wide64WithRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(GloamholdLines40)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(GloamholdLines108)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

BENCHMARK_MAIN();
