/*
 * Builds a 64 KiB 68000 ROM image and a 64-byte Z80 program, and start() boots them in a MegaDrive
 * before writing VDP registers, CRAM, VRAM and YM2612 registers directly. corruptions() returns a
 * static table of single-field edits, and apply() writes one edit into a saved-state blob. Each
 * edit is an offset, a byte count and a value. The YM2612 and PSG offsets come from the constants
 * below, so moving one record means changing one constant.
 */
#pragma once
// A small machine that keeps every chip busy, for the machine state tests and
// the load_state fuzz seeds, and the table of single-field corruptions that a
// loader must refuse.
//
// The 68000 counts in D0 with interrupts enabled and counts vertical and
// horizontal interrupts in D1; the Z80 streams bytes to the YM2612's DAC with
// the port latch left on register 0x2A and writes the same bytes to the PSG.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "console/megadrive.h"

namespace state_fixture {

// The image starts zeroed, and only the vectors and the two short code blocks are written into it.
// Every value is stored big-endian, the order the 68000 reads.
inline std::vector<uint8_t> rom() {
  std::vector<uint8_t> image(0x10000, 0);
  // Stores the most significant byte first: put32(0x004, 0x00000200) leaves 00 00 02 00 in bytes 4
  // to 7.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  // Stores the words back to back from `at`, high byte first, moving on two bytes per word.
  auto put16s = [&](size_t at, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
      image[at++] = uint8_t(w >> 8);
      image[at++] = uint8_t(w);
    }
  };
  put32(0x000, 0x00FFFE00);  // supervisor stack
  put32(0x004, 0x00000200);  // entry
  // Both autovectors point at the same handler at 0x300, so D1 counts both kinds of interrupt
  // together.
  put32(0x070, 0x00000300);  // level 4 autovector
  put32(0x078, 0x00000300);  // level 6 autovector
  // move.w #$2000,sr / loop: addq.l #1,d0 / bra.s loop
  put16s(0x200, {0x46FC, 0x2000, 0x5280, 0x60FC});
  // addq.l #1,d1 / rte
  put16s(0x300, {0x5281, 0x4E73});
  return image;
}

// The lambda runs on the first call only, and the result is kept in a function-local static, so
// every caller gets a reference to the same 64 bytes.
inline const std::vector<uint8_t>& z80_program() {
  static const std::vector<uint8_t> program = [] {
    std::vector<uint8_t> p(0x40, 0);
    const uint8_t start[] = {
        0x31, 0x00, 0x20,  // ld sp,0x2000
        0xED, 0x56,        // im 1
        0xFB,              // ei
        0x3E, 0x2A,        // ld a,0x2A
        0x32, 0x00, 0x40,  // ld (0x4000),a   latch the DAC register
        0x32, 0x01, 0x40,  // loop: ld (0x4001),a
        0x3C,              // inc a
        0x32, 0x11, 0x7F,  // ld (0x7F11),a
        0x18, 0xF7,        // jr loop
    };
    // The instructions fill the first 20 bytes, and the zero fill runs up to the handler at 0x38.
    std::copy(std::begin(start), std::end(start), p.begin());
    // Interrupt mode 1 sends the Z80 to 0x38, and accepting an interrupt clears the interrupt
    // enables, so the handler must re-enable them before it returns.
    p[0x38] = 0xFB;  // ei
    p[0x39] = 0xC9;  // ret
    return p;
  }();
  return program;
}

