/*
 * Tests AutotestRunner, which runs parsed script events when run_due_events reaches their tick and
 * passes key, quit, state, option and pointer commands to an AutotestHost. RecordingHost logs each
 * host call as a short string so a test can compare the call list, and fixed_clock pins the time
 * written into marks. Files the script names are read and written inside the runner's output
 * folder, with .state, .pads or .png added to the name.
 */
#include "tools/autotest_runner.h"

#include <gtest/gtest.h>

#include "settings/file_io.h"
#include "settings/temp_folder.h"

namespace {

// Records what the runner asks of the program.
struct RecordingHost : AutotestHost {
  std::vector<std::string> calls;
  MarkProbe probe;
  // What script_load_state reports back; the state itself is logged only by its byte count.
  bool state_loads = true;

  void script_key(int vk, bool down) override {
    calls.push_back((down ? "down " : "up ") + std::to_string(vk));
  }
  void script_quit() override { calls.push_back("quit"); }
  MarkProbe script_probe() override { return probe; }
  bool script_load_state(const std::vector<uint8_t>& bytes) override {
    calls.push_back("state " + std::to_string(bytes.size()));
    return state_loads;
  }
  void script_set(const std::string& argument) override { calls.push_back("set " + argument); }
  void script_click(float x, float y) override {
    calls.push_back("click " + std::to_string(int(x * 100)) + "," + std::to_string(int(y * 100)));
  }
  void script_right_click() override { calls.push_back("rclick"); }
  void script_wheel(float steps) override { calls.push_back("wheel " + std::to_string(int(steps))); }
};

// A fixed time, so mark lines read 12.500000.
double fixed_clock() { return 12.5; }

AutotestRunner make_runner(const std::string& script, const fs::path& folder) {
  AutotestRunner runner(parse_script_text(script), folder);
  runner.clock = fixed_clock;
  return runner;
}

std::string read_text(const fs::path& path) {
  std::vector<uint8_t> bytes;
  // A missing file reads as "<missing>" so a comparison fails with a clear value.
  if (!read_file(path, bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

TEST(AutotestRunner, EventsRunOnTheirTickAndTapReleasesThreeTicksLater) {
  TempFolder folder;
  AutotestRunner runner = make_runner("0 tap enter\n2 down x\n2 up x\n4 quit\n", folder.path());
  RecordingHost host;
  std::vector<std::vector<std::string>> per_tick;
  for (int tick = 0; tick < 6; ++tick) {
    host.calls.clear();
    runner.run_due_events(tick, host);
    per_tick.push_back(host.calls);
  }
  const std::vector<std::vector<std::string>> expected = {
      {"down 13"}, {}, {"down 88", "up 88"}, {"up 13"}, {"quit"}, {},
  };
  EXPECT_EQ(per_tick, expected);
  EXPECT_TRUE(runner.finished());
}

TEST(AutotestRunner, RealtimeFlagFollowsItsArgument) {
  TempFolder folder;
  AutotestRunner runner = make_runner("1 realtime 1\n2 realtime 0\n3 realtime yes\n", folder.path());
  RecordingHost host;
  // Realtime starts off, and "yes" at tick 3 turns it on just as 1 does.
  const bool expected[] = {false, true, false, true};
  for (int tick = 0; tick < 4; ++tick) {
    runner.run_due_events(tick, host);
    EXPECT_EQ(runner.realtime(), expected[tick]) << tick;
  }
}

TEST(AutotestRunner, MarkLinesAppendTheProbe) {
  TempFolder folder;
  AutotestRunner runner = make_runner("3 mark one\n3 mark two\n", folder.path());
  RecordingHost host;
  host.probe = MarkProbe{3, 120, 7, 0x00ab12cd, 1, 2};
  runner.run_due_events(3, host);
  // Each mark appends a line with its name, the clock and the probe fields, ram shown as eight hex
  // digits.
  EXPECT_EQ(read_text(folder.path() / "marks.txt"),
            "one 12.500000 loop 3 runs 120 pops 7 ram 00ab12cd pick 1/2\n"
            "two 12.500000 loop 3 runs 120 pops 7 ram 00ab12cd pick 1/2\n");
  const uint8_t ram[] = {'a'};
  // fnv1a32 over no bytes returns its start value unchanged.
  EXPECT_EQ(fnv1a32(nullptr, 0), kFnvStart);
  EXPECT_EQ(fnv1a32(ram, 1), 0xE40C292Cu);
}

TEST(AutotestRunner, NamesThatLeaveTheOutputFolderAreRefused) {
  TempFolder root;
  const fs::path out = root.path() / "out";
  fs::create_directories(out);
  // Files a careless name could reach outside the output folder.
  ASSERT_TRUE(write_file(root.path() / "secret.state", std::string("xyz")));
  ASSERT_TRUE(write_file(root.path() / "secret.pads", std::string("\x01\x00\x00\x00", 4)));
  ASSERT_TRUE(write_file(out / "good.state", std::string("abcd")));
  AutotestRunner runner = make_runner(
      "0 loadstate ../secret\n0 loadstate .hidden\n0 loadstate good\n0 loadstate missing\n"
      "0 pads ../secret\n0 shot ../escape\n0 shot a/b\n",
      out);
  RecordingHost host;
  runner.run_due_events(0, host);
  // Only good.state, four bytes long, reaches the host: names with .. or a leading dot are
  // refused, a missing file is skipped, and the refused pads and shot names leave nothing behind.
  EXPECT_EQ(host.calls, std::vector<std::string>{"state 4"});
  EXPECT_FALSE(runner.has_pad_words());
  EXPECT_FALSE(runner.take_pending_shot().has_value());
}

TEST(AutotestRunner, ShotNameIsTakenOnce) {
  TempFolder folder;
  AutotestRunner runner = make_runner("1 shot first\n", folder.path());
  RecordingHost host;
  runner.run_due_events(1, host);
  // The pending shot name is handed out once and then cleared.
  EXPECT_EQ(runner.take_pending_shot(), std::optional<std::string>("first"));
  EXPECT_FALSE(runner.take_pending_shot().has_value());
  EXPECT_EQ(runner.shot_path("first"), folder.path() / "first.png");
}

TEST(AutotestRunner, PadWordsAreLittleEndianAndRestartOnReload) {
  TempFolder folder;
  // Nine bytes give two little-endian words, 0x04030201 and 0x800000FF.
  const std::string words("\x01\x02\x03\x04\xff\x00\x00\x80\x09", 9);  // the odd last byte is ignored
  ASSERT_TRUE(write_file(folder.path() / "run.pads", words));
  AutotestRunner runner = make_runner("0 pads run\n5 pads run\n", folder.path());
  RecordingHost host;
  runner.run_due_events(0, host);
  ASSERT_TRUE(runner.pad_words_left());
  EXPECT_EQ(runner.next_pad_word(), 0x04030201u);
  EXPECT_EQ(runner.next_pad_word(), 0x800000FFu);
  EXPECT_FALSE(runner.pad_words_left());
  // Past the last word the runner returns 0.
  EXPECT_EQ(runner.next_pad_word(), 0u);
  // Loading the pads again at tick 5 starts over from the first word.
  runner.run_due_events(5, host);
  EXPECT_EQ(runner.next_pad_word(), 0x04030201u);
}

TEST(AutotestRunner, PointerAndOptionCommands) {
  TempFolder folder;
  AutotestRunner runner = make_runner(
      "0 click 0.5,0.25\n0 click 2,0.5\n0 click nan,0.5\n0 click 0.5\n0 rclick\n0 wheel 3\n0 wheel x\n"
      "0 set filter=2\n0 set nothing\n",
      folder.path());
  RecordingHost host;
  runner.run_due_events(0, host);
  // An x of 2, a nan, a single coordinate, a wheel of x and a set with no '=' are dropped;
  // RecordingHost prints coordinates times 100.
  const std::vector<std::string> expected = {"click 50,25", "rclick", "wheel 3", "set filter=2"};
  EXPECT_EQ(host.calls, expected);
}

}  // namespace
