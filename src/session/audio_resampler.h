#pragma once
// Turns the console's stereo audio (32-bit samples at master / 1008, about
// 53.3 kHz) into 16-bit stereo at the output rate: an optional one-pole
// low-pass that imitates a console model's output stage, a DC blocker, gain,
// 4-point cubic interpolation and a soft clip. The rate can be trimmed a
// little from frame to frame so the output queue neither drains nor grows.

#include <cstddef>
#include <cstdint>
#include <vector>

// Low-pass corner of each audio filter model, in Hz (0 = no low-pass).
constexpr double kAudioFilterCorners[3] = {0.0, 3390.0, 7800.0};

struct AudioResampler {
  double native_rate = 53267.0;
  double output_rate = 48000.0;
  float gain = 0.8f;
  float lowpass_alpha = 0.0f;  // 0: no low-pass
  float lowpass[2] = {};
  float previous_input[2] = {};
  float dc_state[2] = {};
  // The four newest filtered frames, oldest first: v, w, a, z.
  float history[4][2] = {};
  double position = 0.0;

  // Sets rates, filter model (0..2; others mean none) and gain, and clears the state.
  void configure(double native, double output, int filter, float new_gain);
  // Silence in every filter and the interpolation history.
  void clear();

  // Resamples `frames` interleaved stereo input frames, appending the result
  // to `out` (interleaved 16-bit). `trim` > 1 makes more output frames.
  // Returns the number of stereo frames appended.
  size_t process(const int32_t* input, int frames, double trim, std::vector<int16_t>& out);

  // Most output frames `frames` input frames can produce at this trim.
  size_t max_output_frames(int frames, double trim) const;
};

// Limits a sample to the 16-bit range smoothly above 24000 and truncates it.
int16_t soft_clip(float value);
