// Queue rules of the sound output against a scripted device and clock, and
// the tick's pacing of the queue over a simulated ten seconds.

#include <gtest/gtest.h>

#include <cmath>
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

TEST(AudioPacing, TrimFollowsTheQueue) {
  struct Case {
    int queued;
    bool recording;
    double trim;
  };
  const Case cases[] = {
      {0, false, 1.006},    {1200, false, 1.003},  {2400, false, 1.0}, {3600, false, 0.997},
      {4800, false, 0.994}, {12000, false, 0.994}, {0, true, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(audio_rate_trim(c.queued, c.recording), c.trim, 1e-12) << c.queued << " " << c.recording;
  }
}

TEST(AudioPacing, QueueDepthCoversTheLongestRecentPass) {
  constexpr double kPeriod = 1.0 / 59.92274340431231;
  AudioQueueDepth depth;
  for (int i = 0; i < 600; ++i) depth.observe_pass(kPeriod + 0.002, kPeriod);
  EXPECT_EQ(depth.target(), kAudioTargetQueued) << "scheduling noise keeps the 50 ms default";
  EXPECT_EQ(depth.refill(), kAudioRefill);
  EXPECT_DOUBLE_EQ(audio_rate_trim(2400, false, depth.target()), 1.0);

  // Software OpenGL: every fifth pass waits 100 ms for its present.
  for (int i = 0; i < 600; ++i) depth.observe_pass(i % 5 == 0 ? 0.100 : kPeriod, kPeriod);
  const int covered = int((0.100 - kPeriod) * 48000);
  EXPECT_GE(depth.target(), kAudioTargetQueued + covered);
  EXPECT_LE(depth.target(), kAudioTargetQueued + covered * 3 / 2);
  EXPECT_EQ(depth.refill(), depth.target() / 2);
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

TEST(AudioPacing, SilenceGoesInFrontOnlyWhenNearlyDry) {
  struct Case {
    int queued_before;
    int silence_expected;
  };
  for (const Case& c : {Case{0, 1200}, Case{719, 481}, Case{720, 0}, Case{3000, 0}}) {
    AudioRig rig;
    if (c.queued_before > 0) rig.submit(c.queued_before);
    rig.device.samples.clear();
    std::vector<int16_t> buffer(800 * 2, 1000);
    submit_tick_audio(rig.audio, buffer);
    ASSERT_EQ(rig.device.samples.size(), size_t(c.silence_expected + 800) * 2) << c.queued_before;
    const size_t silence = size_t(c.silence_expected) * 2;
    for (size_t i = 0; i < silence; ++i) ASSERT_EQ(rig.device.samples[i], 0);
    EXPECT_EQ(rig.device.samples[silence], 1000);
  }
  AudioRig rig;
  submit_tick_audio(rig.audio, {});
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

}  // namespace
