/*
 * Turns a parsed preset into GL objects and draws it each frame. create compiles each pass's
 * shaders through a process-wide cache and links them. It reads each program's active uniforms
 * into sampler and value bindings resolved by name, uploads the LUT pictures, and builds the
 * shared quad, samplers and a black fallback texture. frame draws the passes in order, each into
 * its own framebuffer, with textures chosen by Gpu::bound, then copies the last output into the
 * caller's rectangle and pushes the original into the history ring. All GL state lives in one Gpu
 * object; frame does nothing until create has succeeded.
 */
#include "video/slang_chain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/gl.h"
#include "video/pictures.h"
#include "video/slang_compile.h"

namespace {

constexpr GLenum kPixelFormat = GL_BGRA;
constexpr GLenum kPixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
constexpr float kFramesPerSecond = 59.9227f;
// 64 << 20 is 67,108,864 bytes; a LUT file larger than this is refused before it is read into
// memory.
constexpr size_t kMaxPictureFileBytes = 64u << 20;

// Function-local statics, so the mutex and the map are built on first use and shared by every
// chain in the process.
std::mutex& cache_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, SlangGlsl>& compile_cache() {
  static std::map<std::string, SlangGlsl> cache;
  return cache;
}

bool compile_cached(const SlangShader& shader, SlangGlsl* out, std::string* error) {
  // The zero byte between the two stages keeps different splits apart: ("ab", "c") and ("a", "bc")
  // give different keys.
  const std::string key = shader.vertex + '\0' + shader.fragment;
  {
    std::lock_guard<std::mutex> lock(cache_mutex());
    auto found = compile_cache().find(key);
    if (found != compile_cache().end()) {
      *out = found->second;
      return true;
    }
  }
  // The lock is not held while compiling, so other threads are not blocked. Two threads compiling
  // the same text both succeed, and the later store replaces the earlier.
  if (!compile_slang_shader(shader, out, error)) return false;
  std::lock_guard<std::mutex> lock(cache_mutex());
  compile_cache()[key] = *out;
  return true;
}

std::string gl_log(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // A length of 0 or 1 means the log holds at most its terminator, so there is nothing useful to
  // return.
  if (length <= 1) return "unknown error";
  std::string log(size_t(length), '\0');
  if (program)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  // Keeps only the first line. If neither a newline nor a zero byte is found, both finds return
  // npos and the resize leaves the string whole.
  log.resize(std::min(log.find('\n'), log.find('\0')));
  return log;
}

GLuint compile_stage(const std::string& text, bool vertex, std::string* error) {
  const GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    *error = gl_log(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint link_program(const std::string& vertex_text, const std::string& fragment_text, std::string* error) {
  const GLuint vertex = compile_stage(vertex_text, true, error);
  if (vertex == 0) return 0;
  const GLuint fragment = compile_stage(fragment_text, false, error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Once linked, the program no longer needs the stage objects; detaching and deleting them here
  // means only the program has to be freed later.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    *error = gl_log(program, true);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// The copy of the last pass into the window's target: turns the picture the
// right way up and, for an sRGB pass, encodes the linear values again.
const char* kCopyVertex = R"(#version 330 core
uniform vec4 u_rect;  // x0, y0, x1, y1 in clip space
out vec2 v_uv;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  v_uv = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(mix(u_rect.xy, u_rect.zw, corner), 0.0, 1.0);
}
)";
// The vertex stage builds the corners from gl_VertexID alone: vertex 0 is (0,0), 1 is (1,0), 2 is
// (0,1) and 3 is (1,1). Flipping v makes texture row 0, the picture's top, land at the top of the
// destination.
const char* kCopyFragment = R"(#version 330 core
uniform sampler2D u_picture;
uniform int u_encode;
in vec2 v_uv;
out vec4 o_colour;
void main() {
  vec4 c = texture(u_picture, v_uv);
  if (u_encode != 0) {
    vec3 low = c.rgb * 12.92;
    vec3 high = 1.055 * pow(max(c.rgb, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    c.rgb = mix(high, low, vec3(lessThanEqual(c.rgb, vec3(0.0031308))));
  }
  o_colour = vec4(c.rgb, 1.0);
}
)";

struct Format {
  GLenum internal;
  GLenum format;
  GLenum type;
  bool srgb;
};

// The pass's sRGB flag wins over its float flag, and both win over the shader's format name. An
// unknown or empty name falls back to RGBA8.
Format format_for(const SlangPass& pass) {
  if (pass.srgb_framebuffer) return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
  if (pass.float_framebuffer) return {GL_RGBA16F, GL_RGBA, GL_FLOAT, false};
  static const std::map<std::string, Format> kFormats = {
      {"R8_UNORM", {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false}},
      {"R8G8_UNORM", {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, false}},
      {"R8G8B8A8_UNORM", {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false}},
      {"B8G8R8A8_UNORM", {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false}},
      {"R8G8B8A8_SRGB", {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, true}},
      {"A2B10G10R10_UNORM_PACK32", {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, false}},
      {"R16_SFLOAT", {GL_R16F, GL_RED, GL_FLOAT, false}},
      {"R16G16_SFLOAT", {GL_RG16F, GL_RG, GL_FLOAT, false}},
      {"R16G16B16A16_SFLOAT", {GL_RGBA16F, GL_RGBA, GL_FLOAT, false}},
      {"R32_SFLOAT", {GL_R32F, GL_RED, GL_FLOAT, false}},
      {"R32G32_SFLOAT", {GL_RG32F, GL_RG, GL_FLOAT, false}},
      {"R32G32B32A32_SFLOAT", {GL_RGBA32F, GL_RGBA, GL_FLOAT, false}},
      {"R16_UNORM", {GL_R16, GL_RED, GL_UNSIGNED_SHORT, false}},
      {"R16G16B16A16_UNORM", {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, false}},
  };
  auto found = kFormats.find(pass.shader.format);
  return found != kFormats.end() ? found->second : Format{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
}

// Any wrap value without a case here becomes clamp-to-border, which samples the black, transparent
// border colour that create gives every sampler.
GLenum gl_wrap(SlangWrap wrap) {
  switch (wrap) {
    case SlangWrap::kClampToEdge:
      return GL_CLAMP_TO_EDGE;
    case SlangWrap::kRepeat:
      return GL_REPEAT;
    case SlangWrap::kMirroredRepeat:
      return GL_MIRRORED_REPEAT;
    default:
      return GL_CLAMP_TO_BORDER;
  }
}

// Only the two axes' sizes; a texture is re-made when either changes.
struct Target {
  GLuint texture = 0;
  GLuint framebuffer = 0;
  int width = 0;
  int height = 0;
  bool mipmaps = false;
};

// Resets every field, so a later ensure_target sees texture 0 and creates fresh objects.
void release_target(Target& target) {
  if (target.framebuffer != 0) glDeleteFramebuffers(1, &target.framebuffer);
  if (target.texture != 0) glDeleteTextures(1, &target.texture);
  target = Target{};
}

void ensure_target(Target& target, int width, int height, const Format& format, bool mipmaps) {
  // A target is re-made only when its size or mipmap need changes. The format is not compared,
  // because a pass's format stays fixed for the life of the chain.
  if (target.texture != 0 && target.width == width && target.height == height && target.mipmaps == mipmaps)
    return;
  if (target.texture == 0) glGenTextures(1, &target.texture);
  if (target.framebuffer == 0) glGenFramebuffers(1, &target.framebuffer);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // A max level of 0 makes the texture complete with level 0 alone. With 1000, glGenerateMipmap
  // later fills every level the size allows.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmaps ? 1000 : 0);
  glTexImage2D(GL_TEXTURE_2D, 0, format.internal, width, height, 0, format.format, format.type, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  // A new or resized target starts as transparent black, so a feedback read before the first draw
  // sees zeros. This leaves the framebuffer bound and the viewport changed; frame sets both again
  // itself.
  glClear(GL_COLOR_BUFFER_BIT);
  target.width = width;
  target.height = height;
  target.mipmaps = mipmaps;
}

std::vector<uint32_t> read_texture_framebuffer(GLuint framebuffer, int width, int height) {
  std::vector<uint32_t> pixels;
  if (framebuffer == 0 || width <= 0 || height <= 0) return pixels;
  pixels.resize(size_t(width) * size_t(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Row 0 of the read is texture row 0, which the chain keeps as the picture's top row, so the
  // vector comes out top row first.
  glReadPixels(0, 0, width, height, kPixelFormat, kPixelType, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return pixels;
}

// Reads a picture file after checking its header: a PNG's or JPEG's sides
// are read from the first bytes, so a huge picture is refused before any
// decoding starts.
bool header_size(const std::vector<uint8_t>& bytes, int* width, int* height) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Reads a big-endian 32-bit value; callers only use it after checking that the four bytes exist.
  auto be32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
  };
  // The PNG width and height sit at byte offsets 16 and 20, right after the chunk type checked at
  // offset 12.
  if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPng, 8) == 0 &&
      std::memcmp(&bytes[12], "IHDR", 4) == 0) {
    const uint32_t w = be32(16);
    const uint32_t h = be32(20);
    if (w > uint32_t(kSlangMaxTextureSide) || h > uint32_t(kSlangMaxTextureSide)) return false;
    *width = int(w);
    *height = int(h);
    return w > 0 && h > 0;
  }
  if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    size_t at = 2;
    // The at + 9 bound keeps every byte read below, up to at + 8, inside the buffer.
    while (at + 9 < bytes.size()) {
      if (bytes[at] != 0xFF) return false;
      const uint8_t marker = bytes[at + 1];
      const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
      // A marker in this range, apart from the three that are skipped, is treated as a frame
      // header holding the height and then the width.
      const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        *height = int(bytes[at + 5]) << 8 | bytes[at + 6];
        *width = int(bytes[at + 7]) << 8 | bytes[at + 8];
        return *width > 0 && *height > 0 && *width <= kSlangMaxTextureSide && *height <= kSlangMaxTextureSide;
      }
      // A segment length counts its own two bytes, so a length below 2 would not move forward;
      // such input is refused. Otherwise the walk skips the two marker bytes plus the segment.
      if (length < 2) return false;
      at += 2 + length;
    }
  }
  return false;
}

bool load_lut(const std::filesystem::path& path, DecodedPicture* picture, std::string* error) {
  const std::string name = path.filename().string();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A missing file and a file over the byte limit give different messages, and both stop before
  // anything is read.
  if (ec || size > kMaxPictureFileBytes) {
    *error = ec ? "file not found: " + name : "picture too large: " + name;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    *error = "cannot read " + name;
    return false;
  }
  int width = 0;
  int height = 0;
  if (!header_size(bytes, &width, &height)) {
    *error = "not a PNG or JPEG picture up to 4096 x 4096: " + name;
    return false;
  }
  // The decoded size must equal the size in the header, so the limit checked on the header also
  // binds the pixels that are uploaded.
  if (!decode_picture(bytes.data(), bytes.size(), picture) || picture->width != width ||
      picture->height != height) {
    *error = "broken picture: " + name;
    return false;
  }
  return true;
}

enum class Semantic {
  kNone,
  kMvp,
  kOutputSize,
  kSourceSize,
  kOriginalSize,
  kFinalViewportSize,
  // Matches any uniform named after a resolvable texture followed by "Size".
  kTextureSize,  // "<texture>Size"
  kFrameCount,
  kFrameDirection,
  kFrameTimeDelta,
  kOriginalFps,
  kRotation,
  kTotalSubFrames,
  kCurrentSubFrame,
  kParameter,
};

enum class TextureKind { kNone, kSource, kOriginal, kHistory, kPassOutput, kFeedback, kLut };

struct TextureRef {
  TextureKind kind = TextureKind::kNone;
  int index = 0;
};

struct UniformBinding {
  GLint location = -1;
  GLenum type = GL_FLOAT;
  Semantic semantic = Semantic::kNone;
  // Used only when the semantic is kTextureSize.
  TextureRef texture;  // for kTextureSize
  // Taken from the matching parameter's initial value when create runs.
  float value = 0;     // for kParameter
};

struct SamplerBinding {
  GLint location = -1;
  int unit = 0;
  TextureRef texture;
};

struct Pass {
  SlangPass config;
  GLuint program = 0;
  std::vector<UniformBinding> uniforms;
  std::vector<SamplerBinding> samplers;
  Format format{};
  // Without feedback only the slot at `current` is used. With feedback, frame swaps `current`
  // before each draw, so the other slot holds last frame's output.
  Target output[2];  // [current], [previous frame] when feedback is used
  int current = 0;
  bool feedback = false;
  // Set in create when the next pass has mipmap_input, then passed to ensure_target and used to
  // generate mipmaps after the draw.
  bool mipmaps = false;  // a later pass reads this output with mipmaps
};

struct Lut {
  SlangTexture config;
  GLuint texture = 0;
  int width = 0;
  int height = 0;
};

// What one sampler slot receives: the texture, the size reported to the shaders, and the filter,
// mipmap and wrap choice that picks a sampler object.
struct Bound {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
  bool linear = true;
  bool mipmaps = false;
  SlangWrap wrap = SlangWrap::kDefault;
};

// Source size etc. as the shaders expect them: width, height, 1/width, 1/height.
void set_size(GLint location, int width, int height) {
  // Clamping to 1 keeps the reciprocals finite. For example, 320 x 240 gives (320, 240, 0.003125,
  // 0.0041667), and a zero width is reported as 1.
  const float w = float(std::max(width, 1));
  const float h = float(std::max(height, 1));
  glUniform4f(location, w, h, 1.0f / w, 1.0f / h);
}

int digits_suffix(const std::string& name, const std::string& prefix) {
  // The name needs at least one character after the prefix. "PassOutput" alone gives -1.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = name.substr(prefix.size());
  // At most three digits keeps stoi in range. "PassOutput12" gives 12, while "PassOutput1234" and
  // "PassOutputX" give -1.
  if (digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::stoi(digits);
}

}  // namespace

size_t slang_compile_cache_size() {
  std::lock_guard<std::mutex> lock(cache_mutex());
  return compile_cache().size();
}

// Owns every GL object of one chain, except `original`, which is the caller's texture for the
// current frame and is never deleted here.
struct SlangChain::Gpu {
  std::vector<Pass> passes;
  std::vector<Lut> luts;
  std::vector<SlangParameter> parameters;
  // Ages 1 through history_depth map to elements 0 through history_depth - 1.
  std::vector<Target> history;  // [0] is one frame back
  int history_depth = 0;
  GLuint vertex_array = 0;
  GLuint vertex_buffer = 0;
  GLuint copy_program = 0;
  GLint copy_rect = -1;
  GLint copy_encode = -1;
  // Twenty sampler objects, one for each filter, mipmap and wrap combination, made once in create
  // and chosen per binding.
  GLuint samplers[2][2][5] = {};  // [linear][mipmaps][wrap]
  GLuint black = 0;
  int original_width = 0;
  int original_height = 0;
  GLuint original = 0;

  // Which texture a sampler or size name stands for in pass `pass`.
  TextureRef resolve(const std::string& name, int pass) const {
    // Names are tried in a fixed order, so a LUT or alias named like a built-in ("Source",
    // "PassOutput0") is never reached.
    if (name == "Source") return {TextureKind::kSource, 0};
    if (name == "Original") return {TextureKind::kOriginal, 0};
    int n = digits_suffix(name, "OriginalHistory");
    // OriginalHistory0 is the current frame's original, not a history entry.
    if (n == 0) return {TextureKind::kOriginal, 0};
    if (n > 0 && n <= kSlangMaxHistory) return {TextureKind::kHistory, n};
    n = digits_suffix(name, "PassOutput");
    // A pass may only read earlier passes' outputs. "PassOutput3" in pass 2 does not match here
    // and goes on to the later checks, which give kNone unless an alias or LUT has that exact
    // name.
    if (n >= 0 && n < pass) return {TextureKind::kPassOutput, n};
    n = digits_suffix(name, "PassFeedback");
    // Feedback may name any pass, including this one and later ones, because it reads last frame's
    // output.
    if (n >= 0 && n < int(passes.size())) return {TextureKind::kFeedback, n};
    // Works for aliases of later passes too, because create sizes `passes` and copies every config
    // before it resolves any name.
    for (size_t i = 0; i < passes.size(); ++i) {
      const std::string& alias = passes[i].config.alias;
      if (alias.empty()) continue;
      if (name == alias && int(i) < pass) return {TextureKind::kPassOutput, int(i)};
      if (name == alias + "Feedback") return {TextureKind::kFeedback, int(i)};
    }
    for (size_t i = 0; i < luts.size(); ++i) {
      if (name == luts[i].config.name) return {TextureKind::kLut, int(i)};
    }
    return {};
  }

  // Starts from the reading pass's filter and wrap, then overrides them by texture kind. A
  // reference that leads to no texture ends up as the 1 x 1 black texture.
  Bound bound(const TextureRef& ref, int pass) const {
    const SlangPass& config = passes[size_t(pass)].config;
    Bound b;
    b.linear = config.filter != 0;
    b.wrap = config.wrap;
    auto output_of = [&](int index, bool previous) {
      const Pass& p = passes[size_t(index)];
      // For a feedback pass `current` was already swapped this frame, so 1 - current is last
      // frame's output. A pass without feedback keeps only one slot, so it returns its current
      // one.
      const Target& t = p.output[previous && p.feedback ? 1 - p.current : p.current];
      b.texture = t.texture;
      b.width = t.width;
      b.height = t.height;
      // A pass's output is read with the filter and wrapping of the pass after it.
      if (size_t(index) + 1 < passes.size()) {
        b.linear = passes[size_t(index) + 1].config.filter != 0;
        b.wrap = passes[size_t(index) + 1].config.wrap;
      }
      // Mipmaps are generated only right after a pass draws, so only its current output is marked
      // as having them.
      b.mipmaps = t.mipmaps && !previous;
    };
    switch (ref.kind) {
      case TextureKind::kSource:
        if (pass == 0) {
          b.texture = original;
          b.width = original_width;
          b.height = original_height;
        } else {
          output_of(pass - 1, false);
          // The previous pass's output is read as this pass's Source, so this pass's own filter
          // and wrap apply. For pass i > 0 these are the same values output_of took from pass i +
          // 1 - 1.
          b.linear = config.filter != 0;
          b.wrap = config.wrap;
        }
        // Mipmap sampling of Source needs both the previous target's mipmaps and this pass's own
        // request.
        b.mipmaps = b.mipmaps && config.mipmap_input;
        break;
      case TextureKind::kOriginal:
        b.texture = original;
        b.width = original_width;
        b.height = original_height;
        break;
      case TextureKind::kHistory: {
        // History entries use age 1 onward, while the vector starts at 0. frame pushes the
        // original into history only after drawing, so element 0 still holds last frame's original
        // while the passes run.
        const Target& t = history[size_t(ref.index - 1)];
        b.texture = t.texture;
        b.width = t.width;
        b.height = t.height;
        break;
      }
      case TextureKind::kPassOutput:
        output_of(ref.index, false);
        break;
      case TextureKind::kFeedback:
        output_of(ref.index, true);
        break;
      case TextureKind::kLut: {
        const Lut& lut = luts[size_t(ref.index)];
        b.texture = lut.texture;
        b.width = lut.width;
        b.height = lut.height;
        b.linear = lut.config.linear;
        b.mipmaps = lut.config.mipmap;
        b.wrap = lut.config.wrap;
        break;
      }
      case TextureKind::kNone:
        break;
    }
    if (b.texture == 0) {
      // Also covers a feedback or history target that has not been drawn yet: its texture is still
      // 0, so it reads as black with a 1 x 1 size.
      b.texture = black;
      b.width = b.height = 1;
      b.mipmaps = false;
    }
    return b;
  }

  GLuint sampler_for(const Bound& b) const {
    // The wrap value is used directly as the last index, so it must be one of the five values
    // create built samplers for.
    return samplers[b.linear ? 1 : 0][b.mipmaps ? 1 : 0][int(b.wrap)];
  }
};

SlangChain::SlangChain() = default;
// If GL functions are no longer loaded, the objects are only forgotten, because GL calls would
// have nothing to go to.
SlangChain::~SlangChain() { release(!platform::gl_functions_loaded()); }

bool SlangChain::ready() const { return gpu_ != nullptr; }

void SlangChain::release(bool context_lost) {
  if (gpu_ == nullptr) return;
  if (!context_lost) {
    Gpu& g = *gpu_;
    for (Pass& pass : g.passes) {
      if (pass.program != 0) glDeleteProgram(pass.program);
      release_target(pass.output[0]);
      release_target(pass.output[1]);
    }
    for (Lut& lut : g.luts) {
      if (lut.texture != 0) glDeleteTextures(1, &lut.texture);
    }
    for (Target& t : g.history) release_target(t);
    if (g.copy_program != 0) glDeleteProgram(g.copy_program);
    if (g.vertex_buffer != 0) glDeleteBuffers(1, &g.vertex_buffer);
    if (g.vertex_array != 0) glDeleteVertexArrays(1, &g.vertex_array);
    if (g.black != 0) glDeleteTextures(1, &g.black);
    // Passes the whole twenty-element block as one array, matching how create generated it.
    glDeleteSamplers(20, &g.samplers[0][0][0]);
  }
  gpu_.reset();
}

int SlangChain::pass_count() const { return gpu_ ? int(gpu_->passes.size()) : 0; }

void SlangChain::pass_size(int pass, int* width, int* height) const {
  *width = *height = 0;
  if (!gpu_ || pass < 0 || pass >= pass_count()) return;
  const Pass& p = gpu_->passes[size_t(pass)];
  *width = p.output[p.current].width;
  *height = p.output[p.current].height;
}

std::vector<uint32_t> SlangChain::read_pass(int pass) const {
  if (!gpu_ || pass < 0 || pass >= pass_count()) return {};
  const Target& t = gpu_->passes[size_t(pass)].output[gpu_->passes[size_t(pass)].current];
  return read_texture_framebuffer(t.framebuffer, t.width, t.height);
}

std::vector<uint32_t> SlangChain::read_history(int age) const {
  // Age is 1-based and may not exceed the depth the shaders asked for. Entries that were never
  // filled return empty, because their framebuffer is still 0.
  if (!gpu_ || age < 1 || age > gpu_->history_depth) return {};
  const Target& t = gpu_->history[size_t(age - 1)];
  return read_texture_framebuffer(t.framebuffer, t.width, t.height);
}

bool SlangChain::create(const SlangPreset& preset, std::string* error) {
  // Any earlier chain is freed first, so a failed create leaves the chain empty rather than still
  // holding the old preset.
  release();
  if (!platform::gl_functions_loaded()) {
    *error = "no OpenGL context";
    return false;
  }
  if (preset.passes.empty()) {
    *error = "no passes";
    return false;
  }
  auto g = std::make_unique<Gpu>();
  // Gpu is installed before any GL object is made, so each failing step's release() finds and
  // deletes what was already created.
  gpu_ = std::move(g);
  Gpu& gpu = *gpu_;
  gpu.parameters = preset.parameters;

  // The GL objects every pass shares.
  glGenVertexArrays(1, &gpu.vertex_array);
  glGenBuffers(1, &gpu.vertex_buffer);
  // Four vertices of six floats each: a position (x, y, 0, 1) and a texture coordinate equal to
  // (x, y). With the MVP set in frame, x = 1 maps to clip 2 * 1 - 1 = 1.
  const float quad[] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1};
  glBindVertexArray(gpu.vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glGenSamplers(20, &gpu.samplers[0][0][0]);
  const float border[4] = {0, 0, 0, 0};
  for (int linear = 0; linear < 2; ++linear) {
    for (int mip = 0; mip < 2; ++mip) {
      for (int wrap = 0; wrap < 5; ++wrap) {
        const GLuint s = gpu.samplers[linear][mip][wrap];
        // Nearest mipmap sampling is paired with nearest filtering, and linear mipmap sampling
        // with linear filtering.
        const GLenum min = mip ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                               : (linear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(min));
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        const GLenum w = gl_wrap(SlangWrap(wrap));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(w));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(w));
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
      }
    }
  }
  glGenTextures(1, &gpu.black);
  glBindTexture(GL_TEXTURE_2D, gpu.black);
  // Opaque black in the packed ARGB layout that kPixelFormat and kPixelType describe; used
  // wherever a binding has no texture.
  const uint32_t black = 0xFF000000u;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, kPixelFormat, kPixelType, &black);

