#pragma once
// Pieces every game's widescreen support is built from: the 68000 routine
// assembler for code written into a ROM's erased patch area, patch groups
// that go in whole or not at all, reads through pointers the game keeps,
// the renderer hook slots, and the cache of column maps for re-drawn rows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/rom_patch.h"
#include "console/vdp/vdp.h"

class MegaDrive;

// ---- Routine assembler ----

// Builds a short 68000 routine from words and short branches to named
// labels. Each call to `op` or `branch` is one instruction, so the
// instruction starts are known. `finish` resolves the branches: a
// displacement of 0 (which the 68000 reads as a word branch) or one outside
// -128..126 bytes empties the whole routine, and an empty routine is never
// patched in. Branching to a label that is never defined is a programming
// error (std::logic_error from `finish`).
class RoutineAssembler {
 public:
  // Short-branch opcodes; the low byte receives the displacement.
  static constexpr uint16_t kBra = 0x6000, kBsr = 0x6100, kBne = 0x6600, kBeq = 0x6700, kBpl = 0x6A00,
                            kBmi = 0x6B00, kBge = 0x6C00, kBlt = 0x6D00, kBgt = 0x6E00, kBle = 0x6F00;

  RoutineAssembler& op(std::initializer_list<uint16_t> words);
  RoutineAssembler& op(const std::vector<uint16_t>& words);
  RoutineAssembler& branch(uint16_t opcode, std::string_view label);
  // Defines `name` at the current position; defining it again moves it.
  RoutineAssembler& label(std::string_view name);

  std::vector<uint16_t> finish() const;
  size_t size() const { return words_.size(); }
  // Word positions at which an instruction begins, in order.
  const std::vector<size_t>& instruction_starts() const { return starts_; }

 private:
  struct Pending {
    size_t position;
    std::string label;
  };
  std::vector<uint16_t> words_;
  std::vector<size_t> starts_;
  std::vector<std::pair<std::string, size_t>> labels_;
  std::vector<Pending> pending_;
};

// ---- Patch groups ----

// Patches that only make sense together: a routine in the patch area and
// the call sites that jump into it. A call put in without its routine would
// send the game into erased 0xFFFF words.
using PatchGroup = std::vector<RomPatch>;

// The flat list for `MegaDrive::apply_rom_patches`: `base` as it is, then
// every group whose expected words all match the image as `base` and the
// groups taken before it leave it (starting from `pristine`). A group with
// one mismatching word is left out entirely. `taken`, when given, receives
// how many groups went in.
std::vector<RomPatch> grouped_patch_list(const std::vector<uint8_t>& pristine,
                                         const std::vector<RomPatch>& base,
                                         const std::vector<PatchGroup>& groups, int* taken = nullptr);

// ---- Reads through game pointers ----

// A byte or word at a 68000 address the game handed over (a map pointer plus
// an index): below 0xE00000 from the cartridge image, which must hold it;
// from 0xE00000 to 0xFFFFFF from work RAM. Anything else (beyond the image,
// beyond 24 bits, negative) is refused with false.
bool game_byte(const MegaDrive& md, int64_t address, uint8_t& out);
bool game_word(const MegaDrive& md, int64_t address, uint16_t& out);

// ---- Renderer hook slots ----

struct WideHooks {
  SpriteOffsetHook sprite_shift = nullptr;
  SpriteOffsetHook sprite_copy = nullptr;
  SpriteMarkHook sprite_mark = nullptr;
  LineFixHook line_fix = nullptr;
  bool wide_sprite_x = false;
  bool hud_anchor = false;
};

// Puts `hooks` into the VDP's slots with the machine as their user pointer.
void install_wide_hooks(MegaDrive& md, const WideHooks& hooks);

// The whole 16-bit horizontal scroll word of plane A or B for `line`, as the
// scroll mode picks it (line fixes redraw with the game's own scroll).
int hscroll_word(const Vdp& vdp, bool plane_b, int line);

// ---- Column maps ----

// Fills `map` with one source column per output column of a re-drawn row
// (-1 for a blank column) for an extension of `wide` and a game-defined
// `variant` (anchoring, band).
using ColumnMapBuilder = void (*)(int wide, int variant, std::vector<int32_t>& map);

// The map `builder` makes for (`wide`, `variant`), built on first use and
// kept for the program's life, so a line hook looks it up without
// allocating. The reference stays valid for the program's life.
const std::vector<int32_t>& cached_column_map(ColumnMapBuilder builder, int wide, int variant);
