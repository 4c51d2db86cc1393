// The preset runner: the shared presets (written by others) load, compile and
// run on the software GL with the pass sizes they ask for; small presets of
// our own prove exact pass-through, LUT sampling, history and the failure
// texts.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "session/png_writer.h"
#include "video/gl_test_context.h"
#include "video/renderer.h"
#include "video/slang_chain.h"
#include "video/slang_preset.h"

namespace fs = std::filesystem;

namespace {

// Folder of the shared presets. It is also passed as the root that files named by a preset must
// stay inside.
const fs::path kShared = fs::path(QC_TESTDATA_DIR) / "slang";

// A GL texture holding a picture (top row first) and a target to draw into.
struct GlPicture {
  // Texture holding the pixels; the framebuffer below draws into this same texture.
  GLuint texture = 0;
  GLuint framebuffer = 0;
  int width = 0;
  int height = 0;

  // With `pixels` null, the texture's contents start undefined in GL, so they are cleared to
  // opaque black through the framebuffer. Otherwise the vector must hold w × h pixels.
  GlPicture(int w, int h, const std::vector<uint32_t>* pixels) : width(w), height(h) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // With only level 0 allowed, the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // GL_BGRA with the reversed 8-8-8-8 type maps a 0xAARRGGBB value straight onto the texture's
    // channels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels ? pixels->data() : nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (pixels == nullptr) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Rebinding the default framebuffer keeps later draws from landing in this texture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~GlPicture() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
  }
  // Replaces the whole picture in place at its existing size; `pixels` must hold width × height
  // entries.
  void upload(const std::vector<uint32_t>& pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Top row first, as a player sees it (GL keeps the bottom row first).
  std::vector<uint32_t> read() const {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<uint32_t> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
      // GL row 0 is the bottom, so source row height − 1 − y becomes row y; for height 30, row 29
      // becomes row 0.
      std::copy_n(&pixels[size_t(height - 1 - y) * size_t(width)], width,
                  &flipped[size_t(y) * size_t(width)]);
    }
    return flipped;
  }
};

// A picture with detail everywhere that moves with `frame`.
std::vector<uint32_t> moving_picture(int width, int height, int frame) {
  // Frame f is frame 0 shifted by 3 columns: the pixel at x equals frame 0's pixel at x + 3f.
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int u = x + frame * 3;
      // Red and green vary with both coordinates, and blue is a 4 x 4 checkerboard of 0xF0 and
      // 0x10, so no region is flat.
      const uint32_t r = uint32_t(u * 37 + y * 11) & 0xFF;
      const uint32_t g = uint32_t(u * 5 ^ y * 29) & 0xFF;
      const uint32_t b = ((u / 4 + y / 4) & 1) ? 0xF0 : 0x10;
      pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return pixels;
}

void write_file(const fs::path& path, const std::string& text) {
  // Parent folders are created first, so nested paths such as sub/ref.slangp can be written
  // directly.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A pass that copies Source, times GAIN, and can add a LUT's colour.
const char* kCopyShader = R"(#version 450
layout(std140, set = 0, binding = 0) uniform UBO { mat4 MVP; } global;
layout(push_constant) uniform Push { vec4 SourceSize; vec4 OutputSize; float GAIN; float USE_LUT; } params;
#pragma parameter GAIN "Gain" 1.0 0.0 2.0 0.1
#pragma parameter USE_LUT "Use the LUT" 0.0 0.0 1.0 1.0
#pragma stage vertex
layout(location = 0) in vec4 Position;
layout(location = 1) in vec2 TexCoord;
layout(location = 0) out vec2 vTexCoord;
void main() { gl_Position = global.MVP * Position; vTexCoord = TexCoord; }
#pragma stage fragment
layout(location = 0) in vec2 vTexCoord;
layout(location = 0) out vec4 FragColor;
layout(set = 0, binding = 2) uniform sampler2D Source;
layout(set = 0, binding = 3) uniform sampler2D Pattern;
void main() {
  vec3 c = params.USE_LUT > 0.5 ? texture(Pattern, vTexCoord).rgb : texture(Source, vTexCoord).rgb;
  FragColor = vec4(c * params.GAIN, 1.0);
}
)";

