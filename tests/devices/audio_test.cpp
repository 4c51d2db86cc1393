// Queue rules of the sound output against a scripted device and clock, and
// the tick's pacing of the queue over a simulated ten seconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "devices/audio.h"
#include "devices/audio_pacing.h"
#include "fake_devices.h"

namespace {

struct AudioRig {
  FakeAudioState device;
  int64_t now = 0;
  Audio audio{std::make_unique<FakeAudioDevice>(&device), [this] { return now; }};

  AudioRig(bool available = true) {
    device.available = available;
    audio.startup();
  }
  void submit(int frames, int16_t value = 7) {
    std::vector<int16_t> samples(size_t(frames) * 2, value);
    audio.submit(samples.data(), frames);
  }
};

TEST(Audio, QueuesAtMostAQuarterSecondInBlocksOf2048) {
  AudioRig rig;
  rig.submit(20000);
  EXPECT_EQ(rig.audio.queued(), 12000);
  EXPECT_EQ(rig.device.queue_calls, (std::vector<int>{2048, 2048, 2048, 2048, 2048, 1760}));
  rig.submit(100);
  EXPECT_EQ(rig.audio.queued(), 12000) << "a full queue takes nothing";
  rig.device.queued = 11950;
  rig.submit(100);
  EXPECT_EQ(rig.audio.queued(), 12000) << "only the room left is taken";
}

TEST(Audio, ThirtyTwoQueuedBlocksRefuseMore) {
  AudioRig rig;
  for (int i = 0; i < 40; ++i) rig.submit(10);
  EXPECT_EQ(rig.audio.queued(), 320);
  EXPECT_EQ(rig.audio.queued_blocks(), 32);
  // The device plays the oldest block: room for exactly one more.
  rig.device.queued -= 10;
  rig.submit(10);
  rig.submit(10);
  EXPECT_EQ(rig.audio.queued(), 320);
}

TEST(Audio, NoDeviceMeansSilentForGood) {
  AudioRig rig(false);
  EXPECT_FALSE(rig.audio.enabled());
  rig.device.available = true;
  rig.now = 5000;
  rig.submit(480);
  EXPECT_EQ(rig.device.opens, 1) << "a failed start is never retried";
  EXPECT_EQ(rig.audio.queued(), 0);
}

TEST(Audio, ReopensAfterAFailureAtMostOncePerSecond) {
  AudioRig rig;
  rig.audio.resume();
  rig.submit(1000);
  rig.device.failed = true;
  rig.device.available = false;
  EXPECT_EQ(rig.audio.queued(), 0) << "a failed device has nothing queued";
  rig.now = 100;
  rig.submit(480);  // re-open fails: back off for a second
  EXPECT_EQ(rig.device.opens, 2);
  rig.device.available = true;
  rig.now = 1099;
  rig.submit(480);
  EXPECT_EQ(rig.device.opens, 2) << "still inside the back-off";
  rig.now = 1100;
  rig.submit(480);
  EXPECT_EQ(rig.device.opens, 3);
  EXPECT_EQ(rig.audio.queued(), 480) << "the submission that re-opened is played";
  EXPECT_TRUE(rig.device.playing) << "a re-open keeps playing when not paused";
}

TEST(Audio, PauseAndResumeNeverReopen) {
  AudioRig rig;
  EXPECT_TRUE(rig.audio.paused()) << "starts paused so the first main-loop pass starts it";
  EXPECT_FALSE(rig.device.playing);
  rig.audio.resume();
  EXPECT_TRUE(rig.device.playing);
  rig.audio.pause();
  EXPECT_FALSE(rig.device.playing);
  rig.audio.resume();
  EXPECT_TRUE(rig.device.playing);
  EXPECT_EQ(rig.device.opens, 1);
}

TEST(Audio, ShutdownStopsEverything) {
  AudioRig rig;
  rig.submit(500);
  rig.audio.shutdown();
  EXPECT_FALSE(rig.audio.enabled());
  EXPECT_FALSE(rig.device.open);
  rig.submit(500);
  EXPECT_EQ(rig.device.opens, 1);
}

TEST(AudioPacing, TrimFollowsTheQueueAndThePlaybackRate) {
  struct Case {
    int queued;
    bool recording;
    double trim;
    double playback = 1.0;
  };
  const Case cases[] = {
      {0, false, 1.006},
      {1200, false, 1.003},
      {2400, false, 1.0},
      {3600, false, 0.997},
      {4800, false, 0.994},
      // Beyond twice the target the excess slows it further, fully at three.
      {6000, false, 1.0 - 0.006 - 0.5 * kAudioMaxDrift},
      {7200, false, 1.0 - 0.006 - kAudioMaxDrift},
      {12000, false, 1.0 - 0.006 - kAudioMaxDrift},
      {0, true, 1.0},
      // A device that plays 2 % fast gets 2 % more frames, trimmed on top.
      {2400, false, 1.02, 1.02},
      {0, false, 1.02 * 1.006, 1.02},
      {2400, true, 1.0, 1.02},
      // A slow device is not followed down: the queue takes up the difference.
      {4800, false, 0.994, 0.97},
      {0, false, 1.006, 0.97},
      // Beyond belief: held at the limit; nonsense: ignored.
      {2400, false, 1.0 + kAudioMaxDrift, 3.0},
      {2400, false, 1.0, 0.0},
      {2400, false, 1.0, std::nan("")},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(audio_rate_trim(c.queued, c.recording, kAudioTargetQueued, c.playback), c.trim, 1e-12)
        << c.queued << " " << c.recording << " " << c.playback;
  }
}

TEST(AudioPacing, QueueDepthCoversTheLongestRecentPass) {
  constexpr double kPeriod = 1.0 / 59.92274340431231;
  AudioQueueDepth depth;
  for (int i = 0; i < 600; ++i) depth.observe_pass(kPeriod + 0.002, kPeriod);
  EXPECT_EQ(depth.target(), kAudioTargetQueued) << "scheduling noise keeps the 50 ms default";
  EXPECT_DOUBLE_EQ(audio_rate_trim(2400, false, depth.target()), 1.0);

  // Software OpenGL: every fifth pass waits 100 ms for its present.
  for (int i = 0; i < 600; ++i) depth.observe_pass(i % 5 == 0 ? 0.100 : kPeriod, kPeriod);
  const int covered = int((0.100 - kPeriod) * 48000);
  EXPECT_GE(depth.target(), kAudioTargetQueued + covered);
  EXPECT_LE(depth.target(), kAudioTargetQueued + covered * 3 / 2);
  EXPECT_DOUBLE_EQ(audio_rate_trim(depth.target(), false, depth.target()), 1.0);

  // One stall of a quarter second is held at the limit, then forgotten
  // within seconds once passes are short again.
  depth.observe_pass(0.25, kPeriod);
  EXPECT_EQ(depth.target(), kAudioMaxTarget);
  for (int i = 0; i < 60 * 15; ++i) depth.observe_pass(kPeriod, kPeriod);
  EXPECT_EQ(depth.target(), kAudioTargetQueued);

  // Nonsense readings are ignored.
  depth.observe_pass(-1.0, kPeriod);
  depth.observe_pass(std::nan(""), kPeriod);
  EXPECT_EQ(depth.target(), kAudioTargetQueued);
}

TEST(AudioPacing, SilenceGoesInFrontOnlyWhenDry) {
  struct Case {
    int queued_before;
    int frames;
    int silence_expected;
  };
  // A dry queue gets its whole 2400-frame target of silence, as long as the
  // tick's sound still fits in the quarter second queued behind it. Silence
  // in front of sound still queued would be a gap of its own: the 12 ms
  // still queued at 600 frames play on into this tick's.
  const Case cases[] = {
      {0, 800, 2400}, {0, 3000, 2400}, {0, 10000, 2000}, {0, 12000, 0},
      {1, 800, 0},    {600, 800, 0},   {3000, 800, 0},
  };
  for (const Case& c : cases) {
    AudioRig rig;
    if (c.queued_before > 0) rig.submit(c.queued_before);
    rig.device.samples.clear();
    std::vector<int16_t> buffer(size_t(c.frames) * 2, 1000);
    EXPECT_EQ(submit_tick_audio(rig.audio, buffer), c.silence_expected) << c.queued_before << " " << c.frames;
    ASSERT_EQ(rig.device.samples.size(), size_t(c.silence_expected + c.frames) * 2) << c.queued_before;
    const size_t silence = size_t(c.silence_expected) * 2;
    for (size_t i = 0; i < silence; ++i) ASSERT_EQ(rig.device.samples[i], 0);
    EXPECT_EQ(rig.device.samples[silence], 1000);
  }
  AudioRig rig;
  EXPECT_EQ(submit_tick_audio(rig.audio, {}), 0);
  EXPECT_TRUE(rig.device.queue_calls.empty()) << "an empty tick submits no silence either";
}

// Ten simulated seconds of ticks with a jittery frame time: the device plays
// in 512-frame pulls at exactly 48000 Hz while the sessions' nominal output
// (800.99 frames per console frame) is trimmed by the queue.
TEST(AudioPacing, SimulatedTenSecondsSettleNearFiftyMilliseconds) {
  AudioRig rig;
  rig.audio.resume();
  const double frame_seconds = 0.01668815450008311;
  const double frames_per_emulated = 48000.0 * frame_seconds;
  double played = 0;
  double produced_fraction = 0;
  double emulated = 0;
  int minimum = 1 << 30, maximum = 0;
  double sum = 0;
  int samples = 0;
  uint32_t noise = 12345;
  for (double t = 0; t < 10.0;) {
    noise = noise * 1103515245u + 12345u;
    const double dt = frame_seconds * (0.8 + 0.4 * double(noise >> 16) / 65535.0);
    t += dt;
    rig.now = int64_t(t * 1000);
    played += dt * 48000.0;
    const int pulls = int(played / 512);
    played -= pulls * 512;
    rig.device.queued = std::max(0, rig.device.queued - pulls * 512);
    const int queued = rig.audio.queued();
    if (t > 6.0) {
      minimum = std::min(minimum, queued);
      maximum = std::max(maximum, queued);
      sum += queued;
      ++samples;
    }
    const double trim = audio_rate_trim(queued, false);
    emulated += dt / frame_seconds;
    const int frames = std::min(int(emulated), 3);
    emulated -= int(emulated);
    double out = frames * frames_per_emulated * trim + produced_fraction;
    const int whole = int(out);
    produced_fraction = out - whole;
    submit_tick_audio(rig.audio, std::vector<int16_t>(size_t(whole) * 2, 100));
    ASSERT_LE(rig.audio.queued(), 12000);
  }
  const double mean = sum / samples;
  std::printf("simulated queue after 6 s: min %d mean %.0f max %d frames\n", minimum, mean, maximum);
  // The trim moves the queue with a time constant of about eight seconds, so
  // it is still on its way up from the first tick's pre-fill.
  EXPECT_NEAR(mean, 2400, 600);
  EXPECT_GT(minimum, 720) << "no underrun once settled";
  EXPECT_LT(maximum, 4800);
}

// Only stretches in which the device had sound all along measure its
// rate: a pause, a queue that ran dry and a re-opened device leave it alone.
TEST(AudioPacing, PlaybackRateIgnoresStretchesThatTellNothing) {
  enum class Upset { kNone, kPaused, kRanDry, kReopened, kClockNonsense };
  constexpr double kTick = 1.0 / 60.0;
  constexpr double kTrue = 1.03;
  for (Upset upset :
       {Upset::kNone, Upset::kPaused, Upset::kRanDry, Upset::kReopened, Upset::kClockNonsense}) {
    SCOPED_TRACE(int(upset));
    AudioPlaybackRate rate;
    EXPECT_DOUBLE_EQ(rate.ratio(), 1.0) << "nothing measured yet";
    double t = 0;
    double played = 0;
    auto run = [&](double seconds) {
      for (double end = t + seconds; t < end;) {
        t += kTick;
        played += kTrue * 48000 * kTick;
        rate.observe(t, int64_t(played), 2000);
      }
    };
    run(10.0);
    switch (upset) {
      case Upset::kNone:
        break;
      case Upset::kPaused:  // minimised for five seconds: nothing played
        t += 5.0;
        rate.observe(t, int64_t(played), 2000);
        break;
      case Upset::kRanDry:  // the game paused: the queue plays out, then nothing
        for (int i = 0; i < 30; ++i) {
          t += kTick;
          played += 300;
          rate.observe(t, int64_t(played), 0);
        }
        break;
      case Upset::kReopened:  // the device failed and came back counting from zero
        played = 0;
        break;
      case Upset::kClockNonsense:
        rate.observe(t - 1.0, int64_t(played), 2000);
        rate.observe(std::nan(""), int64_t(played), 2000);
        break;
    }
    run(1.0);
    EXPECT_NEAR(rate.ratio(), kTrue, 0.002);
  }
}

// A sound device with its own clock: it takes 512-frame pulls at a fixed
// pace and plays silence for whatever a pull finds missing, as SDL does.
// What it plays is scanned for runs of silence of 10 ms or more.
struct PacedDevice {
  double pull_seconds;
  double next_pull = 0.0;
  size_t cursor = 0;  // next frame of the fake's accepted samples to play
  bool sounded = false;
  int silent_run = 0;
  std::vector<double> gaps;  // when each gap after the first sound ended

