#pragma once
// The "Slang Shader" page: "Off", which runner plays the presets, and every
// ".slangp" file found under the "shaders" folder next to the program,
// grouped under a header per folder.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/menu_item.h"

// Preset paths relative to `program_folder` ("shaders/crt/a.slangp", always
// with "/"), sorted. The walk starts at "shaders", never follows a link to a
// folder, skips a linked file that leads outside "shaders" and entries it
// cannot read, and stops after 8 folder levels or 4096 entries.
std::vector<std::string> find_slang_presets(const std::filesystem::path& program_folder);

struct SlangPageHooks {
  std::vector<std::string> presets;                // from find_slang_presets
  std::string program_name;                        // the executable's file name
  bool library_found = false;                      // librashader.so runs the presets
  std::function<std::string()> active;             // the `slang_preset` setting
  std::function<void(const std::string&)> choose;  // "" for Off
};

MenuPage build_slang_page(const SlangPageHooks& hooks);
