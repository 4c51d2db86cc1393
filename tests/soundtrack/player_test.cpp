/*
 * Drives SoundtrackPlayer the way the emulated game does and checks what it mixes. The fixture
 * installs the player's command hook as the machine's ROM-write hook, so 16-bit bus writes first
 * arm the player and then deliver commands. mix() then adds the playing track into an interleaved
 * stereo 16-bit buffer at the requested rate and gain. Other tests cover slot ends taken from a
 * cue sheet, loops, resampling, fades, the save-state text, and files that are damaged, missing or
 * shrink while open.
 */
#include "soundtrack/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "settings/file_io.h"
#include "soundtrack/patch_builders.h"
#include "soundtrack/tone_pack.h"

namespace {

using tone_pack::put16;
using tone_pack::wav_file;

// Raw CD audio whose frame i holds i on the left and -i on the right.
std::vector<uint8_t> counting_raw(int frames) {
  // Four bytes per frame, left then right, so a heard sample tells which frame it came from.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < frames; ++i) {
    put16(bytes, uint16_t(i));
    put16(bytes, uint16_t(-i));
  }
  return bytes;
}

// The level expected for sample value v: v scaled by 32767/32768 and rounded, so 16384 stays 16384
// (16383.5 rounds away from zero) and 99 stays 99.
int16_t heard(double value) { return int16_t(std::lround(value / 32768.0 * 32767.0)); }

struct PlayerFixture : ::testing::Test {
  PackFolder folder;
  SoundtrackPlayer player;
  std::unique_ptr<MegaDrive> machine = std::make_unique<MegaDrive>();

  fs::path write(const char* name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder.path() / name;
    EXPECT_TRUE(write_file(path, bytes));
    return path;
  }
  void attach() { machine->rom_write_hook = player.command_hook(); }
  void command(uint16_t word) { machine->bus_write16(kPackCommandAddress, word); }
  void arm() { machine->bus_write16(kPackArmAddress, kPackArmWord); }
  // out starts zeroed, so what comes back is only what the player added.
  std::vector<int16_t> mix(int frames, int rate = 44100, float gain = 1.0f) {
    std::vector<int16_t> out(size_t(frames) * 2, 0);
    player.mix(out.data(), frames, rate, gain);
    return out;
  }
};

TEST_F(PlayerFixture, CommandsActOnlyOnArmedWordWrites) {
  const fs::path raw = write("a.bin", counting_raw(200));
  // The last field of each slot says whether it may loop; slot 2 may not.
  player.set_slots({{raw, true, 0, -1, 0, true}, {raw, true, 0, -1, 0, false}});
  attach();

  command(0x1201);
  EXPECT_EQ(player.current(), 0) << "commands before arming are ignored";
  machine->bus_write8(kPackArmAddress, 0xCD);
  machine->bus_write8(kPackArmAddress + 1, 0x54);
  command(0x1201);
  EXPECT_EQ(player.current(), 0) << "byte writes neither arm nor command";

  // Traced here: 0x12nn plays slot nn, looping where the slot allows; 0x15 sets volume to its
  // argument over 255 (0x80 gives 128/255); 0x1300 pauses and 0x1400 resumes.
  arm();
  command(0x1201);
  EXPECT_EQ(player.current(), 1);
  EXPECT_TRUE(player.looping());
  command(0x1202);
  EXPECT_EQ(player.current(), 2);
  EXPECT_FALSE(player.looping()) << "a slot marked not to loop plays once";
  command(0x1580);
  EXPECT_FLOAT_EQ(player.volume(), 128.0f / 255.0f);
  command(0x1300);
  EXPECT_TRUE(player.paused());
  command(0x1400);
  EXPECT_FALSE(player.paused());
  command(0x1603);
  command(0x1103);  // an empty slot: the play fails and nothing plays
  EXPECT_EQ(player.current(), 0);

  machine->bus_write16(kPackArmAddress, 0x1234);
  command(0x1101);
  EXPECT_EQ(player.current(), 0) << "any other word disarms";
}

