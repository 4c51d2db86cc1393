// Every option row takes effect at once. Rows that change what is on screen:
// the picture right after changing it in the real program equals the
// picture of a fresh start with that value stored, after the same keys.
// Every row of every option page, those included: the settings the program
// holds and what the window, renderer, running game and input layer took of
// them (the "state" command) right after the change say that it was
// applied, not only stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "games/starwick_image.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::vector<std::string> kArgs = {"--capture-size", "400x225", "--rom",
                                        (kRoms / "sgdk-hello-world.bin").string()};

const fs::path kLottes = fs::path(QC_TESTDATA_DIR) / "slang" / "crt";

struct Row {
  const char* name;
  int page;          // Downs from the options menu's first row (Video)
  int row;           // Downs from the page's first row
  const char* keys;  // what changes the row: taps, one word each
  const char* section;
  const char* stored;  // the value the change stores, as settings.ini has it
  // Taps of the run that starts with the stored value: "f" does nothing in
  // a menu; a row whose keys reach a page of their own repeats them.
  const char* stored_keys = "f";
  bool shaders = false;  // a "shaders" folder with one preset next to the program
  // Downs to the row in the run with the stored value, when rows above it
  // are greyed by that value (and skipped); -1: the same as `row`.
  int stored_row = -1;
  // Escapes before the shot: the pause menu's backdrop hides the game, so
  // rows that change the game's picture close every page first.
  int closes = 3;
};

// The rows whose change shows on screen, one per kind of setter: Video rows
// of a game without widescreen (Re-anchor HUD is greyed and skipped), a
// slang preset chosen on its page (choosing the active one again keeps it),
// Colour rows and the menu style. Display Mode, Monitor, Window Size,
// Widescreen and VSync have nothing to show in a fixed-size hidden autotest
// window; Saturation and Gamma share Brightness's setter, and Black Frame
// Insertion and High Frame Rate show nothing on a 60 Hz display.
const Row kRows[] = {
    {"Pixel Aspect", 0, 4, "right", "video", "aspect=1"},
    {"Integer Scaling", 0, 5, "right", "video", "integer_scale=1"},
    {"Filter", 0, 6, "right", "video", "filter=2"},
    // With a preset chosen, Filter above it is greyed.
    {"Slang Shader", 0, 7, "enter down enter", "video", "slang_preset=shaders/crt-lottes.slangp",
     "enter down enter", true, 6, 4},
    {"Remove Sprite Flicker", 0, 11, "right", "video", "no_sprite_limit=0"},
    // The label's figures are those of a fixed-step run; the menu stays.
    {"Show FPS", 0, 12, "right", "video", "show_fps=1", "f", false, -1, 0},
    {"Colour Profile", 1, 0, "right", "video", "color=1"},
    {"Brightness", 1, 1, "right", "video", "brightness=5"},
    {"Menu Style", 3, 0, "right", "launcher", "menu_style=1", "f", false, -1, 0},
};

std::string settings_with(const Row* row) {
  std::string video = "[video]\nfullscreen=0\nwidescreen=0\n";
  std::string launcher = "[launcher]\n";
  if (row) (std::string(row->section) == "video" ? video : launcher) += std::string(row->stored) + "\n";
  return video + "\n" + launcher;
}

