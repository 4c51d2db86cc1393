// What drawing one frame costs next to emulating it: the session's picture
// conversion, upload, filter and present (or read-back), per filter, at the
// default window size and at 1080p, on whatever GL SDL gives (Mesa's software
// renderer under SDL_VIDEODRIVER=offscreen).
// Run a Release build: build/<folder>/bench/video_bench
// With QC_VIDEO_DUMP_DIR set, one PNG per filter and aspect is written there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "platform/window.h"
#include "session/png_writer.h"
#include "session/session.h"
#include "video/renderer.h"

namespace {

constexpr const char* kRom = "sgdk-cube-3d.bin";
// Filter 5 draws nothing: what is left is the frame's fixed cost.
const char* const kFilterNames[kFilterCount + 1] = {"nearest",   "sharp", "bilinear",
                                                    "scanlines", "crt",   "none"};

std::vector<uint8_t> read_rom(const std::string& name) {
  const char* env = std::getenv("QC_ROMS");
  std::ifstream in((env ? std::string(env) : std::string(QC_TESTDATA_DIR "/roms")) + "/" + name,
                   std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A session past its start-up screens, with the given presentation options.
std::unique_ptr<Session> running_session(int filter, int aspect, bool integer_scale) {
  auto session = std::make_unique<Session>();
  if (!session->load(nullptr, read_rom(kRom))) return nullptr;
  Settings settings;
  settings.widescreen = 0;
  settings.filter = filter;
  settings.aspect = aspect;
  settings.integer_scale = integer_scale;
  session->apply_settings(settings);
  for (int i = 0; i < 120; ++i) session->run_frame(0, 0);
  return session;
}

platform::Window* shared_window() {
  static platform::Window* window = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto* w = new platform::Window;
    platform::WindowConfig config;
    config.title = "video bench";
    config.client_width = 1920;
    config.client_height = 1080;
    config.visible = false;
    if (!w->create(config)) {
      delete w;
      return static_cast<platform::Window*>(nullptr);
    }
    w->set_swap_interval(0);
    return w;
  }();
  return window;
}

void EmulateFrame(benchmark::State& state) {
  auto session = running_session(kFilterSharp, kAspectSquare, false);
  if (!session) return state.SkipWithError("ROM not found");
  for (auto _ : state) session->run_frame(0, 0);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EmulateFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

enum FrameEnd { kFinishOnly = 0, kPresent = 1, kReadBack = 2 };
const char* const kFrameEndNames[] = {" draw", " present", " read-back"};

// args: filter, output width, output height, how the frame ends
void DrawFrame(benchmark::State& state) {
  const int filter = int(state.range(0));
  const int width = int(state.range(1));
  const int height = int(state.range(2));
  const int frame_end = int(state.range(3));
  platform::Window* window = shared_window();
  if (window == nullptr) return state.SkipWithError("no GL context");
  auto session = running_session(filter, kAspectSquare, false);
  if (!session) return state.SkipWithError("ROM not found");
  Renderer renderer;
  if (!renderer.init(width, height)) return state.SkipWithError("renderer init failed");
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (auto _ : state) {
    renderer.begin_frame();
    renderer.draw_session(0, *session, {0, 0, float(width), float(height)});
    if (frame_end == kReadBack) {
      renderer.read_back(pixels.data(), width, height);
    } else {
      if (frame_end == kPresent) {
        renderer.end_frame();
        window->swap_buffers();
      }
      glFinish();  // the software renderer works behind the call; count its work
    }
  }
  state.SetLabel(std::string(kFilterNames[filter]) + kFrameEndNames[frame_end]);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DrawFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {960}, {672}, {kFinishOnly, kPresent, kReadBack}})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1920}, {1080}, {kPresent}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->MeasureProcessCPUTime()  // the software renderer draws on worker threads
    ->UseRealTime();

// A popular single-pass CRT preset (run by the built-in preset runner) next
// to the built-in CRT filter, both at 1280 x 720.
// args: 0 the built-in CRT filter, 1 the preset
void SlangPresetFrame(benchmark::State& state) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 720;
  const bool preset = state.range(0) == 1;
  if (shared_window() == nullptr) return state.SkipWithError("no GL context");
  auto session = running_session(kFilterCrt, kAspectSquare, false);
  if (!session) return state.SkipWithError("ROM not found");
  Renderer renderer;
  if (!renderer.init(kWidth, kHeight)) return state.SkipWithError("renderer init failed");
  const char* env = std::getenv("QC_SLANG");
  const std::string folder = env ? env : QC_TESTDATA_DIR "/slang";
  std::string error;
  if (preset && !renderer.set_slang_preset(folder + "/crt/crt-lottes.slangp", folder, &error)) {
    return state.SkipWithError(("preset: " + error).c_str());
  }
  // The software GL compiles its shaders on first use; that is not a frame's cost.
  for (int i = 0; i < 2; ++i) {
    renderer.begin_frame();
    renderer.draw_session(0, *session, {0, 0, float(kWidth), float(kHeight)});
    glFinish();
  }
  for (auto _ : state) {
    renderer.begin_frame();
    renderer.draw_session(0, *session, {0, 0, float(kWidth), float(kHeight)});
    glFinish();
  }
  state.SetLabel(preset ? "crt-lottes preset 1280x720" : "built-in crt 1280x720");
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SlangPresetFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One picture per filter and aspect at the default window size, to look at.
void dump_pictures(const std::string& folder) {
  if (shared_window() == nullptr) return;
  Renderer renderer;
  if (!renderer.init(960, 672)) return;
  for (int aspect = 0; aspect < 3; ++aspect) {
    for (int filter = 0; filter < kFilterCount; ++filter) {
      auto session = running_session(filter, aspect, true);
      if (!session) return;
      renderer.begin_frame();
      renderer.draw_session(0, *session, {0, 0, 960, 672});
      const std::vector<uint32_t> pixels = renderer.read_back();
      write_png(folder + "/bench_" + kFilterNames[filter] + "_aspect" + std::to_string(aspect) + ".png",
                pixels.data(), 960, 672);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (shared_window() != nullptr) {
    benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  }
  if (const char* folder = std::getenv("QC_VIDEO_DUMP_DIR")) dump_pictures(folder);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
