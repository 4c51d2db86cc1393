/*
 * Checks the audio path from console samples to 16-bit output: soft_clip's limiting curve, and
 * AudioResampler's rate conversion, DC blocking, low-pass filter models, reset, and handling of
 * meaningless trims and rates. Input is interleaved stereo int32 frames. process writes
 * interleaved int16 frames into the given vector and returns how many frames it made. Each
 * resampler is configured with native rate, output rate, filter model and a float setting before
 * processing.
 */
#include "session/audio_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The native input rate every test here configures; the expected frame counts below are derived
// from it.
constexpr double kNative = 53693175.0 / 1008.0;

std::vector<int32_t> constant_frames(int frames, int32_t left, int32_t right) {
  std::vector<int32_t> out;
  for (int i = 0; i < frames; ++i) {
    out.push_back(left);
    out.push_back(right);
  }
  return out;
}

TEST(SoftClip, PassesQuietSamplesAndBendsLoudOnesBelowFullScale) {
  struct Case {
    float in;
    int16_t out;
  };
  // Large inputs are bent toward full scale; 1e9 lands on 32767, and the negative side mirrors it,
  // stopping at -32767 rather than -32768.
  const Case cases[] = {
      {0.0f, 0},         {1234.9f, 1234},     {-1234.9f, -1234},  // truncation toward zero
      {24000.0f, 24000}, {-24000.0f, -24000}, {32767.0f, 30676},  // 24000 + 8767 tanh(1)
      {1e9f, 32767},     {-1e9f, -32767},
  };
  for (const Case& c : cases) EXPECT_EQ(soft_clip(c.in), c.out) << c.in;
}

TEST(AudioResampler, OutputFrameCountFollowsRateAndTrim) {
  const int frames_in = 53267 * 2;  // two seconds of console audio
  const std::vector<int32_t> silence(size_t(frames_in) * 2, 0);
  for (double trim : {1.0, 0.994, 1.006}) {
    AudioResampler r;
    r.configure(kNative, 48000.0, 1, 0.8f);
    std::vector<int16_t> out;
    const size_t made = r.process(silence.data(), frames_in, trim, out);
    // For example, 106534 input frames at trim 1.0 give about 96000 output frames, and trim 0.994
    // gives about 95424.
    const double expected = frames_in * 48000.0 * trim / kNative;
    EXPECT_NEAR(double(made), expected, 2.0) << "trim " << trim;
    EXPECT_EQ(out.size(), 2 * made);
    // max_output_frames is a bound a caller can reserve for, and the count actually made must not
    // exceed it.
    EXPECT_LE(made, r.max_output_frames(frames_in, trim));
  }
}

TEST(AudioResampler, DcBlockerLetsAConstantOffsetDecayToSilence) {
  AudioResampler r;
  r.configure(kNative, 48000.0, 0, 1.0f);
  const auto input = constant_frames(20000, 10000, -10000);
  std::vector<int16_t> out;
  r.process(input.data(), 20000, 1.0, out);
  // The interpolation trails by two input frames; then the step comes
  int peak_left = 0, peak_right = 0;
  // Only the first ten frames are searched, since the step peaks early and the DC blocker then
  // pulls it down.
  for (size_t i = 0; i < 20; i += 2) {
    peak_left = std::max(peak_left, int(out[i]));
    peak_right = std::min(peak_right, int(out[i + 1]));
  }
  // through, scaled by the 0.9 headroom, with the cubic's small overshoot.
  EXPECT_GE(peak_left, 9000);
  EXPECT_LE(peak_left, 9800);
  EXPECT_LE(peak_right, -9000);
  EXPECT_GE(peak_right, -9800);
  // Pole 0.9988: after 20000 input frames the step has died away.
  EXPECT_EQ(out[out.size() - 2], 0);
  EXPECT_EQ(out[out.size() - 1], 0);
}

// Amplitude of a sine of `hz` after a filter model, relative to no filter.
double sine_gain(int filter, double hz) {
  AudioResampler r;
  r.configure(kNative, 48000.0, filter, 1.0f);
  const int frames = 40000;
  std::vector<int32_t> input;
  for (int i = 0; i < frames; ++i) {
    const auto s = int32_t(10000 * std::sin(2 * std::numbers::pi * hz * i / kNative));
    input.push_back(s);
    input.push_back(s);
  }
  std::vector<int16_t> out;
  r.process(input.data(), frames, 1.0, out);
  int peak = 0;
  // Only the second half of the output is measured, which skips the filter's start-up transient;
  // stepping by two reads the left channel only.
  for (size_t i = out.size() / 2; i < out.size(); i += 2) peak = std::max(peak, std::abs(int(out[i])));
  // Dividing by 9000 measures against the 10000 input amplitude after the 0.9 headroom, so an
  // unfiltered sine comes out near 1.0.
  return peak / 9000.0;
}

