/*
 * Finds ".slangp" presets under the program's "shaders" folder and builds the shader choice page.
 * find_slang_presets canonicalises the root, walks it recursively with one entry counter shared by
 * every level, and sorts the relative paths. build_slang_page relies on that sorted order to add a
 * header each time the folder part changes, followed by one action per preset. Choosing a row
 * passes its relative path to `choose`, or an empty string for Off.
 */
#include "ui/slang_page.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxDepth = 8;
constexpr int kMaxEntries = 4096;

bool is_preset_name(const std::string& name) {
  constexpr size_t kLength = 7;  // ".slangp"
  // Using `<=` rejects a name that is only ".slangp", so every preset keeps a non-empty label. The
  // match ignores case, so "CRT.SLANGP" is accepted.
  if (name.size() <= kLength) return false;
  std::string tail = name.substr(name.size() - kLength);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".slangp";
}

void walk(const fs::path& folder, const fs::path& root, const std::string& relative, int depth, int* entries,
          std::vector<std::string>* out) {
  // The root call is depth 0, so folders down to depth 8 are read and deeper ones are ignored.
  if (depth > kMaxDepth) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // The error_code overloads keep filesystem failures from throwing. Failing to open or advance a
  // folder simply ends that folder's loop.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // The counter is shared across the whole recursion. It counts every entry seen, files and
    // folders alike, in all folders.
    if (++*entries > kMaxEntries) return;
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    std::error_code status_error;
    // status_error is reused without being checked. A failed query reads as false, which skips the
    // entry.
    const bool link = entry.is_symlink(status_error);
    // Linked folders are never entered, which also keeps link cycles out of the walk.
    if (entry.is_directory(status_error) && !link) {
      // The relative path is always built with "/", whatever the platform's separator is.
      walk(entry.path(), root, relative + name + "/", depth + 1, entries, out);
      continue;
    }
    if (!is_preset_name(name) || !entry.is_regular_file(status_error)) continue;
    if (link) {
      // A linked file is kept only if its target lies under root. Example: root /p/shaders and
      // target /p/other/x.slangp give "../other/x.slangp", whose first part is "..", so the file
      // is skipped.
      const fs::path target = fs::weakly_canonical(entry.path(), status_error);
      const fs::path inside = target.lexically_relative(root);
      if (status_error || inside.empty() || *inside.begin() == "..") continue;
    }
    out->push_back(relative + name);
  }
}

}  // namespace

std::vector<std::string> find_slang_presets(const fs::path& program_folder) {
  std::vector<std::string> presets;
  const fs::path shaders = program_folder / "shaders";
  std::error_code ec;
  if (!fs::is_directory(shaders, ec)) return presets;
  // The root is canonicalised so it compares correctly against canonical link targets even when
  // program_folder contains links or "..".
  const fs::path root = fs::weakly_canonical(shaders, ec);
  if (ec) return presets;
  int entries = 0;
  walk(shaders, root, "shaders/", 0, &entries, &presets);
  // Sorting puts presets of the same folder next to each other, which the one-header-per-folder
  // loop below depends on.
  std::sort(presets.begin(), presets.end());
  return presets;
}

MenuPage build_slang_page(const SlangPageHooks& hooks) {
  MenuPage page;
  page.title = "Slang Shader";
  auto choose = hooks.choose;
  page.items.push_back(MenuItem::make_action("Off (the built-in filter)", [choose] {
    if (choose) choose(std::string());
  }));
  if (hooks.library_found) {
    page.items.push_back(MenuItem::make_info("Presets run by", [] { return std::string("librashader.so"); }));
  } else {
    const std::string where = "it goes next to " + hooks.program_name;
    page.items.push_back(MenuItem::make_info("librashader.so not found", [where] { return where; }));
    page.items.push_back(
        MenuItem::make_info("Presets run by", [] { return std::string("the built-in runner"); }));
  }
  if (hooks.presets.empty()) {
    page.items.push_back(MenuItem::make_info("No presets found",
                                             [] { return std::string("put .slangp presets in 'shaders'"); }));
    return page;
  }
  std::string previous_folder;
  bool first = true;
  for (const std::string& preset : hooks.presets) {
    const size_t slash = preset.rfind('/');
    const std::string folder = preset.substr(0, slash);
    if (first || folder != previous_folder) {
      constexpr size_t kShadersPrefix = 8;  // "shaders/"
      page.items.push_back(MenuItem::make_header(
          folder == "shaders" ? folder : folder.substr(std::min(kShadersPrefix, folder.size()))));
      previous_folder = folder;
      first = false;
    }
    std::string label = preset.substr(slash + 1);
    // Removes the 7-character ".slangp" ending that is_preset_name required, so "a.slangp" is
    // labelled "a".
    label.resize(label.size() - 7);
    MenuItem item = MenuItem::make_action(
        label,
        [choose, preset] {
          if (choose) choose(preset);
        },
        "Some presets were made for a 4:3 picture and can stretch or frame oddly in widescreen.");
    auto active = hooks.active;
    // Evaluated each time it is shown, so "Active" follows a new choice without the page being
    // rebuilt.
    item.value_text = [active, preset] {
      return active && active() == preset ? std::string("Active") : std::string();
    };
    page.items.push_back(std::move(item));
  }
  return page;
}
