// The music player and the sound test in the real program, over stand-ins
// for the three games (our jukebox_game fixture forged to each one's size
// and CRC-32) and a generated soundtrack pack for the first: opened from the
// launcher's Music Player button and from the pause menu, in both menu
// styles, with screenshots of every page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/forged_rom.h"
#include "app/program_runner.h"
#include "games/game_module.h"
#include "soundtrack/tone_pack.h"

namespace {

const std::string kStandIn = std::string(QC_FIXTURE_DIR) + "/jukebox_game.bin";

const MarkLine* find_mark(const ScriptRun& run, const std::string& text) {
  for (const MarkLine& mark : run.marks) {
    if (mark.text == text) return &mark;
  }
  return nullptr;
}

void prepare(const ProgramFolder& folder, int menu_style) {
  const auto modules = create_game_modules();
  fs::create_directories(folder.path() / "roms");
  for (const char* id : {"glh", "plw", "stk"}) {
    const GameModule& game = *find_game_module(modules, id);
    ASSERT_TRUE(write_bytes(folder.path() / "roms" / (std::string(id) + ".bin"),
                            forged_rom(kStandIn, game.rom_size(), game.rom_crc())));
  }
  const fs::path pack = folder.path() / "soundtracks" / "Gloamhold Arranged";
  fs::create_directories(pack);
  tone_pack::write_tone_pack(pack);
  const std::string settings =
      "[video]\nfullscreen=0\nwidescreen=0\n\n[general]\nachievements=0\n\n[launcher]\n"
      "menu_style=" +
      std::to_string(menu_style) + "\n\n[audio]\nsoundtrack_glh=Gloamhold Arranged\n";
  ASSERT_TRUE(
      write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));
}

// For looking at the pages: QC_KEEP_SHOTS names a folder to copy them to.
void keep_shots(const ScriptRun& run, const std::string& name) {
  if (const char* keep = std::getenv("QC_KEEP_SHOTS")) {
    std::error_code ignored;
    fs::copy(run.out, fs::path(keep) / name,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
  }
}

void expect_shots(const ScriptRun& run, const std::vector<std::string>& shots) {
  for (const std::string& shot : shots) EXPECT_TRUE(fs::exists(run.out / (shot + ".png"))) << shot;
}

void expect_still_under(const ScriptRun& run, const char* before, const char* under) {
  const MarkLine* paused = find_mark(run, before);
  const MarkLine* below = find_mark(run, under);
  ASSERT_TRUE(paused && below);
  EXPECT_EQ(below->runs, paused->runs) << "the game stands still under the page";
  EXPECT_EQ(below->ram, paused->ram);
}

TEST(JukeboxProgram, TheatreMusicPlayerFromTheLauncherAndSoundTestFromThePauseMenu) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  prepare(folder, 0);
  // Launcher: Down goes to "Music Player", Enter opens it for the first game
  // with its pack chosen; Enter plays the first piece from the pack, Right
  // moves to the second game, Escape closes. Up and Enter start the first
  // game; Escape, seven Downs (Slot, Save, Load, Level Select, Cheats,
  // Achievements, Sound Test) and Enter open the sound test.
  const std::string script =
      "10 tap down\n14 tap enter\n"
      "40 shot music_stopped\n"
      "42 tap enter\n"
      "70 shot music_playing\n"
      "76 shot music_later\n"
      "80 tap right\n"
      "110 shot music_second_game\n"
      "112 tap esc\n"
      "120 shot launcher\n"
      "122 tap up\n126 tap enter\n"
      "160 tap esc\n"
      "164 tap down\n168 tap down\n172 tap down\n176 tap down\n180 tap down\n184 tap down\n188 tap down\n"
      "192 mark paused\n"
      "194 shot pause_menu\n"
      "196 tap enter\n"
      "230 shot sound_test\n"
      "232 tap enter\n"
      "260 shot sound_test_playing\n"
      "261 mark under_sound_test\n"
      "262 tap esc\n"
      "270 shot pause_menu_again\n"
      "271 quit\n";
  const ScriptRun run = run_script(folder, script, {"--capture-size", "640x360"});
  ASSERT_EQ(run.exit_code, 0);
  keep_shots(run, "theatre");
  expect_shots(run, {"music_stopped", "music_playing", "music_later", "music_second_game", "launcher",
                     "pause_menu", "sound_test", "sound_test_playing", "pause_menu_again"});
  const auto playing = file_bytes(run.out / "music_playing.png");
  EXPECT_NE(file_bytes(run.out / "music_stopped.png"), playing) << "the row plays";
  EXPECT_NE(playing, file_bytes(run.out / "music_later.png"))
      << "meters, marker and time move while it plays";
  EXPECT_NE(file_bytes(run.out / "music_second_game.png"), playing) << "Right switched the game";
  EXPECT_NE(file_bytes(run.out / "sound_test.png"), file_bytes(run.out / "pause_menu.png"));
  EXPECT_NE(file_bytes(run.out / "pause_menu_again.png"), file_bytes(run.out / "sound_test_playing.png"))
      << "Escape goes back to the pause menu";
  expect_still_under(run, "paused", "under_sound_test");
}

TEST(JukeboxProgram, ClassicSoundTestAndMusicPlayerFromThePauseMenu) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  prepare(folder, 1);
  // The first game starts with its pack; Escape and seven Downs reach
  // "Sound Test", Enter opens it and plays its first sound; Escape goes
  // back to the pause menu on the same row, Down and Enter open the music
  // player, Enter plays the first piece from the pack.
  const std::string script =
      "20 tap esc\n"
      "24 tap down\n28 tap down\n32 tap down\n36 tap down\n40 tap down\n44 tap down\n48 tap down\n"
      "52 mark paused\n"
      "54 tap enter\n"
      "70 shot sound_test\n"
      "72 tap enter\n"
      "96 shot sound_test_playing\n"
      "98 tap esc\n"
      "106 tap down\n110 tap enter\n"
      "130 shot music_stopped\n"
      "132 tap enter\n"
      "156 shot music_playing\n"
      "157 mark under_music_player\n"
      "158 quit\n";
  const ScriptRun run = run_script(folder, script, {"--capture-size", "640x360", "--game", "glh"});
  ASSERT_EQ(run.exit_code, 0);
  keep_shots(run, "classic");
  expect_shots(run, {"sound_test", "sound_test_playing", "music_stopped", "music_playing"});
  EXPECT_NE(file_bytes(run.out / "sound_test.png"), file_bytes(run.out / "sound_test_playing.png"));
  EXPECT_NE(file_bytes(run.out / "music_stopped.png"), file_bytes(run.out / "music_playing.png"));
  expect_still_under(run, "paused", "under_music_player");
}

}  // namespace
