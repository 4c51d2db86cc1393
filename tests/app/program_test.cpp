// The real program, run headless in autotest mode (and once normally),
// checked through what it leaves in its output folder.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "console/crc32.h"
#include "forged_rom.h"
#include "games/game_module.h"
#include "program_runner.h"
#include "session/session.h"
#include "tools/autotest_runner.h"

namespace {

// QC_TESTDATA_DIR is a path given when the tests are built.
const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::string kHelloWorld = (kRoms / "sgdk-hello-world.bin").string();

TEST(Program, ScriptedRunWritesMarksShotsAndNoSettings) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // 700 x 500 is no whole multiple of the picture, so the filters differ.
  const std::string script =
      "0 mark start\n"
      "5 tap enter\n"
      "30 shot base\n"
      "31 set filter=2\n"
      "32 shot bilinear\n"
      "33 set color=3\n"
      "34 shot colour\n"
      "35 shot ../escaped\n"
      "40 mark end\n"
      "41 quit\n";
  const std::vector<std::string> args = {"--capture-size", "700x500", "--rom", kHelloWorld};
  // Giving each run its own output name lets the second run below use the same folder without
  // mixing the shots.
  const ScriptRun first = run_script(folder, script, args, "first");
  ASSERT_EQ(first.exit_code, 0);
  // Only mark lines reach the marks file, so the five shots and two set lines add nothing here.
  ASSERT_EQ(first.marks.size(), 2u);
  EXPECT_EQ(first.marks[0].text, "start");
  EXPECT_EQ(first.marks[0].loop, 0);
  // Nothing has been emulated at tick 0, so runs is 0 and goes up by one frame per tick.
  EXPECT_EQ(first.marks[0].runs, 0u);
  EXPECT_EQ(first.marks[1].text, "end");
  EXPECT_EQ(first.marks[1].loop, 40);
  EXPECT_EQ(first.marks[1].runs, 40u);  // fixed steps: one frame per tick
  EXPECT_EQ(first.marks[1].pops, 0u);
  EXPECT_EQ(first.marks[1].pick, "0/1");
  // The RAM hash is written as 8 hex digits, as the %08x check in the loadstate test below
  // expects.
  EXPECT_EQ(first.marks[1].ram.size(), 8u);
  EXPECT_NE(first.marks[0].ram, first.marks[1].ram);
  EXPECT_GE(first.marks[1].clock, first.marks[0].clock);

  for (const char* name : {"base", "bilinear", "colour"}) {
    int width = 0, height = 0;
    EXPECT_TRUE(png_size(first.out / (std::string(name) + ".png"), width, height)) << name;
    EXPECT_EQ(width, 700) << name;
    EXPECT_EQ(height, 500) << name;
  }
  // A shot name that climbs out with ".." must not write into the program folder.
  EXPECT_FALSE(fs::exists(folder.path() / "escaped.png"));
  const auto base = file_bytes(first.out / "base.png");
  const auto bilinear = file_bytes(first.out / "bilinear.png");
  const auto colour = file_bytes(first.out / "colour.png");
  EXPECT_NE(base, bilinear) << "set filter= changes the picture";
  EXPECT_NE(bilinear, colour) << "set color= changes the picture";
  // Autotest runs leave no settings file, so one run cannot change the next.
  EXPECT_FALSE(fs::exists(folder.path() / "settings.ini"));

  // The same script gives the same machine.
  const ScriptRun second = run_script(folder, script, args, "second");
  ASSERT_EQ(second.exit_code, 0);
  ASSERT_EQ(second.marks.size(), 2u);
  // The same script gives the same RAM hash and byte-identical pictures.
  EXPECT_EQ(second.marks[1].ram, first.marks[1].ram);
  EXPECT_EQ(file_bytes(second.out / "colour.png"), colour);
  EXPECT_FALSE(fs::exists(folder.path() / "settings.ini"));
}

TEST(Program, KeysReachTheGame) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // The joypad test shows the buttons held: X is the B button by default.
  const std::string script =
      "0 mark start\n"
      "40 shot idle\n"
      "41 down x\n"
      "60 shot held\n"
      "61 up x\n"
      "80 shot released\n"
      "81 quit\n";
  const ScriptRun run = run_script(
      folder, script, {"--capture-size", "320x224", "--rom", (kRoms / "sgdk-joy-test.bin").string()});
  ASSERT_EQ(run.exit_code, 0);
  const auto idle = file_bytes(run.out / "idle.png");
  ASSERT_FALSE(idle.empty());
  EXPECT_NE(file_bytes(run.out / "held.png"), idle);
  // Releasing X must give exactly the idle picture again.
  EXPECT_EQ(file_bytes(run.out / "released.png"), idle);
}