// Loads the fixture, resets, and sets the chips going as a game would have.
inline void start(MegaDrive& md) {
  md.load_rom(rom());
  md.reset();
  // These values are written into vdp.regs after reset, directly and not through any port.
  md.vdp.regs[0] = 0x14;  // horizontal interrupts
  md.vdp.regs[1] = 0x64;  // display, vertical interrupts
  md.vdp.regs[10] = 20;
  md.vdp.regs[12] = 0x81;
  md.vdp.regs[15] = 2;
  // Each CRAM entry gets a distinct value, i * 7: entry 10 holds 70 and entry 63 holds 441, which
  // is still inside 9 bits.
  for (int i = 0; i < 64; ++i) md.vdp.cram[i] = uint16_t(i * 7 & 0x1FF);
  // Each VRAM byte is (i * 31) >> 3 cut to 8 bits: byte 8 holds 31, and byte 100 holds 3100 >> 3 =
  // 387, which becomes 131.
  for (size_t i = 0; i < sizeof md.vdp.vram; ++i) md.vdp.vram[i] = uint8_t(i * 31 >> 3);
  md.ym.write_register(0x2B, 0x80);  // DAC on
  md.ym.write_register(0x22, 0x0B);  // LFO on
  md.ym.write_register(0xB4, 0xC7);
  md.ym.write_register(0x40, 0x10);
  md.ym.write_register(0xA4, 0x22);
  md.ym.write_register(0xA0, 0x69);
  md.ym.write_register(0x28, 0xF0);  // key on channel 1
  // The 0x40-byte program goes to the start of Z80 RAM, and only after that are the reset and bus
  // request flags cleared.
  const std::vector<uint8_t>& program = z80_program();
  std::copy(program.begin(), program.end(), md.z80_ram);
  md.z80_reset = 0;
  md.z80_bus_request = 0;
}

// One field of the blob set to a value its loader must refuse.
struct Corruption {
  // A label that names the damaged field.
  const char* field;
  // The byte offset of the field's first byte within the blob.
  size_t offset;
  // The number of bytes written; entries in the table use 1, 2, 4 or 8.
  int size;
  // Only the low `size` bytes are used, least significant byte first.
  uint64_t value;
};

