#pragma once
// Plunderwing exists as REV 00 and REV 01. Its cheats, fixes, widescreen
// patches and level starts are written with REV 00 addresses; for a REV 01
// image every ROM address goes through a fixed map, and a few constants
// differ per revision.

#include <cstdint>
#include <optional>
#include <vector>

struct PlunderwingRevision {
  uint32_t patch_area = 0;       // free, erased ROM space for routines
  uint16_t call_fix_old = 0;     // displacement of the call that the third fix expects...
  uint16_t call_fix_new = 0;     // ...and the one it writes, 16 bytes earlier
  uint16_t wide_values[2] = {};  // two values the widescreen patches carry
  uint16_t wide_calls[2] = {};   // two call displacements of the widescreen patches
  uint32_t sound_data = 0;       // the sound data block and its length
  uint32_t sound_data_size = 0;
  uint32_t sound_driver = 0;   // the sound driver block
  uint32_t sound_request = 0;  // the game's sound request routine
};

// REV 01 carries "01" in the header bytes 0x18C-0x18D; anything else,
// a short image included, is REV 00.
bool plunderwing_is_rev01(const std::vector<uint8_t>& rom);

const PlunderwingRevision& plunderwing_revision(bool rev01);

// Where a REV 00 ROM address lies in the given revision: itself for REV 00;
// for REV 01 the mapped address, or nothing when the address is not one the
// module uses.
std::optional<uint32_t> plunderwing_address(uint32_t rev00_address, bool rev01);
