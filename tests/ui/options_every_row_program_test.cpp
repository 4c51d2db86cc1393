// Every option row that changes what is on screen takes effect at once: the
// picture right after changing it in the real program equals the picture
// of a fresh start with that value stored, the same page open at that row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_runner.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::vector<std::string> kArgs = {"--capture-size", "400x225", "--rom",
                                        (kRoms / "sgdk-hello-world.bin").string()};

struct Row {
  const char* name;
  int page;          // Downs from the options menu's first row (Video)
  int row;           // Downs from the page's first row
  const char* key;   // what changes the row
  const char* section;
  const char* stored;  // the value the change stores, as settings.ini has it
};

// The rows whose change shows on screen, one per kind of setter: Video rows
// of a game without widescreen (Re-anchor HUD is greyed and skipped), Colour rows and the menu style. Display Mode, Monitor, Window
// Size, Widescreen and VSync have nothing to show in a fixed-size hidden
// autotest window; Saturation and Gamma share Brightness's setter, and Black
// Frame Insertion and High Frame Rate show nothing on a 60 Hz display.
const Row kRows[] = {
    {"Pixel Aspect", 0, 4, "right", "video", "aspect=1"},
    {"Integer Scaling", 0, 5, "right", "video", "integer_scale=1"},
    {"Filter", 0, 6, "right", "video", "filter=2"},
    {"Remove Sprite Flicker", 0, 11, "right", "video", "no_sprite_limit=0"},
    {"Show FPS", 0, 12, "right", "video", "show_fps=1"},
    {"Colour Profile", 1, 0, "right", "video", "color=1"},
    {"Brightness", 1, 1, "right", "video", "brightness=5"},
    {"Menu Style", 3, 0, "right", "launcher", "menu_style=1"},
};

std::string settings_with(const Row* row) {
  std::string video = "[video]\nfullscreen=0\nwidescreen=0\n";
  std::string launcher = "[launcher]\n";
  if (row) (std::string(row->section) == "video" ? video : launcher) += std::string(row->stored) + "\n";
  return video + "\n" + launcher;
}

// Escape opens the pause menu on Resume; five Ups wrap round to Options,
// Enter opens it, Downs and Enter open the page, Downs reach the row, and
// `key` is pressed there. The shot comes once the menu has settled.
std::string script_for(const Row& row, const std::string& key) {
  std::string script = "10 tap esc\n";
  int tick = 14;
  auto tap = [&](const std::string& name) {
    script += std::to_string(tick) + " tap " + name + "\n";
    tick += 4;
  };
  for (int i = 0; i < 5; ++i) tap("up");
  tap("enter");
  for (int i = 0; i < row.page; ++i) tap("down");
  tap("enter");
  for (int i = 0; i < row.row; ++i) tap("down");
  script += "120 tap " + key + "\n140 shot row\n141 quit\n";
  return script;
}

TEST(OptionsEveryRow, ChangesShowAtOnceAsAfterARestartWithTheStoredValue) {
  for (const Row& row : kRows) {
    ProgramFolder changed_folder;
    ASSERT_TRUE(changed_folder.ok());
    const std::string before = settings_with(nullptr);
    ASSERT_TRUE(write_bytes(changed_folder.path() / "settings.ini", std::vector<uint8_t>(before.begin(), before.end())));
    const ScriptRun changed = run_script(changed_folder, script_for(row, row.key), kArgs);
    ASSERT_EQ(changed.exit_code, 0) << row.name;

    ProgramFolder stored_folder;
    ASSERT_TRUE(stored_folder.ok());
    const std::string after = settings_with(&row);
    ASSERT_TRUE(write_bytes(stored_folder.path() / "settings.ini", std::vector<uint8_t>(after.begin(), after.end())));
    // F does nothing in a menu: the same ticks, the stored value from the start.
    const ScriptRun stored = run_script(stored_folder, script_for(row, "f"), kArgs);
    ASSERT_EQ(stored.exit_code, 0) << row.name;

    const auto changed_shot = file_bytes(changed.out / "row.png");
    ASSERT_FALSE(changed_shot.empty()) << row.name;
    EXPECT_TRUE(changed_shot == file_bytes(stored.out / "row.png")) << row.name;
  }
}

}  // namespace
