#pragma once
// Lookup tables of the FM synthesiser, built once per process. Every index
// into them is masked by the caller so that any register or restored state
// value stays inside.

#include <cstdint>

struct YmTables {
  uint16_t log_sine[256];  // -log2(sin) of a quarter wave, 1/256 octave units
  uint16_t exponent[256];  // (2^(i/256) - 1) * 1024
  uint8_t note[16];        // key-code note from frequency number bits 10-7
  int8_t detune[32][8];    // by key code and the 3-bit detune field
  uint8_t env_shift[64];   // counter shift per effective rate
  uint8_t env_row[64];     // increment pattern per effective rate
  uint8_t env_increment[19][8];
  uint8_t lfo_period[8];
  uint8_t am_shift[4];
  int16_t vibrato[128][8][32];  // by frequency-number bits 10-4, depth, step
};

// Built during static initialisation, before any chip can render.
extern const YmTables kYmTables;
inline const YmTables& ym_tables() { return kYmTables; }
