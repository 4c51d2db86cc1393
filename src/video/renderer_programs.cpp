/*
 * Builds the filter programs from the shared shader text. Each program links a freshly compiled
 * vertex stage with one filter's fragment stage, binds the fragment output and texture unit, and
 * caches uniform locations in a GameProgram that use_game_program later feeds from a GameConstants
 * record. Compile and link failures go to standard error with the GL log, or the entry name when
 * the log is empty, and the stages and programs made for that attempt are deleted.
 */
#include "video/renderer_programs.h"

#include <cstdio>
#include <string>

#include "platform/gl.h"
#include "video/shaders.h"

namespace {

// Trailing line breaks are stripped before one is added, so a log ending in "\n\n" or "\r\n" still
// yields exactly one line end.
void report_failure(const std::string& log, std::string_view entry) {
  std::string message = "video: shader compile failed: ";
  message += log.empty() ? std::string(entry) : log;
  // Compiler logs usually end in a newline already; the line ends once.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  message += "\n";
  std::fputs(message.c_str(), stderr);
}

std::string shader_log(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // A length of 0 or 1 means there is no text beyond the terminator.
  if (length <= 1) return {};
  std::string log(size_t(length), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  // The string is cut at the first terminator, so the returned log carries no trailing null
  // characters.
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

std::string program_log(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return {};
  std::string log(size_t(length), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

GLuint compile(int entry) {
  return compile_shader_text(shader_text_for(entry), shader_entry_is_vertex(entry), shader_entry_name(entry));
}

bool link(GLuint vertex, int fragment_entry, GameProgram& out) {
  const GLuint fragment = compile(fragment_entry);
  if (fragment == 0) return false;
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // The output binding takes effect only when the program is linked, so it must come before
  // glLinkProgram.
  glBindFragDataLocation(program, 0, "o_colour");
  glLinkProgram(program);
  // A linked program keeps its code, so the stages can be detached and the fragment stage deleted;
  // the vertex stage belongs to build_game_program.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    report_failure(program_log(program), shader_entry_name(fragment_entry));
    glDeleteProgram(program);
    return false;
  }
  // Uniforms a stage does not use get location -1, which use_game_program can pass on unchanged.
  out.id = program;
  out.dst = glGetUniformLocation(program, "g_dst");
  out.src = glGetUniformLocation(program, "g_src");
  out.scale = glGetUniformLocation(program, "g_scale");
  out.origin = glGetUniformLocation(program, "g_origin");
  out.alpha = glGetUniformLocation(program, "g_alpha");
  out.dim = glGetUniformLocation(program, "g_dim");
  out.off = glGetUniformLocation(program, "g_off");
  glUseProgram(program);
  // The sampler is set to unit 0 once, matching glActiveTexture(GL_TEXTURE0) in draw_game.
  glUniform1i(glGetUniformLocation(program, "g_tex"), 0);
  glUseProgram(0);
  return true;
}

}  // namespace

unsigned compile_shader_text(const std::string& text, bool vertex, std::string_view entry) {
  const GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  if (shader == 0) {
    report_failure({}, entry);
    return 0;
  }
  const GLchar* source = text.c_str();
  const GLint length = GLint(text.size());
  glShaderSource(shader, 1, &source, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    report_failure(shader_log(shader), entry);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool build_game_program(int filter, GameProgram& program) {
  if (filter < 0 || filter >= kFilterCount) return false;
  const GLuint vertex = compile(kEntryVsGame);
  if (vertex == 0) return false;
  // Fragment entries follow the vertex entry in filter order: filter 0 maps to kEntryPsNearest and
  // filter 4 to kEntryPsCrt.
  const bool ok = link(vertex, kEntryPsNearest + filter, program);
  // The vertex stage is deleted whether or not linking succeeded; link has already detached it.
  glDeleteShader(vertex);
  return ok;
}

void release_game_programs(GamePrograms& programs) {
  for (GameProgram& program : programs) {
    if (program.id != 0) glDeleteProgram(program.id);
    // Resetting to defaults leaves id 0 and locations -1, which Renderer::program treats as not
    // compiled yet.
    program = GameProgram{};
  }
}

void use_game_program(const GameProgram& program, const GameConstants& c) {
  glUseProgram(program.id);
  // Locations of constants a stage does not read are -1, which GL ignores.
  glUniform4fv(program.dst, 1, c.dst);
  glUniform2fv(program.src, 1, c.src);
  glUniform2fv(program.scale, 1, c.scale);
  glUniform2fv(program.origin, 1, c.origin);
  glUniform1f(program.alpha, c.alpha);
  glUniform1f(program.dim, c.dim);
  glUniform2fv(program.off, 1, c.off);
}
