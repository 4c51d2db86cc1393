// The hotkeys and the controller words through the real program. Scripted
// key events take the same keyboard path as the window's keys, so what a
// script presses here a player presses at the keyboard.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "forged_rom.h"
#include "games/game_module.h"
#include "program_runner.h"
#include "session/session.h"
#include "tools/autotest_runner.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::string kHelloWorld = (kRoms / "sgdk-hello-world.bin").string();
const std::string kJoyTest = (kRoms / "sgdk-joy-test.bin").string();

// Rewind and fast forward are refused while achievements are on (the default).
void write_settings(const ProgramFolder& folder, bool achievements) {
  const std::string text = std::string("[general]\nachievements=") + (achievements ? "1" : "0") + "\n";
  ASSERT_TRUE(write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(text.begin(), text.end())));
}

// Only a game with achievements is held back by them: the arguments that
// start Gloamhold from a forged cartridge, or any other ROM.
std::vector<std::string> game_args(const ProgramFolder& folder, bool collection_game) {
  if (!collection_game) return {"--rom", kHelloWorld};
  const auto modules = create_game_modules();
  const GameModule& game = *modules[0];
  fs::create_directories(folder.path() / "roms");
  write_bytes(folder.path() / "roms" / "cartridge.bin", forged_rom(kHelloWorld, game.rom_size(), game.rom_crc()));
  return {"--game", game.id()};
}

std::string hash_text(const Session& session) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", fnv1a32(session.machine->ram, sizeof session.machine->ram));
  return text;
}

// The RAM hash of a ROM after each number of frames with no buttons, as the
// program runs it: index k holds the hash after k frames.
std::vector<std::string> idle_hashes(const std::string& rom_path, int frames) {
  const std::vector<uint8_t> rom = file_bytes(rom_path);
  const auto module = create_rom_module(rom, rom_path);
  Session session;
  session.set_output_rate(48000.0);
  std::vector<std::string> hashes;
  if (!session.load(module.get(), rom)) return hashes;
  session.apply_settings(Settings{});
  hashes.push_back(hash_text(session));
  for (int i = 0; i < frames; ++i) {
    session.run_frame(0, 0);
    hashes.push_back(hash_text(session));
  }
  return hashes;
}

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  return files;
}

TEST(Hotkeys, FastForwardRunsFourFramesPerTickOnlyWithAchievementsOff) {
  struct Case {
    bool achievements;
    bool collection_game;
    uint64_t frames_in_ten_ticks;
  };
  for (const Case c : {Case{false, true, 40}, Case{true, true, 10}, Case{true, false, 40}}) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    write_settings(folder, c.achievements);
    const ScriptRun run =
        run_script(folder, "10 mark before\n10 down tab\n20 up tab\n20 mark held\n30 mark after\n31 quit\n",
                   game_args(folder, c.collection_game));
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.marks.size(), 3u);
    EXPECT_EQ(run.marks[0].runs, 10u);
    EXPECT_EQ(run.marks[1].runs - run.marks[0].runs, c.frames_in_ten_ticks)
        << c.achievements << c.collection_game;
    EXPECT_EQ(run.marks[2].runs - run.marks[1].runs, 10u) << "released: one frame per tick again";
  }
}

TEST(Hotkeys, RewindPopsStatesAndReleaseResumesFromThere) {
  const std::vector<std::string> hashes = idle_hashes(kHelloWorld, 200);
  ASSERT_EQ(hashes.size(), 201u);
  ASSERT_NE(hashes[100], hashes[101]) << "the ROM must change its RAM every frame for this test";
  struct Case {
    int held_from;  // frames run before the rewind key goes down
    int held_ticks;
    uint64_t pops;  // a state for every second frame, the oldest after frame 2
  };
  // The first rewinding tick steps back at once and again for its own
  // frame's worth; later ticks one state each. Holding past the oldest state
  // stays there.
  for (const Case c : {Case{100, 10, 11}, Case{20, 30, 10}}) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    write_settings(folder, false);
    const int from = c.held_from;
    const int to = from + c.held_ticks;
    const std::string script = std::to_string(from) + " down r\n" + std::to_string(to) + " up r\n" +
                               std::to_string(to) + " mark rewound\n" + std::to_string(to + 10) +
                               " mark resumed\n" + std::to_string(to + 11) + " quit\n";
    const ScriptRun run = run_script(folder, script, {"--rom", kHelloWorld});
    ASSERT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.marks.size(), 2u);
    EXPECT_EQ(run.marks[0].pops, c.pops) << from;
    EXPECT_EQ(run.marks[0].runs, uint64_t(from)) << "rewinding runs no frames of its own";
    // The last state popped was taken after frame from - 2 (pops - 1); one
    // frame with no buttons follows it.
    const int shown = from - 2 * int(c.pops - 1) + 1;
    ASSERT_GT(shown, 0);
    EXPECT_EQ(run.marks[0].ram, hashes[size_t(shown)]) << from;
    EXPECT_EQ(run.marks[1].ram, hashes[size_t(shown + 10)]) << "the game goes on from the rewound moment";
    EXPECT_EQ(run.marks[1].pops, c.pops);
  }
}

