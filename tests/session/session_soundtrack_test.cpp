// A session with a soundtrack pack attached, driven by a game of our own
// that writes the pack commands on a schedule: what comes out at 48 kHz,
// and what save states, rewind, reset and reloading do to it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "games/game_module.h"
#include "session/rewind.h"
#include "session/run_ahead.h"
#include "session/save_state_file.h"
#include "session/session.h"
#include "soundtrack/player.h"
#include "soundtrack/tone_pack.h"

namespace {

using namespace tone_pack;

constexpr double kRate = 48000.0;
// volume 100 %, soundtrack volume 50 %: a half-scale tone peaks at a quarter.
constexpr double kGain = 0.5;
constexpr double kHalfScalePeak = 0.5 * kGain * 32767.0;

struct SoundtrackSession : ::testing::Test {
  PackFolder folder;
  SoundtrackPack pack = write_tone_pack(folder.path());
  std::unique_ptr<GameModule> module;
  std::unique_ptr<Session> session = std::make_unique<Session>();
  std::vector<int16_t> audio;
  std::vector<size_t> frame_start;  // first output frame of each emulated frame

  void boot(const std::vector<Scheduled>& schedule) {
    const std::vector<uint8_t> rom = commands_rom(schedule);
    ASSERT_FALSE(rom.empty()) << "fixture pack_commands.bin";
    module = create_rom_module(rom, "pack_commands.bin");
    session->set_output_rate(kRate);
    ASSERT_TRUE(session->load(module.get(), rom));
    Settings settings;
    settings.volume = 100;
    settings.soundtrack_volume = 50;
    session->apply_settings(settings);
    std::string error;
    ASSERT_TRUE(session->attach_soundtrack(pack, error)) << error;
    audio.reserve(size_t(kRate) * 2 * 4);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      session->run_frame(0, 0);
      frame_start.push_back(audio.size() / 2);
      session->mix_audio(audio);
    }
  }
  size_t frames_out() const { return audio.size() / 2; }
  // The first output frame of the tone, and the one after its last: the
  // console's own output is a start-up click that has died down (below
  // 700) long before any command, and the tones peak far above this.
  static constexpr int kHeard = 1000;
  size_t first_heard() const {
    for (size_t i = 0; i < frames_out(); ++i) {
      if (std::abs(audio[2 * i]) > kHeard) return i;
    }
    return frames_out();
  }
  size_t last_heard() const {
    for (size_t i = frames_out(); i > 0; --i) {
      if (std::abs(audio[2 * (i - 1)]) > kHeard) return i;
    }
    return 0;
  }
};

TEST_F(SoundtrackSession, ATrackStartsOnTheFrameTheGameAsksAndIsHeardAtItsPitchAndLevel) {
  boot({{2, kArm, 0xCD54}, {10, kCommand, 0x1101}});
  run(60);
  // The tenth vertical blank falls in frame 9: the tone starts with that
  // frame's audio (within the first quarter cycle, where the sine is small).
  EXPECT_GE(first_heard(), frame_start[9]);
  EXPECT_LE(first_heard(), frame_start[9] + 12);
  const double heard_seconds = double(last_heard() - first_heard()) / kRate;
  EXPECT_NEAR(heard_seconds, kTrack1Seconds, 0.01) << "played once, then silence";
  EXPECT_NEAR(crossing_hz(audio, first_heard() + 2400, 14400, kRate), kTrack1Hz, 8.0);
  EXPECT_NEAR(peak(audio, first_heard() + 2400, 14400), kHalfScalePeak, kHalfScalePeak * 0.02);
  EXPECT_EQ(session->soundtrack->current(), 0);
}

TEST_F(SoundtrackSession, CommandsBeforeTheArmingWordAreIgnored) {
  boot({{3, kCommand, 0x1201}, {20, kArm, 0xCD54}, {25, kCommand, 0x1201}});
  run(40);
  EXPECT_GE(first_heard(), frame_start[24]);
  EXPECT_LE(first_heard(), frame_start[24] + 12);
}

