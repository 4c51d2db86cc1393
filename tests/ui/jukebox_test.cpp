// The sound test and music player over stand-ins for the three games: our
// jukebox_game fixture forged to each game's size and CRC-32, whose queue
// driver answers the module's requests on the PSG and whose music request
// routines (games A and B) ask a soundtrack pack for tracks.

#include "ui/jukebox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "games/crc_forge.h"
#include "games/gloamhold.h"
#include "games/plunderwing.h"
#include "games/starwick.h"
#include "soundtrack/player.h"
#include "soundtrack/tone_pack.h"

namespace {

using namespace tone_pack;

// Reads the fixture, pads it to the module's ROM size with 0xFF bytes, then calls forge_crc32 at
// the offset of the last four bytes with the module's CRC-32. Returns empty when the fixture is
// missing or larger than the ROM, which the first test reports.
std::vector<uint8_t> forged_stand_in(const GameModule& module) {
  std::vector<uint8_t> image = read_bytes(std::string(QC_FIXTURE_DIR) + "/jukebox_game.bin");
  if (image.empty() || image.size() > module.rom_size()) return {};
  image.resize(module.rom_size(), 0xFF);
  forge_crc32(image, image.size() - 4, module.rom_crc());
  return image;
}

// Takes a pointer to one bool member, so key(&UiInput::confirm) gives a default input with only
// that field set here.
UiInput key(bool UiInput::*field) {
  UiInput input;
  input.*field = true;
  return input;
}
// 0x09 is the Tab character; the tests use it to switch the music source.
UiInput tab() {
  UiInput input;
  input.key = 0x09;
  return input;
}
// The coordinates are truncated to int.
UiInput tap(float x, float y) {
  UiInput input;
  input.tap = true;
  input.tap_x = int(x);
  input.tap_y = int(y);
  return input;
}

struct GameCase {
  const char* name;
  std::shared_ptr<GameModule> module;
  // True for the two games whose music requests a pack can answer; for the third, the pack is
  // never offered as a source.
  bool asks_pack;  // the module's request_music answers
};

std::vector<GameCase> game_cases() {
  return {{"glh", std::make_shared<Gloamhold>(), true},
          {"plw", std::make_shared<Plunderwing>(), true},
          {"stk", std::make_shared<Starwick>(), false}};
}

// Keeps the module, its forged image and the jukebox together. game() hands out a raw pointer to
// image, so the rig must stay in place while that request is in use.
struct JukeboxRig {
  std::shared_ptr<GameModule> module;
  std::vector<uint8_t> image;
  Jukebox jukebox;
  std::vector<int16_t> audio;

  // image is built from *module in the initializer list. This works because module is declared,
  // and so initialized, first.
  explicit JukeboxRig(std::shared_ptr<GameModule> game)
      : module(std::move(game)), image(forged_stand_in(*module)) {}

  JukeboxGame game(std::vector<SoundtrackPack> packs = {}, std::string chosen = "") const {
    JukeboxGame request;
    request.module = module.get();
    request.revision = 0;
    // One image slot per ROM variant, with only the first filled, matching revision 0.
    request.images.assign(module->rom_variants().size(), nullptr);
    request.images[0] = &image;
    request.packs = std::move(packs);
    request.chosen_pack = std::move(chosen);
    return request;
  }
  // Frames of the page as the App runs them: a step, then the mix.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      jukebox.step();
      const size_t before = audio.size();
      jukebox.session->mix_audio(audio);
      // Each frame appends two samples per stereo frame, so the count of new samples is halved
      // before being passed to mixed, along with a pointer to just those samples.
      jukebox.mixed(audio.data() + before, (audio.size() - before) / 2);
    }
  }
  // frame counts stereo frames from the start, so the scan begins at sample 2 * frame; frame 100,
  // for example, starts at index 200.
  int loudest_since(size_t frame) const {
    int most = 0;
    for (size_t i = 2 * frame; i < audio.size(); ++i) most = std::max(most, std::abs(int(audio[i])));
    return most;
  }
};

