// How a session turns the settings record into the game's configuration and
// the machine's settings, and how it changes them while a game runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "scripted_module.h"
#include "session/session.h"
#include "session_rom.h"

namespace {

class SessionConfig : public ::testing::Test {
 protected:
  // Every test starts with the hello-world ROM loaded through a ScriptedModule, whose defaults are
  // a width limit of 108 and live changes allowed.
  void SetUp() override {
    rom = read_shared_rom("sgdk-hello-world.bin");
    ASSERT_FALSE(rom.empty()) << "shared ROM missing";
    ASSERT_TRUE(session.load(&module, rom));
  }
  std::vector<uint8_t> rom;
  ScriptedModule module;
  Session session;
};

TEST_F(SessionConfig, WidthFollowsTheChoiceAndTheModuleLimit) {
  struct Case {
    int widescreen, limit, wide;
  };
  // Choices 1 to 4 map to widths 20, 40, 64 and 108, then are cut to the module's limit: {4, 64}
  // gives 64, {2, 0} gives 0, and -1 and 5 give 0. Since live changes are allowed, config, applied
  // and the video chip agree each time.
  const Case cases[] = {{0, 108, 0}, {1, 108, 20}, {2, 108, 40}, {3, 108, 64}, {4, 108, 108},
                        {4, 64, 64}, {2, 0, 0},    {-1, 108, 0}, {5, 108, 0}};
  for (const Case& c : cases) {
    module.wide_limit = c.limit;
    Settings s;
    s.widescreen = c.widescreen;
    session.apply_settings(s);
    EXPECT_EQ(session.config.wide, c.wide) << "choice " << c.widescreen << " limit " << c.limit;
    EXPECT_EQ(session.applied.wide, c.wide);
    EXPECT_EQ(session.machine->vdp.wide, c.wide);
    EXPECT_EQ(session.machine->vdp.wide_flag, c.wide > 0 ? 1 : 0);
  }
}

TEST_F(SessionConfig, CheatsOnlyWithoutAchievementsAndTheSpawnFixAlways) {
  struct Case {
    const char* id;
    bool achievements, spawn_fix;
    std::map<std::string, bool> flags;
  };
  // A module's cheats come from its own entry in the cheats map, true and false alike, and only
  // with achievements off. spawn_fix is added only for the plw id, whatever achievements say, and
  // the entry under another id never appears.
  const Case cases[] = {
      {"scr", true, false, {}},
      {"scr", false, false, {{"infinite_lives", true}, {"moon_jump", false}}},
      {"scr", false, true, {{"infinite_lives", true}, {"moon_jump", false}}},  // only game B has the fix
      {"plw", true, true, {{"spawn_fix", true}}},
      {"plw", false, true, {{"big_sword", true}, {"spawn_fix", true}}},
      {"plw", false, false, {{"big_sword", true}}},
  };
  for (const Case& c : cases) {
    module.module_id = c.id;
    Settings s;
    s.achievements = c.achievements;
    s.plw_spawn_fix = c.spawn_fix;
    s.cheats["scr"] = {{"infinite_lives", true}, {"moon_jump", false}};
    s.cheats["plw"] = {{"big_sword", true}};
    s.cheats["other"] = {{"never", true}};
    session.apply_settings(s);
    EXPECT_EQ(session.config.flags, c.flags) << c.id << " achievements " << c.achievements;
  }
}

TEST_F(SessionConfig, MachineSettings) {
  struct Case {
    int cpu_speed;
    int divider;
  };
  // 179200 / speed, the speed held to 100..400.
  const Case cases[] = {{100, 1792}, {50, 1792}, {150, 1194}, {200, 896}, {400, 448}, {1000, 448}};
  for (const Case& c : cases) {
    Settings s;
    s.cpu_speed = c.cpu_speed;
    session.apply_settings(s);
    EXPECT_EQ(session.machine->cpu_divider, c.divider) << c.cpu_speed;
  }
  Settings s;
  s.no_sprite_limit = false;
  s.ladder_effect = false;
  session.apply_settings(s);
  // no_sprite_limit reaches the machine inverted, as sprite_limit, while ladder_effect passes
  // straight through.
  EXPECT_EQ(session.machine->vdp.sprite_limit, 1);
  EXPECT_EQ(session.machine->ym.ladder_effect, 0);
  s.no_sprite_limit = true;
  s.ladder_effect = true;
  session.apply_settings(s);
  EXPECT_EQ(session.machine->vdp.sprite_limit, 0);
  EXPECT_EQ(session.machine->ym.ladder_effect, 1);
  EXPECT_EQ(session.settings, s);
}

TEST_F(SessionConfig, AudioGainsAndRates) {
  module.gain = 1.4f;
  Settings s;
  s.volume = 50;
  s.soundtrack_volume = 70;
  s.audio_filter = 2;
  session.apply_settings(s);
  // 0.7 matches module gain 1.4 times volume 50/100, and 0.35 matches 50/100 times 70/100 without
  // the module gain.
  EXPECT_FLOAT_EQ(session.resampler.gain, 0.7f);
  EXPECT_FLOAT_EQ(session.soundtrack_gain, 0.35f);
  // The native rate is the 53693175 clock over 1008. Setting pal switches it to 53203424 / 1008 at
  // the next apply_settings.
  EXPECT_DOUBLE_EQ(session.resampler.native_rate, 53693175.0 / 1008.0);
  EXPECT_DOUBLE_EQ(session.resampler.output_rate, 48000.0);
  EXPECT_GT(session.resampler.lowpass_alpha, 0.0f);
  s.audio_filter = 0;
  session.apply_settings(s);
  EXPECT_EQ(session.resampler.lowpass_alpha, 0.0f);

  session.set_output_rate(44100.0);
  EXPECT_DOUBLE_EQ(session.output_rate, 44100.0);
  EXPECT_DOUBLE_EQ(session.resampler.output_rate, 44100.0);
  EXPECT_FLOAT_EQ(session.resampler.gain, 0.7f);  // kept across the rate change

  session.machine->pal = 1;
  session.apply_settings(s);
  EXPECT_DOUBLE_EQ(session.resampler.native_rate, 53203424.0 / 1008.0);
}

// The first application goes in without asking the module. Later changes ask can_apply_now, and a
// refusal leaves applied and the video chip on the old width while config already holds the new
// one.
TEST_F(SessionConfig, LiveChangeRefusedIsRetriedAfterEachFrame) {
  Settings s;
  s.widescreen = 1;
  session.apply_settings(s);  // the first configuration goes in without asking
  EXPECT_EQ(module.apply_questions, 0);
  EXPECT_EQ(module.applies, 1);
  EXPECT_EQ(module.last_applied.wide, 20);

  session.apply_settings(s);  // nothing changed: nothing asked, nothing applied
  EXPECT_EQ(module.apply_questions, 0);
  EXPECT_EQ(module.applies, 1);

  module.allow_apply = false;
  s.widescreen = 3;
  s.hud_anchor = false;
  session.apply_settings(s);
  EXPECT_TRUE(session.reconfigure_pending);
  EXPECT_EQ(module.applies, 1);
  EXPECT_EQ(session.applied.wide, 20);
  EXPECT_EQ(session.config.wide, 64);
  EXPECT_EQ(session.machine->vdp.wide, 20);

  for (int frame = 0; frame < 3; ++frame) session.run_frame(0, 0);
  EXPECT_EQ(module.apply_questions, 4);  // once at the change, once after each frame
  EXPECT_TRUE(session.reconfigure_pending);
  EXPECT_EQ(module.last_before.wide, 20);  // frames keep running with what is in force

  module.allow_apply = true;
  session.run_frame(0, 0);
  EXPECT_FALSE(session.reconfigure_pending);
  EXPECT_EQ(module.applies, 2);
  EXPECT_EQ(session.applied, session.config);
  EXPECT_EQ(module.last_applied.wide, 64);
  EXPECT_FALSE(module.last_applied.hud_anchor);
  EXPECT_EQ(session.machine->vdp.wide, 64);

  session.run_frame(0, 0);
  // The fifth question was the granted one in the frame before; with nothing pending, no more are
  // asked.
  EXPECT_EQ(module.apply_questions, 5);  // nothing pending, nothing asked
}

// Going back to the settings already applied clears the pending change without a second apply.
TEST_F(SessionConfig, ChangingBackBeforeTheRetryCancelsThePendingChange) {
  Settings s;
  session.apply_settings(s);
  module.allow_apply = false;
  Settings wider = s;
  wider.widescreen = 4;
  session.apply_settings(wider);
  ASSERT_TRUE(session.reconfigure_pending);
  session.apply_settings(s);
  EXPECT_FALSE(session.reconfigure_pending);
  EXPECT_EQ(module.applies, 1);
}

TEST_F(SessionConfig, LoadAndResetReapplyTheWantedConfiguration) {
  Settings s;
  s.widescreen = 4;
  session.apply_settings(s);
  module.allow_apply = false;
  s.widescreen = 1;
  session.apply_settings(s);
  ASSERT_TRUE(session.reconfigure_pending);
  session.reset();  // a reset pulls nothing from under the game: the wanted one goes in
  EXPECT_FALSE(session.reconfigure_pending);
  EXPECT_EQ(session.applied.wide, 20);
  // The side bars stand at the applied width of 20 right after the reset.
  EXPECT_EQ(session.bar_left, 20.0f);
  EXPECT_EQ(session.bar_right, 20.0f);
  const int before = module.applies;
  // Loading the ROM again applies the configuration once more.
  ASSERT_TRUE(session.load(&module, rom));
  EXPECT_EQ(module.applies, before + 1);
}

// A new output rate keeps the filter model of the session's settings, and a
// session that has not been given settings yet plays with the defaults'.
TEST(SessionRate, OutputRateChangeKeepsTheFilterModelOfTheSettings) {
  const double native = 53267.0;
  // The one-pole low-pass factor 1 - exp(-2π · corner / rate). The tests feed it the native rate,
  // not the output rate.
  auto alpha = [](double corner, double rate) {
    return float(1.0 - std::exp(-2.0 * std::numbers::pi * corner / rate));
  };
  Session fresh;
  // A session given no settings has no filter until set_output_rate, which then uses the 3390
  // corner against the 53267 native rate.
  EXPECT_EQ(fresh.resampler.lowpass_alpha, 0.0f);
  fresh.set_output_rate(44100.0);
  EXPECT_DOUBLE_EQ(fresh.resampler.output_rate, 44100.0);
  EXPECT_FLOAT_EQ(fresh.resampler.lowpass_alpha, alpha(3390.0, native));

  struct Case {
    int filter;
    float expected;
  };
  const double configured_native = 53693175.0 / 1008.0;
  // Filter 0 is off, 1 uses a 3390 corner and 2 a 7800 corner, each against the configured native
  // rate whatever output rate is set.
  for (const Case& c : {Case{0, 0.0f}, Case{1, alpha(3390.0, configured_native)},
                        Case{2, alpha(7800.0, configured_native)}}) {
    Session session;
    Settings s;
    s.audio_filter = c.filter;
    session.apply_settings(s);
    session.set_output_rate(32000.0);
    EXPECT_FLOAT_EQ(session.resampler.lowpass_alpha, c.expected) << "filter " << c.filter;
  }

  // Rates that are not rates change nothing.
  for (double rate : {0.0, -48000.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    // Zero, negative, infinite and NaN rates all leave the earlier 44100 in place.
    fresh.set_output_rate(rate);
    EXPECT_DOUBLE_EQ(fresh.output_rate, 44100.0) << rate;
  }
}

// A refused image leaves the session unloaded: frames, pictures and audio do nothing, and the
// module is never called.
TEST(SessionLoad, ImageTheMachineRefusesLeavesNoUsableSession) {
  ScriptedModule module;
  Session session;
  std::vector<uint8_t> tiny(511, 0x4E);
  EXPECT_FALSE(session.load(&module, tiny));
  EXPECT_FALSE(session.loaded());
  session.apply_settings(Settings{});
  session.run_frame(0, 0);
  EXPECT_EQ(session.machine->frame_count, 0u);
  EXPECT_EQ(module.frames_before, 0);
  EXPECT_EQ(module.applies, 0);
  EXPECT_EQ(session.frame_picture(0).pixels, nullptr);
  std::vector<int16_t> audio;
  EXPECT_EQ(session.mix_audio(audio, 1.0), 0u);

  // A good image, then a bad one: the old game must not keep running as if
  // the new one had started.
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  ASSERT_TRUE(session.load(&module, rom));
  session.run_frame(0, 0);
  EXPECT_EQ(session.machine->frame_count, 1u);
  // An empty image after a good one unloads the old game too: its tag is gone and frames no longer
  // advance it.
  EXPECT_FALSE(session.load(&module, std::vector<uint8_t>()));
  EXPECT_FALSE(session.loaded());
  EXPECT_EQ(session.state_tag(), "");
  session.run_frame(0, 0);
  EXPECT_EQ(session.machine->frame_count, 1u);
  EXPECT_EQ(session.frame_picture(0).width, 0);
}

// Settings given before any ROM call no module. The load applies them once, so widescreen 3
// reaches both applied and the video chip as 64.
TEST(SessionLoad, SettingsGivenBeforeTheRomAreAppliedByLoad) {
  ScriptedModule module;
  Session session;
  Settings s;
  s.widescreen = 3;
  session.apply_settings(s);
  EXPECT_EQ(module.applies, 0);
  ASSERT_TRUE(session.load(&module, read_shared_rom("sgdk-hello-world.bin")));
  EXPECT_EQ(module.applies, 1);
  EXPECT_EQ(session.applied.wide, 64);
  EXPECT_EQ(session.machine->vdp.wide, 64);
}

// The state tag is empty without a game and becomes the module's id once a ROM is loaded.
TEST(SessionTag, IsTheModuleSaveKey) {
  ScriptedModule module;
  module.module_id = "glh";
  Session session;
  EXPECT_EQ(session.state_tag(), "");
  ASSERT_TRUE(session.load(&module, read_shared_rom("sgdk-hello-world.bin")));
  EXPECT_EQ(session.state_tag(), "glh");
}

}  // namespace
