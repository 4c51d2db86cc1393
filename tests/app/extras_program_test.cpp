// Run-ahead, undo of quick save and load, resuming where the player left,
// battery-backed cartridge RAM and six-button pads, checked through the real
// program in autotest mode.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "console/fnv1a.h"
#include "games/game_module.h"
#include "program_runner.h"
#include "session/session.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::string kJoyTest = (kRoms / "sgdk-joy-test.bin").string();
const std::string kHelloWorld = (kRoms / "sgdk-hello-world.bin").string();

std::string fixture(const std::string& name) { return std::string(QC_FIXTURE_DIR) + "/" + name + ".bin"; }

std::string hash_text(const uint8_t* ram) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", fnv1a32(ram, 0x10000));
  return text;
}

// The one file in the program's saves folder whose name ends with `suffix`.
fs::path saved_file(const ProgramFolder& folder, const std::string& suffix) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder.path() / "saves", error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return entry.path();
    }
  }
  return {};
}

constexpr int kPressTick = 60;
constexpr int kLastShot = kPressTick + 4;

// Frames from pressing a button (B, key X) to the first picture that shows
// it, with a shot at the end of every tick around the press: 0 means the
// picture of the press tick itself already answers. -1 when no picture
// changed, below -1 when the run failed.
int press_to_picture_frames(const ProgramFolder& folder, const std::string& rom, int run_ahead,
                            const std::string& name) {
  std::string script = "0 set run_ahead=" + std::to_string(run_ahead) + "\n";
  for (int tick = kPressTick - 1; tick <= kLastShot; ++tick) {
    script += std::to_string(tick) + " shot t" + std::to_string(tick) + "\n";
  }
  script += std::to_string(kPressTick) + " down x\n";
  script += std::to_string(kLastShot + 1) + " quit\n";
  const ScriptRun run = run_script(folder, script, {"--capture-size", "320x224", "--rom", rom}, name);
  if (run.exit_code != 0) return -2;
  const auto before = file_bytes(run.out / ("t" + std::to_string(kPressTick - 1) + ".png"));
  if (before.empty()) return -3;
  for (int tick = kPressTick; tick <= kLastShot; ++tick) {
    if (file_bytes(run.out / ("t" + std::to_string(tick) + ".png")) != before) return tick - kPressTick;
  }
  return -1;
}

TEST(ExtrasProgram, EachRunAheadFrameTakesOneFrameOffTheLatency) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Our own program answers two frames late, so both run-ahead frames count.
  const std::string late = fixture("late_answer");
  int frames[3];
  for (int ahead = 0; ahead <= 2; ++ahead) {
    frames[ahead] = press_to_picture_frames(folder, late, ahead, "late" + std::to_string(ahead));
    std::printf("late_answer, run_ahead=%d: press to picture %d frame(s)\n", ahead, frames[ahead]);
  }
  EXPECT_EQ(frames[0], 2);
  EXPECT_EQ(frames[1], 1);
  EXPECT_EQ(frames[2], 0);

  // The joypad test draws a press one or two frames late depending on the
  // timing profile it runs under; one run-ahead frame takes one frame off.
  const int joy0 = press_to_picture_frames(folder, kJoyTest, 0, "joy0");
  const int joy1 = press_to_picture_frames(folder, kJoyTest, 1, "joy1");
  std::printf("sgdk-joy-test, run_ahead=0: %d frame(s), run_ahead=1: %d frame(s)\n", joy0, joy1);
  EXPECT_GE(joy0, 1);
  EXPECT_EQ(joy1, joy0 - 1);
}

TEST(ExtrasProgram, UndoRowsTakeBackQuickSaveAndQuickLoad) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Saves twice into slot 1, takes the second save back from the pause
  // menu, loads, and takes the load back.
  const std::string script =
      "10 tap f5\n"
      "20 tap f5\n"
      "30 tap esc\n"
      "35 tap down\n40 tap down\n45 tap down\n50 tap down\n"
      "55 shot undo_save\n"
      "56 tap enter\n"
      "70 mark before_load\n"
      "70 tap f9\n"
      "71 mark loaded\n"
      "75 tap esc\n"
      "80 tap down\n85 tap down\n90 tap down\n95 tap down\n"
      "99 shot undo_load\n"
      "100 tap enter\n"
      "101 mark undone\n"
      "102 quit\n";
  const ScriptRun run = run_script(folder, script, {"--capture-size", "640x448", "--rom", kHelloWorld});
  ASSERT_EQ(run.exit_code, 0);
  const fs::path slot = saved_file(folder, "_slot1.state");
  ASSERT_FALSE(slot.empty());
  fs::path backup = slot;
  backup += ".bak";
  const auto restored = file_bytes(slot);
  ASSERT_FALSE(restored.empty());
  EXPECT_EQ(restored, file_bytes(backup)) << "the slot holds the first save again";
  ASSERT_EQ(run.marks.size(), 3u);
  EXPECT_NE(run.marks[1].ram, run.marks[0].ram) << "the load went back to tick 10";
  EXPECT_EQ(run.marks[2].ram, run.marks[0].ram) << "undoing it came back";
}