std::vector<int> ids_of(const std::vector<JukeboxItem>& items) {
  std::vector<int> ids;
  for (const JukeboxItem& item : items) ids.push_back(item.id);
  return ids;
}

TEST(Jukebox, ListsTheModulesSoundsAndPlaysThemOnTheConsole) {
  for (const GameCase& c : game_cases()) {
    SCOPED_TRACE(c.name);
    JukeboxRig rig(c.module);
    ASSERT_FALSE(rig.image.empty()) << "fixture jukebox_game.bin";

    std::vector<int> all, music;
    for (const JukeboxTrack& track : c.module->tracks()) {
      all.push_back(track.id);
      if (track.music) music.push_back(track.id);
    }
    // The sound test lists every track in the module's order, and the music player lists only
    // those marked music. With no packs there is a single source.
    ASSERT_TRUE(rig.jukebox.open_game(rig.game(), /*sound_test=*/true, Settings{}));
    EXPECT_EQ(ids_of(rig.jukebox.items), all);
    ASSERT_TRUE(rig.jukebox.open_game(rig.game(), /*sound_test=*/false, Settings{}));
    EXPECT_EQ(ids_of(rig.jukebox.items), music);
    EXPECT_EQ(rig.jukebox.sources.size(), 1u);

    rig.run(6);
    // The first 6 frames may hold the start-up click; frames 6 to 10 must then stay below 10
    // before anything is requested.
    const size_t click_over = rig.audio.size() / 2;
    rig.run(4);
    const size_t quiet_until = rig.audio.size() / 2;
    EXPECT_LT(rig.loudest_since(click_over), 10) << "after its start-up click the booted game is silent";
    // Confirm on row 0 starts it on the console, so playing becomes 0 and from_pack stays false.
    rig.jukebox.input(key(&UiInput::confirm));
    EXPECT_EQ(rig.jukebox.playing, 0);
    EXPECT_FALSE(rig.jukebox.from_pack);
    rig.run(20);
    EXPECT_GT(rig.loudest_since(quiet_until), 1000) << "the driver plays the request on the PSG";
    EXPECT_GT(rig.jukebox.levels[6], 0.5f) << "SQ1";
    EXPECT_GE(rig.jukebox.peaks[6], rig.jukebox.levels[6]);
    EXPECT_LT(rig.jukebox.levels[0], 0.02f) << "no FM";
    // elapsed counts stepped frames: 20 / 59.92274340431231 ≈ 0.3338 seconds, checked to within
    // 1e-9.
    EXPECT_NEAR(rig.jukebox.elapsed, 20 / 59.92274340431231, 1e-9);

    // Activating the row playing stops it.
    rig.jukebox.input(key(&UiInput::confirm));
    EXPECT_EQ(rig.jukebox.playing, -1);
    rig.run(30);
    EXPECT_LT(rig.jukebox.levels[6], 0.02f);
  }
}

TEST(Jukebox, ASoundEffectCountsAsFinishedOnceTheMetersStayQuiet) {
  JukeboxRig rig(std::make_shared<Starwick>());
  ASSERT_TRUE(rig.jukebox.open_game(rig.game(), true, Settings{}));
  const auto effect = std::find_if(rig.jukebox.items.begin(), rig.jukebox.items.end(),
                                   [](const JukeboxItem& item) { return !item.music; });
  ASSERT_NE(effect, rig.jukebox.items.end());
  // Selects the first row that is not music, by its index in items.
  rig.jukebox.selected = int(effect - rig.jukebox.items.begin());
  rig.jukebox.input(key(&UiInput::confirm));
  int frames = 0;
  // Stops when playing returns to -1 or after 200 frames, so an effect that never ends reaches 200
  // and fails the upper bound.
  while (rig.jukebox.playing >= 0 && frames < 200) {
    rig.run(1);
    ++frames;
  }
  // The driver sounds the effect for 20 interrupts; the meters then decay
  // below 0.02 and must stay there for more than 20 frames.
  EXPECT_GT(frames, 40);
  EXPECT_LT(frames, 90);
}

