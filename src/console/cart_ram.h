#pragma once
// Battery-backed RAM on the cartridge, as its header declares it: "RA" at
// 0x1B0, a type byte at 0x1B2 whose bits 4-3 give the data lines the chip
// sits on (0b11 odd bytes only, 0b10 even bytes only, 0b00 both: words), and
// the first and last 68000 addresses at 0x1B4 and 0x1B8. Most games wire an
// 8-bit chip to the odd bytes from 0x200001 up. A cartridge whose ROM reaches
// into the RAM's addresses (images over 2 MiB) switches between the two with
// the register at 0xA130F1: bit 0 maps the RAM in, bit 1 write-protects it.
//
// The RAM's contents survive power-off, so they are not part of the machine
// state blob; save states carry them after the blob and its trailer.

#include <cstddef>
#include <cstdint>
#include <vector>

struct CartRam {
  static constexpr uint32_t kMaxBytes = 1u << 20;
  static constexpr uint8_t kOddBytes = 1;
  static constexpr uint8_t kEvenBytes = 2;
  static constexpr uint8_t kWords = 3;
  static constexpr uint8_t kMapBit = 0x01;
  static constexpr uint8_t kProtectBit = 0x02;

  std::vector<uint8_t> data;  // empty: the cartridge has none
  uint32_t start = 0;         // first and last 68000 address, inclusive
  uint32_t end = 0;
  uint8_t lanes = 0;
  // Whether the RAM shares its addresses with ROM, so the register decides.
  bool banked = false;
  uint8_t mapping = 0;  // the 0xA130F1 register (bits 0 and 1)
  bool dirty = false;   // written since the owner last stored it

  // Sets the RAM up from a cartridge image's header, blank (all 0xFF);
  // false, with no RAM, when the header declares none or an impossible one.
  bool configure(const std::vector<uint8_t>& rom);
  void remove() { *this = CartRam{}; }
  bool present() const { return !data.empty(); }
  // Whether 68000 reads and writes at `address` reach the RAM right now.
  bool visible() const { return present() && (!banked || (mapping & kMapBit)); }
  bool covers(uint32_t address) const {
    return visible() && address >= (start & ~1u) && address <= (end | 1u);
  }
  // Byte access at a covered address; bytes on the data lines the chip does
  // not drive read 0xFF and ignore writes.
  uint8_t read8(uint32_t address) const;
  void write8(uint32_t address, uint8_t value);
  // Power-on value of the register: RAM mapped unless it hides ROM.
  void reset_mapping() { mapping = banked ? 0 : kMapBit; }

 private:
  // Index into `data` for a byte address, or -1 for a line not wired.
  int64_t index(uint32_t address) const;
};