  for (const SlangTexture& config : preset.textures) {
    DecodedPicture picture;
    if (!load_lut(config.path, &picture, error)) {
      release();
      return false;
    }
    Lut lut;
    lut.config = config;
    lut.width = picture.width;
    lut.height = picture.height;
    glGenTextures(1, &lut.texture);
    glBindTexture(GL_TEXTURE_2D, lut.texture);
    // Row length 0 and alignment 4 make GL read the decoded ARGB rows as tightly packed, whatever
    // earlier code left in the unpack state.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, config.mipmap ? 1000 : 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, lut.width, lut.height, 0, kPixelFormat, kPixelType,
                 picture.argb.data());
    if (config.mipmap) glGenerateMipmap(GL_TEXTURE_2D);
    gpu.luts.push_back(lut);
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  // Every pass config is copied in before any compile, because resolving a name looks at all
  // passes' aliases.
  gpu.passes.resize(preset.passes.size());
  for (size_t i = 0; i < preset.passes.size(); ++i) gpu.passes[i].config = preset.passes[i];

  for (size_t i = 0; i < gpu.passes.size(); ++i) {
    Pass& pass = gpu.passes[i];
    const std::string label = pass.config.shader_path.filename().string();
    SlangGlsl glsl;
    std::string reason;
    // Errors are prefixed with the shader file name so the message shows which pass failed.
    if (!compile_cached(pass.config.shader, &glsl, &reason)) {
      *error = label + ": " + reason;
      release();
      return false;
    }
    pass.program = link_program(glsl.vertex, glsl.fragment, &reason);
    if (pass.program == 0) {
      *error = label + ": " + reason;
      release();
      return false;
    }
    pass.format = format_for(pass.config);
    GLint count = 0;
    glGetProgramiv(pass.program, GL_ACTIVE_UNIFORMS, &count);
    // Texture units are handed out in the order GL reports sampler uniforms, counting from 0 for
    // each pass.
    int unit = 0;
    for (GLint u = 0; u < count; ++u) {
      char raw[256] = {};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(pass.program, GLuint(u), sizeof(raw), nullptr, &size, &type, raw);
      // The location is looked up from the reported name. A uniform reported without a location,
      // such as a block member, has none and is skipped.
      const GLint location = glGetUniformLocation(pass.program, raw);
      if (location < 0) continue;
      std::string name = raw;
      // Array uniforms are reported with "[0]", and block members as "block.member"; both are cut
      // down to the bare name, so "params.SourceSize" becomes "SourceSize".
      if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
      const size_t dot = name.rfind('.');
      if (dot != std::string::npos) name = name.substr(dot + 1);
      if (type == GL_SAMPLER_2D) {
        SamplerBinding binding;
        binding.location = location;
        binding.unit = unit++;
        binding.texture = gpu.resolve(name, int(i));
        pass.samplers.push_back(binding);
        continue;
      }
      UniformBinding binding;
      binding.location = location;
      binding.type = type;
      static const std::map<std::string, Semantic> kNames = {
          {"MVP", Semantic::kMvp},
          {"OutputSize", Semantic::kOutputSize},
          {"SourceSize", Semantic::kSourceSize},
          {"OriginalSize", Semantic::kOriginalSize},
          {"FinalViewportSize", Semantic::kFinalViewportSize},
          {"FrameCount", Semantic::kFrameCount},
          {"FrameDirection", Semantic::kFrameDirection},
          {"FrameTimeDelta", Semantic::kFrameTimeDelta},
          {"OriginalFPS", Semantic::kOriginalFps},
          {"Rotation", Semantic::kRotation},
          {"TotalSubFrames", Semantic::kTotalSubFrames},
          {"CurrentSubFrame", Semantic::kCurrentSubFrame},
      };
      auto known = kNames.find(name);
      if (known != kNames.end()) {
        binding.semantic = known->second;
      } else {
        // A name that is not a built-in is matched against the preset's parameters before the
        // "Size" suffix rule, so a parameter named like "FooSize" stays a parameter.
        auto parameter = std::find_if(gpu.parameters.begin(), gpu.parameters.end(),
                                      [&](const SlangParameter& p) { return p.name == name; });
        if (parameter != gpu.parameters.end()) {
          binding.semantic = Semantic::kParameter;
          binding.value = parameter->initial;
        } else if (name.size() > 4 && name.compare(name.size() - 4, 4, "Size") == 0) {
          // "OriginalSize" never gets here because the table above has it. "PassOutput1Size"
          // resolves "PassOutput1" with the same rules as a sampler.
          binding.texture = gpu.resolve(name.substr(0, name.size() - 4), int(i));
          if (binding.texture.kind != TextureKind::kNone) binding.semantic = Semantic::kTextureSize;
        }
      }
      // Anything else (a member no pass uses, say) keeps its default of zero.
      if (binding.semantic != Semantic::kNone) pass.uniforms.push_back(binding);
    }
  }
  // What the bindings need kept: feedback copies, history depth, mipmaps.
  auto note = [&](const TextureRef& ref) {
    // This runs only after every pass has compiled, because a pass may ask for the feedback of a
    // later pass.
    if (ref.kind == TextureKind::kFeedback) gpu.passes[size_t(ref.index)].feedback = true;
    if (ref.kind == TextureKind::kHistory) gpu.history_depth = std::max(gpu.history_depth, ref.index);
  };
  for (size_t i = 0; i < gpu.passes.size(); ++i) {
    for (const SamplerBinding& s : gpu.passes[i].samplers) note(s.texture);
    for (const UniformBinding& u : gpu.passes[i].uniforms) note(u.texture);
    if (gpu.passes[i].config.mipmap_input && i > 0) gpu.passes[i - 1].mipmaps = true;
  }
  // The history keeps only as many frames as the largest OriginalHistory number any pass uses.
  // With no such name the depth is 0 and frame copies nothing.
  gpu.history.resize(size_t(gpu.history_depth));