TEST(Jukebox, KeysMoveAsTheRulesSay) {
  JukeboxRig rig(std::make_shared<Gloamhold>());
  ASSERT_TRUE(rig.jukebox.open_game(rig.game(), false, Settings{}));
  Jukebox& jukebox = rig.jukebox;
  const int last = int(jukebox.items.size()) - 1;
  jukebox.input(key(&UiInput::up));
  EXPECT_EQ(jukebox.selected, last) << "up on the first row wraps";
  jukebox.input(key(&UiInput::down));
  EXPECT_EQ(jukebox.selected, 0) << "down on the last row wraps";
  jukebox.input(key(&UiInput::page_down));
  // Page down moves 10 rows from row 0. Repeated presses stop on the last row instead of wrapping
  // the way up and down do.
  EXPECT_EQ(jukebox.selected, 10);
  for (int i = 0; i < 5; ++i) jukebox.input(key(&UiInput::page_down));
  EXPECT_EQ(jukebox.selected, last) << "page down stops on the last row";
  jukebox.input(key(&UiInput::page_up));
  EXPECT_EQ(jukebox.selected, last - 10);

  // The music player switches games with left and right; the sound test does not.
  EXPECT_EQ(jukebox.input(key(&UiInput::left)), JukeboxRequest::kPreviousGame);
  EXPECT_EQ(jukebox.input(key(&UiInput::right)), JukeboxRequest::kNextGame);
  EXPECT_EQ(jukebox.input(key(&UiInput::back)), JukeboxRequest::kClose);
  // Reopening as the sound test resets selected to 0, and there left and right return kNone.
  ASSERT_TRUE(jukebox.open_game(rig.game(), true, Settings{}));
  EXPECT_EQ(jukebox.input(key(&UiInput::left)), JukeboxRequest::kNone);
  EXPECT_EQ(jukebox.input(key(&UiInput::right)), JukeboxRequest::kNone);
  EXPECT_EQ(jukebox.selected, 0);

  // Without a pack, Tab changes nothing.
  EXPECT_EQ(jukebox.input(tab()), JukeboxRequest::kNone);
  EXPECT_EQ(jukebox.source, 0);
}

TEST(Jukebox, ClicksOutsideTheRowsAndActivationWithoutRowsDoNothing) {
  JukeboxRig rig(std::make_shared<Gloamhold>());
  ASSERT_TRUE(rig.jukebox.open_game(rig.game(), false, Settings{}));
  Jukebox& jukebox = rig.jukebox;
  // Geometry as a draw would leave it: rows of 20 pixels from y = 100.
  jukebox.list_rect = {10, 90, 300, 2000};
  jukebox.list_top = 100;
  jukebox.row_height = 20;
  jukebox.scroll = 0;
  jukebox.input(tap(50, 100 + 20 * 3 + 5));
  EXPECT_EQ(jukebox.selected, 3);
  EXPECT_EQ(jukebox.playing, 3);
  // y = 1300 would be row 60, past the last row, so neither selected nor playing changes.
  jukebox.input(tap(50, 100 + 20 * 60));  // below the last of 27 rows
  EXPECT_EQ(jukebox.selected, 3);
  EXPECT_EQ(jukebox.playing, 3);
  EXPECT_EQ(jukebox.input(tap(50, 50)), JukeboxRequest::kClose) << "above the list closes";

  // With both lists emptied, confirm, a tap where row 0 would be, and down must all leave playing
  // and selected unchanged.
  jukebox.items.clear();
  jukebox.game_items.clear();
  jukebox.selected = 0;
  jukebox.playing = -1;
  jukebox.input(key(&UiInput::confirm));
  jukebox.input(tap(50, 105));
  jukebox.input(key(&UiInput::down));
  EXPECT_EQ(jukebox.playing, -1);
  EXPECT_EQ(jukebox.selected, 0);
}