TEST_F(PlayerFixture, TwoTracksInOneRawFileEndAndLoopOnTheirOwn) {
  const fs::path raw = write("both.bin", counting_raw(300));
  std::vector<CueTrack> cue(2);
  // Track 1 starts at frame 0 and its loop returns to 40; track 2 starts at 100, so slots_from_cue
  // ends slot 1 there and leaves the last slot open as -1.
  cue[0] = {1, raw, true, 0, 40, true, ""};
  cue[1] = {2, raw, true, 100, 0, true, ""};
  player.set_slots(SoundtrackPlayer::slots_from_cue(cue));
  ASSERT_EQ(player.slots().size(), 2u);
  EXPECT_EQ(player.slots()[0].end, 100);
  EXPECT_EQ(player.slots()[1].end, -1);
  // At 44100 Hz: track 1 runs 100 frames, track 2 the remaining 200 of the 300.
  EXPECT_DOUBLE_EQ(player.track_seconds(1), 100.0 / 44100.0);
  EXPECT_DOUBLE_EQ(player.track_seconds(2), 200.0 / 44100.0);

  ASSERT_TRUE(player.play(1, true, 0));
  // At the file's own rate the output is the samples themselves, frame for frame.
  const std::vector<int16_t> out = mix(170);
  for (int i = 0; i < 170; ++i) {
    // The loop runs from 40 to 100, 60 frames, so frame 100 plays 40 again and so does frame 160.
    const int expected = i < 100 ? i : 40 + (i - 100) % 60;
    ASSERT_EQ(out[2 * i], heard(expected)) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], heard(-expected)) << "frame " << i;
  }

  ASSERT_TRUE(player.play(1, false, 0));
  const std::vector<int16_t> once = mix(110);
  EXPECT_EQ(once[2 * 99], heard(99)) << "the last frame is heard";
  EXPECT_EQ(once[2 * 100], 0) << "the first track never runs into the second";
  EXPECT_EQ(player.current(), 0) << "three failed fetches end the track";
}

