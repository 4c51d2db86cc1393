// "Play Other ROM…": the Mega Drive ROM files found in the ROM folders that
// are none of the collection's games, the Recent list, and a folder browser;
// and starting a file picked there or dropped on the window.

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "app/app.h"
#include "app/rom_files.h"
#include "console/crc32.h"
#include "games/rom_module.h"
#include "settings/paths.h"
#include "ui/pause_menu.h"

namespace {

constexpr const char* kPageTitle = "Play Other ROM";
constexpr const char* kBrowserTitle = "Browse Folders";

// The browser's first folder: the last one used while it still exists,
// else the home folder, else the current one.
fs::path browser_start(const std::string& remembered) {
  std::error_code error;
  // The remembered folder is used only while it is non-empty and still a directory; one removed
  // since it was saved falls through to HOME. A failing check leaves its code in `error` and
  // counts as "not a directory".
  if (!remembered.empty() && fs::is_directory(utf8_to_path(remembered), error)) return utf8_to_path(remembered);
  const char* home = std::getenv("HOME");
  // An unset or empty HOME is skipped.
  if (home && *home && fs::is_directory(home, error)) return fs::path(home);
  const fs::path current = fs::current_path(error);
  // When even the current folder can't be read, the browser starts at the file system root.
  return error ? fs::path("/") : current;
}

std::string absolute_text(const std::string& path) {
  std::error_code error;
  // When making the path absolute fails, the text comes back as given. Otherwise "roms/../a.bin",
  // read in "/home/x", becomes "/home/x/a.bin", so each file has one spelling in the Recent list.
  const fs::path full = fs::absolute(utf8_to_path(path), error);
  return error ? path : path_to_utf8(full.lexically_normal());
}

}  // namespace

void App::open_other_roms(bool from_launcher) {
  if (from_launcher) {
    // From the launcher the page starts a new menu; otherwise it is pushed on top of the open
    // page, so Back returns there.
    menu_.open(other_roms_page());
  } else {
    menu_.push(other_roms_page());
  }
}

MenuPage App::other_roms_page() {
  MenuPage page;
  page.title = kPageTitle;
  page.subtitle = "Mega Drive / Genesis ROM files: .bin, .md, .gen, .smd or .zip";
  auto& rows = page.items;

  // Every release of the collection's own games is started from its card.
  std::vector<uint32_t> skip;
  // Both the CRCs a module lists for its releases and the CRC of each candidate file actually
  // found are skipped, so neither shows in the first section. Empty slots add nothing.
  for (int i = 0; i < GameSlots::kCount; ++i) {
    if (!slots_[i].module) continue;
    for (const RomVariant& variant : slots_[i].module->rom_variants()) skip.push_back(variant.crc);
    for (const RomMatch& match : slots_[i].candidates) {
      if (match.found) skip.push_back(crc32(match.data));
    }
  }
  const std::vector<fs::path> folders = search_folders();
  const std::vector<OtherRom> found = find_other_roms(folders, skip);

  rows.push_back(MenuItem::make_header("In your ROM folders"));
  for (const OtherRom& rom : found) {
    // The path is copied into the lambda, because `found` is gone once this function returns.
    const std::string path = rom.path;
    rows.push_back(MenuItem::make_action(rom.title, [this, path] { play_other_rom(path); },
                                         shorten_home(path)));
    const std::string name = file_name(path);
    // The row shows the file name as its value and the shortened full path as its description.
    rows.back().value_text = [name] { return name; };
  }
  // With no finds, the searched folders are listed so the user can see where files are looked for.
  if (found.empty()) {
    rows.push_back(MenuItem::make_info("No other ROM files in:"));
    for (const fs::path& folder : folders) {
      rows.push_back(MenuItem::make_info("    " + shorten_home(path_to_utf8(folder))));
    }
  }

  rows.push_back(MenuItem::make_header("Recent"));
  // Listed in stored order, which remember_recent_rom keeps newest first.
  for (const std::string& path : settings_.recent_roms) {
    rows.push_back(MenuItem::make_action(file_title(path), [this, path] { play_other_rom(path); },
                                         shorten_home(path)));
  }
  if (settings_.recent_roms.empty()) rows.push_back(MenuItem::make_info("None played yet"));

  rows.push_back(MenuItem::make_header("Anywhere else"));
  // The start folder is worked out when the page is built, not when Browse is chosen.
  const fs::path start = browser_start(settings_.rom_folder);
  rows.push_back(MenuItem::make_action(
      "Browse Folders…", [this, start] { menu_.push(rom_browser_page(start)); },
      "Folders first, then the ROM files in them. You can also drop a ROM file on the window."));
  const std::string start_text = shorten_home(path_to_utf8(start));
  rows.back().value_text = [start_text] { return start_text; };
  page.wide = true;
  return page;
}

MenuPage App::rom_browser_page(const fs::path& folder) {
  MenuPage page;
  page.title = kBrowserTitle;
  page.subtitle = shorten_home(path_to_utf8(folder));
  page.wide = true;
  auto& rows = page.items;
  // Going into another folder replaces this page, so Back leaves the browser.
  auto go_to = [this](const fs::path& next) {
    // Entering a folder stores it at once, so the next browser_start opens there even if no ROM is
    // played. The pop comes before the push, so the stack never grows while browsing.
    settings_.rom_folder = path_to_utf8(next);
    menu_.pop();
    menu_.push(rom_browser_page(next));
  };
  const fs::path parent = folder.parent_path();
  // The parent of "/" is "/" itself, and a one-part relative path has an empty parent; neither
  // case gets a Parent row.
  if (!parent.empty() && parent != folder) {
    rows.push_back(MenuItem::make_action("↑ Parent Folder", [go_to, parent] { go_to(parent); },
                                         shorten_home(path_to_utf8(parent))));
  }
  const std::vector<BrowserEntry> entries = browse_folder(folder);
  for (const BrowserEntry& entry : entries) {
    const fs::path path = join(folder, entry.name);
    if (entry.folder) {
      rows.push_back(MenuItem::make_action(entry.name + "/", [go_to, path] { go_to(path); }));
    } else {
      const std::string text = path_to_utf8(path);
      const std::string folder_text = path_to_utf8(folder);
      // Starting a file also stores its folder as the browser's next start.
      rows.push_back(MenuItem::make_action(entry.name, [this, text, folder_text] {
        settings_.rom_folder = folder_text;
        play_other_rom(text);
      }));
    }
  }
  if (entries.empty()) rows.push_back(MenuItem::make_info("No folders or ROM files here"));
  return page;
}

bool App::play_other_rom(const std::string& path) {
  const std::string full = absolute_text(path);
  std::string why;
  // On failure start_failed reports the reason and the Recent list is left as it was.
  if (!start_rom_file(full, &why)) {
    start_failed(full, why);
    return false;
  }
  remember_recent_rom(full);
  return true;
}

void App::remember_recent_rom(const std::string& path) {
  std::vector<std::string>& recent = settings_.recent_roms;
  // Removing the path first moves an existing entry to the top instead of listing it twice: [a, b,
  // c] and b played gives [b, a, c]. The resize then drops the oldest entries past kRecentRoms.
  std::erase(recent, path);
  recent.insert(recent.begin(), path);
  if (recent.size() > size_t(kRecentRoms)) recent.resize(size_t(kRecentRoms));
  // Autotest runs leave the settings file unwritten.
  if (!autotest_) save_settings_now();
}
