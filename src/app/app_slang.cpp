// Slang shader presets: applying the `slang_preset` setting and the page
// that chooses one.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "settings/paths.h"
#include "ui/slang_page.h"
#include "video/slang_runner.h"

namespace fs = std::filesystem;

namespace {

std::string program_file_name() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec || exe.filename().empty() ? std::string("ArboletClassics") : exe.filename().string();
}

// Files a preset names must stay inside the "shaders" folder when the preset
// lies in it, otherwise inside the preset's own folder.
fs::path preset_root(const fs::path& preset) {
  std::error_code ec;
  const fs::path shaders = fs::weakly_canonical(program_folder() / "shaders", ec);
  const fs::path canonical = fs::weakly_canonical(preset, ec);
  const fs::path inside = canonical.lexically_relative(shaders);
  if (!ec && !inside.empty() && *inside.begin() != "..") return shaders;
  return preset.parent_path();
}

}  // namespace

void App::apply_slang_preset() {
  const std::string& setting = settings_.slang_preset;
  fs::path path = fs::u8path(setting);
  if (!path.empty() && !path.is_absolute()) path = program_folder() / path;
  if (path == slang_loaded_ && (path.empty() || renderer_.slang_active())) return;
  std::string error;
  if (path.empty()) {
    renderer_.set_slang_preset({}, {}, &error);
    slang_loaded_.clear();
    return;
  }
  const size_t slash = setting.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? setting : setting.substr(slash + 1);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    notify("Shader " + name + " not loaded: file not found", 4.0);
  } else if (!renderer_.ready()) {
    // The machine's failure, not the preset's: the choice is kept for the
    // next run and the built-in filter is used for this one.
    notify("Shader " + name + " not loaded: no renderer device", 4.0);
    slang_loaded_.clear();
    return;
  } else if (renderer_.set_slang_preset(path, preset_root(path), &error)) {
    slang_loaded_ = path;
    return;
  } else {
    std::fprintf(stderr, "slang: %s: %s\n", name.c_str(), error.c_str());
    notify("Shader " + name + " not loaded: it couldn't be compiled", 4.0);
  }
  settings_.slang_preset.clear();
  renderer_.set_slang_preset({}, {}, &error);
  slang_loaded_.clear();
}

MenuPage App::slang_page() {
  SlangPageHooks hooks;
  hooks.presets = find_slang_presets(program_folder());
  hooks.program_name = program_file_name();
  hooks.library_found = std::string(SlangRunner::engine_name()) == "librashader";
  hooks.active = [this] { return settings_.slang_preset; };
  hooks.choose = [this](const std::string& preset) {
    settings_.slang_preset = preset;
    apply_slang_preset();
    if (autotest_ == nullptr) save_settings_now();
  };
  return build_slang_page(hooks);
}
