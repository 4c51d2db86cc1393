/*
 * Fills a LibrashaderBinding from a library opened with dlopen: every entry point starts as a
 * stub, and only a file at an absolute path whose ABI answer equals kLibrashaderAbi gets its real
 * symbols. The process-wide binding is built once, on first use. Error handles are turned into
 * text through the binding's own error calls.
 */
#include "video/librashader_binding.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "settings/paths.h"

namespace {

int stub_failure;

// A stub for each entry point: error-returning calls give a non-null error
// (there is no library to describe it), the others nothing.
template <typename T>
struct Stub;
template <typename R, typename... A>
struct Stub<R (*)(A...)> {
  static R call(A...) {
    if constexpr (std::is_same_v<R, libra_error_t>) {
      // The address of a file-scope int stands for failure: it is non-null, and
      // librashader_error_text recognises it and never hands it to the library.
      return &stub_failure;
    } else {
      return R{};
    }
  }
};

template <typename F>
void resolve(void* handle, const char* name, F* slot, int* found) {
  void* symbol = handle != nullptr ? dlsym(handle, name) : nullptr;
  if (symbol != nullptr) {
    *slot = reinterpret_cast<F>(symbol);
    ++*found;
  } else {
    *slot = &Stub<F>::call;
  }
}

void install_stubs(LibrashaderBinding* out) {
  int ignored = 0;
// A null handle makes resolve put a stub in every slot.
#define QC_LIBRA_STUB(name, ret, params) resolve(nullptr, #name, &out->name, &ignored);
  QC_LIBRA_FUNCTIONS(QC_LIBRA_STUB)
#undef QC_LIBRA_STUB
}

}  // namespace

void load_librashader(const std::filesystem::path& file, LibrashaderBinding* out) {
  *out = LibrashaderBinding{};
  install_stubs(out);
  // Only an absolute path is opened, because dlopen searches the system's library paths for a bare
  // name; otherwise the stubs stay.
  if (!file.is_absolute()) return;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return;
  out->handle = handle;
  out->loaded = true;
  using AbiVersion = size_t (*)();
  auto abi = reinterpret_cast<AbiVersion>(dlsym(handle, "libra_instance_abi_version"));
  out->abi_version = abi != nullptr ? abi() : 0;
  // A different or missing ABI answer (read as 0) leaves loaded true, usable false and every entry
  // point a stub.
  if (out->abi_version != kLibrashaderAbi) return;
  int found = 0;
#define QC_LIBRA_RESOLVE(name, ret, params) resolve(handle, #name, &out->name, &found);
  QC_LIBRA_FUNCTIONS(QC_LIBRA_RESOLVE)
#undef QC_LIBRA_RESOLVE
  const auto present = [&](const char* name) { return dlsym(handle, name) != nullptr; };
  // Checked by name, since resolve would have put stubs in these slots without complaint.
  out->usable = present("libra_preset_create") && present("libra_gl_filter_chain_create") &&
                present("libra_gl_filter_chain_frame") && present("libra_gl_filter_chain_free");
}

const LibrashaderBinding& librashader_binding() {
  static const LibrashaderBinding binding = [] {
    LibrashaderBinding b;
    load_librashader(program_folder() / "librashader.so", &b);
    return b;
  }();
  return binding;
}

std::string librashader_error_text(const LibrashaderBinding& binding, libra_error_t error) {
  std::string text = "unknown error";
  // A stub's failure belongs to no library and is never freed.
  if (error == nullptr || error == &stub_failure) return text;
  char* message = nullptr;
  if (binding.libra_error_write(error, &message) == 0 && message != nullptr) {
    text = message;
    binding.libra_error_free_string(&message);
  }
  // The error is freed whether or not its text could be written.
  binding.libra_error_free(&error);
  return text;
}
