/*
 * Supplies the pieces that widescreen game modules share. These are a small assembler whose short
 * branches are resolved only in finish(), and a builder that replays patches over a copy of the
 * pristine image so that each group goes in whole or not at all. The rest are checked reads
 * through game pointers into ROM or mirrored RAM, the H-scroll table lookup, the filling of the
 * VDP's hook slots, and a locked cache of column maps keyed by builder, width and variant.
 */
#include "games/wide_support.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "console/megadrive.h"
#include "console/vdp/vdp_tiles.h"

// ---- Routine assembler ----

RoutineAssembler& RoutineAssembler::op(std::initializer_list<uint16_t> words) {
  starts_.push_back(words_.size());
  words_.insert(words_.end(), words);
  return *this;
}

RoutineAssembler& RoutineAssembler::op(const std::vector<uint16_t>& words) {
  starts_.push_back(words_.size());
  words_.insert(words_.end(), words.begin(), words.end());
  return *this;
}

// A branch takes one word: the opcode's high byte plus a zero displacement byte that finish()
// fills in later. So only short branches are possible, and labels defined afterwards still
// resolve.
RoutineAssembler& RoutineAssembler::branch(uint16_t opcode, std::string_view label) {
  starts_.push_back(words_.size());
  pending_.push_back({words_.size(), std::string(label)});
  words_.push_back(uint16_t(opcode & 0xFF00));
  return *this;
}

RoutineAssembler& RoutineAssembler::label(std::string_view name) {
  for (auto& entry : labels_) {
    if (entry.first == name) {
      entry.second = words_.size();
      return *this;
    }
  }
  labels_.emplace_back(std::string(name), words_.size());
  return *this;
}

std::vector<uint16_t> RoutineAssembler::finish() const {
  std::vector<uint16_t> out = words_;
  bool fits = true;
  for (const Pending& branch : pending_) {
    const std::pair<std::string, size_t>* target = nullptr;
    for (const auto& entry : labels_) {
      if (entry.first == branch.label) target = &entry;
    }
    if (!target) throw std::logic_error("routine branches to undefined label " + branch.label);
    // The 68000 measures a branch from the word after the opcode.
    const int64_t displacement = (int64_t(target->second) - int64_t(branch.position)) * 2 - 2;
    // A zero displacement byte would tell the 68000 to read a 16-bit displacement from the next
    // word, so zero is refused like any value outside -128..126. For example, a branch at word 4
    // to a label at word 9 gets 8.
    if (displacement == 0 || displacement < -128 || displacement > 126) {
      fits = false;
      continue;
    }
    // A negative displacement keeps its two's-complement low byte, so -6 becomes 0xFA.
    out[branch.position] = uint16_t(out[branch.position] | (uint16_t(displacement) & 0xFF));
  }
  // A single branch that cannot reach its label empties the whole routine, and patch_groups then
  // drops the routine together with its call site.
  if (!fits) out.clear();
  return out;
}

// ---- Patch groups ----

namespace {

// The cartridge image as a list of patches would leave it, kept as the
// words written over the pristine image, with apply_rom_patches' rules for
// where expected words are read and where new words land.
class PatchedImage {
 public:
  explicit PatchedImage(const std::vector<uint8_t>& pristine) : pristine_(&pristine) {}

  bool matches(const RomPatch& patch) const {
    const size_t size = pristine_->size();
    if (size == 0) return patch.expect.empty();
    for (size_t j = 0; j < patch.expect.size(); ++j) {
      // Expected words wrap modulo the image size, and a word whose low byte would fall past the
      // end fails. With a 0x100000-byte image, address 0x100002 is read at offset 2.
      const size_t offset = (size_t(patch.address) + 2 * j) % size;
      if (offset + 1 >= size || word(offset) != patch.expect[j]) return false;
    }
    return true;
  }

  void write(const RomPatch& patch) {
    const size_t size = pristine_->size();
    for (size_t j = 0; j < patch.words.size(); ++j) {
      // New words land at the address masked to an even offset below 4 MiB, and any that fall past
      // the image are dropped.
      const size_t offset = (size_t(patch.address) + 2 * j) & 0x3FFFFE;
      if (offset + 1 < size) written_[offset] = patch.words[j];
    }
  }

 private:
  uint16_t word(size_t offset) const {
    const auto found = written_.find(offset);
    if (found != written_.end()) return found->second;
    return uint16_t((*pristine_)[offset] << 8 | (*pristine_)[offset + 1]);
  }

  const std::vector<uint8_t>* pristine_;
  std::unordered_map<size_t, uint16_t> written_;
};

}  // namespace