  void play_until(double t, AudioRig& rig) {
    while (next_pull <= t) {
      const int taken = std::min(rig.device.queued, 512);
      rig.device.queued -= taken;
      for (int i = 0; i < 512; ++i) {
        const bool silent = i >= taken || rig.device.samples[(cursor + size_t(i)) * 2] == 0;
        hear(silent, next_pull);
      }
      cursor += size_t(taken);
      next_pull += pull_seconds;
    }
  }
  void hear(bool silent, double t) {
    if (silent) {
      silent_run += 1;
      return;
    }
    if (sounded && silent_run >= 480) gaps.push_back(t);
    sounded = true;
    silent_run = 0;
  }
};

// A minute of the program's ticks against devices whose clocks are off by
// as much as sleep-paced drivers are, some changing pace half-way as a busy
// machine quietens or gets busy: the pass loop keeps the console's rate, a
// present every fiftieth pass takes 40 ms, and the sessions make 800.99
// frames per console frame at the tick's resampling factor. While the first
// second measures a device that is far off, one underrun may happen; after
// that the queue must never run dry, and for a device at least as fast as
// 48000 Hz never overflow either.
TEST(AudioPacing, DevicesWithTheirOwnClockNeverRunDry) {
  struct Case {
    const char* name;
    double pull_seconds;
    double later_pull_seconds;  // from half-way on
  };
  const Case cases[] = {
      {"exact 48000 Hz", 512.0 / 48000.0, 512.0 / 48000.0},
      {"disk driver, idle: 10 ms sleeps that run 0.45 ms late", 0.01045, 0.01045},
      {"whole 10 ms sleeps", 0.010, 0.010},
      {"a busy machine: sleeps 1.2 ms late", 0.0112, 0.0112},
      {"a busy machine quietens", 0.0115, 0.01045},
      {"an idle machine gets busy", 0.01045, 0.0115},
  };
  constexpr double kPeriod = 0.01668815450008311;
  constexpr double kSettled = 5.0;
  const double frames_per_emulated = 48000.0 * kPeriod;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioRig rig;
    rig.audio.resume();
    PacedDevice device{c.pull_seconds};
    AudioQueueDepth depth;
    AudioPlaybackRate rate;
    double produced_fraction = 0;
    double emulated = 0;
    int refills = 0;
    int64_t offered = 0;
    double queued_sum = 0;
    int queued_ticks = 0;
    uint32_t noise = 777;
    double t = 0;
    for (int pass = 0; t < 60.0; ++pass) {
      noise = noise * 1103515245u + 12345u;
      const double dt = pass % 50 == 49 ? 0.040 : kPeriod * (0.9 + 0.2 * double(noise >> 16) / 65535.0);
      t += dt;
      rig.now = int64_t(t * 1000);
      if (t > 30.0) device.pull_seconds = c.later_pull_seconds;
      device.play_until(t, rig);
      depth.observe_pass(dt, kPeriod);
      const int queued = rig.audio.queued();
      rate.observe(t, rig.audio.played(), queued);
      const double trim = audio_rate_trim(queued, false, depth.target(), rate.ratio());
      emulated += dt / kPeriod;
      const int frames = std::min(int(emulated), 3);
      emulated -= frames;
      const double out = frames * frames_per_emulated * trim + produced_fraction;
      const int whole = int(out);
      produced_fraction = out - whole;
      const std::vector<int16_t> buffer(size_t(whole) * 2, 100);
      const int silence = submit_tick_audio(rig.audio, buffer, depth.target());
      if (t > kSettled) {
        queued_sum += rig.audio.queued();
        queued_ticks += 1;
      }
      offered += whole + silence;
      if (silence > 0) refills += 1;
    }
    const double true_ratio = 512.0 / c.later_pull_seconds / 48000.0;
    const auto late =
        std::count_if(device.gaps.begin(), device.gaps.end(), [](double at) { return at > kSettled; });
    const int64_t dropped = offered - int64_t(rig.device.samples.size() / 2);
    std::printf("%s: measured %.4f (true %.4f), %zu gaps, %d refills, %lld frames dropped, mean queue %.0f\n", c.name,
                rate.ratio(), true_ratio, device.gaps.size(), refills, static_cast<long long>(dropped),
                queued_sum / std::max(queued_ticks, 1));
    EXPECT_NEAR(rate.ratio(), true_ratio, 0.004);
    EXPECT_EQ(late, 0) << "gaps once the rate is measured";
    EXPECT_LE(device.gaps.size(), 1u);
    EXPECT_LE(refills, 2) << "the start and at most one underrun";
    // Nor does a slow device leave a quarter second of lag queued.
    EXPECT_LT(queued_sum / std::max(queued_ticks, 1), 3.0 * depth.target());
    if (c.pull_seconds <= 512.0 / 48000.0 && c.later_pull_seconds <= 512.0 / 48000.0) {
      EXPECT_EQ(dropped, 0) << "nothing dropped at the queue's limit";
    }
  }
}

}  // namespace
