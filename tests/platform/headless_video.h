#pragma once
// Tests need a window system but CI has no display: unless the caller chose a
// driver (SDL_VIDEODRIVER=x11 under Xvfb, say), SDL's offscreen driver is
// used, which still gives a real OpenGL context through Mesa.
//
// The GL driver keeps a few allocations for the life of the process and
// unloads its modules before the leak check runs, so their reports could
// neither be attributed nor suppressed. Test programs that open windows
// include this header once in a file that defines the leak-check hooks
// (QC_HEADLESS_VIDEO_LEAK_HOOKS) and call pin_loaded_libraries() after the
// first context exists.

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

inline void use_headless_video() { setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0); }

// Keeps every library loaded so far mapped until the process ends.
inline void pin_loaded_libraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

#ifdef QC_HEADLESS_VIDEO_LEAK_HOOKS
// Allocations made and kept by the system's graphics and bus libraries, and
// one that fontconfig loses while parsing its own configuration files.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\n"
         "leak:_dri.so\n"
         "leak:libGLX_mesa\n"
         "leak:libEGL_mesa\n"
         "leak:libgallium\n"
         "leak:libglapi\n"
         "leak:libdbus\n"
         "leak:libX11\n"
         "leak:libSDL2\n"
         "leak:libfontconfig\n";
}
#endif
