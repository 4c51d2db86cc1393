/*
 * Tests the script parser and its helpers: parse_script_text turns lines of a tick, a command and
 * one word into ScriptEvents, and script_key_code maps key words to codes. safe_output_name
 * decides which names may become output files, and apply_script_set changes one Settings field
 * from a name=value word. Lines the parser cannot read are dropped rather than reported.
 */
#include "tools/autotest_script.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(AutotestScript, LinesBecomeEventsSortedByTickInFileOrder) {
  const std::vector<ScriptEvent> events = parse_script_text(
      "# comment\n"
      "\n"
      "20 shot late\n"
      "5 mark first\n"
      "0 tap enter\n"
      "5 mark second\n"
      "7\n"              // a tick without a command
      "8 bogus thing\n"  // unknown command
      "9 quit");         // no final line break
  // Comments, blank lines, a bare tick and an unknown command make no event; tap enter becomes a
  // key-down at tick 0 and a key-up at tick 3, and events on one tick keep file order.
  const std::vector<ScriptEvent> expected = {
      {0, 13, kScriptKeyDown, "enter"}, {3, 13, kScriptKeyUp, "enter"}, {5, 0, kScriptMark, "first"},
      {5, 0, kScriptMark, "second"},    {9, 0, kScriptQuit, ""},        {20, 0, kScriptShot, "late"},
  };
  EXPECT_EQ(events, expected);
}

TEST(AutotestScript, EveryCommandHasItsType) {
  struct Case {
    const char* line;
    int type;
    const char* argument;
  };
  const Case cases[] = {
      {"1 down x", kScriptKeyDown, "x"},        {"1 up x", kScriptKeyUp, "x"},
      {"1 shot a", kScriptShot, "a"},           {"1 quit", kScriptQuit, ""},
      {"1 realtime 0", kScriptRealtime, "0"},   {"1 mark m", kScriptMark, "m"},
      {"1 record v", kScriptRecord, "v"},       {"1 stoprec", kScriptStopRecord, ""},
      {"1 loadstate s", kScriptLoadState, "s"}, {"1 pads p", kScriptPads, "p"},
      {"1 set color=9", kScriptSet, "color=9"}, {"1 award glh_x", kScriptAward, "glh_x"},
      {"1 welcome", kScriptWelcome, ""},        {"1 click 0.5,0.25", kScriptClick, "0.5,0.25"},
      {"1 rclick", kScriptRightClick, ""},      {"1 wheel -2", kScriptWheel, "-2"},
  };
  for (const Case& c : cases) {
    const std::vector<ScriptEvent> events = parse_script_text(c.line);
    ASSERT_EQ(events.size(), 1u) << c.line;
    EXPECT_EQ(events[0].type, c.type) << c.line;
    // Commands without a word get an empty argument.
    EXPECT_EQ(events[0].argument, c.argument) << c.line;
    EXPECT_EQ(events[0].tick, 1) << c.line;
  }
}

TEST(AutotestScript, WordsAreLimitedLikeFixedWidthFields) {
  // The argument is one word of at most 127 characters; blanks end it.
  const std::string long_word(200, 'a');
  // Three and two blanks between the fields still parse, and the trailing word is dropped.
  std::vector<ScriptEvent> events = parse_script_text("3   mark  " + long_word + " trailing");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].argument, std::string(127, 'a'));
  // Negative ticks parse, and the trailing carriage return is not part of the word.
  events = parse_script_text("-4 mark before\r\n");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].tick, -4);
  EXPECT_EQ(events[0].argument, "before");
  // A tick that does not fit an int is no tick at all.
  EXPECT_TRUE(parse_script_text("99999999999 quit").empty());
  // A line with no tick yields no event.
  EXPECT_TRUE(parse_script_text("quit").empty());
}

TEST(AutotestScript, TapAtTheEndOfTheTickRangeDoesNotWrap) {
  const std::vector<ScriptEvent> events = parse_script_text("2147483646 tap a");
  ASSERT_EQ(events.size(), 2u);
  // The release of a tap at 2147483646 would fall three ticks later, past the int range, so it is
  // held at 2147483647.
  EXPECT_EQ(events[1].tick, 2147483647);
  EXPECT_EQ(events[1].type, kScriptKeyUp);
}