TEST(Program, GameOptionStartsARecognisedCartridge) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const auto modules = create_game_modules();
  const GameModule& game = *modules[0];
  fs::create_directories(folder.path() / "roms");
  // forged_rom builds an image with the module's size and CRC from the hello world ROM, so the
  // program takes it for that game when it searches the roms folder.
  ASSERT_TRUE(write_bytes(folder.path() / "roms" / "cartridge.bin",
                          forged_rom(kHelloWorld, game.rom_size(), game.rom_crc())));
  const std::string script = "0 mark start\n30 mark end\n31 quit\n";

  const ScriptRun started = run_script(folder, script, {"--game", game.id()}, "started");
  ASSERT_EQ(started.exit_code, 0);
  ASSERT_EQ(started.marks.size(), 2u);
  EXPECT_EQ(started.marks[1].runs, 30u);
  // "811c9dc5" is the RAM hash the pause menu test uses for no running game.
  EXPECT_NE(started.marks[1].ram, "811c9dc5");

  // Without it (or with an unknown id) the program stays in the launcher.
  const ScriptRun idle = run_script(folder, script, {"--game", "nope"}, "idle");
  ASSERT_EQ(idle.exit_code, 0);
  ASSERT_EQ(idle.marks.size(), 2u);
  // runs stays 0: with an unknown id no frame is emulated in 30 ticks.
  EXPECT_EQ(idle.marks[1].runs, 0u);
  EXPECT_EQ(idle.marks[1].ram, "811c9dc5");
  EXPECT_FALSE(fs::exists(folder.path() / "settings.ini"));
}

TEST(Program, UnreadableScriptOrBadRomStillStartsAndEndsCleanly) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const fs::path junk = folder.path() / "junk.bin";
  ASSERT_TRUE(write_bytes(junk, std::vector<uint8_t>(100, 0x4E)));
  // A normal run (no script could be read): closing the window ends it with
  // exit code 0 and the settings are written.
  const pid_t pid =
      start_program(folder, {"--autotest", "out", "missing-script.txt", "--rom", junk.string()});
  ASSERT_GT(pid, 0);
  // Three seconds for the program to get going before it is asked to quit.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  kill(pid, SIGTERM);  // the window system's quit request
  EXPECT_EQ(wait_program(pid, 60), 0);
  EXPECT_TRUE(fs::exists(folder.path() / "settings.ini"));
  // A normal run creates no output folder.
  EXPECT_FALSE(fs::exists(folder.path() / "out"));
}

}  // namespace

namespace {

TEST(Program, LoadstateContinuesFromTheSavedMachine) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::vector<uint8_t> rom = file_bytes(kHelloWorld);
  // The expected result is built in-process: the same ROM, default settings, 100 frames, then a
  // saved state.
  const auto module = create_rom_module(rom, kHelloWorld);
  Session session;
  session.set_output_rate(48000.0);
  ASSERT_TRUE(session.load(module.get(), rom));
  session.apply_settings(Settings{});
  for (int i = 0; i < 100; ++i) session.run_frame(0, 0);
  const std::vector<uint8_t> state = session.save_state();
  ASSERT_FALSE(state.empty());
  // One more frame, because the program runs one frame after loading at tick 0, and the mark at
  // tick 1 sees that.
  session.run_frame(0, 0);
  char expected[9];
  std::snprintf(expected, sizeof expected, "%08x",
                fnv1a32(session.machine->ram, sizeof session.machine->ram));

  fs::create_directories(folder.path() / "out");
  // "loadstate saved" in the script names this file, saved.state in the output folder.
  ASSERT_TRUE(write_bytes(folder.path() / "out" / "saved.state", state));
  // Tick 0 loads the state and runs one frame from it.
  const ScriptRun run =
      run_script(folder, "0 loadstate saved\n1 mark after\n2 quit\n", {"--rom", kHelloWorld});
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 1u);
  EXPECT_EQ(run.marks[0].ram, expected);
}

}  // namespace