TEST_F(SoundtrackSession, LoopedPlaysLoopUnlessTheCueSaysNoLoop) {
  struct Case {
    uint16_t command;
    double hz;
    double audible_seconds;  // < 0: still playing at the end
  };
  const Case cases[] = {
      {0x1201, kTrack1Hz, -1.0},
      {0x1202, kTrack2Hz, kTrack2Seconds},  // REM NOLOOP
      {0x1203, kTrack3Hz, -1.0},            // loops back to 0.25 s, not to its start
      {0x1101, kTrack1Hz, kTrack1Seconds},  // the once-only command on a looping track
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    session = std::make_unique<Session>();
    audio.clear();
    frame_start.clear();
    boot({{2, kArm, 0xCD54}, {3, kCommand, c.command}});
    run(90);  // 1.5 s: three times the longest track
    if (c.audible_seconds < 0) {
      EXPECT_NE(session->soundtrack->current(), 0);
      EXPECT_GE(last_heard(), frames_out() - 2);
      // Still the same tone after the loop point.
      EXPECT_NEAR(crossing_hz(audio, frames_out() - 24000, 24000, kRate), c.hz, 8.0);
    } else {
      EXPECT_EQ(session->soundtrack->current(), 0);
      EXPECT_NEAR(double(last_heard() - first_heard()) / kRate, c.audible_seconds, 0.01);
    }
  }
}

TEST_F(SoundtrackSession, AFadeScalesTheTrackDownThenPausesAndResumeGoesOn) {
  // Fade over 75 CD frames (one second) from frame 30, resume at frame 120.
  boot({{2, kArm, 0xCD54}, {3, kCommand, 0x1201}, {30, kCommand, 0x134B}, {120, kCommand, 0x1400}});
  run(140);
  const size_t fade_start = frame_start[29];
  const size_t quarter = size_t(kRate / 4);
  // Peaks over successive quarter seconds fall with the fade's straight line.
  const double expected[] = {1.0, 0.75, 0.5, 0.25};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    EXPECT_NEAR(peak(audio, fade_start + size_t(q) * quarter, 1200), kHalfScalePeak * expected[q],
                kHalfScalePeak * 0.05);
  }
  // Paused after one second, with the fade put back to full for a resume.
  EXPECT_EQ(
      peak(audio, fade_start + size_t(kRate) + 960, frame_start[118] - fade_start - size_t(kRate) - 960), 0);
  EXPECT_NEAR(peak(audio, frame_start[121], 4800), kHalfScalePeak, kHalfScalePeak * 0.02);
  EXPECT_FALSE(session->soundtrack->paused());
  EXPECT_EQ(session->soundtrack->fade(), 1.0f);
}

TEST_F(SoundtrackSession, ASaveStateTakenMidTrackResumesAtTheSameSample) {
  boot({{2, kArm, 0xCD54}, {3, kCommand, 0x1203}, {60, kCommand, 0x1580}});
  run(40);
  const int64_t position = session->soundtrack->position();
  const std::vector<uint8_t> state = session->save_state();
  size_t blob = 0;
  std::string trailer;
  StateTrailer fields;
  ASSERT_TRUE(split_save_state(state, blob, trailer));
  ASSERT_TRUE(parse_state_trailer(trailer, fields));
  EXPECT_EQ(fields.soundtrack, "t3," + std::to_string(position - 3) + ",1,255");

  const size_t mark = frames_out();
  run(30);  // past the volume command of frame 60
  const std::vector<int16_t> first(audio.begin() + std::ptrdiff_t(2 * mark), audio.end());
  EXPECT_NE(session->soundtrack->volume(), 1.0f);

  ASSERT_TRUE(session->load_state(state));
  EXPECT_EQ(session->soundtrack->position(), position);
  EXPECT_EQ(session->soundtrack->current(), 3);
  EXPECT_EQ(session->soundtrack->volume(), 1.0f) << "the volume of the moment saved";
  audio.resize(2 * mark);
  run(30);
  const std::vector<int16_t> second(audio.begin() + std::ptrdiff_t(2 * mark), audio.end());
  // The console's resampler starts afresh after a load, so the two runs may
  // differ by a frame or two in length; the pack track is timed by its own
  // position and must line up from the first sample.
  ASSERT_NEAR(double(first.size()), double(second.size()), 8.0);
  // The restored track starts on the frame saved, so the two runs differ by
  // less than one 44.1 kHz sample's step of the tone at most.
  const double step = 2.0 * M_PI * kTrack3Hz / 44100.0 * (0.25 * kGain * 32767.0);
  double worst = 0;
  // Compared from six frames after the load, when the console's own click
  // (its resampler starts afresh) has died away, up to frame 55, before the
  // volume command lands on slightly different samples of the two runs.
  const size_t compared = std::min<size_t>(std::min(first.size(), second.size()), 2 * 15 * 800);
  for (size_t i = 2 * 6 * 800; i < compared; ++i)
    worst = std::max(worst, std::abs(double(first[i]) - second[i]));
  EXPECT_LT(worst, step * 1.05 + 10.0);
}