TEST(Hotkeys, RewindWithAchievementsOnChangesNothing) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  write_settings(folder, true);
  const ScriptRun run =
      run_script(folder, "50 down r\n60 up r\n60 mark held\n61 quit\n", game_args(folder, true));
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 1u);
  EXPECT_EQ(run.marks[0].pops, 0u);
  EXPECT_EQ(run.marks[0].runs, 60u);
}

TEST(Hotkeys, QuickSaveAndQuickLoadRoundTripAState) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // F9 on an empty slot changes nothing; F5 at tick 30 saves the machine as
  // it is after 30 frames and F9 at tick 70 brings it back before that
  // tick's frame, so tick 71 sees what tick 31 saw.
  const std::string script =
      "5 tap f9\n"
      "10 mark empty\n"
      "30 tap f5\n"
      "31 mark saved\n"
      "70 tap f9\n"
      "71 mark loaded\n"
      "80 mark later\n"
      "81 quit\n";
  const ScriptRun run = run_script(folder, script, {"--rom", kHelloWorld});
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 4u);
  const std::vector<std::string> hashes = idle_hashes(kHelloWorld, 80);
  ASSERT_EQ(hashes.size(), 81u);
  EXPECT_EQ(run.marks[0].ram, hashes[10]) << "an empty slot loads nothing";
  EXPECT_EQ(run.marks[1].ram, hashes[31]);
  EXPECT_EQ(run.marks[2].ram, hashes[31]);
  EXPECT_EQ(run.marks[3].ram, hashes[40]);
  EXPECT_EQ(run.marks[3].runs, 80u);

  const std::vector<fs::path> saves = files_in(folder.path() / "saves");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].filename().string().substr(saves[0].filename().string().size() - 12), "_slot1.state");
  // The slot file is a state of the game after 30 frames, with the
  // achievements marker of a run nobody tracks.
  const std::vector<uint8_t> rom = file_bytes(kHelloWorld);
  const auto module = create_rom_module(rom, kHelloWorld);
  Session session;
  session.set_output_rate(48000.0);
  ASSERT_TRUE(session.load(module.get(), rom));
  session.apply_settings(Settings{});
  std::string extra;
  ASSERT_TRUE(session.load_state(file_bytes(saves[0]), &extra));
  EXPECT_EQ(extra, "a0.00000000");
  EXPECT_EQ(hash_text(session), hashes[30]);
}

TEST(Hotkeys, ScreenshotWritesThePictureAtItsNativeSize) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const ScriptRun run =
      run_script(folder, "10 tap 123\n20 quit\n", {"--capture-size", "700x500", "--rom", kHelloWorld});
  ASSERT_EQ(run.exit_code, 0);
  const std::vector<fs::path> shots = files_in(folder.path() / "screenshots");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].extension(), ".png");
  int width = 0, height = 0;
  ASSERT_TRUE(png_size(shots[0], width, height));
  // The console's own picture: this ROM uses the 256-pixel mode.
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 224);

  // In the launcher the selected card's preview is taken.
  ProgramFolder launcher;
  ASSERT_TRUE(launcher.ok());
  const auto modules = create_game_modules();
  const GameModule& game = *modules[0];
  fs::create_directories(launcher.path() / "roms");
  ASSERT_TRUE(write_bytes(launcher.path() / "roms" / "cartridge.bin",
                          forged_rom(kHelloWorld, game.rom_size(), game.rom_crc())));
  ASSERT_EQ(run_script(launcher, "30 tap 123\n40 quit\n", {}).exit_code, 0);
  const std::vector<fs::path> previews = files_in(launcher.path() / "screenshots");
  ASSERT_EQ(previews.size(), 1u);
  ASSERT_TRUE(png_size(previews[0], width, height));
  EXPECT_EQ(height, 224);

  // In the launcher with no ROM found there is nothing to take.
  ProgramFolder empty;
  ASSERT_TRUE(empty.ok());
  ASSERT_EQ(run_script(empty, "10 tap 123\n20 quit\n", {}).exit_code, 0);
  EXPECT_FALSE(fs::exists(empty.path() / "screenshots"));
}

