/*
 * Defines the pointers declared in gl.h, each starting as nullptr, and fills them by name through
 * SDL for the context that is current.
 */
#include "platform/gl.h"

#include <SDL2/SDL.h>

#define QC_GL_DEFINE_POINTER(suffix, upper) PFNGL##upper##PROC qc_gl##suffix = nullptr;
QC_GL_FUNCTIONS(QC_GL_DEFINE_POINTER)
#undef QC_GL_DEFINE_POINTER

namespace platform {
namespace {

bool loaded = false;

}  // namespace

bool load_gl_functions(std::string* missing) {
  std::string first_missing;
  // The cast goes through a generic function pointer: SDL hands out void*.
#define QC_GL_RESOLVE(suffix, upper)                                                         \
  qc_gl##suffix = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #suffix)); \
  if (qc_gl##suffix == nullptr && first_missing.empty()) first_missing = "gl" #suffix;
  // #suffix builds the name string, so X(Clear, CLEAR) looks up "glClear"; only the first name
  // that is absent is kept.
  QC_GL_FUNCTIONS(QC_GL_RESOLVE)
#undef QC_GL_RESOLVE
  loaded = first_missing.empty();
  if (missing != nullptr) *missing = first_missing;
  // Every entry is looked up even after a miss, so the pointers that were found stay set while
  // loaded reads false.
  return loaded;
}

bool gl_functions_loaded() { return loaded; }

}  // namespace platform
