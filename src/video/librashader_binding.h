#pragma once
// librashader, loaded at run time from "librashader.so" in the program's
// folder (never from the system's search path, never linked): the handle,
// the ABI check and the entry points of its C interface with the OpenGL
// runtime. Every entry point that cannot be found is replaced by a stub
// that reports failure or does nothing, so callers never test for null.
//
// The structures below are the library's C view of the OpenGL runtime as of
// ABI version 2; only the fields this program fills are relied upon.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" {
typedef void* libra_error_t;  // null: success
typedef void* libra_shader_preset_t;
typedef void* libra_gl_filter_chain_t;
typedef void* libra_preset_ctx_t;
typedef const void* (*libra_gl_loader_t)(const char*);

struct libra_image_gl_t {
  uint32_t handle;
  uint32_t format;
  uint32_t width;
  uint32_t height;
};
struct libra_viewport_t {
  float x;
  float y;
  uint32_t width;
  uint32_t height;
};
struct filter_chain_gl_opt_t {
  size_t version;
  uint16_t glsl_version;
  bool use_dsa;
  bool force_no_mipmaps;
  bool disable_cache;
};
struct frame_gl_opt_t {
  size_t version;
  bool clear_history;
  int32_t frame_direction;
  uint32_t rotation;
  uint32_t total_subframes;
  uint32_t current_subframe;
  float aspect_ratio;
  float frames_per_second;
  float frametime_delta;
};
}

constexpr size_t kLibrashaderAbi = 2;

// X(name, return type, parameters): every entry point the program resolves.
#define QC_LIBRA_FUNCTIONS(X)                                                                            \
  X(libra_instance_api_version, size_t, ())                                                              \
  X(libra_preset_ctx_create, libra_error_t, (libra_preset_ctx_t*))                                       \
  X(libra_preset_ctx_free, libra_error_t, (libra_preset_ctx_t*))                                         \
  X(libra_preset_ctx_set_core_name, libra_error_t, (libra_preset_ctx_t*, const char*))                   \
  X(libra_preset_ctx_set_content_dir, libra_error_t, (libra_preset_ctx_t*, const char*))                 \
  X(libra_preset_ctx_set_param, libra_error_t, (libra_preset_ctx_t*, const char*, const char*))          \
  X(libra_preset_ctx_set_runtime, libra_error_t, (libra_preset_ctx_t*, uint32_t))                        \
  X(libra_preset_ctx_set_core_rotation, libra_error_t, (libra_preset_ctx_t*, uint32_t))                  \
  X(libra_preset_ctx_set_user_rotation, libra_error_t, (libra_preset_ctx_t*, uint32_t))                  \
  X(libra_preset_ctx_set_screen_orientation, libra_error_t, (libra_preset_ctx_t*, uint32_t))             \
  X(libra_preset_ctx_set_allow_rotation, libra_error_t, (libra_preset_ctx_t*, bool))                     \
  X(libra_preset_ctx_set_view_aspect_orientation, libra_error_t, (libra_preset_ctx_t*, uint32_t))        \
  X(libra_preset_ctx_set_core_aspect_orientation, libra_error_t, (libra_preset_ctx_t*, uint32_t))        \
  X(libra_preset_create, libra_error_t, (const char*, libra_shader_preset_t*))                           \
  X(libra_preset_create_with_context, libra_error_t,                                                     \
    (const char*, libra_preset_ctx_t*, libra_shader_preset_t*))                                          \
  X(libra_preset_create_with_options, libra_error_t, (const char*, const void*, libra_shader_preset_t*)) \
  X(libra_preset_color_space, libra_error_t, (libra_shader_preset_t*, uint32_t*))                        \
  X(libra_preset_free, libra_error_t, (libra_shader_preset_t*))                                          \
  X(libra_preset_set_param, libra_error_t, (libra_shader_preset_t*, const char*, float))                 \
  X(libra_preset_get_param, libra_error_t, (libra_shader_preset_t*, const char*, float*))                \
  X(libra_preset_print, libra_error_t, (libra_shader_preset_t*))                                         \
  X(libra_preset_get_runtime_params, libra_error_t, (libra_shader_preset_t*, void*))                     \
  X(libra_preset_free_runtime_params, libra_error_t, (void*))                                            \
  X(libra_error_errno, int32_t, (libra_error_t))                                                         \
  X(libra_error_print, int32_t, (libra_error_t))                                                         \
  X(libra_error_free, int32_t, (libra_error_t*))                                                         \
  X(libra_error_write, int32_t, (libra_error_t, char**))                                                 \
  X(libra_error_free_string, int32_t, (char**))                                                          \
  X(libra_gl_filter_chain_create, libra_error_t,                                                         \
    (libra_shader_preset_t*, libra_gl_loader_t, const filter_chain_gl_opt_t*, libra_gl_filter_chain_t*)) \
  X(libra_gl_filter_chain_frame, libra_error_t,                                                          \
    (libra_gl_filter_chain_t*, size_t, libra_image_gl_t, libra_image_gl_t, const libra_viewport_t*,      \
     const float*, const frame_gl_opt_t*))                                                               \
  X(libra_gl_filter_chain_free, libra_error_t, (libra_gl_filter_chain_t*))                               \
  X(libra_gl_filter_chain_get_param, libra_error_t, (libra_gl_filter_chain_t*, const char*, float*))     \
  X(libra_gl_filter_chain_set_param, libra_error_t, (libra_gl_filter_chain_t*, const char*, float))      \
  X(libra_gl_filter_chain_get_active_pass_count, libra_error_t, (libra_gl_filter_chain_t*, uint32_t*))   \
  X(libra_gl_filter_chain_set_active_pass_count, libra_error_t, (libra_gl_filter_chain_t*, uint32_t))

struct LibrashaderBinding {
  void* handle = nullptr;
  bool loaded = false;     // the file loaded
  size_t abi_version = 0;  // what libra_instance_abi_version answered
  bool usable = false;     // ABI 2 and the create, frame, free calls found
#define QC_LIBRA_MEMBER(name, ret, params) ret(*name) params = nullptr;
  QC_LIBRA_FUNCTIONS(QC_LIBRA_MEMBER)
#undef QC_LIBRA_MEMBER
};

// Loads `file` (an absolute path) into `out`; any failure leaves it unusable
// with every entry point a stub. The library stays loaded for the process.
void load_librashader(const std::filesystem::path& file, LibrashaderBinding* out);

// The process's binding: "librashader.so" next to the program, loaded on
// the first call.
const LibrashaderBinding& librashader_binding();

// The error's text (then freed), or "unknown error".
std::string librashader_error_text(const LibrashaderBinding& binding, libra_error_t error);
