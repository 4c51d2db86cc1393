// A stand-in for librashader built by the tests: it answers the ABI version
// it was built with, remembers the calls it gets, and "draws" a frame by
// filling the viewport with magenta through the GL loader it was handed.

#include <cstdint>
#include <cstring>
#include <string>

#include "video/librashader_binding.h"

namespace {

// Every call appends "name args;" here, and tests read the log through fake_libra_calls.
std::string calls;
// Captured by chain creation and used by the frame call to look up GL functions, so a frame needs
// a chain to have been created first.
libra_gl_loader_t loader = nullptr;
// Only its address is used, as a non-null error handle.
int error_token;

using ClearColor = void (*)(float, float, float, float);
using Clear = void (*)(uint32_t);
using Scissor = void (*)(int, int, int, int);
using Toggle = void (*)(uint32_t);

}  // namespace

// C linkage and default visibility keep the symbols findable by their plain names when the library
// is loaded.
#define EXPORT extern "C" __attribute__((visibility("default")))

// FAKE_ABI is set by the build, so copies can report different ABI versions.
EXPORT size_t libra_instance_abi_version() { return FAKE_ABI; }
EXPORT const char* fake_libra_calls() { return calls.c_str(); }

// Any path containing "bad" fails before *out is written; otherwise the preset handle is just some
// non-null pointer.
EXPORT libra_error_t libra_preset_create(const char* path, libra_shader_preset_t* out) {
  calls += std::string("preset_create ") + path + ";";
  if (std::strstr(path, "bad") != nullptr) return &error_token;
  *out = &calls;
  return nullptr;
}

EXPORT libra_error_t libra_preset_free(libra_shader_preset_t* preset) {
  calls += "preset_free;";
  *preset = nullptr;
  return nullptr;
}

// Gives the same message for every error, allocated with strdup so that the free in
// libra_error_free_string matches it.
EXPORT int32_t libra_error_write(libra_error_t, char** out) {
  *out = strdup("fake: the preset is bad");
  return 0;
}
EXPORT int32_t libra_error_free_string(char** text) {
  free(*text);
  *text = nullptr;
  return 0;
}
EXPORT int32_t libra_error_free(libra_error_t* error) {
  calls += "error_free;";
  *error = nullptr;
  return 0;
}

// Nulls the caller's preset handle to mirror the chain taking it over, and keeps the loader for
// later frames.
EXPORT libra_error_t libra_gl_filter_chain_create(libra_shader_preset_t* preset, libra_gl_loader_t gl,
                                                  const filter_chain_gl_opt_t* options,
                                                  libra_gl_filter_chain_t* out) {
  calls += "chain_create glsl " + std::to_string(options->glsl_version) + ";";
  *preset = nullptr;  // taken
  loader = gl;
  *out = &loader;
  return nullptr;
}

#ifndef FAKE_NO_FRAME
// Builds with FAKE_NO_FRAME leave this symbol out. The log line records the frame number, input
// size, viewport and fps times 100 cut to an int, so 60 fps is logged as 6000.
EXPORT libra_error_t libra_gl_filter_chain_frame(libra_gl_filter_chain_t*, size_t frame,
                                                 libra_image_gl_t input, libra_image_gl_t,
                                                 const libra_viewport_t* viewport, const float*,
                                                 const frame_gl_opt_t* options) {
  calls += "frame " + std::to_string(frame) + " " + std::to_string(input.width) + "x" +
           std::to_string(input.height) + " at " + std::to_string(int(viewport->x)) + "," +
           std::to_string(int(viewport->y)) + " " + std::to_string(viewport->width) + "x" +
           std::to_string(viewport->height) + " fps " +
           std::to_string(int(options->frames_per_second * 100)) + ";";
  auto enable = reinterpret_cast<Toggle>(loader("glEnable"));
  auto disable = reinterpret_cast<Toggle>(loader("glDisable"));
  auto scissor = reinterpret_cast<Scissor>(loader("glScissor"));
  auto clear_color = reinterpret_cast<ClearColor>(loader("glClearColor"));
  auto clear = reinterpret_cast<Clear>(loader("glClear"));
  // The scissor box limits the magenta clear to the viewport, and disabling the test afterwards
  // leaves GL state as it was before.
  enable(0x0C11);  // GL_SCISSOR_TEST
  scissor(int(viewport->x), int(viewport->y), int(viewport->width), int(viewport->height));
  clear_color(1, 0, 1, 1);
  clear(0x4000);  // GL_COLOR_BUFFER_BIT
  disable(0x0C11);
  return nullptr;
}
#endif

EXPORT libra_error_t libra_gl_filter_chain_free(libra_gl_filter_chain_t* chain) {
  calls += "chain_free;";
  *chain = nullptr;
  return nullptr;
}