TEST_F(PlayerFixture, MonoWavAtAnotherRateGivesEqualSides) {
  const fs::path wav = write("mono.wav", wav_file(1, 22050, std::vector<int16_t>(2000, 16384)));
  player.set_slots({{wav, false, 0, -1, 0, true}});
  ASSERT_TRUE(player.play(1, false, 0));
  // 22050 Hz mono mixed at 48000 Hz: the player resamples and puts the one channel on both sides.
  const std::vector<int16_t> out = mix(1000, 48000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
  // Once the window has left the silence before the track, a steady signal stays steady.
  for (int i = 8; i < 1000; ++i) ASSERT_EQ(out[2 * i], 16384) << "frame " << i;
  EXPECT_DOUBLE_EQ(player.track_seconds(1), 2000.0 / 22050.0);
}

TEST_F(PlayerFixture, MixAddsWithGainAndClamps) {
  const fs::path wav = write("loud.wav", wav_file(2, 44100, {16384, -16384, 16384, -16384, 16384, -16384}));
  player.set_slots({{wav, false, 0, -1, 0, true}});
  ASSERT_TRUE(player.play(1, false, 0));
  std::vector<int16_t> out = {20000, -20000, 100, 100};
  player.mix(out.data(), 2, 44100, 0.5f);
  // Gain 0.5 halves 16384 to 8192, which is added to what the buffer held.
  EXPECT_EQ(out[0], 20000 + 8192);
  EXPECT_EQ(out[1], -20000 - 8192);
  EXPECT_EQ(out[2], 100 + 8192);
  EXPECT_EQ(out[3], 100 - 8192);
  player.mix(out.data(), 2, 44100, 2.0f);
  // With gain 2 the added 32768 pushes 28192 out of range, so the sums clamp to 32767 and -32768.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
}

TEST_F(PlayerFixture, FadeLastsItsCdFramesThenResumeContinues) {
  const fs::path raw = write("long.bin", counting_raw(60000));
  player.set_slots({{raw, true, 0, -1, 0, true}});
  attach();
  arm();
  command(0x1101);
  command(0x134B);  // 75 CD frames: one second
  // The fade runs in single precision, so its end may drift by a few frames from the second.
  int frames_heard = 0;
  // One output frame at a time until the fade pauses the player; 75 CD frames at 75 per second is
  // one second, about 48000 frames at 48000 Hz, and 48 allows 0.1% drift.
  while (!player.paused() && frames_heard < 60000) {
    mix(1, 48000);
    ++frames_heard;
  }
  EXPECT_NEAR(frames_heard, 48000, 48);
  // Once the fade is done, fade() has reached 1 and its rate is cleared.
  EXPECT_FLOAT_EQ(player.fade(), 1.0f);
  EXPECT_FLOAT_EQ(player.fade_rate(), 0.0f);

  const int64_t stopped_at = player.position();
  EXPECT_EQ(mix(10, 48000), std::vector<int16_t>(20, 0)) << "paused players add nothing";
  command(0x1400);
  const std::vector<int16_t> out = mix(1, 48000);
  // Between the two frames the window stood on when the fade ended.
  const int16_t before = heard(int16_t(stopped_at - 3));
  const int16_t after = heard(int16_t(stopped_at - 2));
  EXPECT_GE(out[0], std::min(before, after) - 1) << "resumes where the fade ended";
  EXPECT_LE(out[0], std::max(before, after) + 1) << "resumes where the fade ended";
}

TEST_F(PlayerFixture, StateTextRoundTrips) {
  const fs::path raw = write("s.bin", counting_raw(2000));
  std::vector<TrackSlot> slots(5);
  slots[0] = {raw, true, 0, -1, 0, true};
  slots[4] = {raw, true, 0, -1, 0, true};
  player.set_slots(slots);
  EXPECT_EQ(player.state_text(), "");

  ASSERT_TRUE(player.play(1, false, 0));
  // The text reads t<slot>,<position>,<flags>,<volume 0-255>.
  EXPECT_EQ(player.state_text(), "t1,0,0,255") << "fetched frames are not yet heard";
  player.restore(player.state_text());
  EXPECT_EQ(player.current(), 1);
  EXPECT_EQ(mix(1)[0], heard(0)) << "restored from the beginning";

  // Volume may be left out and then comes back as 255; flags 3 turn on both looping and paused.
  player.restore("t5,1000,3");
  EXPECT_EQ(player.current(), 5);
  EXPECT_TRUE(player.looping());
  EXPECT_TRUE(player.paused());
  EXPECT_FLOAT_EQ(player.volume(), 1.0f);
  EXPECT_EQ(player.state_text(), "t5,1000,3,255");

  player.restore("t5,10,0,51");
  // 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(player.volume(), 0.2f);
  EXPECT_EQ(player.state_text(), "t5,10,0,51");
}

TEST_F(PlayerFixture, DamagedStateTextsRestoreSilence) {
  const fs::path raw = write("s.bin", counting_raw(100));
  player.set_slots({{raw, true, 0, -1, 0, true}, {}});
  // Each fails another way: empty, no fields, a wrong letter, too few fields, empty slot 2, slots
  // 0 and -1, a slot number too large and an empty position; each leaves nothing playing at volume
  // 1.
  const char* texts[] = {"",       "t",       "x1,0,0",           "t1,5", "t2,0,0",
                         "t0,0,0", "t-1,0,0", "t99999999999,0,0", "t1,,0"};
  for (const char* text : texts) {
    ASSERT_TRUE(player.play(1, true, 0));
    player.restore(text);
    EXPECT_EQ(player.current(), 0) << text;
    EXPECT_FLOAT_EQ(player.volume(), 1.0f) << text;
  }
  // A position far beyond the track neither overflows nor reads: the track just ends.
  player.restore("t1,9223372036854775807,0,300");
  EXPECT_EQ(player.current(), 1);
  EXPECT_FLOAT_EQ(player.volume(), 1.0f);
  EXPECT_EQ(mix(10), std::vector<int16_t>(20, 0));
  EXPECT_EQ(player.current(), 0);
}

TEST_F(PlayerFixture, FilesThatAreDamagedOrShrinkAreNeverReadPastTheirEnd) {
  // A RIFF/WAVE header with no chunks after it.
  const fs::path bad = write("bad.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  const fs::path raw = write("shrinks.bin", counting_raw(10000));
  player.set_slots({{bad, false, 0, -1, 0, true}, {raw, true, 0, -1, 0, true}, {folder.path() / "gone.wav"}});
  EXPECT_FALSE(player.play(1, false, 0));
  EXPECT_FALSE(player.play(3, false, 0));
  EXPECT_EQ(player.current(), 0);
  EXPECT_DOUBLE_EQ(player.track_seconds(1), 0.0);

  ASSERT_TRUE(player.play(2, false, 0));
  // The file is rewritten to half its frames while open; mixing 9000 frames runs past the 5000
  // left.
  ASSERT_TRUE(write_file(raw, counting_raw(5000)));  // cut while open
  mix(9000);
  EXPECT_EQ(player.current(), 0) << "the missing frames end the track";
}

TEST(SoundtrackPlayerPack, CueWithoutTracksIsRefused) {
  PackFolder folder;
  ASSERT_TRUE(write_file(folder.path() / "pack.cue", std::string("REM nothing here\n")));
  SoundtrackPack pack;
  pack.cue = folder.path() / "pack.cue";
  SoundtrackPlayer player;
  std::string error;
  // A cue sheet holding only a REM line has no tracks, so loading fails with this text.
  EXPECT_FALSE(player.load_pack(pack, error));
  EXPECT_EQ(error, "no tracks in the cue sheet");
}

}  // namespace
