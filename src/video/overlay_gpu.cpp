/*
 * Owns the GL objects behind the overlay: a general stream program, two cheaper ones for solid and
 * glyph quads once prepared, a picture program, one vertex array with a streamed vertex buffer and
 * a fixed index buffer, and the atlas and picture textures. create must succeed before anything
 * draws. release undoes it and skips GL calls when the GL functions are not loaded. draw_quads
 * splits a batch into runs that share a program (and, for solid quads, opacity) and draws each run
 * with one indexed call. draw_picture switches to premultiplied blending for one quad and then
 * restores the stream's blending.
 */
#include "video/overlay_gpu.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/gl.h"
#include "video/overlay_shaders.h"
#include "video/renderer_programs.h"

namespace {

// BGRA with 8_8_8_8_REV reads each 32-bit pixel word as 0xAARRGGBB whatever the machine's byte
// order.
constexpr GLenum kPixelFormat = GL_BGRA;
constexpr GLenum kPixelType = GL_UNSIGNED_INT_8_8_8_8_REV;

// Links a program from a compiled vertex stage (kept for the caller) and a fragment text.
GLuint link_program(GLuint vertex, const std::string& fragment_text, std::string_view name) {
  const GLuint fragment = compile_shader_text(fragment_text, false, name);
  if (fragment == 0) return 0;
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Must come before linking to tie o_colour to draw buffer 0.
  glBindFragDataLocation(program, 0, "o_colour");
  glLinkProgram(program);
  // A linked program keeps its code, so both stages are detached and the fragment stage is
  // deleted; the vertex stage stays for the caller to reuse.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::fprintf(stderr, "video: shader compile failed: %.*s\n", int(name.size()), name.data());
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

GLuint link_program(std::string_view vertex_text, const std::string& fragment_text, std::string_view name) {
  const GLuint vertex = compile_shader_text(std::string(vertex_text), true, name);
  if (vertex == 0) return 0;
  const GLuint program = link_program(vertex, fragment_text, name);
  // The vertex stage is freed on success and failure alike.
  glDeleteShader(vertex);
  return program;
}

void set_alpha_blend() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void OverlayGpu::set_up_program(StreamProgram& program) {
  program.screen_location = glGetUniformLocation(program.id, "g_screen");
  // glUniform1i acts on the program in use, so it is bound briefly; g_atlas reads texture unit 0,
  // where draw_quads binds the atlas.
  glUseProgram(program.id);
  glUniform1i(glGetUniformLocation(program.id, "g_atlas"), 0);
  glUseProgram(0);
}

bool OverlayGpu::prepare_programs() {
  if (!ready()) return false;
  // Both already linked: nothing to do. Otherwise a single vertex stage is compiled and shared by
  // the two programs.
  if (programs_[0].id != 0 && programs_[1].id != 0) return true;
  const GLuint vertex = compile_shader_text(std::string(overlay_vertex_shader()), true, "overlay");
  if (vertex == 0) return false;
  constexpr int kModes[2] = {kModeSolid, kModeGlyph};
  bool ok = true;
  for (int i = 0; i < 2 && ok; ++i) {
    // A program already linked is kept. The loop stops at the first failure, which leaves that id
    // 0, so draw_quads keeps the general program for everything.
    if (programs_[i].id == 0) programs_[i].id = link_program(vertex, overlay_fragment_shader(kModes[i]), "overlay");
    ok = programs_[i].id != 0;
    if (ok) set_up_program(programs_[i]);
  }
  glDeleteShader(vertex);
  return ok;
}

bool OverlayGpu::opaque_quad(const OverlayVertex* corners) {
  for (int i = 0; i < 4; ++i) {
    // Opaque only when all four corners have alpha 255.
    if (corners[i].col[3] != 255) return false;
  }
  return true;
}

int OverlayGpu::program_for_mode(float mode) {
  // The mode travels as a float in the vertex, so it is sorted by thresholds: 0.2 gives 0, 1.0
  // gives 1, 3.0 gives 2.
  if (mode < 0.5f) return 0;
  return mode < 1.5f ? 1 : 2;
}

bool OverlayGpu::create() {
  // Starts from zeroed ids, so a repeated create, as from recreate, keeps nothing stale.
  release();
  programs_[kGeneralProgram].id =
      link_program(overlay_vertex_shader(), overlay_fragment_shader(-1), "overlay");
  const bool ok = programs_[kGeneralProgram].id != 0;
  // The picture program is linked only when the general one was; either failing releases both and
  // returns false.
  picture_program_ = ok ? link_program(picture_vertex_shader(), std::string(picture_fragment_shader()), "picture") : 0;
  if (!ok || picture_program_ == 0) {
    release();
    return false;
  }
  set_up_program(programs_[kGeneralProgram]);
  // Looked up once here and reused by every draw_picture.
  dst_location_ = glGetUniformLocation(picture_program_, "g_dst");
  src_location_ = glGetUniformLocation(picture_program_, "g_src");
  scale_location_ = glGetUniformLocation(picture_program_, "g_scale");
  origin_location_ = glGetUniformLocation(picture_program_, "g_origin");
  alpha_location_ = glGetUniformLocation(picture_program_, "g_alpha");
  off_location_ = glGetUniformLocation(picture_program_, "g_off");
  glUseProgram(picture_program_);
  glUniform1i(glGetUniformLocation(picture_program_, "g_tex"), 0);
  glUseProgram(0);

  // Core-profile GL needs a vertex array bound even for a draw that reads no attributes, so
  // draw_picture uses this empty one.
  glGenVertexArrays(1, &empty_array_);
  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(1, &vertex_buffer_);
  glGenBuffers(1, &index_buffer_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  // Sized for a full batch here; draw_quads re-specifies it at each batch's size.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kOverlayBatchVertices * sizeof(OverlayVertex)), nullptr,
               GL_STREAM_DRAW);
  constexpr GLsizei stride = sizeof(OverlayVertex);
  auto attribute = [&](GLuint location, GLint size, GLenum type, bool normalised, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalised ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
  };
  // Locations 0 to 4 follow OverlayVertex's fields; the colour bytes are normalised to 0..1.
  attribute(0, 2, GL_FLOAT, false, offsetof(OverlayVertex, pos));
  attribute(1, 2, GL_FLOAT, false, offsetof(OverlayVertex, uv));
  attribute(2, 4, GL_UNSIGNED_BYTE, true, offsetof(OverlayVertex, col));
  attribute(3, 4, GL_FLOAT, false, offsetof(OverlayVertex, prm));
  attribute(4, 1, GL_FLOAT, false, offsetof(OverlayVertex, mode));
  // Quad q is corners 4q..4q+3 (top-left, top-right, bottom-left, bottom-right).
  std::vector<uint16_t> indices;
  // Six 16-bit indices per quad make two triangles, (0,1,2) and (2,1,3), sharing the diagonal;
  // 16-bit indices need the batch to stay within 65536 vertices.
  indices.reserve(size_t(kOverlayBatchVertices / 4) * 6);
  for (uint32_t q = 0; q < uint32_t(kOverlayBatchVertices / 4); ++q) {
    for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(uint16_t(4 * q + corner));
  }
  // Bound while the vertex array is bound, so the index buffer becomes part of its state;
  // unbinding GL_ARRAY_BUFFER afterwards leaves the attributes in place.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void OverlayGpu::release() {
  // Every id and location is reset even when the GL calls are skipped, so a second call deletes
  // nothing twice.
  if (platform::gl_functions_loaded()) {
    for (StreamProgram& program : programs_) {
      if (program.id != 0) glDeleteProgram(program.id);
    }
    if (picture_program_ != 0) glDeleteProgram(picture_program_);
    if (vertex_array_ != 0) glDeleteVertexArrays(1, &vertex_array_);
    if (empty_array_ != 0) glDeleteVertexArrays(1, &empty_array_);
    if (vertex_buffer_ != 0) glDeleteBuffers(1, &vertex_buffer_);
    if (index_buffer_ != 0) glDeleteBuffers(1, &index_buffer_);
    if (atlas_texture_ != 0) glDeleteTextures(1, &atlas_texture_);
  }
  for (StreamProgram& program : programs_) program = StreamProgram{};
  picture_program_ = 0;
  vertex_array_ = empty_array_ = vertex_buffer_ = index_buffer_ = atlas_texture_ = 0;
  dst_location_ = src_location_ = scale_location_ = -1;
  origin_location_ = alpha_location_ = off_location_ = -1;
}

int OverlayGpu::max_texture_side() const {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  // Kept within 256..16384: a reported 32768 gives 16384, and a failed query that leaves 0 gives
  // 256.
  return std::clamp(int(side), 256, 16384);
}

void OverlayGpu::draw_quads(const OverlayVertex* vertices, size_t count, int width, int height) {
  // Rounds down to whole quads and caps at one batch: 10 vertices draw 8, which is two quads.
  count = std::min(count - count % 4, size_t(kOverlayBatchVertices));
  if (!ready() || count == 0) return;
  glViewport(0, 0, width, height);
  set_alpha_blend();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_texture_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  // New storage of just the batch's size: the driver keeps drawing from the
  // old one, and a software driver does not touch a full-size buffer per batch.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(OverlayVertex)), vertices, GL_STREAM_DRAW);
  const size_t quads = count / 4;
  const bool split = programs_[0].id != 0 && programs_[1].id != 0;
  // Maps pixels to clip space: a 1280-wide target gives 2/1280 = 0.0015625; max(..., 1) avoids
  // dividing by zero.
  const float screen[2] = {2.0f / float(std::max(width, 1)), 2.0f / float(std::max(height, 1))};
  // Each program's g_screen is set once per call, at its first run, since the target size can
  // differ between calls.
  bool screen_set[kStreamPrograms] = {};
  bool blending = true;
  size_t first = 0;
  while (first < quads) {
    const int program = split ? program_for_mode(vertices[first * 4].mode) : kGeneralProgram;
    // Only quads for program 0 are split by opacity; other programs always draw blended.
    const bool opaque = program == 0 && opaque_quad(vertices + first * 4);
    size_t end = first + 1;
    // A run grows while the next quad uses the same program and, for program 0, has the same
    // opacity: opaque solid, opaque solid, translucent solid, glyph gives three draws.
    while (end < quads && (split ? program_for_mode(vertices[end * 4].mode) : kGeneralProgram) == program &&
           (program != 0 || opaque_quad(vertices + end * 4) == opaque)) {
      ++end;
    }
    glUseProgram(programs_[program].id);
    if (!screen_set[program]) {
      glUniform2f(programs_[program].screen_location, screen[0], screen[1]);
      screen_set[program] = true;
    }
    // Blending an opaque colour gives that colour unchanged; without it the
    // software GL writes the pixels without reading them first.
    if (opaque == blending) {
      if (opaque) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
      }
      blending = !opaque;
    }
    // The offset, in bytes, points at the run's first quad, six indices per quad.
    glDrawElements(GL_TRIANGLES, GLsizei((end - first) * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(first * 6 * sizeof(uint16_t)));
    ++draw_calls_;
    first = end;
  }
  // Blending is left on, as set_alpha_blend set it at the start.
  if (!blending) glEnable(GL_BLEND);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void OverlayGpu::upload_atlas(const std::vector<uint8_t>& coverage, int width, int height) {
  // Any old atlas is deleted first; empty or too short coverage leaves texture 0.
  if (atlas_texture_ != 0) glDeleteTextures(1, &atlas_texture_);
  atlas_texture_ = 0;
  if (coverage.empty() || width <= 0 || height <= 0 || coverage.size() < size_t(width) * size_t(height))
    return;
  glGenTextures(1, &atlas_texture_);
  glBindTexture(GL_TEXTURE_2D, atlas_texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A single level, so the texture is complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Rows of one-byte texels are packed, so unpack alignment is 1 for this upload and set back to 4
  // afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

unsigned OverlayGpu::create_picture_texture(const std::vector<PictureLevel>& levels) {
  if (levels.empty() || !ready()) return 0;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // The level range matches the levels given, so the mipmapped minification filter finds a
  // complete chain.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size() - 1));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (size_t i = 0; i < levels.size(); ++i) {
    const PictureLevel& level = levels[i];
    glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, level.width, level.height, 0, kPixelFormat, kPixelType,
                 level.pixels.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

void OverlayGpu::delete_texture(unsigned texture) {
  if (texture != 0 && platform::gl_functions_loaded()) glDeleteTextures(1, &texture);
}

void OverlayGpu::draw_picture(unsigned texture, const GameConstants& c) {
  if (!ready() || texture == 0) return;
  glEnable(GL_BLEND);
  // Picture colours are premultiplied, so the source is added unscaled.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(picture_program_);
  glUniform4fv(dst_location_, 1, c.dst);
  glUniform2fv(src_location_, 1, c.src);
  glUniform2fv(scale_location_, 1, c.scale);
  glUniform2fv(origin_location_, 1, c.origin);
  glUniform1f(alpha_location_, c.alpha);
  glUniform2fv(off_location_, 1, c.off);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(empty_array_);
  // Four strip vertices, with no vertex attributes enabled, make one quad.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++draw_calls_;
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  set_alpha_blend();
}