TEST(ExtrasProgram, ResumesWhereThePlayerQuit) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::vector<std::string> args = {"--capture-size", "640x448", "--rom", kHelloWorld};
  const ScriptRun first = run_script(folder, "0 set resume=1\n40 quit\n", args, "first");
  ASSERT_EQ(first.exit_code, 0);
  const fs::path resume = saved_file(folder, "_resume.state");
  ASSERT_FALSE(resume.empty());
  const auto state = file_bytes(resume);
  ASSERT_GT(state.size(), 67106u + 0x10000u);
  const std::string saved_ram = hash_text(state.data() + 67106);

  const ScriptRun second =
      run_script(folder, "0 set resume=1\n0 mark start\n2 shot resumed\n3 quit\n", args, "second");
  ASSERT_EQ(second.exit_code, 0);
  ASSERT_EQ(second.marks.size(), 1u);
  EXPECT_EQ(second.marks[0].ram, saved_ram) << "the game continues from the automatic state";

  // Without asking, a scripted run starts from power-on.
  const ScriptRun third = run_script(folder, "0 mark start\n1 quit\n", args, "third");
  ASSERT_EQ(third.marks.size(), 1u);
  EXPECT_NE(third.marks[0].ram, saved_ram);

  // A damaged automatic state is passed over; the game starts afresh.
  auto damaged = state;
  damaged.resize(1000);
  ASSERT_TRUE(write_bytes(resume, damaged));
  const ScriptRun fourth = run_script(folder, "0 set resume=1\n0 mark start\n1 quit\n", args, "fourth");
  ASSERT_EQ(fourth.exit_code, 0);
  ASSERT_EQ(fourth.marks.size(), 1u);
  EXPECT_EQ(fourth.marks[0].ram, third.marks[0].ram);
}

TEST(ExtrasProgram, CartridgeRamSurvivesARestart) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::vector<std::string> args = {"--rom", fixture("cart_ram_odd")};
  for (int start = 1; start <= 2; ++start) {
    const ScriptRun run = run_script(folder, "5 quit\n", args, "start" + std::to_string(start));
    ASSERT_EQ(run.exit_code, 0);
    const fs::path srm = saved_file(folder, ".srm");
    ASSERT_FALSE(srm.empty());
    const auto bytes = file_bytes(srm);
    ASSERT_EQ(bytes.size(), 0x2000u);
    EXPECT_EQ(bytes[0], start) << "the program counts its starts in the battery RAM";
  }
}

TEST(ExtrasProgram, SixButtonPadReadsReachTheGame) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Key A is X on player 1's six-button pad.
  const std::string image = fixture("six_button");
  const ScriptRun run =
      run_script(folder, "0 set pad_type1=6\n5 down a\n20 mark held\n21 quit\n", {"--rom", image});
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 1u);

  // The same frames on a session of our own give the same machine.
  const std::vector<uint8_t> rom = file_bytes(image);
  const auto module = create_rom_module(rom, image);
  Session session;
  session.set_output_rate(48000.0);
  ASSERT_TRUE(session.load(module.get(), rom));
  Settings settings;
  settings.pad_type[0] = 1;
  session.apply_settings(settings);
  session.reset();
  for (int frame = 0; frame < 20; ++frame) session.run_frame(frame >= 5 ? MegaDrive::kPadX : 0, 0);
  const uint8_t* reads = session.machine->ram + 0x400;
  EXPECT_EQ(reads[5], 0x30) << "third TH low: a six-button pad";
  EXPECT_EQ(reads[6], 0x7B) << "fourth TH high: X held";
  EXPECT_EQ(run.marks[0].ram, hash_text(session.machine->ram));

  // The joypad test names the pad it finds.
  const std::string shots = "0 set pad_type1=6\n30 shot six\n31 set pad_type1=3\n32 quit\n";
  const ScriptRun joy = run_script(folder, shots, {"--capture-size", "320x224", "--rom", kJoyTest}, "joy");
  ASSERT_EQ(joy.exit_code, 0);
  const ScriptRun three = run_script(folder, "30 shot three\n31 quit\n",
                                     {"--capture-size", "320x224", "--rom", kJoyTest}, "three");
  ASSERT_EQ(three.exit_code, 0);
  EXPECT_NE(file_bytes(joy.out / "six.png"), file_bytes(three.out / "three.png"));
}

}  // namespace
