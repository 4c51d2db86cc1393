#pragma once
// The colour table that turns the console's pixel codes into 32-bit ARGB:
// bits 0-8 of a code pick the colour, bits 9-10 its intensity, so a table of
// 2048 entries covers every code once the sprite bit is masked off.

#include <array>
#include <cstdint>

constexpr int kPaletteEntries = 2048;
constexpr int kPaletteBlock = 512;  // colours per intensity
using Palette = std::array<uint32_t, kPaletteEntries>;

// Colour profiles, in the order of the `color` setting.
enum ColorProfile : int {
  kProfileAccurate = 0,
  kProfileLinear = 1,
  kProfileVivid = 2,
  kProfileWarmCrt = 3,
  kProfileCool = 4,
  kProfileGrayscale = 5,
  kProfileSepia = 6,
  kProfileHandheldLcd = 7,
};

// Entries 0-511 normal, 512-1023 shadow, 1024-1535 highlight, 1536-2047 the
// normal block again (intensity code 3 never comes out of the renderer, but a
// stray one must still index inside the table). `brightness` and `gamma` run
// -50..50, `saturation` -100..100; an unknown profile is drawn as "Accurate".
void build_palette(Palette& palette, int profile, int brightness, int saturation, int gamma);