class TempFolder {
 public:
  // The name joins the process id and a per-process counter, so folders from parallel test
  // processes or several TempFolders in one test differ. A leftover folder of the same name is
  // removed first.
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("slang_test_" + std::to_string(::getpid()) + "_" + std::to_string(next_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  // Declared inline static, so it needs no separate definition and one counter is shared by all
  // TempFolders.
  static inline int next_ = 0;
  fs::path path_;
};

struct RunResult {
  bool created = false;
  std::string error;
  std::vector<uint32_t> output;
};

}  // namespace

// Loads five shared presets and checks how their keys are read: scale types and factors, sRGB and
// float framebuffers, wrap modes, mipmapped input, the frame-count modulus, textures and
// parameters.
TEST(SlangPreset, SharedPresetsParseWithTheirKeys) {
  SlangPreset preset;
  std::string error;

  ASSERT_TRUE(load_slang_preset(kShared / "interpolation/linear-gamma-presets/catmull-rom-fast.slangp",
                                kShared, &preset, &error))
      << error;
  // In catmull-rom-fast the first pass keeps the source width and takes the viewport height, and
  // the second pass fills the viewport.
  ASSERT_EQ(preset.passes.size(), 2u);
  EXPECT_EQ(preset.passes[0].scale_x, SlangScale::kSource);
  EXPECT_EQ(preset.passes[0].scale_y, SlangScale::kViewport);
  EXPECT_TRUE(preset.passes[0].srgb_framebuffer);
  EXPECT_EQ(preset.passes[0].wrap, SlangWrap::kClampToEdge);
  EXPECT_EQ(preset.passes[1].scale_x, SlangScale::kViewport);
  auto gamma = std::find_if(preset.parameters.begin(), preset.parameters.end(),
                            [](const SlangParameter& p) { return p.name == "C_LINEAR_GAMMA"; });
  ASSERT_NE(gamma, preset.parameters.end());
  EXPECT_EQ(gamma->initial, 1.0f);

  ASSERT_TRUE(load_slang_preset(kShared / "edge-smoothing/nis/nis.slangp", kShared, &preset, &error))
      << error;
  ASSERT_EQ(preset.passes.size(), 3u);
  EXPECT_EQ(preset.passes[1].scale_x, SlangScale::kAbsolute);
  // NIS's second pass has an absolute size of 6 x 128, which the run test below expects as its
  // pass size.
  EXPECT_EQ(preset.passes[1].scale_factor_x, 6.0f);
  EXPECT_EQ(preset.passes[1].scale_factor_y, 128.0f);
  EXPECT_EQ(preset.passes[0].alias, "NISLuma");  // the preset's alias beats #pragma name
  EXPECT_EQ(preset.passes[0].shader.format, "R16_SFLOAT");

  ASSERT_TRUE(
      load_slang_preset(kShared / "crt/crt-effects/crt-black_crush-koko.slangp", kShared, &preset, &error))
      << error;
  ASSERT_EQ(preset.passes.size(), 2u);
  EXPECT_TRUE(preset.passes[0].float_framebuffer);   // `"true""` with a stray quote
  EXPECT_FALSE(preset.passes[1].float_framebuffer);  // commented out
  EXPECT_TRUE(preset.passes[1].mipmap_input);
  EXPECT_EQ(preset.passes[0].wrap, SlangWrap::kMirroredRepeat);

  // patchy-genplusgx has eight passes, and the first is widened 8 times by its scale factor; hence
  // the 2560-wide pass sizes expected below.
  ASSERT_TRUE(load_slang_preset(kShared / "ntsc/patchy-genplusgx.slangp", kShared, &preset, &error)) << error;
  ASSERT_EQ(preset.passes.size(), 8u);
  EXPECT_EQ(preset.passes[0].scale_factor_x, 8.0f);
  EXPECT_EQ(preset.passes[7].frame_count_mod, 1000u);
  EXPECT_EQ(preset.textures.size(), 6u);
  EXPECT_TRUE(std::none_of(preset.parameters.begin(), preset.parameters.end(),
                           [](const SlangParameter& p) { return p.name == "pn_noise_min_amp"; }));

  ASSERT_TRUE(load_slang_preset(kShared / "crt/newpixie-crt.slangp", kShared, &preset, &error)) << error;
  ASSERT_EQ(preset.passes.size(), 4u);
  EXPECT_EQ(preset.textures.size(), 1u);
  // The single LUT of newpixie-crt is sampled linearly and wraps clamp-to-border.
  EXPECT_TRUE(preset.textures[0].linear);
  EXPECT_EQ(preset.textures[0].wrap, SlangWrap::kClampToBorder);
}

TEST(SlangPreset, FailuresNameTheProblem) {
  TempFolder temp;
  // root is the folder presets must stay inside; outside.slang and outside.slangp sit one level
  // above it.
  const fs::path root = temp.path() / "shaders";
  write_file(root / "copy.slang", kCopyShader);
  write_file(temp.path() / "outside.slang", kCopyShader);
  write_file(root / "ok.slangp", "shaders = 1\nshader0 = copy.slang\n");
  write_file(root / "escape.slangp", "shaders = 1\nshader0 = ../outside.slang\n");
  write_file(root / "missing_shader.slangp", "shaders = 1\nshader0 = nothing.slang\n");
  write_file(root / "no_passes.slangp", "filter_linear0 = true\n");
  write_file(root / "too_many.slangp", "shaders = 1000\n");
  // A preset that references itself must stop at a nesting limit rather than recursing without
  // end.
  write_file(root / "self.slangp", "#reference \"self.slangp\"\n");
  // ref.slangp reaches ok.slangp through ../ and sets GAIN = 0.5. ok.slangp's copy.slang must
  // still resolve next to ok.slangp, not next to sub.
  write_file(root / "sub" / "ref.slangp", "#reference \"../ok.slangp\"\nGAIN = 0.5\n");
  // Two levels up leaves root, so the reference itself is refused by name.
  write_file(root / "sub" / "ref_out.slangp", "#reference \"../../outside.slangp\"\n");
  write_file(temp.path() / "outside.slangp", "shaders = 1\nshader0 = shaders/copy.slang\n");
  // x.png would lie outside root and does not exist; the expected text is the not-found one.
  write_file(root / "lut_outside.slangp", "shaders = 1\nshader0 = copy.slang\ntextures = P\nP = ../x.png\n");
  std::error_code ec;
  // The link lies inside root but points outside, so the check must follow it to refuse it. The
  // error code keeps a failed link creation from throwing.
  fs::create_symlink(temp.path() / "outside.slang", root / "link.slang", ec);
  write_file(root / "link.slangp", "shaders = 1\nshader0 = link.slang\n");

  struct Case {
    const char* preset;
    const char* error;  // empty: loads
  } cases[] = {
      {"ok.slangp", ""},
      {"gone.slangp", "file not found"},
      {"escape.slangp", "outside the preset's folder: outside.slang"},
      {"link.slangp", "outside the preset's folder: link.slang"},
      {"missing_shader.slangp", "file not found: nothing.slang"},
      {"no_passes.slangp", "no passes in no_passes.slangp"},
      {"too_many.slangp", "too many passes in too_many.slangp"},
      {"self.slangp", "too many nested #reference lines in self.slangp"},
      {"sub/ref.slangp", ""},  // paths in ok.slangp stay relative to ok.slangp
      {"sub/ref_out.slangp", "outside the preset's folder: outside.slangp"},
      {"lut_outside.slangp", "file not found: x.png"},
  };
  for (const Case& c : cases) {
    SlangPreset preset;
    std::string error;
    const bool ok = load_slang_preset(root / c.preset, root, &preset, &error);
    // An empty expected text means the preset must load; any failure must give exactly the listed
    // text.
    EXPECT_EQ(ok, *c.error == '\0') << c.preset << ": " << error;
    if (!ok) {
      EXPECT_EQ(error, c.error) << c.preset;
    }
  }
  // The referring preset's own keys override the referenced ones.
  SlangPreset preset;
  std::string error;
  // Loading ref.slangp again shows its own GAIN = 0.5 replacing the shader's default of 1.0 as the
  // first parameter.
  ASSERT_TRUE(load_slang_preset(root / "sub" / "ref.slangp", root, &preset, &error)) << error;
  ASSERT_FALSE(preset.parameters.empty());
  EXPECT_EQ(preset.parameters[0].name, "GAIN");
  EXPECT_EQ(preset.parameters[0].initial, 0.5f);
}

class SlangChainTest : public ::testing::Test {
 protected:
  // Every test of this fixture needs a GL context, and REQUIRE_GL_CONTEXT runs before each one.
  void SetUp() override { REQUIRE_GL_CONTEXT(); }
};

// Runs each shared preset for three frames of a 40 x 30 moving picture into a 96 x 72 target. It
// then checks the per-pass sizes and that the output is not one flat colour.
TEST_F(SlangChainTest, SharedPresetsRunWithTheirPassSizes) {
  const int kWidth = 40;
  const int kHeight = 30;
  const int kViewW = 96;
  const int kViewH = 72;
  struct Case {
    const char* preset;
    // Expected (width, height) of each pass, in pass order.
    std::vector<std::pair<int, int>> sizes;  // per pass; empty: not checked
    int width = kWidth;                      // the source picture
    int height = kHeight;
  } cases[] = {
      {"pixel-art-scaling/sharp-shimmerless.slangp", {{kViewW, kViewH}}},
      {"crt/crt-lottes.slangp", {{kViewW, kViewH}}},
      {"interpolation/linear-gamma-presets/catmull-rom-fast.slangp", {{kWidth, kViewH}, {kViewW, kViewH}}},
      {"edge-smoothing/nis/nis.slangp", {{kWidth, kHeight}, {6, 128}, {kViewW, kViewH}}},
      {"crt/newpixie-crt.slangp",
       {{kWidth, kHeight}, {kWidth, kHeight}, {kWidth, kHeight}, {kViewW, kViewH}}},
      {"motionblur/response-time.slangp", {{kWidth, kHeight}}},
      {"crt/crt-guest-advanced-fastest.slangp", {}},
      // The signal simulation assumes a console-wide picture (320 pixels).
      {"ntsc/patchy-genplusgx.slangp", std::vector<std::pair<int, int>>(8, {320 * 8, 16}), 320, 16},
      {"crt/crt-effects/crt-black_crush-koko.slangp", {{kWidth, kHeight}, {kWidth, kHeight}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    SlangPreset preset;
    std::string error;
    ASSERT_TRUE(load_slang_preset(kShared / c.preset, kShared, &preset, &error)) << error;
    SlangChain chain;
    ASSERT_TRUE(chain.create(preset, &error)) << error;
    GlPicture source(c.width, c.height, nullptr);
    GlPicture target(kViewW, kViewH, nullptr);
    // Three frames give history and feedback passes earlier frames to read; the loop index is
    // passed as the frame count.
    for (int frame = 0; frame < 3; ++frame) {
      source.upload(moving_picture(c.width, c.height, frame));
      chain.frame(source.texture, c.width, c.height, target.framebuffer, kViewH, 0, 0, kViewW, kViewH,
                  uint64_t(frame));
    }
    expect_no_gl_error();
    if (!c.sizes.empty()) {
      // Sizes are compared only where listed. For NIS, pass 0 keeps 40 x 30, pass 1 is the
      // absolute 6 x 128 and the last pass fills the viewport; for catmull-rom the first pass is
      // 40 wide by the viewport's 72 high.
      ASSERT_EQ(chain.pass_count(), int(c.sizes.size()));
      for (int i = 0; i < chain.pass_count(); ++i) {
        int w = 0, h = 0;
        chain.pass_size(i, &w, &h);
        EXPECT_EQ(std::make_pair(w, h), c.sizes[size_t(i)]) << "pass " << i;
      }
    }
    // Something of the picture arrived: not one flat colour.
    const std::vector<uint32_t> out = target.read();
    std::string name = fs::path(c.preset).stem().string();
    dump_picture("slang_" + name, out, kViewW, kViewH);
    // Alpha is masked off, so only colour counts toward the flatness check.
    const auto [lo, hi] = std::minmax_element(
        out.begin(), out.end(), [](uint32_t a, uint32_t b) { return (a & 0xFFFFFF) < (b & 0xFFFFFF); });
    EXPECT_NE(*lo & 0xFFFFFF, *hi & 0xFFFFFF) << "a flat picture";
    // Released inside the loop, so each preset's GL objects are gone before the next preset is
    // created.
    chain.release();
  }
}

// Three small presets built on kCopyShader: a two-pass nearest 2x, one pass at GAIN 0.5, and one
// pass that outputs a 4 x 4 LUT instead of Source.
TEST_F(SlangChainTest, PassThroughIsExactAndParametersAndLutsApply) {
  TempFolder temp;
  write_file(temp.path() / "copy.slang", kCopyShader);
  // Two passes: a nearest 2x enlargement, then a nearest copy to the viewport.
  write_file(temp.path() / "double.slangp",
             "shaders = 2\nshader0 = copy.slang\nfilter_linear0 = false\nscale_type0 = source\nscale0 = 2\n"
             "shader1 = copy.slang\nfilter_linear1 = false\n");
  write_file(temp.path() / "gain.slangp",
             "shaders = 1\nshader0 = copy.slang\nfilter_linear0 = false\nGAIN = 0.5\n");
  std::vector<uint32_t> lut(16);
  // LUT entry i has red i × 16 and blue 255 − i × 16; entry 3 is 0xFF3000CF.
  for (size_t i = 0; i < lut.size(); ++i)
    lut[i] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16);
  ASSERT_TRUE(write_png((temp.path() / "lut.png").string(), lut.data(), 4, 4));
  // The texture is named Pattern to match the shader's second sampler, and USE_LUT = 1 makes the
  // pass output it.
  write_file(
      temp.path() / "lut.slangp",
      "textures = Pattern\nPattern = lut.png\nshaders = 1\nshader0 = copy.slang\nfilter_linear0 = false\n"
      "USE_LUT = 1\n");

  const int w = 16, h = 12;
  const std::vector<uint32_t> picture = moving_picture(w, h, 0);
  GlPicture source(w, h, &picture);

  // Loads with an empty root path and creates a fresh chain on each call. Failures use EXPECT, so
  // the remaining checks still run.
  auto run = [&](const char* name, int view_w, int view_h) {
    SlangPreset preset;
    std::string error;
    EXPECT_TRUE(load_slang_preset(temp.path() / name, {}, &preset, &error)) << error;
    SlangChain chain;
    EXPECT_TRUE(chain.create(preset, &error)) << error;
    GlPicture target(view_w, view_h, nullptr);
    chain.frame(source.texture, w, h, target.framebuffer, view_h, 0, 0, view_w, view_h, 0);
    return target.read();
  };

  const std::vector<uint32_t> doubled = run("double.slangp", w * 2, h * 2);
  // Pass 0 doubles 16 x 12 to 32 x 24 and pass 1 copies it to the 32 x 24 viewport, both nearest.
  // Each output pixel (x, y) must therefore equal picture pixel (x / 2, y / 2) exactly.
  ASSERT_EQ(doubled.size(), picture.size() * 4);
  int wrong = 0;
  for (int y = 0; y < h * 2; ++y) {
    for (int x = 0; x < w * 2; ++x)
      wrong += doubled[size_t(y * w * 2 + x)] != picture[size_t(y / 2 * w + x / 2)];
  }
  EXPECT_EQ(wrong, 0) << "pixels differing from a pixel-exact 2x enlargement";

  const std::vector<uint32_t> halved = run("gain.slangp", w, h);
  // Pixel 5 of the top row: red and green must each be about half, allowing 1 for rounding; blue
  // is not checked.
  const uint32_t in = picture[5];
  const uint32_t out = halved[5];
  EXPECT_NEAR(int(out >> 16 & 0xFF), int(in >> 16 & 0xFF) / 2, 1);
  EXPECT_NEAR(int(out >> 8 & 0xFF), int(in >> 8 & 0xFF) / 2, 1);

  // A 4 x 4 viewport over a nearest pass reads each LUT texel once, so the round trip through the
  // PNG file must be exact.
  const std::vector<uint32_t> sampled = run("lut.slangp", 4, 4);
  EXPECT_EQ(sampled, lut);
  expect_no_gl_error();
}

TEST_F(SlangChainTest, HistoryHoldsEarlierFramesWhenThePictureMoves) {
  SlangPreset preset;
  std::string error;
  // response-time keeps earlier source frames; nine moving 24 x 16 frames are fed in before any
  // are read back.
  ASSERT_TRUE(load_slang_preset(kShared / "motionblur/response-time.slangp", kShared, &preset, &error))
      << error;
  SlangChain chain;
  ASSERT_TRUE(chain.create(preset, &error)) << error;
  const int w = 24, h = 16;
  GlPicture source(w, h, nullptr);
  GlPicture target(w, h, nullptr);
  std::vector<std::vector<uint32_t>> frames;
  for (int frame = 0; frame < 9; ++frame) {
    frames.push_back(moving_picture(w, h, frame));
    source.upload(frames.back());
    // Each frame is uploaded before the chain runs, so the kept history consists of exactly these
    // pictures.
    chain.frame(source.texture, w, h, target.framebuffer, h, 0, 0, w, h, uint64_t(frame));
  }
  // After frame 8 the history holds frames 8, 7, ... (the next frame's 1, 2, ...).
  for (int age = 1; age <= 7; ++age) {
    // Age 1 is the newest frame, number 8, so age a is frames[9 − a]; age 7 reaches frame 2.
    EXPECT_EQ(chain.read_history(age), frames[size_t(9 - age)]) << "age " << age;
  }
  // Only seven ages are kept, so age 8 returns nothing.
  EXPECT_TRUE(chain.read_history(8).empty());
  // The blend of the moving frames differs from the newest picture alone.
  EXPECT_NE(target.read(), frames.back());
  expect_no_gl_error();
}

TEST_F(SlangChainTest, CompileErrorsAreReportedAndCompilesAreCached) {
  TempFolder temp;
  std::string broken = kCopyShader;
  // The 16 characters replaced are exactly "FragColor = vec4", turning the output into an
  // undefined vec5 type so the compile fails.
  broken.replace(broken.find("FragColor = vec4"), 16, "FragColor = vec5");
  write_file(temp.path() / "broken.slang", broken);
  write_file(temp.path() / "broken.slangp", "shaders = 1\nshader0 = broken.slang\n");
  write_file(temp.path() / "copy.slang", kCopyShader);
  write_file(temp.path() / "copy.slangp", "shaders = 1\nshader0 = copy.slang\n");
  SlangPreset preset;
  std::string error;
  // The preset still loads; the broken shader shows up only when create compiles it.
  ASSERT_TRUE(load_slang_preset(temp.path() / "broken.slangp", {}, &preset, &error)) << error;
  SlangChain chain;
  EXPECT_FALSE(chain.create(preset, &error));
  // The error must start with the shader's file name and carry compiler text mentioning vec5.
  EXPECT_EQ(error.rfind("broken.slang: ", 0), 0u) << error;
  EXPECT_NE(error.find("vec5"), std::string::npos) << error;
  // A failed create leaves the chain not ready.
  EXPECT_FALSE(chain.ready());

  // A LUT whose header claims 5000 x 5000 is refused before any decoding,
  // and so is a file that is no picture at all.
  const unsigned char header[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                  13,   'I',  'H', 'D', 'R',  0,    0,    0x13, 0x88, 0, 0,
                                  0x13, 0x88, 8,   6,   0,    0,    0,    0,    0,    0, 0};
  const std::string big(reinterpret_cast<const char*>(header), sizeof(header));
  write_file(temp.path() / "big.png", big);
  write_file(temp.path() / "text.png", "not a picture");
  // Both files are refused with the same message naming the file. The same chain object is reused
  // after each failed create.
  for (const char* lut : {"big.png", "text.png"}) {
    write_file(temp.path() / "lut.slangp",
               std::string("shaders = 1\nshader0 = copy.slang\ntextures = Pattern\nPattern = ") + lut + "\n");
    ASSERT_TRUE(load_slang_preset(temp.path() / "lut.slangp", {}, &preset, &error)) << error;
    EXPECT_FALSE(chain.create(preset, &error));
    EXPECT_EQ(error, std::string("not a PNG or JPEG picture up to 4096 x 4096: ") + lut);
  }

  ASSERT_TRUE(load_slang_preset(temp.path() / "copy.slangp", {}, &preset, &error)) << error;
  ASSERT_TRUE(chain.create(preset, &error)) << error;
  // Creating the same preset again must reuse the cached compile, so the cache does not grow.
  const size_t cached = slang_compile_cache_size();
  ASSERT_TRUE(chain.create(preset, &error)) << error;
  EXPECT_EQ(slang_compile_cache_size(), cached);
  expect_no_gl_error();
}

// The renderer draws slot 0 at full opacity through the preset, and nothing
// else; a broken preset leaves the one in force; a re-created renderer keeps it.
TEST_F(SlangChainTest, RendererUsesThePresetOnlyForTheGameAtFullOpacity) {
  TempFolder temp;
  write_file(temp.path() / "copy.slang", kCopyShader);
  write_file(temp.path() / "dark.slangp",
             "shaders = 1\nshader0 = copy.slang\nfilter_linear0 = false\nGAIN = 0.25\n");
  // none.slang does not exist, so setting this preset fails while loading.
  write_file(temp.path() / "broken.slangp", "shaders = 1\nshader0 = none.slang\n");
  const int w = 32, h = 24;
  Renderer renderer;
  ASSERT_TRUE(renderer.init(w, h));
  std::string error;
  const std::vector<uint32_t> white(size_t(w) * size_t(h), 0xFFFFFFFFu);
  // Opens a frame, uploads an all-white picture to `slot`, draws it with nearest and returns the
  // blue byte of the centre pixel. Through the GAIN 0.25 preset that is 255 × 0.25 ≈ 64.
  auto centre_of = [&](int slot, float alpha, float dim) {
    renderer.begin_frame();
    renderer.upload(slot, white.data(), w, h);
    renderer.draw_game(slot, RectF{0, 0, float(w), float(h)}, kFilterNearest, alpha, dim);
    const std::vector<uint32_t> out = renderer.read_back();
    return int(out[size_t(h / 2 * w + w / 2)] & 0xFF);
  };
  EXPECT_EQ(centre_of(0, 1.0f, 0.0f), 255);
  // The failed preset leaves none in force, so the path stays empty.
  EXPECT_FALSE(renderer.set_slang_preset(temp.path() / "broken.slangp", {}, &error));
  EXPECT_EQ(renderer.slang_preset_path(), fs::path());
  ASSERT_TRUE(renderer.set_slang_preset(temp.path() / "dark.slangp", {}, &error)) << error;
  EXPECT_NEAR(centre_of(0, 1.0f, 0.0f), 64, 1);  // through the preset
  EXPECT_EQ(centre_of(1, 1.0f, 0.0f), 255);      // a launcher preview
  EXPECT_EQ(centre_of(0, 0.5f, 0.0f), 128);      // fading: built-in filter over black
  EXPECT_LT(centre_of(0, 1.0f, 0.5f), 255);      // dimmed: built-in filter
  EXPECT_NE(centre_of(0, 1.0f, 0.5f), 64);
  // A second failure keeps the working preset rather than clearing it.
  EXPECT_FALSE(renderer.set_slang_preset(temp.path() / "broken.slangp", {}, &error));
  EXPECT_NEAR(centre_of(0, 1.0f, 0.0f), 64, 1);  // the previous preset stays
  // recreate must bring the preset back along with the slots.
  ASSERT_TRUE(renderer.recreate());
  EXPECT_TRUE(renderer.slang_active());
  EXPECT_NEAR(centre_of(0, 1.0f, 0.0f), 64, 1);
  // An empty path turns the preset off and returns to the built-in filter.
  ASSERT_TRUE(renderer.set_slang_preset({}, {}, &error));
  EXPECT_EQ(centre_of(0, 1.0f, 0.0f), 255);
  renderer.shutdown();
  // After shutdown there is no device to build the chain on, and the error says so.
  EXPECT_FALSE(renderer.set_slang_preset(temp.path() / "dark.slangp", {}, &error));
  EXPECT_EQ(error, "no renderer device");
  expect_no_gl_error();
}
