// The "Slang Shader" page: the walk of the "shaders" folder and the rows it gives.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/slang_page.h"

namespace fs = std::filesystem;

namespace {

// Each process gets its own temporary root, named after its pid. SetUp clears any leftover tree
// before creating program/shaders.
class ShadersFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("slang_page_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "program" / "shaders");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(root_, ec);
  }
  void touch(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    // Every file gets the same one-line content. Only names and locations matter to the walk.
    std::ofstream(root_ / relative) << "shaders = 1\n";
  }
  fs::path program() const { return root_ / "program"; }
  fs::path root_;
};

// Label, or "#label" for a header, "(label)" for an information row.
std::vector<std::string> row_names(const MenuPage& page) {
  std::vector<std::string> names;
  for (const MenuItem& item : page.items) {
    if (item.kind == MenuItemKind::Header)
      names.push_back("#" + item.label);
    else if (item.kind == MenuItemKind::Info)
      names.push_back("(" + item.label + ")");
    else
      names.push_back(item.label);
  }
  return names;
}

}  // namespace

TEST_F(ShadersFolder, PresetsAreGroupedByFolderAndChosen) {
  touch("program/shaders/b.SLANGP");
  touch("program/shaders/crt/a.slangp");
  touch("program/shaders/crt/readme.txt");
  touch("program/shaders/crt/deep/x/y.slangp");
  // evil.slangp sits outside program/shaders and is reached only through the "linked" directory
  // link and a file link. The expected list contains neither, while c.slangp, a link to a file
  // inside the folder, is kept.
  touch("outside/evil.slangp");
  std::error_code ec;
  fs::create_directory_symlink(root_ / "outside", program() / "shaders" / "linked", ec);
  fs::create_symlink(root_ / "outside" / "evil.slangp", program() / "shaders" / "evil.slangp", ec);
  fs::create_symlink(program() / "shaders" / "b.SLANGP", program() / "shaders" / "c.slangp", ec);
  // A loop of links must not hang the walk.
  fs::create_directory_symlink(program() / "shaders", program() / "shaders" / "crt" / "loop", ec);

  // Results are sorted paths relative to program(). The extension match ignores case (b.SLANGP is
  // kept) and readme.txt is dropped.
  const std::vector<std::string> presets = find_slang_presets(program());
  EXPECT_EQ(presets, (std::vector<std::string>{"shaders/b.SLANGP", "shaders/c.slangp", "shaders/crt/a.slangp",
                                               "shaders/crt/deep/x/y.slangp"}));

  std::string active = "shaders/crt/a.slangp";
  std::vector<std::string> chosen;
  SlangPageHooks hooks;
  hooks.presets = presets;
  hooks.program_name = "ArboletClassics";
  hooks.active = [&] { return active; };
  hooks.choose = [&](const std::string& path) { chosen.push_back(path); };
  const MenuPage page = build_slang_page(hooks);
  EXPECT_EQ(page.title, "Slang Shader");
  // There is one header per folder that directly holds presets; crt/deep alone is never a header.
  // Labels lose the folder and the extension, and the library info row appears because
  // library_found is left false.
  EXPECT_EQ(row_names(page), (std::vector<std::string>{
                                 "Off (the built-in filter)", "(librashader.so not found)",
                                 "(Presets run by)", "#shaders", "b", "c", "#crt", "a", "#crt/deep/x", "y"}));
  EXPECT_EQ(page.items[1].value_string(), "it goes next to ArboletClassics");
  EXPECT_EQ(page.items[2].value_string(), "the built-in runner");
  EXPECT_EQ(page.items[7].value_string(), "Active");
  EXPECT_EQ(page.items[4].value_string(), "");
  EXPECT_EQ(page.items[4].help,
            "Some presets were made for a 4:3 picture and can stretch or frame oddly in widescreen.");
  // Choosing the already active preset still calls choose with its path. The first row, Off, calls
  // it with an empty string.
  page.items[7].action();
  page.items[0].action();
  EXPECT_EQ(chosen, (std::vector<std::string>{"shaders/crt/a.slangp", ""}));
}

TEST_F(ShadersFolder, NothingFoundOrNoFolder) {
  SlangPageHooks hooks;
  hooks.library_found = true;
  const MenuPage page = build_slang_page(hooks);
  // With the library found its info row disappears, and the page falls back to a "(No presets
  // found)" row.
  EXPECT_EQ(row_names(page), (std::vector<std::string>{"Off (the built-in filter)", "(Presets run by)",
                                                       "(No presets found)"}));
  EXPECT_EQ(page.items[1].value_string(), "librashader.so");
  EXPECT_EQ(page.items[2].value_string(), "put .slangp presets in 'shaders'");
  EXPECT_TRUE(find_slang_presets(program()).empty());
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(find_slang_presets(root_ / "nowhere").empty());
}