std::vector<std::string> words(const char* text) {
  std::istringstream in(text ? text : "");
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The Lottes preset alone, laid out as the program's "shaders" folder.
void add_shaders(const fs::path& program_folder) {
  const fs::path shaders = program_folder / "shaders";
  fs::create_directories(shaders / "shaders");
  fs::copy_file(kLottes / "crt-lottes.slangp", shaders / "crt-lottes.slangp");
  fs::copy_file(kLottes / "shaders" / "crt-lottes.slang", shaders / "shaders" / "crt-lottes.slang");
}

// Once the test ROM shows its text, Escape opens the pause menu on Resume;
// five Ups wrap round to Options, Enter opens it, Downs and Enter open the
// page, Downs reach the row, and `keys` are pressed there. The shot comes
// once the menu (or the game) has settled.
std::string script_for(const Row& row, int downs, const char* keys) {
  std::string script = "40 tap esc\n";
  int tick = 44;
  auto tap = [&](const std::string& name) {
    script += std::to_string(tick) + " tap " + name + "\n";
    tick += 4;
  };
  for (int i = 0; i < 5; ++i) tap("up");
  tap("enter");
  for (int i = 0; i < row.page; ++i) tap("down");
  tap("enter");
  for (int i = 0; i < downs; ++i) tap("down");
  tick = 130;
  for (const std::string& key : words(keys)) tap(key);
  for (int i = 0; i < row.closes; ++i) tap("esc");
  script += "170 shot row\n171 quit\n";
  return script;
}

TEST(OptionsEveryRow, ChangesShowAtOnceAsAfterARestartWithTheStoredValue) {
  for (const Row& row : kRows) {
    ProgramFolder changed_folder;
    ASSERT_TRUE(changed_folder.ok());
    if (row.shaders) add_shaders(changed_folder.path());
    const std::string before = settings_with(nullptr);
    ASSERT_TRUE(write_bytes(changed_folder.path() / "settings.ini",
                            std::vector<uint8_t>(before.begin(), before.end())));
    const ScriptRun changed = run_script(changed_folder, script_for(row, row.row, row.keys), kArgs);
    ASSERT_EQ(changed.exit_code, 0) << row.name;

    ProgramFolder stored_folder;
    ASSERT_TRUE(stored_folder.ok());
    if (row.shaders) add_shaders(stored_folder.path());
    const std::string after = settings_with(&row);
    ASSERT_TRUE(
        write_bytes(stored_folder.path() / "settings.ini", std::vector<uint8_t>(after.begin(), after.end())));
    const ScriptRun stored =
        run_script(stored_folder,
                   script_for(row, row.stored_row >= 0 ? row.stored_row : row.row, row.stored_keys), kArgs);
    ASSERT_EQ(stored.exit_code, 0) << row.name;

    const auto changed_shot = file_bytes(changed.out / "row.png");
    ASSERT_FALSE(changed_shot.empty()) << row.name;
    EXPECT_TRUE(changed_shot == file_bytes(stored.out / "row.png")) << row.name;
  }
}

struct StateRow {
  const char* name;
  const char* keys;                   // taps on the row, one word each; nullptr for a row left alone
  std::vector<std::string> expected;  // "section.key=value" lines of the state after the keys
  const char* undo;                   // taps after the check to leave the row as it was; nullptr to keep it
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

// One page's walk: how to reach it and what the program runs under.
struct PageWalk {
  // Taps from the options menu's first row (Video) to the page's first row.
  std::vector<std::string> open;
  std::vector<std::string> args = kArgs;
  std::string settings = settings_with(nullptr);
  // ROM files for the program's "roms" folder (name, bytes).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> roms;
  // A folder copied next to the program (source, name there).
  std::pair<fs::path, std::string> beside;
};

// Walks every row of one page from its first: a state before, the row's
// keys, a state after, the undo keys, one Down. The pause menu's Options
// row is five Ups from Resume, wrapping round, in every game.
void check_page_rows(const PageWalk& walk, const std::vector<StateRow>& rows) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(write_bytes(folder.path() / "settings.ini",
                          std::vector<uint8_t>(walk.settings.begin(), walk.settings.end())));
  if (!walk.roms.empty()) fs::create_directories(folder.path() / "roms");
  for (const auto& [name, bytes] : walk.roms) ASSERT_TRUE(write_bytes(folder.path() / "roms" / name, bytes));
  if (!walk.beside.first.empty()) {
    std::error_code error;
    fs::copy(walk.beside.first, folder.path() / walk.beside.second, fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
  }
  std::string script = "10 tap esc\n";
  int tick = 14;
  auto tap = [&](const std::string& name) {
    script += std::to_string(tick) + " tap " + name + "\n";
    tick += 4;
  };
  for (int i = 0; i < 5; ++i) tap("up");
  tap("enter");
  for (const std::string& name : walk.open) tap(name);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].keys) {
      script += std::to_string(tick++) + " state before" + std::to_string(i) + "\n";
      for (const std::string& name : words(rows[i].keys)) tap(name);
      tick += 2;
      script += std::to_string(tick++) + " state after" + std::to_string(i) + "\n";
      for (const std::string& name : words(rows[i].undo)) tap(name);
    }
    tap("down");
  }
  script += std::to_string(tick + 2) + " quit\n";
  const ScriptRun run = run_script(folder, script, walk.args);
  ASSERT_EQ(run.exit_code, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const StateRow& row = rows[i];
    if (!row.keys) continue;
    const std::vector<std::string> before = state_lines(run.out / ("before" + std::to_string(i) + ".txt"));
    const std::vector<std::string> after = state_lines(run.out / ("after" + std::to_string(i) + ".txt"));
    ASSERT_FALSE(after.empty()) << row.name;
    for (const std::string& line : row.expected) {
      if (line.back() == '~') {  // a value that changed, whatever it became
        const std::string key = line.substr(0, line.size() - 1);
        EXPECT_NE(value_of(after, key), value_of(before, key))
            << row.name << ": " << key << " kept its value";
        EXPECT_NE(value_of(after, key), "?") << row.name << ": no " << key;
        continue;
      }
      EXPECT_TRUE(has_line(after, line)) << row.name << ": " << line << " expected; the state holds "
                                         << value_of(after, line.substr(0, line.find('=')));
      EXPECT_FALSE(has_line(before, line)) << row.name << ": " << line << " was there before the keys";
    }
  }
}