// Base patches enter the list whether they match or not. Only the matching ones are written into
// the image that the groups are checked against.
std::vector<RomPatch> grouped_patch_list(const std::vector<uint8_t>& pristine,
                                         const std::vector<RomPatch>& base,
                                         const std::vector<PatchGroup>& groups, int* taken) {
  PatchedImage image(pristine);
  std::vector<RomPatch> list = base;
  for (const RomPatch& patch : base) {
    if (image.matches(patch)) image.write(patch);
  }
  int count = 0;
  for (const PatchGroup& group : groups) {
    if (group.empty()) continue;
    // Each member is checked against the image the earlier members leave,
    // exactly as apply_rom_patches will meet them.
    PatchedImage trial = image;
    bool all = true;
    for (const RomPatch& patch : group) {
      if (!trial.matches(patch)) {
        all = false;
        break;
      }
      trial.write(patch);
    }
    // A failing group leaves the image as it was, so later groups are judged without it.
    if (!all) continue;
    image = std::move(trial);
    list.insert(list.end(), group.begin(), group.end());
    ++count;
  }
  if (taken) *taken = count;
  return list;
}

// ---- Reads through game pointers ----

namespace {

constexpr int64_t kRamStart = 0xE00000;
constexpr int64_t kAddressEnd = 0x1000000;

}  // namespace

bool game_byte(const MegaDrive& md, int64_t address, uint8_t& out) {
  if (address < 0 || address >= kAddressEnd) return false;
  // Addresses from 0xE00000 up read the 64 KiB RAM through its mirror, so 0xFF8510 and 0xEF8510
  // give the same byte.
  if (address >= kRamStart) {
    out = md.ram[address & 0xFFFF];
    return true;
  }
  if (address >= int64_t(md.rom.size())) return false;
  out = md.rom[size_t(address)];
  return true;
}

bool game_word(const MegaDrive& md, int64_t address, uint16_t& out) {
  uint8_t high = 0, low = 0;
  // Both bytes must come from the same memory: a word straddling the end of
  // the image or of the address space is refused.
  if (address < kRamStart && address + 1 >= kRamStart) return false;
  if (!game_byte(md, address, high) || !game_byte(md, address + 1, low)) return false;
  out = uint16_t(high << 8 | low);
  return true;
}

// ---- Renderer hook slots ----

int hscroll_word(const Vdp& vdp, bool plane_b, int line) {
  // The table base is register 13 shifted left by 10, so 0x3F gives 0xFC00. Each entry is four
  // bytes: plane A's word, then plane B's.
  const unsigned table = unsigned(vdp.regs[13] << 10) & 0xFFFF;
  unsigned offset = 0;
  switch (vdp.regs[11] & 3) {
    case 1:
      offset = unsigned(line & 7) * 4;
      break;
    case 2:
      offset = unsigned(line & ~7) * 4;
      break;
    case 3:
      offset = unsigned(line) * 4;
      break;
    default:
      break;
  }
  return vdp_tiles::read_word(vdp.vram, table + offset + (plane_b ? 2 : 0));
}

void install_wide_hooks(MegaDrive& md, const WideHooks& hooks) {
  Vdp& vdp = md.vdp;
  // Every slot is written, so a hook left empty in `hooks` clears whatever an earlier module set.
  vdp.hook_user = &md;
  vdp.sprite_shift_hook = hooks.sprite_shift;
  vdp.sprite_copy_hook = hooks.sprite_copy;
  vdp.sprite_mark_hook = hooks.sprite_mark;
  vdp.line_fix_hook = hooks.line_fix;
  vdp.wide_sprite_x = hooks.wide_sprite_x ? 1 : 0;
  vdp.hud_anchor = hooks.hud_anchor ? 1 : 0;
}

// ---- Column maps ----

const std::vector<int32_t>& cached_column_map(ColumnMapBuilder builder, int wide, int variant) {
  using Key = std::tuple<ColumnMapBuilder, int, int>;
  // std::map keeps its elements in place, so references stay valid while
  // later maps are added.
  static std::mutex lock;
  static std::map<Key, std::vector<int32_t>> maps;
  const std::lock_guard<std::mutex> guard(lock);
  const Key key{builder, wide, variant};
  auto found = maps.find(key);
  if (found == maps.end()) {
    std::vector<int32_t> map;
    // The builder runs, under the lock, only on a key's first request; later calls get the stored
    // map.
    builder(wide, variant, map);
    found = maps.emplace(key, std::move(map)).first;
  }
  return found->second;
}
