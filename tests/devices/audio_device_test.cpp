// The sound output on the real platform device: SDL's dummy driver plays in
// real time without a sound card, and with no driver at all the program runs
// silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/machine_load.h"
#include "devices/audio.h"
#include "devices/audio_pacing.h"
#include "platform/clock.h"
#include "session/audio_resampler.h"

namespace {

constexpr double kFrameSeconds = 0.01668815450008311;
constexpr double kConsoleRate = 53693175.0 / 1008.0;

TEST(AudioDevice, NoDriverRunsSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Audio audio;
  audio.startup();
  EXPECT_FALSE(audio.enabled());
  std::vector<int16_t> buffer(1600, 500);
  submit_tick_audio(audio, buffer);
  audio.resume();
  audio.pause();
  EXPECT_EQ(audio.queued(), 0);
  audio.shutdown();
}

// Ten seconds of ticks in real time: a console-rate tone goes through the
// session's resampler with the queue's trim and the measured playback rate,
// the silence fill and the submit, exactly as the tick does it.
TEST(AudioDevice, DummyDriverKeepsAboutFiftyMillisecondsQueued) {
  // The dummy driver's pace follows the machine's load: on a busy machine it
  // plays slow and the queue climbs toward its limit whatever the tick does.
  if (const double load = excess_machine_load(); load > 0) {
    GTEST_SKIP() << "load average " << load << ": too busy to measure real time";
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Audio audio;
  audio.startup();
  ASSERT_TRUE(audio.enabled());
  audio.resume();

  AudioPlaybackRate rate;
  AudioResampler resampler;
  resampler.configure(kConsoleRate, 48000.0, 1, 0.8f);
  std::vector<int32_t> console;
  std::vector<int16_t> tick_buffer;
  double console_fraction = 0;
  double accumulator = 0;
  int minimum = 1 << 30, maximum = 0;
  double sum = 0;
  int ticks = 0;
  int64_t phase = 0;

  const double start = platform::monotonic_seconds();
  double previous = start;
  double next = start;
  while (previous - start < 10.0) {
    next += kFrameSeconds;
    while (platform::monotonic_seconds() < next) platform::sleep_milliseconds(1);
    const double now = platform::monotonic_seconds();
    const double dt = std::min(now - previous, 0.25);
    previous = now;

    const int queued = audio.queued();
    minimum = std::min(minimum, queued);
    maximum = std::max(maximum, queued);
    sum += queued;
    ++ticks;
    rate.observe(now, audio.played(), queued);
    const double trim = audio_rate_trim(queued, false, kAudioTargetQueued, rate.ratio());
    tick_buffer.clear();
    accumulator += dt / kFrameSeconds;
    const int frames = std::min(int(accumulator), 3);
    accumulator -= int(accumulator);
    for (int f = 0; f < frames; ++f) {
      const double wanted = kConsoleRate * kFrameSeconds + console_fraction;
      const int count = int(wanted);
      console_fraction = wanted - count;
      console.resize(size_t(count) * 2);
      for (int i = 0; i < count; ++i, ++phase) {
        const int32_t value = (phase / 60) % 2 ? 4000 : -4000;  // a square wave near 444 Hz
        console[size_t(i) * 2] = value;
        console[size_t(i) * 2 + 1] = value;
      }
      resampler.process(console.data(), count, trim, tick_buffer);
    }
    submit_tick_audio(audio, tick_buffer);
    ASSERT_LE(audio.queued(), 12000);
  }
  const double mean = sum / ticks;
  std::printf(
      "dummy driver, %d ticks over 10 s: queued min %d mean %.0f max %d frames, plays at %.4f x 48000 Hz\n",
      ticks, minimum, mean, maximum, rate.ratio());
  RecordProperty("queued_min", minimum);
  RecordProperty("queued_mean", int(mean));
  RecordProperty("queued_max", maximum);
  // The dummy driver paces itself by sleeping and plays a few per cent fast
  // on an idle machine, slow on a busy one; the measured rate follows it, but
  // real time on a shared machine moves the queue by thousands of frames, so
  // the bounds only catch a queue that never plays or never fills.
  EXPECT_LE(maximum, 12000);
  EXPECT_GT(mean, 500);
  EXPECT_LT(mean, 3600);
  audio.shutdown();
}

}  // namespace
