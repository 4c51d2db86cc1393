#pragma once
// A stand-in for a game's boot and title screens: a cartridge whose 68000
// program writes to ROM space in a loop, so that the machine's ROM-write hook
// runs a step of C++ "game logic" once per emulated frame. The logic reads
// the pad and work RAM the way the real game would and moves its own state
// words, which is all a level-start script can see.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/megadrive.h"

// Called once per frame with the frame number since the last reset and
// whether Start is held.
using GameStep = std::function<void(MegaDrive& md, uint64_t frame, bool start_held)>;

inline std::vector<uint8_t> scripted_game_image(size_t size = 0x20000) {
  std::vector<uint8_t> image(size, 0xFF);
  auto put_long = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
  };
  put_long(0, 0x00FFFE00);  // stack
  put_long(4, 0x00000200);  // reset: the loop below
  // 0x200: move.w d0,($300).l ; bra.s 0x200
  const uint8_t loop[] = {0x33, 0xC0, 0x00, 0x00, 0x03, 0x00, 0x60, 0xF8};
  std::copy(std::begin(loop), std::end(loop), image.begin() + 0x200);
  return image;
}

// Loads the stand-in and wires `step` to run once per frame; it starts over
// whenever the machine is reset.
inline std::unique_ptr<MegaDrive> scripted_game_machine(GameStep step) {
  auto md = std::make_unique<MegaDrive>();
  md->load_rom(scripted_game_image());
  md->reset();
  auto last_frame = std::make_shared<uint64_t>(UINT64_MAX);
  md->rom_write_hook = [step = std::move(step), last_frame](MegaDrive& m, unsigned, unsigned short, int) {
    if (m.frame_count == *last_frame) return;
    *last_frame = m.frame_count;
    step(m, m.frame_count, (m.pads[0] & 0x80) != 0);
  };
  return md;
}

inline uint8_t peek8(const MegaDrive& md, uint32_t address) { return md.ram[address & 0xFFFF]; }
inline uint16_t peek16(const MegaDrive& md, uint32_t address) {
  return uint16_t(peek8(md, address) << 8 | peek8(md, address + 1));
}
inline void poke8(MegaDrive& md, uint32_t address, uint8_t value) { md.ram[address & 0xFFFF] = value; }
inline void poke16(MegaDrive& md, uint32_t address, uint16_t value) {
  poke8(md, address, uint8_t(value >> 8));
  poke8(md, address + 1, uint8_t(value));
}
