// The Level Select page in the real program, over a cartridge that is
// recognised as the first game but carries none of its code: the page opens
// from the pause menu, a confirmed start runs the game's script on a reset
// machine, fails, and leaves the menus open over a game that stands still.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/forged_rom.h"
#include "app/program_runner.h"
#include "games/game_module.h"

namespace {

const std::string kHelloWorld = (fs::path(QC_TESTDATA_DIR) / "roms" / "sgdk-hello-world.bin").string();

const MarkLine* find_mark(const ScriptRun& run, const std::string& text) {
  for (const MarkLine& mark : run.marks) {
    if (mark.text == text) return &mark;
  }
  return nullptr;
}

TEST(LevelSelectProgram, FailedStartKeepsThePageOpenOverAStillGame) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const auto modules = create_game_modules();
  const GameModule& game = *find_game_module(modules, "glh");
  fs::create_directories(folder.path() / "roms");
  ASSERT_TRUE(write_bytes(folder.path() / "roms" / "cartridge.bin",
                          forged_rom(kHelloWorld, game.rom_size(), game.rom_crc())));
  const std::string settings = "[video]\nfullscreen=0\nwidescreen=0\n\n[general]\nachievements=0\n";
  ASSERT_TRUE(
      write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));

  // Escape opens the pause menu on Resume; four Downs pass Slot, Save State
  // and Load State to Level Select. Enter opens it on its first stage, Enter
  // asks, and Enter answers "Yes".
  const std::string script =
      "20 tap esc\n"
      "21 mark paused\n"
      "24 tap down\n28 tap down\n32 tap down\n36 tap down\n"
      "40 tap enter\n44 tap enter\n48 tap enter\n"
      "52 mark failed\n"
      "70 mark still\n"
      "72 tap esc\n"
      "80 mark back_in_pause_menu\n"
      "82 tap esc\n"
      "100 mark running\n"
      "101 quit\n";
  const ScriptRun run = run_script(folder, script, {"--capture-size", "320x224", "--game", "glh"});
  ASSERT_EQ(run.exit_code, 0);
  const MarkLine* paused = find_mark(run, "paused");
  const MarkLine* failed = find_mark(run, "failed");
  const MarkLine* still = find_mark(run, "still");
  const MarkLine* back = find_mark(run, "back_in_pause_menu");
  const MarkLine* running = find_mark(run, "running");
  ASSERT_TRUE(paused && failed && still && back && running);
  EXPECT_NE(failed->ram, paused->ram) << "the script reset the machine and ran it";
  EXPECT_EQ(failed->runs, paused->runs) << "script frames are not play";
  EXPECT_EQ(still->runs, failed->runs);
  EXPECT_EQ(still->ram, failed->ram) << "the game waits under the menus";
  EXPECT_EQ(back->runs, failed->runs) << "Escape left the Level Select page for the pause menu";
  EXPECT_GT(running->runs, back->runs);
  const auto written = file_bytes(folder.path() / "settings.ini");
  EXPECT_EQ(std::string(written.begin(), written.end()), settings);
}

}  // namespace