  std::string reason;
  gpu.copy_program = link_program(kCopyVertex, kCopyFragment, &reason);
  if (gpu.copy_program == 0) {
    *error = "copy program: " + reason;
    release();
    return false;
  }
  gpu.copy_rect = glGetUniformLocation(gpu.copy_program, "u_rect");
  gpu.copy_encode = glGetUniformLocation(gpu.copy_program, "u_encode");
  glUseProgram(gpu.copy_program);
  // The copy always samples unit 0, so its sampler uniform is set once here and not per frame.
  glUniform1i(glGetUniformLocation(gpu.copy_program, "u_picture"), 0);
  glUseProgram(0);
  return true;
}

void SlangChain::frame(unsigned source, int width, int height, unsigned target_framebuffer, int target_height,
                       int x, int y, int w, int h, uint64_t frame_count) {
  // A chain without GPU state, a zero source texture or an empty source size draws nothing and
  // leaves GL state as it was.
  if (gpu_ == nullptr || source == 0 || width <= 0 || height <= 0) return;
  Gpu& gpu = *gpu_;
  w = std::max(w, 1);
  h = std::max(h, 1);
  gpu.original = source;
  gpu.original_width = width;
  gpu.original_height = height;

  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(gpu.vertex_array);
  // A column-major matrix that scales by 2 and shifts by -1, mapping the quad's 0..1 square onto
  // clip space -1..1.
  const float mvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};

  int source_width = width;
  int source_height = height;
  for (size_t i = 0; i < gpu.passes.size(); ++i) {
    Pass& pass = gpu.passes[i];
    const SlangPass& config = pass.config;
    // Source scaling multiplies the previous pass's side and viewport scaling multiplies the
    // destination side; any other scale type uses the factor as an absolute size. For example,
    // source 2.0 on 320 gives 640, and absolute 256.0 gives 256. Results are rounded and clamped
    // to 1..kSlangMaxTargetSide.
    auto side = [&](SlangScale scale, float factor, int source_side, int viewport_side) {
      double value = factor;
      if (scale == SlangScale::kSource) value = double(source_side) * factor;
      if (scale == SlangScale::kViewport) value = double(viewport_side) * factor;
      return int(std::clamp(std::lround(value), 1L, long(kSlangMaxTargetSide)));
    };
    const int out_width = side(config.scale_x, config.scale_factor_x, source_width, w);
    const int out_height = side(config.scale_y, config.scale_factor_y, source_height, h);
    // Swapping before the draw writes into the older slot, leaving last frame's output in the
    // other slot for feedback reads.
    if (pass.feedback) pass.current = 1 - pass.current;
    Target& target = pass.output[pass.current];
    ensure_target(target, out_width, out_height, pass.format, pass.mipmaps);

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, out_width, out_height);
    // With an sRGB target, GL encodes the shader's linear output as it writes; this is turned off
    // again right after the draw so later passes are not affected.
    if (pass.format.srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    glUseProgram(pass.program);
    for (const SamplerBinding& s : pass.samplers) {
      const Bound b = gpu.bound(s.texture, int(i));
      glActiveTexture(GLenum(GL_TEXTURE0 + s.unit));
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glBindSampler(GLuint(s.unit), gpu.sampler_for(b));
      glUniform1i(s.location, s.unit);
    }
    // With a modulus, for example 100, frame 1234 is passed as 34. The value is then cut to 32
    // bits before it is set.
    const uint64_t count = config.frame_count_mod > 0 ? frame_count % config.frame_count_mod : frame_count;
    for (const UniformBinding& u : pass.uniforms) {
      // Sets the value with the call that matches the uniform's declared type, since a wrong-type
      // call would leave it unset.
      auto set_scalar = [&](double value) {
        if (u.type == GL_UNSIGNED_INT)
          glUniform1ui(u.location, GLuint(value));
        else if (u.type == GL_INT)
          glUniform1i(u.location, GLint(value));
        else
          glUniform1f(u.location, float(value));
      };
      switch (u.semantic) {
        case Semantic::kMvp:
          glUniformMatrix4fv(u.location, 1, GL_FALSE, mvp);
          break;
        case Semantic::kOutputSize:
          set_size(u.location, out_width, out_height);
          break;
        case Semantic::kSourceSize:
          set_size(u.location, source_width, source_height);
          break;
        case Semantic::kOriginalSize:
          set_size(u.location, width, height);
          break;
        case Semantic::kFinalViewportSize:
          set_size(u.location, w, h);
          break;
        case Semantic::kTextureSize: {
          const Bound b = gpu.bound(u.texture, int(i));
          set_size(u.location, b.width, b.height);
          break;
        }
        case Semantic::kFrameCount:
          set_scalar(double(uint32_t(count)));
          break;
        case Semantic::kFrameDirection:
          set_scalar(1);
          break;
        case Semantic::kFrameTimeDelta:
          // The frame time delta is reported in microseconds for a fixed frame rate, not measured.
          set_scalar(1000000.0 / kFramesPerSecond);
          break;
        case Semantic::kOriginalFps:
          set_scalar(kFramesPerSecond);
          break;
        case Semantic::kRotation:
          set_scalar(0);
          break;
        case Semantic::kTotalSubFrames:
        case Semantic::kCurrentSubFrame:
          set_scalar(1);
          break;
        case Semantic::kParameter:
          set_scalar(u.value);
          break;
        case Semantic::kNone:
          break;
      }
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (pass.format.srgb) glDisable(GL_FRAMEBUFFER_SRGB);
    // Mipmaps are built from the freshly drawn level 0 before the next pass samples this output.
    if (pass.mipmaps) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, target.texture);
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    // Units are cleared after each pass so the next pass never finds this pass's textures or
    // sampler objects still bound.
    for (const SamplerBinding& s : pass.samplers) {
      glActiveTexture(GLenum(GL_TEXTURE0 + s.unit));
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindSampler(GLuint(s.unit), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    // This pass's size becomes the next pass's source size for source scaling and SourceSize.
    source_width = out_width;
    source_height = out_height;
  }

  // The last pass's output into the destination rectangle, the right way up.
  const Pass& last = gpu.passes.back();
  const Target& result = last.output[last.current];
  glBindFramebuffer(GL_FRAMEBUFFER, target_framebuffer);
  // The rectangle is given from the top-left, while GL's viewport origin is bottom-left. For
  // example, target height 720, y 100 and h 200 give a GL y of 420.
  glViewport(x, target_height - y - h, w, h);
  glUseProgram(gpu.copy_program);
  glUniform4f(gpu.copy_rect, -1, -1, 1, 1);
  glUniform1i(gpu.copy_encode, last.format.srgb ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, result.texture);
  // Nearest sampling for a one-to-one copy keeps pixels exact; any scaling uses linear.
  const bool exact = result.width == w && result.height == h;
  glBindSampler(0, gpu.samplers[exact ? 0 : 1][0][int(SlangWrap::kClampToEdge)]);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);

  // This frame's original becomes the newest history picture.
  if (gpu.history_depth > 0) {
    // Rotates right by one, so the oldest target moves to the front and is reused. With [a, b, c],
    // the result is [c, a, b]; c is overwritten with this frame's original, and a becomes age 2.
    std::rotate(gpu.history.rbegin(), gpu.history.rbegin() + 1, gpu.history.rend());
    Target& newest = gpu.history.front();
    // Re-made only when the source size changes; a new target starts cleared.
    ensure_target(newest, width, height, Format{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false}, false);
    GLuint read = 0;
    // The caller's texture is attached to a temporary framebuffer only for this blit, then
    // deleted, so the caller's texture is never left attached to a framebuffer.
    glGenFramebuffers(1, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, newest.framebuffer);
    // Same size on both sides, so the blit is a plain copy with no filtering.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &read);
  }
  // Leaves the caller's target bound, with the shared vertex array and program unbound.
  glBindFramebuffer(GL_FRAMEBUFFER, target_framebuffer);
  glBindVertexArray(0);
  glUseProgram(0);
  glEnable(GL_BLEND);
}