TEST(AudioResampler, FilterModelsCutHighFrequencies) {
  // A one-pole low-pass is 3 dB down at its corner.
  EXPECT_NEAR(sine_gain(0, 3390), 1.0, 0.02);
  EXPECT_NEAR(sine_gain(1, 3390), std::sqrt(0.5), 0.06);
  EXPECT_NEAR(sine_gain(2, 7800), std::sqrt(0.5), 0.08);
  // At 12000 Hz, model 1, whose corner is lower (3390 Hz against 7800), must attenuate more than
  // model 2.
  EXPECT_LT(sine_gain(1, 12000), sine_gain(2, 12000));
  // An unknown model plays unfiltered.
  EXPECT_NEAR(sine_gain(5, 3390), 1.0, 0.02);
}

TEST(AudioResampler, ClearForgetsEarlierSound) {
  AudioResampler fresh, used;
  fresh.configure(kNative, 48000.0, 1, 0.8f);
  used.configure(kNative, 48000.0, 1, 0.8f);
  const auto loud = constant_frames(500, 30000, 30000);
  std::vector<int16_t> scratch;
  // The loud run loads the filter and DC state; after clear, the used resampler must match a fresh
  // one sample for sample.
  used.process(loud.data(), 500, 1.0, scratch);
  used.clear();
  const auto quiet = constant_frames(300, 100, -50);
  std::vector<int16_t> a, b;
  fresh.process(quiet.data(), 300, 1.0, a);
  used.process(quiet.data(), 300, 1.0, b);
  EXPECT_EQ(a, b);
}

// Trims and rates no caller should pass: the meaningless ones count as none,
// and none of them may keep the loop emitting frames without end.
TEST(AudioResampler, AbsurdTrimsAndRatesStillEnd) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto input = constant_frames(100, 500, -500);
  AudioResampler plain;
  plain.configure(kNative, 48000.0, 1, 0.8f);
  std::vector<int16_t> reference;
  const size_t normal = plain.process(input.data(), 100, 1.0, reference);

  // Zero, negative, infinite and NaN trims all count as no trim, giving exactly the frame count of
  // trim 1.0.
  for (double trim : {0.0, -1.0, inf, -inf, std::nan("")}) {
    AudioResampler r;
    r.configure(kNative, 48000.0, 1, 0.8f);
    std::vector<int16_t> out;
    EXPECT_EQ(r.process(input.data(), 100, trim, out), normal) << "trim " << trim;
  }
  struct Case {
    double output_rate, trim;
  };
  for (const Case& c : {Case{inf, 1.0}, Case{1e300, 1.0}, Case{48000.0, 1e300}}) {
    AudioResampler r;
    r.configure(kNative, c.output_rate, 1, 0.8f);
    std::vector<int16_t> out;
    const size_t made = r.process(input.data(), 100, c.trim, out);
    // Extreme rates or trims may make at most 64 output frames per input frame plus two, so 100
    // input frames give at most 6402.
    EXPECT_LE(made, 100u * 64u + 2u) << "rate " << c.output_rate << " trim " << c.trim;
    EXPECT_EQ(out.size(), 2 * made);
  }
  AudioResampler fallback;
  // A NaN native rate and an infinite output rate are replaced by 53267 and 48000.
  fallback.configure(std::nan(""), inf, 0, 1.0f);
  EXPECT_EQ(fallback.native_rate, 53267.0);
  EXPECT_EQ(fallback.output_rate, 48000.0);
}

TEST(AudioResampler, NothingInNothingOut) {
  AudioResampler r;
  std::vector<int16_t> out = {1, 2};
  // With zero frames even a null pointer is accepted, and the existing contents of out are left
  // untouched.
  EXPECT_EQ(r.process(nullptr, 0, 1.0, out), 0u);
  EXPECT_EQ(out, (std::vector<int16_t>{1, 2}));
}

}  // namespace