TEST_F(SoundtrackSession, RewindTakesThePackBackInStepWithTheGame) {
  boot({{2, kArm, 0xCD54}, {3, kCommand, 0x1201}, {20, kCommand, 0x1202}});
  RewindHistory history;
  std::vector<std::pair<int, int64_t>> captured;  // (track, position) per state
  for (int i = 0; i < 40; ++i) {
    run(1);
    const uint64_t before = history.state_count();
    capture_rewind_frame(history, *session);
    if (history.state_count() > before) {
      captured.emplace_back(session->soundtrack->current(), session->soundtrack->position());
    }
  }
  ASSERT_GE(captured.size(), 15u);
  std::vector<uint8_t> state;
  while (!captured.empty() && history.pop(state)) {
    ASSERT_TRUE(session->load_state(state));
    EXPECT_EQ(session->soundtrack->current(), captured.back().first);
    // A track that has ended restores nothing: its state text is empty.
    if (captured.back().first != 0) {
      EXPECT_EQ(session->soundtrack->position(), captured.back().second);
    }
    captured.pop_back();
  }
  EXPECT_TRUE(captured.empty());
}

TEST_F(SoundtrackSession, ResetSilencesAndLoadingAnotherImageDropsThePack) {
  boot({{2, kArm, 0xCD54}, {3, kCommand, 0x1201}});
  run(10);
  ASSERT_NE(session->soundtrack->current(), 0);
  session->reset();
  EXPECT_EQ(session->soundtrack->current(), 0);
  EXPECT_TRUE(session->machine->rom_write_hook) << "the pack stays attached across a reset";
  run(10);
  EXPECT_NE(session->soundtrack->current(), 0) << "the game asks again after the reset";

  ASSERT_TRUE(session->load(module.get(), commands_rom({{2, kArm, 0xCD54}, {3, kCommand, 0x1201}})));
  EXPECT_EQ(session->soundtrack, nullptr);
  EXPECT_FALSE(session->machine->rom_write_hook);
  run(10);
  const size_t mark = frames_out();
  run(20);
  EXPECT_EQ(peak(audio, mark, frames_out() - mark), 0) << "the new image's commands reach no player";
}

TEST_F(SoundtrackSession, AttachingAPackWithoutTracksFailsAndLeavesNoPlayer) {
  boot({});
  tone_pack::write_text(folder.path() / "empty.cue", "REM nothing here\n");
  SoundtrackPack empty = pack;
  empty.cue = folder.path() / "empty.cue";
  std::string error;
  EXPECT_FALSE(session->attach_soundtrack(empty, error));
  EXPECT_EQ(error, "no tracks in the cue sheet");
  EXPECT_EQ(session->soundtrack, nullptr);
  EXPECT_FALSE(session->machine->rom_write_hook);
}

// Frames run ahead are undone, so the pack must hear only the real frames'
// commands: a track started (or faded) early by a frame run ahead would be
// heard before its time and started again by the real frame.
TEST_F(SoundtrackSession, FramesRunAheadLeaveThePackAsItWas) {
  const std::vector<Scheduled> schedule = {{2, kArm, 0xCD54}, {10, kCommand, 0x1201}, {30, kCommand, 0x1101}};
  boot(schedule);
  run(50);
  const std::vector<int16_t> plain = audio;

  session = std::make_unique<Session>();
  audio.clear();
  frame_start.clear();
  boot(schedule);
  RunAhead run_ahead;
  for (int i = 0; i < 50; ++i) {
    session->run_frame(0, 0);
    session->mix_audio(audio);
    ASSERT_TRUE(run_ahead.run(*session, 0, 0, kMaxRunAheadFrames));
  }
  ASSERT_EQ(audio.size(), plain.size());
  EXPECT_TRUE(audio == plain);
}

}  // namespace
