/*
 * Fills the 2048-entry ARGB table. For each intensity block and 9-bit colour code, the three 3-bit
 * channels get levels from the measured table (or a linear ramp). They then get saturation around
 * luma, contrast, brightness and gamma, then a profile tint. The fourth block is copied from the
 * first.
 */
#include "session/palette.h"

#include <algorithm>
#include <cmath>

namespace {

// Levels measured on real hardware, out of 255, for each 3-bit channel value.
constexpr double kMeasuredLevels[3][8] = {
    {0, 52, 87, 116, 144, 172, 206, 255},      // normal
    {0, 29, 52, 70, 87, 101, 116, 130},        // shadow
    {130, 144, 158, 172, 187, 206, 228, 255},  // highlight
};

// The four shades of a green handheld screen, darkest first.
constexpr double kLcdShades[4][3] = {
    {0.06, 0.22, 0.06},
    {0.19, 0.38, 0.19},
    {0.55, 0.67, 0.06},
    {0.61, 0.74, 0.06},
};

double clamp01(double c) { return std::clamp(c, 0.0, 1.0); }

double channel_level(int profile, int block, int value3) {
  if (profile == kProfileLinear) {
    // On the linear ramp, shadow halves the level and highlight halves it and lifts it by half, so
    // highlight 0 gives 0.5 and highlight 7 gives 1.0.
    double level = value3 * 255.0 / 7.0;
    if (block == 1) level /= 2;
    if (block == 2) level = level / 2 + 127.5;
    return level / 255.0;
  }
  return kMeasuredLevels[block][value3] / 255.0;
}

uint32_t to_argb(double r, double g, double b) {
  auto byte = [](double c) { return uint32_t(clamp01(c) * 255.0 + 0.5); };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

void build_palette(Palette& palette, int profile, int brightness, int saturation, int gamma) {
  if (profile < kProfileAccurate || profile > kProfileHandheldLcd) profile = kProfileAccurate;
  double sat = 1.0 + saturation / 100.0;
  const double bright = brightness / 100.0;
  // A gamma of 50 gives exponent 0.5, lifting mid-tones; −50 gives 2, darkening them. A saturation
  // of −100 makes sat 0, plain grey.
  const double exponent = std::pow(2.0, -gamma / 50.0);
  double contrast = 1.0;
  if (profile == kProfileVivid) {
    contrast = 1.08;
    sat *= 1.35;
  }
  // Zero saturation collapses each channel to the luma, which the tints below read as grey.
  if (profile == kProfileGrayscale || profile == kProfileSepia || profile == kProfileHandheldLcd) sat = 0.0;

  for (int block = 0; block < 3; ++block) {
    for (int j = 0; j < kPaletteBlock; ++j) {
      double rgb[3] = {channel_level(profile, block, j & 7), channel_level(profile, block, (j >> 3) & 7),
                       channel_level(profile, block, (j >> 6) & 7)};
      const double luma = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
      for (double& c : rgb) {
        // Scales the channel's distance from luma by sat, stretches it about 0.5 by contrast, then
        // adds brightness.
        c = clamp01(((c - luma) * sat + luma - 0.5) * contrast + 0.5 + bright);
        c = std::pow(c, exponent);
      }
      double& r = rgb[0];
      double& g = rgb[1];
      double& b = rgb[2];
      // With saturation forced to 0 the three channels are equal: any one is the grey value.
      const double grey = r;
      switch (profile) {
        case kProfileWarmCrt:
          r = clamp01(r * 1.04 + 0.02);
          g = clamp01(g * 0.99 + 0.015);
          b = clamp01(b * 0.88 + 0.02);
          break;
        case kProfileCool:
          r = clamp01(r * 0.94);
          g = clamp01(g * 0.99);
          b = clamp01(b * 1.06 + 0.01);
          break;
        case kProfileSepia:
          r = clamp01(grey * 1.07 + 0.03);
          g = clamp01(grey * 0.86 + 0.02);
          b = clamp01(grey * 0.62 + 0.01);
          break;
        case kProfileHandheldLcd: {
          // Quantises grey into four shades: 0.3 gives 1, and 1.0 gives 4, capped to 3.
          const double* shade = kLcdShades[std::min(int(grey * 4), 3)];
          r = shade[0];
          g = shade[1];
          b = shade[2];
          break;
        }
        default:
          break;
      }
      palette[size_t(block * kPaletteBlock + j)] = to_argb(r, g, b);
    }
  }
  // Runs after the loop, because it copies the finished normal block.
  std::copy_n(palette.begin(), kPaletteBlock, palette.begin() + 3 * kPaletteBlock);
}