TEST(Jukebox, MusicPlayerOffersAPackAndSwitchingContinuesThePieceFromIt) {
  for (const GameCase& c : game_cases()) {
    SCOPED_TRACE(c.name);
    PackFolder folder;
    const std::filesystem::path pack_folder = folder.path() / "Arranged";
    std::filesystem::create_directories(pack_folder);
    SoundtrackPack pack = write_tone_pack(pack_folder, c.name);
    // A fourth track no piece of the game asks for.
    write_text(pack.cue,
               "FILE \"01_FirstTone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
               "FILE \"02_SecondTone.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
               "FILE \"03_ThirdTone.wav\" WAVE\n  TRACK 40 AUDIO\n    TITLE \"Bonus\"\n"
               "    INDEX 01 00:00:00\n");
    JukeboxRig rig(c.module);
    ASSERT_TRUE(rig.jukebox.open_game(rig.game({pack}), false, Settings{}));
    Jukebox& jukebox = rig.jukebox;
    if (!c.asks_pack) {
      // No track map: the pack is not offered.
      EXPECT_EQ(jukebox.sources.size(), 1u);
      continue;
    }
    ASSERT_EQ(jukebox.sources.size(), 2u);
    // Music 0x81 + n asks for track n + 1 (looped).
    EXPECT_EQ(jukebox.sources[1].map.at(0x81).track, 1);
    EXPECT_TRUE(jukebox.sources[1].map.at(0x82).looped);
    ASSERT_EQ(jukebox.sources[1].extra.size(), 1u);
    // The unmapped TRACK 40 is listed as an extra with id -40, the negative of its number, and the
    // cue's TITLE as its name.
    EXPECT_EQ(jukebox.sources[1].extra[0].id, -40);
    EXPECT_EQ(jukebox.sources[1].extra[0].name, "Bonus");

    // Play the row of music 0x81 on the console, then switch to the pack.
    const auto row81 = std::find_if(jukebox.items.begin(), jukebox.items.end(),
                                    [](const JukeboxItem& item) { return item.id == 0x81; });
    ASSERT_NE(row81, jukebox.items.end());
    jukebox.selected = int(row81 - jukebox.items.begin());
    jukebox.input(key(&UiInput::confirm));
    rig.run(5);
    EXPECT_FALSE(jukebox.from_pack);
    // Tab while a console piece plays moves to source 1, keeps the same row playing from the pack,
    // and appends the pack's extra track to the list.
    jukebox.input(tab());
    EXPECT_EQ(jukebox.source, 1);
    EXPECT_TRUE(jukebox.from_pack);
    EXPECT_EQ(jukebox.playing, jukebox.selected);
    EXPECT_EQ(jukebox.items.back().id, -40) << "the pack's own track is listed";
    ASSERT_NE(jukebox.session->soundtrack, nullptr);
    EXPECT_EQ(jukebox.session->soundtrack->current(), 1);
    EXPECT_NEAR(jukebox.pack_length, kTrack1Seconds, 1e-6);
    const size_t mark = rig.audio.size() / 2;
    rig.run(20);
    // Measuring starts 1600 stereo frames after the switch, then requires the pack's tone to pass
    // 3000.
    EXPECT_GT(rig.loudest_since(mark + 1600), 3000) << "the pack's tone";
    EXPECT_GT(jukebox.levels[0], 0.3f) << "LEFT";
    EXPECT_LT(jukebox.levels[6], 0.1f) << "the console meters fall back";
    // shown_seconds reports about 20 frames' worth, 0.3338 s, within 0.03.
    EXPECT_NEAR(jukebox.shown_seconds(), 20 / 59.92274340431231, 0.03);

    // Back to the original music: the same piece again, on the console.
    jukebox.input(tab());
    EXPECT_EQ(jukebox.source, 0);
    EXPECT_FALSE(jukebox.from_pack);
    EXPECT_EQ(jukebox.playing, jukebox.selected);
    EXPECT_EQ(jukebox.items.back().id, jukebox.game_items.back().id);

    // The settings' choice is selected when the page opens.
    ASSERT_TRUE(jukebox.open_game(rig.game({pack}, pack.name), false, Settings{}));
    EXPECT_EQ(jukebox.source, 1);
  }
}

}  // namespace
