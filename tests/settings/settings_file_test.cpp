/*
 * Tests the settings text format: reading it with parse_settings and load_settings, writing it
 * with format_settings and save_settings, and saving the file to disk. The parsed helper starts
 * from a changed record, so each case also shows that parsing resets every unmentioned field to
 * its default. Cases cover the exact default layout, a hand-written file with every key, clamping
 * and rejection of bad values, lines holding NUL bytes, oversized or missing files, and
 * byte-identical save/load/save cycles. Recent-ROM lists and replacing the file on disk are
 * checked last.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "settings/file_io.h"
#include "settings/temp_folder.h"

namespace {

// Must match format_settings(Settings{}) byte for byte, so any change to a default, a key name,
// the section order or the blank lines has to be made here as well.
const char kDefaultFile[] =
    "; Arbolet Classics - settings\n"
    "\n[video]\nfullscreen=1\nmonitor=\nwindow_scale=3\nvsync=1\nfilter=1\nwidescreen=2\naspect=0\n"
    "integer_scale=0\ncolor=0\nbrightness=0\nsaturation=0\ngamma=0\nno_sprite_limit=1\nhud_anchor=1\n"
    "show_fps=0\nblack_frames=0\ncpu_speed=100\nplw_spawn_fix=0\nhigh_frame_rate=0\nslang_preset=\n"
    "run_ahead=0\ntiming=0\n"
    "\n[audio]\nvolume=80\nmusic_volume=100\nfilter=1\nladder_effect=1\nsoundtrack_volume=70\n"
    "\n[input1]\nkey_up=38\nkey_down=40\nkey_left=37\nkey_right=39\nkey_a=90\nkey_b=88\nkey_c=67\nkey_start="
    "13\n"
    "pad_up=0x1\npad_down=0x2\npad_left=0x4\npad_right=0x8\npad_a=0x40\npad_b=0x10\npad_c=0x20\n"
    "pad_start=0x2000\npad_index=-1\nstick_as_dpad=1\nmenu_confirm_right=0\nother_controllers=1\n"
    "key_fast_forward=9\npad_fast_forward=0x800\nkey_rewind=82\npad_rewind=0x400\nkey_menu=27\n"
    "pad_menu=0x1000\nkey_quick_save=116\npad_quick_save=0x0\nkey_quick_load=120\npad_quick_load=0x0\n"
    "key_screenshot=123\npad_screenshot=0x0\n"
    "pad_type=0\nkey_x=65\npad_x=0x100\nkey_y=83\npad_y=0x80\nkey_z=68\npad_z=0x200\nkey_mode=81\npad_mode="
    "0x0\n"
    "\n[input2]\nkey_up=73\nkey_down=75\nkey_left=74\nkey_right=76\nkey_a=85\nkey_b=79\nkey_c=80\nkey_start="
    "8\n"
    "pad_up=0x1\npad_down=0x2\npad_left=0x4\npad_right=0x8\npad_a=0x40\npad_b=0x10\npad_c=0x20\n"
    "pad_start=0x2000\npad_index=-1\n"
    "pad_type=0\nkey_x=55\npad_x=0x100\nkey_y=56\npad_y=0x80\nkey_z=57\npad_z=0x200\nkey_mode=48\npad_mode="
    "0x0\n"
    "\n[general]\nlast_game=\nfast_forward=1\nrewind=1\nachievements=1\nresume=1\n"
    "\n[launcher]\nmenu_style=0\ncovers=0\nbackground=0\ncover_fill=0\n"
    "\n[recent]\nfolder=\n"
    "\n[updates]\ncheck=1\nchecked_on=\nlatest=\n";

Settings parsed(std::string_view text) {
  Settings s;
  // The default is 80, so any case that does not mention volume fails unless parse_settings starts
  // from defaults.
  s.volume = 3;  // must be reset
  parse_settings(text, s);
  return s;
}

TEST(SettingsFile, DefaultsAreWrittenAsLaidOutAndReadBack) {
  EXPECT_EQ(format_settings(Settings{}), kDefaultFile);
  EXPECT_EQ(parsed(kDefaultFile), Settings{});
}

// Also checks tolerance: CRLF endings, blanks around keys and values, and a '#' comment line.
// pad_b=040 reads as octal 32, pad_c=0X80 as hex, pad_a=16 as decimal. soundtrack_ with an empty
// id is dropped, and the empty [cheats.glh] still yields an empty map entry. In [input2],
// stick_as_dpad and key_menu are not read, so their [input1] values stand.
TEST(SettingsFile, HandWrittenFileWithEveryKey) {
  const std::string text =
      "# written by hand\r\n"
      "[video]\r\n fullscreen = 0 \r\nmonitor= Dell U2720Q (2) "
      "\nwindow_scale=5\nvsync=0\nfilter=3\nwidescreen=4\n"
      "aspect=2\ninteger_scale=1\ncolor=6\nbrightness=-20\nsaturation=35\ngamma=12\nno_sprite_limit=0\n"
      "hud_anchor=0\nshow_fps=1\nblack_frames=1\nhigh_frame_rate=1\ncpu_speed=250\nplw_spawn_fix=1\n"
      "slang_preset=shaders/crt/crt-royale.slangp\n"
      "[audio]\nvolume=55\nmusic_volume=44\nfilter=2\nladder_effect=0\nsoundtrack_volume=33\n"
      "soundtrack_glh=Orchestral Pack\nsoundtrack_=ignored\n"
      "[input1]\nkey_up=87\nkey_down=83\nkey_left=65\nkey_right=68\nkey_a=74\nkey_b=75\nkey_c=76\nkey_start="
      "32\n"
      "pad_up=0x100000\npad_down=0x200000\npad_left=0x400000\npad_right=0x800000\npad_a=16\npad_b=040\n"
      "pad_c=0X80\npad_start=0x1000\npad_index=2\nstick_as_dpad=0\nmenu_confirm_right=1\nother_controllers="
      "0\n"
      "key_fast_forward=70\npad_fast_forward=0x200\nkey_rewind=66\npad_rewind=0x100\nkey_menu=81\n"
      "pad_menu=0x10000\nkey_quick_save=117\npad_quick_save=0x4000\nkey_quick_load=118\n"
      "pad_quick_load=0x8000\nkey_screenshot=119\npad_screenshot=0x80\n"
      "[input2]\nkey_up=104\nkey_down=98\nkey_left=100\nkey_right=102\nkey_a=97\nkey_b=99\nkey_c=105\n"
      "key_start=96\npad_up=0x8\npad_down=0x4\npad_left=0x2\npad_right=0x1\npad_a=0x20\npad_b=0x40\n"
      "pad_c=0x10\npad_start=0x1000\npad_index=7\nstick_as_dpad=0\nkey_menu=1\n"
      "[cheats.plw]\ninfinite_lives=1\nall_keys=0\n"
      "[cheats.glh]\n"
      "[general]\nlast_game=stk\nfast_forward=0\nrewind=0\nachievements=0\n"
      "[launcher]\nmenu_style=1\ncovers=1\nbackground=1\ncover_fill=1\nvariant_plw=1\nvariant_stk=0\n"
      "[updates]\ncheck=0\nchecked_on=2024-05-01\nlatest=1.4.0\n";
  Settings want;
  want.fullscreen = false, want.monitor = "Dell U2720Q (2)", want.window_scale = 5, want.vsync = false;
  want.filter = 3, want.widescreen = 4, want.aspect = 2, want.integer_scale = true, want.color = 6;
  want.brightness = -20, want.saturation = 35, want.gamma = 12, want.no_sprite_limit = false;
  want.hud_anchor = false, want.show_fps = true, want.black_frames = true, want.high_frame_rate = true;
  want.cpu_speed = 250, want.plw_spawn_fix = true, want.slang_preset = "shaders/crt/crt-royale.slangp";
  want.volume = 55, want.music_volume = 44, want.audio_filter = 2, want.ladder_effect = false;
  want.soundtrack_volume = 33, want.soundtrack_choice = {{"glh", "Orchestral Pack"}};
  // Each row of keys and pads is ordered up, down, left, right, a, b, c, start, one row per
  // player.
  want.keys = {{{87, 83, 65, 68, 74, 75, 76, 32}, {104, 98, 100, 102, 97, 99, 105, 96}}};
  want.pads = {{{0x100000, 0x200000, 0x400000, 0x800000, 16, 32, 0x80, 0x1000},
                {0x8, 0x4, 0x2, 0x1, 0x20, 0x40, 0x10, 0x1000}}};
  want.pad_index = {2, 7};
  want.stick_as_dpad = false, want.menu_confirm_right = true, want.other_controllers = false;
  // The order is fast forward, rewind, menu, quick save, quick load, screenshot, read only from
  // [input1].
  want.hotkey_keys = {70, 66, 81, 117, 118, 119};
  want.hotkey_pads = {0x200, 0x100, 0x10000, 0x4000, 0x8000, 0x80};
  want.cheats = {{"plw", {{"infinite_lives", true}, {"all_keys", false}}}, {"glh", {}}};
  want.last_game = "stk", want.fast_forward = false, want.rewind = false, want.achievements = false;
  want.menu_style = 1, want.covers = true, want.background = true, want.cover_fill = true;
  want.variant_choice = {{"plw", 1}, {"stk", 0}};
  want.update_check = false, want.checked_on = "2024-05-01", want.latest = "1.4.0";
  EXPECT_EQ(parsed(text), want);
}

// Numbers are clamped into their ranges, for example window_scale to 1..8, cpu_speed to 100..400,
// brightness to -50 and more, gamma to 50 and less, while too many digits saturate instead of
// wrapping. A value that does not start with a number reads as 0 ("vsync=true" turns vsync off),
// and "6 warm" keeps its leading 6. key_a=256 and key_z=300 keep their defaults, while key_a=-7
// becomes 0.
TEST(SettingsFile, OutOfRangeAndGarbageValues) {
  struct Case {
    const char* text;
    std::function<bool(const Settings&)> holds;
  } cases[] = {
      {"[video]\nwindow_scale=0", [](auto& s) { return s.window_scale == 1; }},
      {"[video]\nrun_ahead=7", [](auto& s) { return s.run_ahead == 2; }},
      {"[video]\nrun_ahead=-1", [](auto& s) { return s.run_ahead == 0; }},
      {"[general]\nresume=0", [](auto& s) { return !s.resume; }},
      {"[input2]\npad_type=5\nkey_z=300\npad_mode=0x10",
       [](auto& s) {
         // pad_type=5 clamps to 1 only for player two. extra_keys and extra_pads are ordered x, y,
         // z, mode, so index 2 is key_z keeping its default 57, and index 3 is pad_mode taking
         // 0x10.
         return s.pad_type[1] == 1 && s.pad_type[0] == 0 && s.extra_keys[1][2] == 57 &&
                s.extra_pads[1][3] == 0x10u;
       }},
      {"[video]\nwindow_scale=12", [](auto& s) { return s.window_scale == 8; }},
      {"[video]\ncpu_speed=50", [](auto& s) { return s.cpu_speed == 100; }},
      {"[video]\ncpu_speed=99999999999999", [](auto& s) { return s.cpu_speed == 400; }},
      {"[video]\nfilter=-3", [](auto& s) { return s.filter == 0; }},
      {"[video]\nbrightness=-80", [](auto& s) { return s.brightness == -50; }},
      {"[video]\nsaturation=-99999999999999999999", [](auto& s) { return s.saturation == -100; }},
      {"[video]\ngamma=77", [](auto& s) { return s.gamma == 50; }},
      {"[video]\ncolor=6 warm", [](auto& s) { return s.color == 6; }},
      {"[video]\ncolor=warm", [](auto& s) { return s.color == 0; }},
      {"[video]\nvsync=true", [](auto& s) { return !s.vsync; }},
      {"[video]\nvsync=-1", [](auto& s) { return s.vsync; }},
      {"[audio]\nvolume=101", [](auto& s) { return s.volume == 100; }},
      {"[audio]\nfilter=9", [](auto& s) { return s.audio_filter == 2 && s.filter == 1; }},
      {"[launcher]\nvariant_plw=-4\nvariant_stk=40\nvariant_=3",
       [](auto& s) {
         // -4 clamps to 0 and 40 to 7, and the entry with an empty id after "variant_" is dropped.
         return s.variant_choice == std::map<std::string, int>{{"plw", 0}, {"stk", 7}};
       }},
      {"[launcher]\nmenu_style=2", [](auto& s) { return s.menu_style == 1; }},
      {"[input1]\npad_index=-5", [](auto& s) { return s.pad_index[0] == -1; }},
      {"[input2]\npad_index=8", [](auto& s) { return s.pad_index[1] == 7; }},
      {"[input1]\npad_a=0x4000", [](auto& s) { return s.pads[0][4] == 0x4000; }},
      {"[input1]\npad_a=16384", [](auto& s) { return s.pads[0][4] == 0x4000; }},
      {"[input1]\npad_a=0x", [](auto& s) { return s.pads[0][4] == 0; }},
      {"[input1]\npad_a=0x1FFFFFFFFF", [](auto& s) { return s.pads[0][4] == 0xFFFFFFFF; }},
      {"[input1]\npad_a=-1", [](auto& s) { return s.pads[0][4] == 0; }},
      {"[input1]\nkey_a=-7", [](auto& s) { return s.keys[0][4] == 0; }},
      {"[input1]\nkey_a=256", [](auto& s) { return s.keys[0][4] == 90; }},
      {"[input2]\nkey_menu=5\nstick_as_dpad=0",
       [](auto& s) { return s.hotkey_keys[2] == 27 && s.stick_as_dpad; }},
      {"[Video]\nwindow_scale=5", [](auto& s) { return s.window_scale == 3; }},
      {"[ video \nwindow_scale=5", [](auto& s) { return s.window_scale == 5; }},
      {"window_scale=5", [](auto& s) { return s.window_scale == 3; }},
      {"[video]\nwindow_scale 5\n=4\nwindow_scale=6\nwindow_scale=7",
       [](auto& s) { return s.window_scale == 7; }},
      {"[video]\n;window_scale=5\n#window_scale=6", [](auto& s) { return s.window_scale == 3; }},
      {"[cheats.]\nx=1\n[cheats.glh]\n=1\nsome cheat = 2 ",
       [](auto& s) {
         // An empty cheat section id and an empty key are ignored; a name may hold a space, and
         // any nonzero value reads as true.
         return s.cheats ==
                std::map<std::string, std::map<std::string, bool>>{{"glh", {{"some cheat", true}}}};
       }},
  };
  // parsed starts each case from defaults, so the predicate only has to check the fields the case
  // touches.
  for (const Case& c : cases) EXPECT_TRUE(c.holds(parsed(c.text))) << c.text;
}

// Any line holding a NUL byte is dropped whole, and the lines around it still load.
TEST(SettingsFile, LinesWithNulBytesAreSkippedAndTheRestLoads) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    std::function<bool(const Settings&)> holds;
  } cases[] = {
      {"[audio]\nvolume=10\n\0\x01\x02"sv, [](auto& s) { return s.volume == 10; }},
      {"[audio]\nmusic_volume=5\0junk\nvolume=10"sv,
       [](auto& s) { return s.music_volume == 100 && s.volume == 10; }},
      {"[video]\nmonitor=left\0right\nwindow_scale=5"sv,
       [](auto& s) { return s.monitor.empty() && s.window_scale == 5; }},
      // The keys under a damaged header belong to no section.
      {"[video]\n[aud\0io]\nwindow_scale=5\n[audio]\nvolume=10"sv,
       [](auto& s) { return s.window_scale == 3 && s.volume == 10; }},
      {"[cheats.g\0lh]\nlives=1"sv, [](auto& s) { return s.cheats.empty(); }},
      // Saved as UTF-16: every line holds NUL bytes.
      {"[\0v\0i\0d\0e\0o\0]\0\r\0\n\0w\0i\0n\0d\0o\0w\0_\0s\0c\0a\0l\0e\0=\0005\0\r\0\n\0"sv,
       [](auto& s) { return s == Settings{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_TRUE(c.holds(parsed(c.text)));
  }
}

// In both cases load_settings returns false and resets the record to defaults. The oversized file
// still starts with volume=10, so the size is checked before any line is read.
TEST(SettingsFile, MissingOrOversizedFilesGiveDefaults) {
  Settings s;
  TempFolder temp;
  const fs::path path = temp.path() / "settings.ini";
  s.volume = 3;
  EXPECT_FALSE(load_settings(s, path));  // missing
  EXPECT_EQ(s, Settings{});
  std::string huge = "[audio]\nvolume=10\n";
  huge.resize(kMaxSettingsFileBytes + 1, '\n');
  ASSERT_TRUE(write_file(path, huge));
  s.volume = 3;
  EXPECT_FALSE(load_settings(s, path));
  EXPECT_EQ(s, Settings{});
}

TEST(SettingsFile, SaveLoadSaveIsByteIdentical) {
  Settings s;
  // CR and LF in a value are written as spaces (CRLF becomes two), so the text cannot open a new
  // section in the file.
  s.monitor = "Bildschirm \xC3\xBC\r\n[video]\nfullscreen=0";  // a break must not smuggle in lines
  s.slang_preset = "  padded\t";
  s.brightness = -7;
  s.pads[1][3] = 0xABCDEF01;
  // Entries that would not read back are left out: the empty value for plw, the line break for
  // stk, and the id "volume", which would form the key soundtrack_volume.
  s.soundtrack_choice = {{"glh", "Pack One"}, {"plw", ""},
                         {"stk", "\n"},       {"bad=id", "x"},
                         {"ok", "Pack=Two"},  {"volume", "Loud Pack"}};  // the last would read as a level
  s.variant_choice = {{"plw", 1}, {"", 2}, {";c", 3}};
  s.cheats = {
      {"glh", {{"lives", true}, {"bad\nname", true}, {"[x", false}}}, {"plw", {}}, {"b]ad", {{"a", true}}}};
  s.last_game = "plw";
  s.checked_on = "2024-06-30";

  TempFolder temp;
  const fs::path path = temp.path() / "settings.ini";
  ASSERT_TRUE(save_settings(s, path));
  std::vector<uint8_t> first;
  ASSERT_TRUE(read_file(path, first));
  const std::string text(first.begin(), first.end());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The written text shows each break turned into a space and the rest of the monitor name kept on
  // one line.
  EXPECT_NE(text.find("monitor=Bildschirm \xC3\xBC  [video] fullscreen=0\n"), std::string::npos);
  EXPECT_NE(text.find("\n[cheats.glh]\nlives=1\n\n[cheats.plw]\n\n[general]"), std::string::npos);
  EXPECT_NE(text.find("\nsoundtrack_glh=Pack One\nsoundtrack_ok=Pack=Two\n\n[input1]"), std::string::npos);
  EXPECT_NE(text.find("pad_right=0xabcdef01\n"), std::string::npos);

  Settings loaded;
  ASSERT_TRUE(load_settings(loaded, path));
  EXPECT_TRUE(loaded.fullscreen);
  // Surrounding blanks are written but trimmed on load, which is why the second save below is
  // compared with the first, not with the original record.
  EXPECT_EQ(loaded.slang_preset, "padded");
  EXPECT_EQ(loaded.cheats.count("plw"), 1u);
  EXPECT_EQ(loaded.soundtrack_volume, s.soundtrack_volume);
  ASSERT_TRUE(save_settings(loaded, path));
  std::vector<uint8_t> second;
  ASSERT_TRUE(read_file(path, second));
  // After one load, everything written reads back to the same record, so saving again gives the
  // same bytes.
  EXPECT_EQ(first, second);

  // What a clean record saves, it loads back unchanged.
  Settings clean = s;
  clean.monitor = "Monitor 2";
  clean.slang_preset = "p.slangp";
  clean.soundtrack_choice = {{"glh", "Pack One"}};
  clean.variant_choice = {{"plw", 1}};
  clean.cheats = {{"glh", {{"lives", true}, {"no clip", false}}}, {"plw", {}}};
  EXPECT_EQ(parsed(format_settings(clean)), clean);
}

TEST(SettingsFile, RecentRomsKeepTheirOrderAndAtMostTen) {
  Settings s;
  s.rom_folder = "/home/p/roms";
  // Twelve entries are made so that two exceed the limit of ten written by format_settings.
  for (int i = 0; i < 12; ++i) s.recent_roms.push_back("/roms/game" + std::to_string(i) + ".bin");
  const std::string text = format_settings(s);
  EXPECT_NE(text.find("\n[recent]\nfolder=/home/p/roms\nrom1=/roms/game0.bin\nrom2=/roms/game1.bin\n"),
            std::string::npos);
  EXPECT_NE(text.find("rom10=/roms/game9.bin\n\n[updates]"), std::string::npos) << "only ten are kept";
  const Settings back = parsed(text);
  ASSERT_EQ(back.recent_roms.size(), 10u);
  EXPECT_EQ(back.recent_roms.front(), "/roms/game0.bin");
  EXPECT_EQ(back.recent_roms.back(), "/roms/game9.bin");
  EXPECT_EQ(back.rom_folder, "/home/p/roms");

  // Hand-edited: gaps close up, repeats keep the newer place, strange numbers are dropped.
  const Settings edited = parsed(
      "[recent]\nrom3=/c.md\nrom1=/a.bin\nrom11=/x.bin\nrom0=/y.bin\nrom2x=/z.bin\nrom5=/a.bin\n"
      "rom07=/d.gen\nrom4=\n");
  // Traced: entries sort by number as 1:/a.bin, 3:/c.md, 5:/a.bin, 7:/d.gen. rom0, rom11 and rom2x
  // are refused, rom4 is empty and dropped, rom07 counts as 7, and the second /a.bin is dropped
  // because rom1 already holds it.
  EXPECT_EQ(edited.recent_roms, (std::vector<std::string>{"/a.bin", "/c.md", "/d.gen"}));
}

TEST(SettingsFile, SaveReplacesTheFileWithoutLeavingTemporaries) {
  TempFolder temp;
  const fs::path path = temp.path() / "settings.ini";
  ASSERT_TRUE(write_file(path, std::string("old contents that are longer than nothing")));
  Settings s;
  s.volume = 12;
  ASSERT_TRUE(save_settings(s, path));
  Settings loaded;
  ASSERT_TRUE(load_settings(loaded, path));
  EXPECT_EQ(loaded.volume, 12);
  // Only settings.ini may remain in the folder, so any intermediate file used while saving has
  // been removed.
  EXPECT_EQ(list_folder(temp.path()).size(), 1u);
  // With the parent folder missing, saving fails and returns false.
  EXPECT_FALSE(save_settings(s, temp.path() / "missing" / "settings.ini"));
}

}  // namespace
