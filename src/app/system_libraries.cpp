/*
 * Walks every loaded shared object and reopens it by name with RTLD_NOLOAD and RTLD_NODELETE, so
 * nothing new loads and none can later be unloaded.
 */
#include "app/system_libraries.h"

#include <dlfcn.h>
#include <link.h>

void keep_system_libraries_loaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The main program's entry has an empty name and is skipped; returning 0 continues the
        // walk.
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Allocations made and kept by the system's graphics, sound and bus libraries.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\n"
         "leak:_dri.so\n"
         "leak:libGLX_mesa\n"
         "leak:libEGL_mesa\n"
         "leak:libgallium\n"
         "leak:libglapi\n"
         "leak:libdbus\n"
         "leak:libX11\n"
         "leak:libasound\n"
         "leak:libSDL2\n"
         "leak:libfontconfig\n";
}
#endif
