// A game started with its soundtrack pack in the real program, heard through
// SDL's disk audio driver: our pack-commands game, forged to be the first
// game, asks for track 1 of a generated pack, and the program's own sound
// output carries that tone at its pitch and level. With a pack that cannot
// be attached, the game starts on its own music.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/forged_rom.h"
#include "app/program_runner.h"
#include "games/game_module.h"
#include "soundtrack/tone_pack.h"

namespace {

struct Heard {
  double tone_seconds = 0;  // 10 ms windows that hold the tone
  double hz = 0;            // its pitch over those windows
  int peak = 0;
};

// The program's output as s16 stereo at 48 kHz. The disk driver runs on its
// own clock, so the output has silent gaps wherever the program fell behind
// it. The pitch is taken inside each stretch between gaps, from its first
// rising zero crossing to its last, so the gaps do not bias it.
Heard listen(const std::vector<uint8_t>& raw) {
  Heard heard;
  const size_t frames = raw.size() / 4;
  auto left = [&](size_t i) { return int(int16_t(raw[4 * i] | raw[4 * i + 1] << 8)); };
  constexpr int kQuiet = 300;
  constexpr size_t kGap = 40;  // a 1 kHz tone is never this long near zero
  size_t periods = 0;
  size_t span = 0;
  size_t tone = 0;
  size_t i = 0;
  while (i < frames) {
    // Skip a quiet run, then take the stretch up to the next gap.
    while (i < frames && std::abs(left(i)) < kQuiet) ++i;
    const size_t start = i;
    size_t quiet = 0;
    size_t first = 0, last = 0, crossings = 0;
    for (; i < frames && quiet < kGap; ++i) {
      quiet = std::abs(left(i)) < kQuiet ? quiet + 1 : 0;
      heard.peak = std::max(heard.peak, std::abs(left(i)));
      if (i > start && left(i - 1) < 0 && left(i) >= 0) {
        if (crossings++ == 0) first = i;
        last = i;
      }
    }
    tone += i - start;
    if (crossings >= 2) {
      periods += crossings - 1;
      span += last - first;
    }
  }
  heard.tone_seconds = double(tone) / 48000.0;
  heard.hz = span > 0 ? double(periods) * 48000.0 / double(span) : 0.0;
  return heard;
}

TEST(SoundtrackProgram, TheGameStartsWithItsPackAndThePackIsHeard) {
  struct Case {
    const char* name;
    const char* chosen;  // soundtrack_glh
    bool empty_cue;
    bool tone;
  };
  const Case cases[] = {
      {"pack", "Gloamhold Arranged", false, true},
      {"pack without tracks", "Gloamhold Arranged", true, false},
  };
  const auto modules = create_game_modules();
  const GameModule& game = *find_game_module(modules, "glh");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    fs::create_directories(folder.path() / "roms");
    ASSERT_TRUE(write_bytes(
        folder.path() / "roms" / "glh.bin",
        forged_rom(std::string(QC_FIXTURE_DIR) + "/pack_commands.bin", game.rom_size(), game.rom_crc())));
    const fs::path pack = folder.path() / "soundtracks" / "Gloamhold Arranged";
    fs::create_directories(pack);
    tone_pack::write_tone_pack(pack);
    if (c.empty_cue) {
      // Still a pack when scanned (its file exists), but the sheet names no track.
      tone_pack::write_text(pack / "tones.cue", "FILE \"01_FirstTone.wav\" WAVE\n");
    }
    const std::string settings =
        std::string("[general]\nachievements=0\n\n[audio]\nsoundtrack_glh=") + c.chosen + "\n";
    ASSERT_TRUE(
        write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));
    const fs::path raw = folder.path() / "heard.raw";
    const ScriptRun run =
        run_script(folder, "20 realtime\n140 quit\n", {"--capture-size", "320x224", "--game", "glh"}, "out",
                   {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
    ASSERT_EQ(run.exit_code, 0);
    // Default settings: volume 80 %, soundtrack volume 70 %; the tone is at half scale.
    const int expected_peak = int(0.5 * 0.56 * 32767);
    const Heard heard = listen(file_bytes(raw));
    if (const char* keep = std::getenv("QC_KEEP_RAW"))
      fs::copy_file(raw, std::string(keep) + c.name, fs::copy_options::overwrite_existing);
    if (c.tone) {
      EXPECT_GT(heard.tone_seconds, 0.5);
      EXPECT_NEAR(heard.hz, tone_pack::kTrack1Hz, 15.0);
      EXPECT_NEAR(heard.peak, expected_peak, expected_peak * 0.05);
    } else {
      EXPECT_LT(heard.peak, 1000) << "the console's start-up click at most";
    }
  }
}

}  // namespace
