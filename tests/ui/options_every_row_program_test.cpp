// Every option row takes effect at once. Rows that change what is on screen:
// the picture right after changing it in the real program equals the
// picture of a fresh start with that value stored, the same page open at
// that row. Every row of the Video and Colour pages, those included: the
// settings the program holds, the window and the renderer right after the
// change say that it was applied, not only stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_runner.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::vector<std::string> kArgs = {"--capture-size", "400x225", "--rom",
                                        (kRoms / "sgdk-hello-world.bin").string()};

struct Row {
  const char* name;
  int page;         // Downs from the options menu's first row (Video)
  int row;          // Downs from the page's first row
  const char* key;  // what changes the row
  const char* section;
  const char* stored;  // the value the change stores, as settings.ini has it
};

// The rows whose change shows on screen, one per kind of setter: Video rows
// of a game without widescreen (Re-anchor HUD is greyed and skipped), Colour rows and the menu style. Display
// Mode, Monitor, Window Size, Widescreen and VSync have nothing to show in a fixed-size hidden autotest
// window; Saturation and Gamma share Brightness's setter, and Black Frame Insertion and High Frame Rate show
// nothing on a 60 Hz display.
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
    ASSERT_TRUE(write_bytes(changed_folder.path() / "settings.ini",
                            std::vector<uint8_t>(before.begin(), before.end())));
    const ScriptRun changed = run_script(changed_folder, script_for(row, row.key), kArgs);
    ASSERT_EQ(changed.exit_code, 0) << row.name;

    ProgramFolder stored_folder;
    ASSERT_TRUE(stored_folder.ok());
    const std::string after = settings_with(&row);
    ASSERT_TRUE(
        write_bytes(stored_folder.path() / "settings.ini", std::vector<uint8_t>(after.begin(), after.end())));
    // F does nothing in a menu: the same ticks, the stored value from the start.
    const ScriptRun stored = run_script(stored_folder, script_for(row, "f"), kArgs);
    ASSERT_EQ(stored.exit_code, 0) << row.name;

    const auto changed_shot = file_bytes(changed.out / "row.png");
    ASSERT_FALSE(changed_shot.empty()) << row.name;
    EXPECT_TRUE(changed_shot == file_bytes(stored.out / "row.png")) << row.name;
  }
}

struct StateRow {
  const char* name;
  const char* key;                    // pressed on the row; nullptr for a row with nothing to change here
  std::vector<std::string> expected;  // "section.key=value" lines of the state after the key
  const char* undo;  // pressed after the check to leave the row as it was; nullptr to keep it
};

// The "state" command's text as "section.key=value" lines.
std::vector<std::string> state_lines(const fs::path& path) {
  const std::vector<uint8_t> bytes = file_bytes(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    lines.push_back(section + "." + line);
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string value_of(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "?";
}

// Walks every row of one page from its first: a state before, the row's key,
// a state after, the undo key, one Down. `page` counts Downs from Video.
void check_page_rows(int page, const std::vector<StateRow>& rows) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string settings = settings_with(nullptr);
  ASSERT_TRUE(
      write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));
  std::string script = "10 tap esc\n";
  int tick = 14;
  auto tap = [&](const std::string& name) {
    script += std::to_string(tick) + " tap " + name + "\n";
    tick += 4;
  };
  for (int i = 0; i < 5; ++i) tap("up");
  tap("enter");
  for (int i = 0; i < page; ++i) tap("down");
  tap("enter");
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].key) {
      script += std::to_string(tick++) + " state before" + std::to_string(i) + "\n";
      tap(rows[i].key);
      tick += 2;
      script += std::to_string(tick++) + " state after" + std::to_string(i) + "\n";
      if (rows[i].undo) tap(rows[i].undo);
    }
    tap("down");
  }
  script += std::to_string(tick + 2) + " quit\n";
  const ScriptRun run = run_script(folder, script, kArgs);
  ASSERT_EQ(run.exit_code, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const StateRow& row = rows[i];
    if (!row.key) continue;
    const std::vector<std::string> before = state_lines(run.out / ("before" + std::to_string(i) + ".txt"));
    const std::vector<std::string> after = state_lines(run.out / ("after" + std::to_string(i) + ".txt"));
    ASSERT_FALSE(after.empty()) << row.name;
    for (const std::string& line : row.expected) {
      EXPECT_TRUE(has_line(after, line)) << row.name << ": " << line << " expected; the state holds "
                                         << value_of(after, line.substr(0, line.find('=')));
      EXPECT_FALSE(has_line(before, line)) << row.name << ": " << line << " was there before the key";
    }
  }
}

TEST(OptionsEveryRow, VideoRowsApplyToTheSettingsWindowAndRenderer) {
  const std::vector<StateRow> rows = {
      // The window goes fullscreen at once; Left goes back so that Window
      // Size stays enabled below.
      {"Display Mode", "right", {"video.fullscreen=1", "now.fullscreen=1"}, "left"},
      // The one display of the test's video driver is chosen and remembered.
      {"Monitor", "right", {"video.monitor=0"}, nullptr},
      // That display is small: the window starts at the largest size that fits.
      {"Window Size", "left", {"video.window_scale=2"}, nullptr},
      // A ROM outside the collection has no widescreen: the row offers only 4:3.
      {"Widescreen", nullptr, {}, nullptr},
      {"Pixel Aspect", "right", {"video.aspect=1", "now.session_aspect=1"}, nullptr},
      {"Integer Scaling", "right", {"video.integer_scale=1", "now.session_integer_scale=1"}, nullptr},
      {"Filter", "right", {"video.filter=2", "now.session_filter=2"}, nullptr},
      {"Slang Shader", nullptr, {}, nullptr},  // opens its own page
      {"VSync", "right", {"video.vsync=0", "now.renderer_vsync=0"}, nullptr},
      {"Black Frame Insertion", "right", {"video.black_frames=1"}, nullptr},
      {"High Frame Rate", "right", {"video.high_frame_rate=1"}, nullptr},
      {"Remove Sprite Flicker",
       "right",
       {"video.no_sprite_limit=0", "now.session_no_sprite_limit=0"},
       nullptr},
      {"Show FPS", "right", {"video.show_fps=1"}, nullptr},
      {"Run-Ahead", "right", {"video.run_ahead=1"}, nullptr},
  };
  check_page_rows(0, rows);
}

TEST(OptionsEveryRow, ColourRowsSharingOneSetterEachReachTheRunningGame) {
  const std::vector<StateRow> rows = {
      {"Colour Profile", "right", {"video.color=1", "now.session_color=1"}, nullptr},
      {"Brightness", "right", {"video.brightness=5", "now.session_brightness=5"}, nullptr},
      {"Saturation", "right", {"video.saturation=10", "now.session_saturation=10"}, nullptr},
      {"Gamma", "right", {"video.gamma=5", "now.session_gamma=5"}, nullptr},
      {"Reset Adjustments",
       "enter",
       {"video.brightness=0", "video.saturation=0", "video.gamma=0", "now.session_brightness=0",
        "now.session_saturation=0", "now.session_gamma=0"},
       nullptr},
  };
  check_page_rows(1, rows);
}

}  // namespace