TEST(AutotestScript, KeyArguments) {
  struct Case {
    const char* argument;
    int code;
  };
  const Case cases[] = {
      {"up", 38},    {"down", 40},
      {"left", 37},  {"right", 39},
      {"enter", 13}, {"esc", 27},
      {"space", 32}, {"tab", 9},
      {"back", 8},   {"f5", 116},
      {"f9", 120},   {"pgup", 33},
      {"pgdn", 34},  {"a", 'A'},
      {"Z", 'Z'},    {"7", '7'},
      {"65", 65},    {"0x41", 65},
      {"010", 8},    {"256", -1},
      {"-1", -1},    {"0x7fffffffffffffffff", -1},
      {"", 0},
  };
  // Named keys map to fixed codes, and a single character maps to itself upper-cased, so "7" is
  // '7'. Longer words are numbers, 0x meaning hex and a leading 0 octal; values outside 0..255 or
  // overflowing give -1, and an empty word gives 0.
  for (const Case& c : cases) EXPECT_EQ(script_key_code(c.argument), c.code) << c.argument;
  // A key outside the keyboard tables is dropped rather than passed on.
  EXPECT_TRUE(parse_script_text("1 tap 300\n2 down 0x100").empty());
}

TEST(AutotestScript, OutputNamesStayInTheOutputFolder) {
  for (const char* good : {"shot", "a.b", "level-1_x", "x.", "9"})
    EXPECT_TRUE(safe_output_name(good)) << good;
  // Refused are empty names, names starting with a dot, any '..', and either slash.
  for (const char* bad : {"", ".", "..", ".hidden", "../up", "a/b", "a\\b", "/etc/passwd", "x..y"}) {
    EXPECT_FALSE(safe_output_name(bad)) << bad;
  }
}

TEST(AutotestScript, SetChangesOneOptionWithinItsRange) {
  Settings settings;
  // Out-of-range values are clamped: color to 0..7, filter and widescreen to at most 4 even when
  // the number overflows, and run_ahead to at most 2.
  EXPECT_TRUE(apply_script_set("color=9", settings).applied);
  EXPECT_EQ(settings.color, 7);
  apply_script_set("color=-3", settings);
  EXPECT_EQ(settings.color, 0);
  apply_script_set("filter=2", settings);
  EXPECT_EQ(settings.filter, 2);
  apply_script_set("filter=77", settings);
  EXPECT_EQ(settings.filter, 4);
  apply_script_set("widescreen=99999999999999", settings);
  EXPECT_EQ(settings.widescreen, 4);
  apply_script_set("hud_anchor=0", settings);
  EXPECT_FALSE(settings.hud_anchor);
  apply_script_set("black_frames=5", settings);
  EXPECT_TRUE(settings.black_frames);
  apply_script_set("high_frame_rate=1", settings);
  EXPECT_TRUE(settings.high_frame_rate);
  // Only the first '=' splits, so the value keeps its slashes and any later '='.
  apply_script_set("slang_preset=crt/a=b.slangp", settings);
  EXPECT_EQ(settings.slang_preset, "crt/a=b.slangp");
  apply_script_set("run_ahead=3", settings);
  EXPECT_EQ(settings.run_ahead, 2);
  apply_script_set("run_ahead=1", settings);
  EXPECT_EQ(settings.run_ahead, 1);
  apply_script_set("resume=0", settings);
  EXPECT_FALSE(settings.resume);
  apply_script_set("pad_type2=6", settings);
  // pad_type2 sets the second player's entry only; 6 reads as 1 and 3 as 0.
  EXPECT_EQ(settings.pad_type[1], 1);
  EXPECT_EQ(settings.pad_type[0], 0);
  apply_script_set("pad_type2=3", settings);
  EXPECT_EQ(settings.pad_type[1], 0);

  const ScriptSetResult refresh = apply_script_set("refresh=120", settings);
  EXPECT_TRUE(refresh.refresh_changed);
  EXPECT_EQ(refresh.refresh_hz, 120.0);
  // refresh reports the new rate and -1 for the present delay it leaves unset, while present_delay
  // is clamped to 0..200.
  EXPECT_EQ(refresh.present_delay_ms, -1);
  for (const auto& [text, ms] :
       {std::pair{"present_delay=80", 80}, {"present_delay=-5", 0}, {"present_delay=9999", 200}}) {
    const ScriptSetResult delay = apply_script_set(text, settings);
    EXPECT_TRUE(delay.applied) << text;
    EXPECT_EQ(delay.present_delay_ms, ms) << text;
  }

  const Settings before = settings;
  EXPECT_FALSE(apply_script_set("volume=3", settings).applied);
  EXPECT_FALSE(apply_script_set("color", settings).applied);
  // An unknown option or a word with no value is not applied and leaves settings as they were.
  EXPECT_EQ(settings, before);
}

}  // namespace
