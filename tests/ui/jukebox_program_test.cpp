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

TEST(JukeboxProgram, MusicPlayerFromTheLauncherAndSoundTestFromThePauseMenuInBothStyles) {
  for (int style : {0, 1}) {
    SCOPED_TRACE(style);
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    prepare(folder, style);
    // Launcher: Down goes to "Music Player", Enter opens it for the first
    // game with its pack chosen; Enter plays the first piece from the pack,
    // Right moves to the second game, Escape closes. Up and Enter start the
    // first game; Escape, seven Downs (Slot, Save, Load, Level Select,
    // Cheats, Achievements, Sound Test) and Enter open the sound test.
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
    // For looking at the pages: QC_KEEP_SHOTS names a folder to copy them to.
    if (const char* keep = std::getenv("QC_KEEP_SHOTS")) {
      std::error_code ignored;
      fs::copy(run.out, fs::path(keep) / ("style" + std::to_string(style)),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
    }
    for (const char* shot : {"music_stopped", "music_playing", "music_later", "music_second_game", "launcher",
                             "pause_menu", "sound_test", "sound_test_playing", "pause_menu_again"}) {
      EXPECT_TRUE(fs::exists(run.out / (std::string(shot) + ".png"))) << shot;
    }
    const auto stopped = file_bytes(run.out / "music_stopped.png");
    const auto playing = file_bytes(run.out / "music_playing.png");
    const auto later = file_bytes(run.out / "music_later.png");
    EXPECT_NE(stopped, playing) << "the row plays";
    EXPECT_NE(playing, later) << "meters, marker and time move while it plays";
    EXPECT_NE(file_bytes(run.out / "music_second_game.png"), playing) << "Right switched the game";
    EXPECT_NE(file_bytes(run.out / "sound_test.png"), file_bytes(run.out / "pause_menu.png"));
    EXPECT_NE(file_bytes(run.out / "pause_menu_again.png"), file_bytes(run.out / "sound_test_playing.png"))
        << "Escape goes back to the pause menu";
    const MarkLine* paused = find_mark(run, "paused");
    const MarkLine* under = find_mark(run, "under_sound_test");
    ASSERT_TRUE(paused && under);
    EXPECT_EQ(under->runs, paused->runs) << "the game stands still under the sound test";
    EXPECT_EQ(under->ram, paused->ram);
  }
}

}  // namespace