// The App runs in this process so that its settings can be read after the
// run: the hidden window of a scripted run never shows itself in fullscreen,
// but the App and its `fullscreen` setting follow every F11.
TEST(Hotkeys, F11TogglesFullscreen) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    const char* script;
    bool fullscreen;
  };
  for (const Case c : {Case{"5 tap 122\n10 quit\n", true}, Case{"5 tap 122\n10 tap 122\n15 quit\n", false}}) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    const fs::path script = folder.path() / "script.txt";
    ASSERT_TRUE(write_bytes(script, std::vector<uint8_t>(c.script, c.script + std::strlen(c.script))));
    // Large: it lives on the heap, as in the program.
    auto app = std::make_unique<App>();
    ASSERT_EQ(
        app->run({"--autotest", (folder.path() / "out").string(), script.string(), "--rom", kHelloWorld}), 0);
    EXPECT_EQ(app->settings().fullscreen, c.fullscreen) << c.script;
  }
}

// A scripted key and the same button in a recorded pads file reach the
// game alike: the two runs end with the same RAM, and differ from a run
// without the press.
TEST(Hotkeys, ScriptedKeysMatchRecordedPads) {
  struct Case {
    const char* key;  // a default binding
    uint32_t word;    // the same button as a recorded word
    bool reaches;
  };
  // Any ROM has both ports: player 2's O is port 2's B.
  for (const Case c : {Case{"x", 0x10u, true}, Case{"enter", 0x80u, true}, Case{"o", 0x10u << 16, true}}) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string key = c.key;
    const ScriptRun typed =
        run_script(folder, "41 down " + key + "\n61 up " + key + "\n90 mark end\n91 quit\n",
                   {"--rom", kJoyTest}, "typed");
    ASSERT_EQ(typed.exit_code, 0);

    // Word i is the frame of tick i: the key was held on ticks 41..60.
    std::vector<uint8_t> recording;
    for (int tick = 0; tick < 90; ++tick) {
      const uint32_t word = tick >= 41 && tick < 61 ? c.word : 0;
      for (int b = 0; b < 4; ++b) recording.push_back(uint8_t(word >> (8 * b)));
    }
    fs::create_directories(folder.path() / "played");
    ASSERT_TRUE(write_bytes(folder.path() / "played" / "rec.pads", recording));
    const ScriptRun played =
        run_script(folder, "0 pads rec\n90 mark end\n91 quit\n", {"--rom", kJoyTest}, "played");
    ASSERT_EQ(played.exit_code, 0);

    const ScriptRun idle = run_script(folder, "90 mark end\n91 quit\n", {"--rom", kJoyTest}, "idle");
    ASSERT_EQ(idle.exit_code, 0);
    ASSERT_EQ(typed.marks.size(), 1u);
    ASSERT_EQ(played.marks.size(), 1u);
    ASSERT_EQ(idle.marks.size(), 1u);
    EXPECT_NE(played.marks[0].ram, idle.marks[0].ram) << key << ": the recorded press must reach the game";
    EXPECT_EQ(typed.marks[0].ram, c.reaches ? played.marks[0].ram : idle.marks[0].ram) << key;
  }
}

// A button already held when the game starts (the confirm that started it)
// is not carried into the game: nothing reaches it until both players let go.
TEST(Hotkeys, KeysHeldWhenTheGameStartsWaitForRelease) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const ScriptRun held = run_script(folder, "0 down x\n40 mark end\n41 quit\n", {"--rom", kJoyTest}, "held");
  const ScriptRun idle = run_script(folder, "40 mark end\n41 quit\n", {"--rom", kJoyTest}, "idle");
  const ScriptRun again = run_script(folder, "0 down x\n10 up x\n20 down x\n40 mark end\n41 quit\n",
                                     {"--rom", kJoyTest}, "again");
  ASSERT_EQ(held.marks.size(), 1u);
  ASSERT_EQ(idle.marks.size(), 1u);
  ASSERT_EQ(again.marks.size(), 1u);
  EXPECT_EQ(held.marks[0].ram, idle.marks[0].ram);
  EXPECT_NE(again.marks[0].ram, idle.marks[0].ram) << "a press after the release reaches the game";
}

TEST(Hotkeys, WithoutAnyAudioDriverTheProgramRunsSilently) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const ScriptRun run = run_script(folder, "60 mark end\n61 quit\n", {"--rom", kHelloWorld}, "out",
                                   {"SDL_AUDIODRIVER=no-such-driver"});
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 1u);
  EXPECT_EQ(run.marks[0].runs, 60u);
  EXPECT_EQ(run.marks[0].ram, idle_hashes(kHelloWorld, 60).back());
}

}  // namespace
