// The option pages: each row shows its settings field, stores a change, and
// applies the settings where it should; pages write the file on close except
// in autotest runs; rows depend on where the menu was opened.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/pad_buttons.h"
#include "options_fixture.h"

namespace {

using Kind = MenuItem::Kind;
using Builder = std::function<MenuPage(const OptionsRef&)>;

// Each page builder is wrapped in a std::function so a RowCase or a loop can hold any of them;
// each takes the shared context and returns a new page whose rows read and change the probe's
// settings.
const Builder kOptions = build_options_menu;
const Builder kVideo = build_video_page;
const Builder kColour = build_colour_page;
const Builder kAudio = build_audio_page;
const Builder kLauncher = build_launcher_page;

// One row's expectations: prepare edits the default settings before the page is built,
// shown_before is read before the press, press is fed as one tick with that row selected, stored
// checks the settings afterwards, shown_after rereads the same row index, and applies says whether
// apply_settings ran at least once.
struct RowCase {
  const char* name;
  Builder page;
  const char* label;
  Kind kind;
  std::function<void(Settings&)> prepare;
  std::string shown_before;
  const char* press;  // one tick of input letters
  std::function<bool(const Settings&)> stored;
  std::string shown_after;
  bool applies;
};

// Built once on first call and returned by reference, so every run of ShowStoreAndApply walks the
// same vector of cases.
const std::vector<RowCase>& row_cases() {
  // Choice rows step with L and R and wrap at both ends: Off with L gives 300%, and 300% with R
  // gives Off. Stored values that are not on the list still show a choice: 175 reads 150% and 400
  // reads 300%. Sliders stop at their ends instead: 6x with R stays 6x, and gamma -50 with L stays
  // -50. Step sizes differ by row: brightness 0 to +5, saturation -90 to -100, volume 80% to 85%.
  static const std::vector<RowCase> cases = {
      {"cpu 175 reads 150", kOptions, "CPU Overclock", Kind::Choice, [](Settings& s) { s.cpu_speed = 175; },
       "150%", "L", [](const Settings& s) { return s.cpu_speed == 100; }, "Off", true},
      {"cpu wraps to 300", kOptions, "CPU Overclock", Kind::Choice, [](Settings& s) { s.cpu_speed = 100; },
       "Off", "L", [](const Settings& s) { return s.cpu_speed == 300; }, "300%", true},
      {"cpu 400 reads 300", kOptions, "CPU Overclock", Kind::Choice, [](Settings& s) { s.cpu_speed = 400; },
       "300%", "R", [](const Settings& s) { return s.cpu_speed == 100; }, "Off", true},
      {"timing to hardware", kOptions, "Timing", Kind::Choice, {}, "Original", "R",
       [](const Settings& s) { return s.timing == 1; }, "Hardware", true},
      {"timing wraps back", kOptions, "Timing", Kind::Choice, [](Settings& s) { s.timing = 1; }, "Hardware",
       "R", [](const Settings& s) { return s.timing == 0; }, "Original", true},
      {"fast forward", kOptions, "Fast Forward", Kind::Toggle, [](Settings& s) { s.achievements = false; },
       "on", "C", [](const Settings& s) { return !s.fast_forward; }, "off", false},
      {"resume", kOptions, "Resume Where You Left Off", Kind::Toggle, {}, "on", "C",
       [](const Settings& s) { return !s.resume; }, "off", false},
      {"run-ahead", kVideo, "Run-Ahead", Kind::Choice, {}, "Off", "R",
       [](const Settings& s) { return s.run_ahead == 1; }, "1 frame", false},
      {"run-ahead wraps", kVideo, "Run-Ahead", Kind::Choice, {}, "Off", "L",
       [](const Settings& s) { return s.run_ahead == 2; }, "2 frames", false},
      {"update check",
       kOptions,
       "Check for Updates",
       Kind::Toggle,
       {},
       "on",
       "C",
       [](const Settings& s) { return !s.update_check; },
       "off",
       false},
      {"display mode", kVideo, "Display Mode", Kind::Choice, [](Settings& s) { s.fullscreen = false; },
       "Windowed", "R", [](const Settings& s) { return s.fullscreen; }, "Fullscreen", true},
      {"window size", kVideo, "Window Size", Kind::Slider, [](Settings& s) { s.fullscreen = false; }, "3x",
       "R", [](const Settings& s) { return s.window_scale == 4; }, "4x", false},
      {"window size top", kVideo, "Window Size", Kind::Slider,
       [](Settings& s) {
         // Window Size cases start windowed, so the row's state does not rest on the default
         // fullscreen value.
         s.fullscreen = false;
         // 6 is where this slider tops out, so the R press must leave both the stored value and
         // the shown text at 6.
         s.window_scale = 6;
       },
       "6x", "R", [](const Settings& s) { return s.window_scale == 6; }, "6x", false},
      {"widescreen",
       kVideo,
       "Widescreen",
       Kind::Choice,
       {},
       "16:9",
       "R",
       [](const Settings& s) { return s.widescreen == 3; },
       "2:1",
       true},
      {"hud anchor",
       kVideo,
       "Re-anchor HUD",
       Kind::Toggle,
       {},
       "on",
       "L",
       [](const Settings& s) { return !s.hud_anchor; },
       "off",
       true},
      {"spawn fix",
       kVideo,
       "Plunderwing: Enemies Behind Wendel",
       Kind::Toggle,
       {},
       "off",
       "R",
       [](const Settings& s) { return s.plw_spawn_fix; },
       "on",
       true},
      {"aspect",
       kVideo,
       "Pixel Aspect",
       Kind::Choice,
       {},
       "Square pixels",
       "L",
       [](const Settings& s) { return s.aspect == 2; },
       "Stretch to window",
       true},
      {"integer scale",
       kVideo,
       "Integer Scaling",
       Kind::Toggle,
       {},
       "off",
       "C",
       [](const Settings& s) { return s.integer_scale; },
       "on",
       true},
      {"filter",
       kVideo,
       "Filter",
       Kind::Choice,
       {},
       "Sharp bilinear",
       "R",
       [](const Settings& s) { return s.filter == 2; },
       "Bilinear (smooth)",
       true},
      {"vsync",
       kVideo,
       "VSync",
       Kind::Toggle,
       {},
       "on",
       "C",
       [](const Settings& s) { return !s.vsync; },
       "off",
       true},
      {"black frames",
       kVideo,
       "Black Frame Insertion",
       Kind::Toggle,
       {},
       "off",
       "C",
       [](const Settings& s) { return s.black_frames; },
       "on",
       false},
      {"high frame rate",
       kVideo,
       "High Frame Rate",
       Kind::Toggle,
       {},
       "off",
       "C",
       [](const Settings& s) { return s.high_frame_rate; },
       "on",
       false},
      {"sprite flicker",
       kVideo,
       "Remove Sprite Flicker",
       Kind::Toggle,
       {},
       "on",
       "C",
       [](const Settings& s) { return !s.no_sprite_limit; },
       "off",
       true},
      {"show fps",
       kVideo,
       "Show FPS",
       Kind::Toggle,
       {},
       "off",
       "C",
       [](const Settings& s) { return s.show_fps; },
       "on",
       false},
      {"colour profile",
       kColour,
       "Colour Profile",
       Kind::Choice,
       {},
       "Accurate",
       "L",
       [](const Settings& s) { return s.color == 7; },
       "Handheld LCD",
       true},
      {"brightness",
       kColour,
       "Brightness",
       Kind::Slider,
       {},
       "0",
       "R",
       [](const Settings& s) { return s.brightness == 5; },
       "+5",
       true},
      {"saturation", kColour, "Saturation", Kind::Slider, [](Settings& s) { s.saturation = -90; }, "-90", "L",
       [](const Settings& s) { return s.saturation == -100; }, "-100", true},
      {"gamma bottom", kColour, "Gamma", Kind::Slider, [](Settings& s) { s.gamma = -50; }, "-50", "L",
       [](const Settings& s) { return s.gamma == -50; }, "-50", true},
      {"volume",
       kAudio,
       "Volume",
       Kind::Slider,
       {},
       "80%",
       "R",
       [](const Settings& s) { return s.volume == 85; },
       "85%",
       true},
      {"output filter",
       kAudio,
       "Output Filter",
       Kind::Choice,
       {},
       "Model 1 (warm)",
       "R",
       [](const Settings& s) { return s.audio_filter == 2; },
       "Model 2 (bright)",
       true},
      {"ladder",
       kAudio,
       "FM Chip Distortion",
       Kind::Toggle,
       {},
       "on",
       "C",
       [](const Settings& s) { return !s.ladder_effect; },
       "off",
       true},
      {"menu style",
       kLauncher,
       "Menu Style",
       Kind::Choice,
       {},
       "Theatre",
       "C",
       [](const Settings& s) { return s.menu_style == 1; },
       "Classic",
       true},
      {"covers",
       kLauncher,
       "Game Covers",
       Kind::Toggle,
       {},
       "off",
       "C",
       [](const Settings& s) { return s.covers; },
       "on",
       false},
      {"background",
       kLauncher,
       "Custom Background",
       Kind::Toggle,
       {},
       "off",
       "C",
       [](const Settings& s) { return s.background; },
       "on",
       false},
      {"cover shape",
       kLauncher,
       "Cover Shape",
       Kind::Choice,
       {},
       "Whole Cover",
       "R",
       [](const Settings& s) { return s.cover_fill; },
       "Fill the Frame",
       false},
  };
  return cases;
}

// Each case gets a new probe, so the settings and the callback counts start from defaults and
// zero.
TEST(OptionRows, ShowStoreAndApply) {
  for (const RowCase& c : row_cases()) {
    SCOPED_TRACE(c.name);
    OptionsProbe probe;
    // prepare runs before the page is built, so the row's first shown value already reflects the
    // prepared settings.
    if (c.prepare) c.prepare(probe.settings);
    // The page is opened in the menu, not just built, because press_on drives the row through
    // menu.update on the top page.
    probe.menu.open(c.page(probe.context()));
    const MenuPage& page = *probe.menu.top();
    const int index = row_index(page, c.label);
    ASSERT_GE(index, 0);
    // The index is kept and used again after the press, so the row has to stay at the same
    // position on the page.
    const MenuItem& row = page.items[size_t(index)];
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(shown_value(row), c.shown_before);
    press_on(probe.menu, c.label, c.press);
    EXPECT_TRUE(c.stored(probe.settings));
    // The row is reached again through top() after the update and read by the same index.
    EXPECT_EQ(shown_value(probe.menu.top()->items[size_t(index)]), c.shown_after);
    // Compared as "more than zero", so a row that applies the settings more than once still
    // matches a true expectation.
    EXPECT_EQ(probe.applies > 0, c.applies);
  }
}

// current_display returns 1, so Monitor first shows the second label; L moves to index 0 and calls
// move_to_display with it.
TEST(OptionRows, ChangesThatMoveTheWindow) {
  OptionsProbe probe;
  probe.settings.fullscreen = false;
  probe.menu.open(build_video_page(probe.context()));
  EXPECT_EQ(shown_value(probe.menu.top()->items[size_t(row_index(*probe.menu.top(), "Monitor"))]),
            "2: Right screen");
  press_on(probe.menu, "Monitor", "L");
  EXPECT_EQ(probe.moved_to, 0);
  // Choosing a monitor writes the file at once, while the page is still open; the other presses
  // here only resize.
  EXPECT_EQ(probe.writes, 1) << "choosing a monitor writes the settings file";
  press_on(probe.menu, "Window Size", "L");
  // Window Size and Widescreen each call resize_window once, so two presses give a count of two.
  press_on(probe.menu, "Widescreen", "L");
  EXPECT_EQ(probe.resizes, 2);
}

TEST(OptionRows, RewindOffDiscardsTheHistory) {
  OptionsProbe probe;
  // Achievements are switched off first, because with them on the Rewind row is locked and the
  // press would change nothing.
  probe.settings.achievements = false;
  probe.menu.open(build_options_menu(probe.context()));
  // Turning Rewind off discards the stored history once; turning it back on adds no discard, so
  // the count stays at one.
  press_on(probe.menu, "Rewind", "C");
  EXPECT_FALSE(probe.settings.rewind);
  EXPECT_EQ(probe.rewind_discards, 1);
  press_on(probe.menu, "Rewind", "C");
  EXPECT_TRUE(probe.settings.rewind);
  EXPECT_EQ(probe.rewind_discards, 1);
}

// Nothing sets achievements here, so the default settings already lock both rows: they read
// disabled, show off and show kAchievementsLock even though fast_forward is stored as true.
TEST(OptionRows, AchievementsLockFastForwardAndRewind) {
  OptionsProbe probe;
  probe.settings.fast_forward = true;
  probe.settings.rewind = false;
  probe.menu.open(build_options_menu(probe.context()));
  MenuPage& page = *probe.menu.top();
  for (const char* label : {"Fast Forward", "Rewind"}) {
    const MenuItem& row = page.items[size_t(row_index(page, label))];
    EXPECT_TRUE(row.disabled()) << label;
    EXPECT_FALSE(row.get_bool()) << label;
    EXPECT_EQ(row.value_string(), kAchievementsLock) << label;
  }
  // The page is not rebuilt; the rows read the settings each time they are asked, so this change
  // alone unlocks them.
  probe.settings.achievements = false;
  const MenuItem& fast = page.items[size_t(row_index(page, "Fast Forward"))];
  const MenuItem& rewind = page.items[size_t(row_index(page, "Rewind"))];
  EXPECT_TRUE(fast.get_bool());
  EXPECT_FALSE(rewind.get_bool());
  // With the lock gone the value text is the hotkey's key name, built by the probe's key_name as
  // "K" followed by the code.
  EXPECT_EQ(fast.value_string(), "K9") << "the fast-forward hotkey's key";
  EXPECT_EQ(rewind.value_string(), "K82");
}

// Reset Adjustments sets brightness, saturation and gamma to zero, leaves the chosen profile as it
// was, and applies the settings exactly once.
TEST(OptionRows, ColourResetKeepsTheProfile) {
  OptionsProbe probe;
  probe.settings.color = 3;
  probe.settings.brightness = 20;
  probe.settings.saturation = -40;
  probe.settings.gamma = 15;
  probe.menu.open(build_colour_page(probe.context()));
  press_on(probe.menu, "Reset Adjustments", "C");
  EXPECT_EQ(probe.settings.color, 3);
  EXPECT_EQ(probe.settings.brightness, 0);
  EXPECT_EQ(probe.settings.saturation, 0);
  EXPECT_EQ(probe.settings.gamma, 0);
  EXPECT_EQ(probe.applies, 1);
}

// A hotkey line joins the key's name and the pad button's name with " / "; a slot whose key and
// pad are both zero shows "-". The Fullscreen line shows fixed text that these slots do not
// change.
TEST(OptionRows, HotkeyLinesJoinKeyAndPad) {
  OptionsProbe probe;
  probe.settings.hotkey_keys[3] = 0;
  probe.settings.hotkey_pads[4] = 0x10;
  probe.settings.hotkey_keys[5] = 0;
  probe.settings.hotkey_pads[5] = 0;
  probe.menu.open(build_options_menu(probe.context()));
  const MenuPage& page = *probe.menu.top();
  const auto shown = [&](const char* label) {
    return page.items[size_t(row_index(page, label))].value_string();
  };
  EXPECT_EQ(shown("Menu"), "K27 / " + std::string(pad_button_name(0x1000)));
  EXPECT_EQ(shown("Quick save"), "-");
  EXPECT_EQ(shown("Quick load"), "K120 / " + std::string(pad_button_name(0x10)));
  EXPECT_EQ(shown("Screenshot"), "-");
  EXPECT_EQ(shown("Fullscreen"), "F11 / Alt+Enter");
}

// Which rows exist and how they read, from the launcher and in a game.
TEST(OptionPages, RowsFollowWhereTheMenuOpened) {
  // max_wide is handed to the context and limits how many widescreen choices the video page
  // offers; the other fields are what each place is expected to show.
  struct Case {
    const char* name;
    std::string game;
    int players;
    int max_wide;
    bool player2_row;
    const char* player1_label;
    size_t widescreen_choices;
    bool spawn_fix_row;
  };
  const Case cases[] = {
      {"launcher", "", 1, 108, true, "Controls - Player 1", 5, true},
      {"one-player game", "glh", 1, 108, false, "Controls", 5, false},
      {"two-player game up to 2:1", "stk", 2, 64, true, "Controls - Player 1", 4, false},
      {"game B", "plw", 1, 40, false, "Controls", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsProbe probe;
    // Stored widescreen 4 is past what some cases offer; with four choices the row shows index 3,
    // and with three it shows index 2.
    probe.settings.widescreen = 4;
    const OptionsRef context = probe.context(c.game, c.players, c.max_wide);
    const MenuPage options = build_options_menu(context);
    EXPECT_GE(row_index(options, c.player1_label), 0);
    // From the launcher the second player's row names the game in brackets; in a game it is plain.
    const char* player2 = c.game.empty() ? "Controls - Player 2 (Starwick)" : "Controls - Player 2";
    EXPECT_EQ(row_index(options, player2) >= 0, c.player2_row);
    const MenuPage video = build_video_page(context);
    const MenuItem& wide = video.items[size_t(row_index(video, "Widescreen"))];
    EXPECT_EQ(wide.choices.size(), c.widescreen_choices);
    EXPECT_EQ(wide.get_int(), int32_t(c.widescreen_choices) - 1)
        << "a wider stored value shows the widest offered";
    EXPECT_EQ(row_index(video, "Plunderwing: Enemies Behind Wendel") >= 0, c.spawn_fix_row);
    // The player-1 controls page takes its title from the same label its door row shows.
    EXPECT_EQ(build_controls_page(context, 0).title, c.player1_label);
  }
}

// With widescreen 0, fullscreen on and a slang preset set, all four rows are greyed. The page is
// built once, and the second loop shows that greying follows the settings live.
TEST(OptionPages, RowsGreyedByOtherSettings) {
  OptionsProbe probe;
  probe.settings.widescreen = 0;
  probe.settings.fullscreen = true;
  probe.settings.slang_preset = "shaders/crt-royale.slangp";
  const MenuPage video = build_video_page(probe.context());
  for (const char* label : {"Window Size", "Re-anchor HUD", "Plunderwing: Enemies Behind Wendel", "Filter"}) {
    EXPECT_TRUE(video.items[size_t(row_index(video, label))].disabled()) << label;
  }
  probe.settings.widescreen = 1;
  probe.settings.fullscreen = false;
  probe.settings.slang_preset.clear();
  for (const char* label : {"Window Size", "Re-anchor HUD", "Plunderwing: Enemies Behind Wendel", "Filter"}) {
    EXPECT_FALSE(video.items[size_t(row_index(video, label))].disabled()) << label;
  }
}

// The probe's context leaves the hooks these rows need unset, so each row is greyed and shows
// kNotAvailable rather than vanishing.
TEST(OptionPages, MissingMachineryIsGreyedWithAReason) {
  OptionsProbe probe;
  const OptionsRef context = probe.context();
  const MenuPage options = build_options_menu(context);
  const MenuPage video = build_video_page(context);
  const std::pair<const MenuPage*, const char*> rows[] = {
      {&options, "Achievements"}, {&options, "Latest Version"}, {&video, "Slang Shader"}};
  for (const auto& [page, label] : rows) {
    const MenuItem& row = page->items[size_t(row_index(*page, label))];
    EXPECT_TRUE(row.disabled()) << label;
    EXPECT_EQ(row.value_string(), kNotAvailable) << label;
  }
}

// Once slang_page is set the row is usable; its text is the preset's file name without folders or
// extension, and "Off" when no preset is stored.
TEST(OptionPages, SlangRowNamesThePreset) {
  OptionsProbe probe;
  auto context = probe.context();
  context->slang_page = [] { return MenuPage{}; };
  const MenuPage video = build_video_page(context);
  const MenuItem& row = video.items[size_t(row_index(video, "Slang Shader"))];
  EXPECT_EQ(row.value_string(), "Off");
  probe.settings.slang_preset = "shaders/crt/crt-royale.slangp";
  EXPECT_EQ(row.value_string(), "crt-royale");
}

// Both rows read empty while their settings are off. Turned on with nothing loaded they report
// "none found" and "not found"; with two covers loaded the cover row reads "2 of 3 found", and a
// loaded background clears its text again.
TEST(OptionPages, CoverAndBackgroundTexts) {
  OptionsProbe probe;
  int covers = 0;
  bool background = false;
  auto context = probe.context();
  context->covers_loaded = [&covers] { return covers; };
  context->background_loaded = [&background] { return background; };
  const MenuPage page = build_launcher_page(context);
  const MenuItem& cover_row = page.items[size_t(row_index(page, "Game Covers"))];
  const MenuItem& back_row = page.items[size_t(row_index(page, "Custom Background"))];
  EXPECT_EQ(cover_row.value_string(), "");
  EXPECT_EQ(back_row.value_string(), "");
  probe.settings.covers = probe.settings.background = true;
  EXPECT_EQ(cover_row.value_string(), "none found");
  EXPECT_EQ(back_row.value_string(), "not found");
  covers = 2;
  background = true;
  EXPECT_EQ(cover_row.value_string(), "2 of 3 found");
  EXPECT_EQ(back_row.value_string(), "");
}

// Every page writes the settings file when it closes, but not in autotest runs.
TEST(OptionPages, ClosingWritesTheFileOutsideAutotest) {
  // The two controls pages need a player index, so they are wrapped in lambdas to fit the Builder
  // signature.
  const Builder builders[] = {kOptions,
                              kVideo,
                              kColour,
                              kAudio,
                              kLauncher,
                              [](const OptionsRef& c) { return build_controls_page(c, 0); },
                              [](const OptionsRef& c) { return build_controls_page(c, 1); }};
  // Every builder runs with autotest off, then again with it on, each time with a new probe so the
  // write count starts at zero.
  for (bool autotest : {false, true}) {
    for (size_t i = 0; i < std::size(builders); ++i) {
      SCOPED_TRACE(std::to_string(i) + (autotest ? " autotest" : ""));
      OptionsProbe probe;
      auto context = probe.context();
      context->autotest = autotest;
      probe.menu.open(builders[i](context));
      // A B tick closes the only open page, which closes the menu and fires the page's close
      // handling.
      run_ticks(probe.menu, "B");
      EXPECT_FALSE(probe.menu.is_open());
      EXPECT_EQ(probe.writes, autotest ? 0 : 1);
    }
  }
}

// Closing the launcher page reloads the pictures first and writes the settings second; both
// callbacks push onto one list so the order can be checked.
TEST(OptionPages, LauncherPageReloadsPicturesBeforeWriting) {
  OptionsProbe probe;
  auto context = probe.context();
  std::vector<std::string> order;
  context->reload_pictures = [&order] { order.push_back("reload"); };
  context->write_settings = [&order] { order.push_back("write"); };
  probe.menu.open(build_launcher_page(context));
  run_ticks(probe.menu, "B");
  EXPECT_EQ(order, (std::vector<std::string>{"reload", "write"}));
}

// Each door is pressed from the Options page, must push exactly one page with the expected title,
// and B must pop back to Options before the next door. The player-2 door's label differs from the
// title of the page it opens.
TEST(OptionPages, OptionRowsPushTheirPages) {
  OptionsProbe probe;
  probe.menu.open(build_options_menu(probe.context()));
  const std::pair<const char*, const char*> doors[] = {
      {"Video", "Video"},
      {"Colour", "Colour"},
      {"Audio", "Audio"},
      {"Launcher & Menus", "Launcher & Menus"},
      {"Controls - Player 1", "Controls - Player 1"},
      {"Controls - Player 2 (Starwick)", "Controls - Player 2"}};
  for (const auto& [label, title] : doors) {
    press_on(probe.menu, label, "C");
    ASSERT_EQ(probe.menu.pages.size(), 2u) << label;
    EXPECT_EQ(probe.menu.top()->title, title);
    run_ticks(probe.menu, "B");
    EXPECT_EQ(probe.menu.top()->title, "Options");
  }
}

// Three games: one without packs and two with some. The third member holds the names the settings
// store; in the tests below the row's choice texts come out differently from both lists.
std::vector<SoundtrackGameChoice> sample_packs() {
  return {{"glh", "Gloamhold", {}, {}},
          {"plw",
           "Plunderwing",
           {"Plunderwing Orchestral (v2)", "Resona Remaster"},
           {"Orchestral", "Resona Remaster"}},
          {"stk", "Starwick", {"Starwick Live"}, {"Live"}}};
}

// Opening the audio page from the launcher asks for a rescan once. A stored pack that is not in
// the list shows as Original, and the Plunderwing row comes straight after the Soundtracks header.
TEST(AudioPage, SoundtrackRowsFromTheLauncher) {
  OptionsProbe probe;
  probe.settings.soundtrack_choice["plw"] = "Resona Remaster";
  probe.settings.soundtrack_choice["stk"] = "A pack that went away";
  int rescans = 0;
  auto context = probe.context();
  context->soundtracks = sample_packs();
  context->rescan_soundtracks = [&rescans] { ++rescans; };
  probe.menu.open(build_audio_page(context));
  EXPECT_EQ(rescans, 1);
  const MenuPage& page = *probe.menu.top();
  EXPECT_EQ(row_index(page, "Gloamhold"), -1) << "a game without packs has no row";
  const int header = row_index(page, "Soundtracks");
  ASSERT_GE(header, 0);
  EXPECT_EQ(row_index(page, "Plunderwing"), header + 1);
  const MenuItem& plw = page.items[size_t(header + 1)];
  EXPECT_EQ(plw.choices, (std::vector<std::string>{"Original", "Resona Orchestral", "Resona Remaster"}));
  EXPECT_EQ(shown_value(plw), "Resona Remaster");
  EXPECT_EQ(shown_value(page.items[size_t(row_index(page, "Starwick"))]), "Original");
  EXPECT_GE(row_index(page, "Soundtrack Volume"), 0);

  // From Resona Remaster, the last of three choices, R wraps to Original, which removes the game's
  // entry; a second R picks the first pack and stores its full name.
  press_on(probe.menu, "Plunderwing", "R");
  EXPECT_EQ(probe.settings.soundtrack_choice.count("plw"), 0u) << "Original stores no pack";
  press_on(probe.menu, "Plunderwing", "R");
  EXPECT_EQ(probe.settings.soundtrack_choice["plw"], "Plunderwing Orchestral (v2)");
  EXPECT_TRUE(probe.menu.notices.empty()) << "no game runs";
}

// With a game running, the page offers one Soundtrack row for that game only; a change is stored
// at once and posts a single three-second notice, kSoundtrackChangesNotice.
TEST(AudioPage, SoundtrackDuringPlayWaitsForReset) {
  OptionsProbe probe;
  auto context = probe.context("plw");
  context->soundtracks = sample_packs();
  probe.menu.open(build_audio_page(context));
  const MenuPage& page = *probe.menu.top();
  EXPECT_EQ(row_index(page, "Starwick"), -1) << "only the running game's packs";
  ASSERT_GE(row_index(page, "Soundtrack"), 0);
  press_on(probe.menu, "Soundtrack", "R");
  EXPECT_EQ(probe.settings.soundtrack_choice["plw"], "Plunderwing Orchestral (v2)");
  ASSERT_EQ(probe.menu.notices.size(), 1u);
  EXPECT_EQ(probe.menu.notices[0].text, kSoundtrackChangesNotice);
  EXPECT_FLOAT_EQ(probe.menu.notices[0].duration, 3.0f);
}

// A running game with no packs gets neither the soundtrack header nor the soundtrack volume row,
// leaving three rows on the page.
TEST(AudioPage, GameWithoutPacksHasNoSoundtrackRows) {
  OptionsProbe probe;
  auto context = probe.context("glh");
  context->soundtracks = sample_packs();
  const MenuPage page = build_audio_page(context);
  EXPECT_EQ(row_index(page, "Soundtracks"), -1);
  EXPECT_EQ(row_index(page, "Soundtrack Volume"), -1);
  EXPECT_EQ(page.items.size(), 3u);
}

}  // namespace