PageWalk page(int downs) {
  PageWalk walk;
  for (int i = 0; i < downs; ++i) walk.open.push_back("down");
  walk.open.push_back("enter");
  return walk;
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
      // A ROM outside the collection has no widescreen: the row offers only
      // 4:3 (the Widescreen test below has a game with it).
      {"Widescreen", nullptr, {}, nullptr},
      {"Pixel Aspect", "right", {"video.aspect=1", "now.session_aspect=1"}, nullptr},
      {"Integer Scaling", "right", {"video.integer_scale=1", "now.session_integer_scale=1"}, nullptr},
      {"Filter", "right", {"video.filter=2", "now.session_filter=2"}, nullptr},
      {"Slang Shader", nullptr, {}, nullptr},  // opens its own page, walked below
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
  check_page_rows(page(0), rows);
}

// Widescreen and Re-anchor HUD need a game with widescreen: a cartridge
// carrying Starwick's CRC (the still-picture fixture, see the wide program
// tests). Re-anchor HUD is greyed at 4:3 and is reached only once
// Widescreen has been changed.
TEST(OptionsEveryRow, WidescreenRowsWidenTheRunningGameAtOnce) {
  PageWalk walk = page(0);
  walk.args = {"--capture-size", "400x225", "--game", "stk"};
  walk.settings = "[video]\nfullscreen=0\nwidescreen=0\nhud_anchor=1\n\n[general]\nachievements=0\n";
  walk.roms = {{"cartridge.bin", forged_starwick_image()}};
  ASSERT_FALSE(walk.roms[0].second.empty());
  const std::vector<StateRow> rows = {
      {"Display Mode", nullptr, {}, nullptr},
      {"Monitor", nullptr, {}, nullptr},
      {"Window Size", nullptr, {}, nullptr},
      {"Widescreen", "right", {"video.widescreen=1", "now.session_wide=20"}, nullptr},
      {"Re-anchor HUD", "right", {"video.hud_anchor=0", "now.session_hud_anchor=0"}, nullptr},
  };
  check_page_rows(walk, rows);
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
  check_page_rows(page(1), rows);
}

// The test ROM has no soundtrack pack, so the page ends at FM Chip
// Distortion. The resampler's low-pass and gain are in thousandths.
TEST(OptionsEveryRow, AudioRowsReachTheRunningGamesSound) {
  const std::vector<StateRow> rows = {
      {"Volume", "left", {"audio.volume=75", "now.session_volume=75", "now.session_gain~"}, nullptr},
      {"Output Filter", "right", {"audio.filter=2", "now.session_lowpass~"}, nullptr},
      {"FM Chip Distortion", "right", {"audio.ladder_effect=0", "now.session_ladder_effect=0"}, nullptr},
  };
  check_page_rows(page(2), rows);
}

// The launcher reads these settings each time it draws; the pictures are
// read when the page is left, as its help line says.
TEST(OptionsEveryRow, LauncherRowsAreHeldAtOnce) {
  const std::vector<StateRow> rows = {
      {"Menu Style", "right", {"launcher.menu_style=1", "now.menu_style=1"}, nullptr},
      {"Game Covers", "right", {"launcher.covers=1"}, nullptr},
      {"Custom Background", "right", {"launcher.background=1"}, nullptr},
      {"Cover Shape", "right", {"launcher.cover_fill=1"}, nullptr},
  };
  check_page_rows(page(3), rows);
}