// Writes the value little-endian over exactly c.size bytes and leaves the rest of the blob as it
// was. For example, {12, 4, 0x200} stores 00 02 00 00 in bytes 12 to 15. The blob must already
// hold offset + size bytes.
inline void apply(std::vector<uint8_t>& blob, const Corruption& c) {
  for (int i = 0; i < c.size; ++i) blob[c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
}

// Written over 8 bytes, this gives all ones.
constexpr uint64_t kMinusOne = std::numeric_limits<uint64_t>::max();
// The bound for the three position fields: entries one past it are "past the frame", and entries
// at 1025 times it are "far ahead".
constexpr uint64_t kNtscFrame = 896040;
constexpr size_t kYm = 66084;
// 912 is 6 × 152, so the global fields start right after six channel records.
constexpr size_t kYmGlobals = kYm + 912;
// This is kYmGlobals + 56, because the last YM global entry sits at +55.
constexpr size_t kPsg = 67052;
// Operator `op` of channel `ch` in the YM2612 record.
constexpr size_t ym_op(int ch, int op) { return kYm + 152 * size_t(ch) + 32 * size_t(op); }
// Each 152-byte channel record holds its four 32-byte operators in its first 128 bytes, and its
// own fields from +128. For example, ym_ch(2) + 131 is 66084 + 304 + 131 = 66519.
constexpr size_t ym_ch(int ch) { return kYm + 152 * size_t(ch); }

// Built once and shared like z80_program(). Each entry damages one field of a blob that was
// otherwise good. Fields with a range, such as positions, attenuation and the PSG tick phase, get
// one entry past each side of it.
inline const std::vector<Corruption>& corruptions() {
  static const std::vector<Corruption> table = {
      {"magic", 0, 1, 'X'},
      {"version 1", 4, 4, 1},
      {"version 3", 4, 4, 3},
      {"Z80 bus request", 8, 1, 2},
      {"Z80 reset", 9, 1, 0x80},
      {"PAL", 10, 1, 2},
      {"six-button count beyond 3", 11, 1, 0x04},
      {"bank register", 12, 4, 0x200},
      {"six-button lines left beyond the time-out", 23, 1, 25},
      {"68000 position before the frame", 24, 8, kMinusOne},
      {"68000 position far ahead", 24, 8, 1025 * kNtscFrame},
      {"Z80 position before the frame", 32, 8, 0x8000000000000000},
      {"Z80 position past the frame", 32, 8, kNtscFrame + 1},
      {"audio position far behind", 40, 8, 0x8000000000000000},
      {"audio position past the frame", 40, 8, kNtscFrame + 1},
      {"Z80 interrupt drop line -2", 48, 4, 0xFFFFFFFE},
      {"Z80 interrupt drop line 262", 48, 4, 262},
      {"padding 52", 55, 1, 1},
      {"68000 status register bit 11", 172, 2, 0x2F00},
      {"68000 status register bit 5", 172, 2, 0x2720},
      {"68000 stopped", 174, 1, 2},
      {"68000 interrupt level", 175, 1, 8},
      {"Z80 interrupt mode", 212, 1, 3},
      {"Z80 IFF1", 213, 1, 2},
      {"Z80 IFF2", 214, 1, 0xFF},
      {"Z80 halted", 215, 1, 2},
      {"Z80 interrupt line", 216, 1, 2},
      {"Z80 NMI request", 217, 1, 2},
      {"padding 218", 219, 1, 1},
      {"Z80 EI shield", 220, 1, 2},
      {"Z80 EI shield padding", 223, 1, 1},
      {"Z80 extra cycles negative", 224, 4, 0xFFFFFFFF},
      {"Z80 extra cycles huge", 224, 4, 0x7FFFFFFF},
      {"CRAM entry", 65764 + 2 * 5, 2, 0x200},
      {"VSRAM entry", 65892 + 2 * 39, 2, 0x800},
      {"VDP padding", 66051, 1, 1},
      {"VDP command pending", 66052, 1, 2},
      {"VDP code", 66053, 1, 0x40},
      {"VDP fill armed", 66054, 1, 2},
      {"VDP sprite overflow", 66055, 1, 2},
      {"VDP sprite collision", 66056, 1, 2},
      {"VDP HV latch", 66057, 1, 2},
      {"VDP dot overflow", 66058, 1, 2},
      {"VDP vertical pending", 66059, 1, 2},
      {"VDP horizontal pending", 66060, 1, 2},
      {"VDP odd frame", 66061, 1, 2},
      {"VDP padding 66066", 66066, 1, 1},
      {"horizontal counter 256", 66068, 4, 256},
      {"horizontal counter -1", 66068, 4, 0xFFFFFFFF},
      {"VDP padding 66072", 66075, 1, 1},
      {"DMA busy negative", 66076, 8, kMinusOne},
      {"DMA busy far ahead", 66076, 8, 1025 * kNtscFrame},
      {"YM phase", ym_op(0, 0) + 0, 4, 0x100000},
      {"YM increment", ym_op(5, 3) + 4, 4, 0x100000},
      {"YM attenuation 1024", ym_op(1, 2) + 8, 4, 1024},
      {"YM attenuation -1", ym_op(1, 2) + 8, 4, 0xFFFFFFFF},
      {"YM operator fnum", ym_op(2, 1) + 12, 2, 0x800},
      {"YM operator block", ym_op(2, 1) + 14, 1, 8},
      {"YM key code", ym_op(3, 0) + 15, 1, 32},
      {"YM envelope state", ym_op(3, 3) + 16, 1, 5},
      {"YM key on", ym_op(4, 1) + 17, 1, 2},
      {"YM SSG inversion", ym_op(4, 2) + 18, 1, 2},
      {"YM detune", ym_op(0, 1) + 19, 1, 8},
      {"YM multiple", ym_op(0, 2) + 20, 1, 16},
      {"YM total level", ym_op(0, 3) + 21, 1, 128},
      {"YM rate scaling", ym_op(1, 0) + 22, 1, 4},
      {"YM attack rate", ym_op(1, 1) + 23, 1, 32},
      {"YM AM enable", ym_op(1, 3) + 24, 1, 2},
      {"YM decay rate", ym_op(2, 0) + 25, 1, 32},
      {"YM sustain rate", ym_op(2, 2) + 26, 1, 32},
      {"YM sustain level", ym_op(2, 3) + 27, 1, 16},
      {"YM release rate", ym_op(3, 1) + 28, 1, 16},
      {"YM SSG-EG mode", ym_op(3, 2) + 29, 1, 16},
      {"YM operator padding", ym_op(5, 0) + 31, 1, 1},
      {"YM channel fnum", ym_ch(2) + 128, 2, 0x800},
      {"YM channel block", ym_ch(2) + 130, 1, 8},
      {"YM algorithm", ym_ch(2) + 131, 1, 8},
      {"YM feedback", ym_ch(3) + 132, 1, 8},
      {"YM left", ym_ch(3) + 133, 1, 2},
      {"YM right", ym_ch(4) + 134, 1, 2},
      {"YM AM sensitivity", ym_ch(4) + 135, 1, 4},
      {"YM PM sensitivity", ym_ch(5) + 136, 1, 8},
      {"YM channel padding", ym_ch(5) + 139, 1, 1},
      {"YM operator 1 previous", ym_ch(0) + 140, 4, 8193},
      {"YM operator 1 current", ym_ch(1) + 144, 4, 0xFFFFDFFF},  // -8193
      {"YM delayed modulation", ym_ch(5) + 148, 4, 0x7FFFFFFF},
      {"YM port latch", kYmGlobals + 0, 2, 0x200},
      {"YM frequency latch", kYmGlobals + 2, 1, 0x40},
      {"YM channel-3 latch", kYmGlobals + 3, 1, 0x40},
      {"YM channel-3 fnum", kYmGlobals + 8, 2, 0x800},
      {"YM channel-3 block", kYmGlobals + 11, 1, 8},
      {"YM timer flags", kYmGlobals + 14, 1, 4},
      {"YM CSM key-on", kYmGlobals + 15, 1, 2},
      {"YM DAC enable", kYmGlobals + 16, 1, 2},
      {"YM channels to recompute", kYmGlobals + 17, 1, 0x40},
      {"YM timer A period", kYmGlobals + 18, 2, 1024},
      {"YM timer A counter", kYmGlobals + 20, 2, 1024},
      {"YM timer B counter", kYmGlobals + 22, 2, 256},
      {"YM timer B prescaler", kYmGlobals + 25, 1, 16},
      {"YM globals padding", kYmGlobals + 27, 1, 1},
      {"YM busy 33", kYmGlobals + 28, 4, 33},
      {"YM busy -1", kYmGlobals + 28, 4, 0xFFFFFFFF},
      {"YM DAC value 8192", kYmGlobals + 32, 4, 8192},
      {"YM DAC value not a step", kYmGlobals + 32, 4, 63},
      {"YM envelope counter", kYmGlobals + 36, 4, 4096},
      {"YM envelope prescaler", kYmGlobals + 40, 4, 3},
      {"YM LFO counter", kYmGlobals + 44, 4, 108},
      {"YM LFO enable", kYmGlobals + 48, 1, 2},
      {"YM LFO rate", kYmGlobals + 49, 1, 8},
      {"YM LFO step", kYmGlobals + 50, 1, 128},
      {"YM AM value odd", kYmGlobals + 51, 1, 125},
      {"YM AM value 128", kYmGlobals + 51, 1, 128},
      {"YM PM step", kYmGlobals + 52, 1, 32},
      {"YM trailing padding", kYmGlobals + 55, 1, 1},
      {"PSG tone period", kPsg + 2, 2, 0x400},
      {"PSG attenuation", kPsg + 9, 1, 16},
      {"PSG noise control", kPsg + 10, 1, 8},
      {"PSG latched register", kPsg + 11, 1, 8},
      {"PSG tone counter 1025", kPsg + 12, 4, 1025},
      {"PSG tone counter -1", kPsg + 20, 4, 0xFFFFFFFF},
      {"PSG noise counter", kPsg + 24, 4, 65},
      {"PSG tone output 0", kPsg + 28, 4, 0},
      {"PSG noise output 2", kPsg + 40, 4, 2},
      {"PSG shift register 0", kPsg + 44, 2, 0},
      {"PSG tick phase 1.0", kPsg + 46, 8, 0x3FF0000000000000},
      {"PSG tick phase -0.5", kPsg + 46, 8, 0xBFE0000000000000},
      {"PSG tick phase NaN", kPsg + 46, 8, 0x7FF8000000000000},
      {"PSG tick phase infinity", kPsg + 46, 8, 0x7FF0000000000000},
  };
  return table;
}

}  // namespace state_fixture
