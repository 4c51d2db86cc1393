#pragma once
// Slang shader presets (".slangp") read from disk: the preset's passes and
// textures, and each pass's ".slang" source split into its two stages with
// its parameters. A preset is outside input: every path in it is resolved
// relative to the file that names it and must stay inside `root`, counts and
// sizes are bounded, and nothing here throws. No GL here.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

constexpr int kSlangMaxPasses = 32;
constexpr int kSlangMaxTextures = 32;
constexpr int kSlangMaxHistory = 16;
constexpr int kSlangMaxTextureSide = 4096;
constexpr int kSlangMaxTargetSide = 8192;
constexpr size_t kSlangMaxFileBytes = 4u << 20;

enum class SlangScale { kDefault, kSource, kViewport, kAbsolute };
enum class SlangWrap { kDefault, kClampToBorder, kClampToEdge, kRepeat, kMirroredRepeat };

struct SlangParameter {
  std::string name;
  std::string description;
  float initial = 0;
  float minimum = 0;
  float maximum = 0;
  float step = 0;
};

// One pass's shader after preprocessing.
struct SlangShader {
  std::string vertex;  // complete GLSL 450 texts, one per stage
  std::string fragment;
  std::string name;    // #pragma name, empty when none
  std::string format;  // #pragma format, empty when none
  std::vector<SlangParameter> parameters;
};

struct SlangPass {
  std::filesystem::path shader_path;
  SlangShader shader;
  SlangScale scale_x = SlangScale::kDefault;
  SlangScale scale_y = SlangScale::kDefault;
  float scale_factor_x = 1;  // factor for source/viewport, pixels for absolute
  float scale_factor_y = 1;
  int filter = -1;  // -1 unspecified, 0 nearest, 1 linear
  SlangWrap wrap = SlangWrap::kDefault;
  bool mipmap_input = false;
  bool float_framebuffer = false;
  bool srgb_framebuffer = false;
  std::string alias;  // from the preset, else the shader's #pragma name
  unsigned frame_count_mod = 0;
};

struct SlangTexture {
  std::string name;
  std::filesystem::path path;
  bool linear = false;
  bool mipmap = false;
  SlangWrap wrap = SlangWrap::kDefault;
};

struct SlangPreset {
  std::filesystem::path path;
  std::vector<SlangPass> passes;
  std::vector<SlangTexture> textures;
  // Every parameter the passes declare, first declaration wins, with the
  // preset's overrides applied to `initial`.
  std::vector<SlangParameter> parameters;
};

// Loads a preset and every pass's source. `root` bounds the files it may name
// (empty: the preset's own folder). False with a short reason in *error:
// "file not found", "outside the preset's folder: <name>", or a parse or
// include problem naming the file.
bool load_slang_preset(const std::filesystem::path& path, const std::filesystem::path& root, SlangPreset* out,
                       std::string* error);

// Splits one ".slang" file (includes expanded) into its stages. Exposed for tests.
bool load_slang_shader(const std::filesystem::path& path, const std::filesystem::path& root, SlangShader* out,
                       std::string* error);

// The key/value lines of a preset file, after the comment, quote and
// #reference rules; later keys replace earlier ones. Exposed for tests.
bool read_slang_preset_keys(const std::filesystem::path& path, const std::filesystem::path& root,
                            std::map<std::string, std::string>* keys,
                            std::map<std::string, std::filesystem::path>* key_base, std::string* error);