// Player 1's page over a ROM from a file (two players, six-button pads).
// Keyboard rows take Enter, then the new key; the pad rows wait for a pad
// button, which an autotest run cannot press, so they are left alone.
TEST(OptionsEveryRow, ControlsRowsReachTheInputLayerAtOnce) {
  std::vector<StateRow> rows = {
      {"Up", "enter w", {"input1.key_up=87", "now.input_keys1=87,40,37,39,90,88,67,13"}, "enter up"},
      {"Down", nullptr, {}, nullptr},
      {"Left", nullptr, {}, nullptr},
      {"Right", nullptr, {}, nullptr},
      {"A", nullptr, {}, nullptr},
      {"B", nullptr, {}, nullptr},
      {"C", nullptr, {}, nullptr},
      // Start moves to Player 2's Start key (Backspace) and Player 2's
      // Start gets Enter.
      {"Start",
       "enter back",
       {"input1.key_start=8", "input2.key_start=13", "now.input_keys2=73,75,74,76,85,79,80,13"},
       nullptr},
      {"Fast Forward (hold)", nullptr, {}, nullptr},
      {"Rewind (hold)", nullptr, {}, nullptr},
      {"Menu", nullptr, {}, nullptr},
      {"Quick Save",
       "enter g",
       {"input1.key_quick_save=71", "now.input_hotkey_keys=9,82,27,71,120,123"},
       "enter f5"},
      {"Quick Load", nullptr, {}, nullptr},
      {"Screenshot", nullptr, {}, nullptr},
      {"Device", "right", {"input1.pad_index=0", "now.input_pad_index=0,-1"}, nullptr},
  };
  for (const char* pad : {"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "Fast Forward (hold)",
                          "Rewind (hold)", "Menu", "Quick Save", "Quick Load", "Screenshot"})
    rows.push_back({pad, nullptr, {}, nullptr});
  const std::vector<StateRow> tail = {
      {"Left Stick Moves", "right", {"input1.stick_as_dpad=0", "now.input_stick_as_dpad=0"}, nullptr},
      {"Menu Buttons", "right", {"input1.menu_confirm_right=1", "now.input_menu_confirm_right=1"}, "left"},
      {"Other Controllers",
       "right",
       {"input1.other_controllers=0", "now.input_other_controllers=0"},
       nullptr},
      {"Pad Type",
       "right",
       {"input1.pad_type=1", "now.input_pad_type=1,0", "now.session_six_button=1,0"},
       nullptr},
      {"X (key)", "enter v", {"input1.key_x=86", "now.input_extra_keys1=86,83,68,81"}, nullptr},
      {"Y (key)", nullptr, {}, nullptr},
      {"Z (key)", nullptr, {}, nullptr},
      {"Mode (key)", nullptr, {}, nullptr},
      {"X (pad)", nullptr, {}, nullptr},
      {"Y (pad)", nullptr, {}, nullptr},
      {"Z (pad)", nullptr, {}, nullptr},
      {"Mode (pad)", nullptr, {}, nullptr},
      {"Reset to Defaults",
       "enter",
       {"input1.pad_index=-1", "now.input_pad_index=-1,-1", "now.input_extra_keys1=65,83,68,81"},
       nullptr},
  };
  rows.insert(rows.end(), tail.begin(), tail.end());
  check_page_rows(page(4), rows);
}

// The options menu's own rows, from its first (Video) down past the two
// Controls rows a two-player ROM has. Timing takes effect when the game
// starts or is reset (its help line says so), and a ROM from a file always
// runs with the hardware timing; the machine keeps its profile meanwhile.
TEST(OptionsEveryRow, SpeedAchievementAndUpdateRowsOfTheOptionsMenu) {
  PageWalk walk;
  const std::vector<StateRow> rows = {
      {"Video", nullptr, {}, nullptr},
      {"Colour", nullptr, {}, nullptr},
      {"Audio", nullptr, {}, nullptr},
      {"Launcher & Menus", nullptr, {}, nullptr},
      {"Controls - Player 1", nullptr, {}, nullptr},
      {"Controls - Player 2", nullptr, {}, nullptr},
      {"CPU Overclock", "right", {"video.cpu_speed=150", "now.session_cpu_divider=1194"}, nullptr},
      {"Timing", "right", {"video.timing=1"}, nullptr},
      {"Fast Forward", "right", {"general.fast_forward=0"}, nullptr},
      {"Rewind", "right", {"general.rewind=0"}, nullptr},
      // An autotest run starts with it off unless its script sets it.
      {"Resume Where You Left Off", "right", {"general.resume=1"}, nullptr},
      {"Achievements", "right", {"general.achievements=0"}, nullptr},
      {"Check for Updates", "right", {"updates.check=0"}, nullptr},
  };
  check_page_rows(walk, rows);
}

}  // namespace
