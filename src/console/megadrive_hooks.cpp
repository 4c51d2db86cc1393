// What game modules use to change the running game: execution hooks, ROM
// patches (and whether they can be switched in safely), and calling one of
// the game's own routines.
#include <algorithm>
#include <map>

#include "console/megadrive.h"

namespace {

void set_bitmap_bit(std::vector<uint8_t>& bitmap, uint32_t address, bool on) {
  const uint32_t byte = address >> 4;
  const uint8_t mask = uint8_t(1u << ((address >> 1) & 7));
  if (on) {
    bitmap[byte] |= mask;
  } else {
    bitmap[byte] &= uint8_t(~mask);
  }
}

uint16_t read_be16(const std::vector<uint8_t>& bytes, size_t offset) {
  return uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
}

}  // namespace

void MegaDrive::add_exec_hook(uint32_t address, ExecAction action) {
  address &= 0xFFFFFF;
  exec_hooks_[address] = std::make_shared<const ExecAction>(std::move(action));
  set_bitmap_bit(hook_bitmap_, address, true);
  hooks_present_ = true;
}

void MegaDrive::clear_exec_hooks() {
  for (const auto& entry : exec_hooks_) set_bitmap_bit(hook_bitmap_, entry.first, false);
  exec_hooks_.clear();
  hooks_present_ = false;
}

void MegaDrive::run_exec_hook(uint32_t pc) {
  const auto found = exec_hooks_.find(pc & 0xFFFFFF);
  if (found == exec_hooks_.end()) return;
  // Hold our own reference: the action may replace or clear the hooks.
  const std::shared_ptr<const ExecAction> action = found->second;
  if (*action) (*action)(*this);
}

int MegaDrive::apply_rom_patches(const std::vector<RomPatch>& patches) {
  rom = rom_pristine;
  if (rom.empty()) return 0;
  const size_t size = rom.size();
  int applied = 0;
  for (const RomPatch& patch : patches) {
    bool matches = true;
    for (size_t j = 0; j < patch.expect.size() && matches; ++j) {
      const size_t offset = (patch.address + 2 * j) % size;
      if (offset + 1 >= size || read_be16(rom, offset) != patch.expect[j]) matches = false;
    }
    if (!matches) continue;
    bool wrote = false;
    for (size_t j = 0; j < patch.words.size(); ++j) {
      const size_t offset = (patch.address + 2 * j) & 0x3FFFFE;
      if (offset + 1 >= size) continue;
      rom[offset] = uint8_t(patch.words[j] >> 8);
      rom[offset + 1] = uint8_t(patch.words[j]);
      wrote = true;
    }
    // A patch that landed nowhere inside the image changed nothing.
    if (wrote) ++applied;
  }
  if (applied == 0) {
    rom = rom_pristine;
    return 0;
  }
  if (size >= 400) {
    const uint32_t declared_end = uint32_t(rom[0x1A4]) << 24 | uint32_t(rom[0x1A5]) << 16 |
                                  uint32_t(rom[0x1A6]) << 8 | rom[0x1A7];
    uint64_t end = uint64_t(declared_end) + 1;
    if (end <= 512 || end > size) end = size;
    uint16_t sum = 0;
    for (size_t j = 0x200; j + 1 < end; j += 2) sum = uint16_t(sum + read_be16(rom, j));
    rom[0x18E] = uint8_t(sum >> 8);
    rom[0x18F] = uint8_t(sum);
  }
  return applied;
}

bool MegaDrive::rom_patches_safe(const std::vector<RomPatch>& patches) const {
  if (rom_pristine.empty()) return true;
  const size_t size = rom_pristine.size();
  // The image the patches would produce, as changed words over the pristine ROM.
  std::map<uint32_t, uint16_t> image;
  auto word_at = [&](uint32_t offset) -> uint16_t {
    const auto found = image.find(offset);
    return found != image.end() ? found->second : read_be16(rom_pristine, offset);
  };
  for (const RomPatch& patch : patches) {
    bool matches = true;
    for (size_t j = 0; j < patch.expect.size() && matches; ++j) {
      const uint32_t offset = uint32_t((patch.address + 2 * j) % size);
      if (offset + 1 >= size || word_at(offset) != patch.expect[j]) matches = false;
    }
    if (!matches) continue;
    for (size_t j = 0; j < patch.words.size(); ++j) {
      const uint32_t offset = (patch.address + 2 * uint32_t(j)) & 0x3FFFFE;
      if (offset + 1 < size) image[offset] = patch.words[j];
    }
  }

  std::vector<uint32_t> changed;
  for (uint32_t offset = 0x200; offset + 1 < rom.size() && offset + 1 < size; offset += 2) {
    if (word_at(offset) != read_be16(rom, offset)) changed.push_back(offset);
  }
  if (changed.empty()) return true;

  auto any_changed_in = [&](uint32_t from, uint32_t to) {
    const auto it = std::lower_bound(changed.begin(), changed.end(), from);
    return it != changed.end() && *it < to;
  };
  const uint32_t pc = cpu.pc & 0xFFFFFF;
  if (any_changed_in(pc, pc + 10)) return false;

  // Return addresses on the stack: a routine that will return into changed
  // code must not see it change under it.
  const uint32_t sp = cpu.a[7] & 0xFFFFFF;
  if (sp > 0xFEFFFF) {
    for (uint32_t k = 0; k < 512; k += 2) {
      const uint32_t at = sp + k;
      if (at + 3 > 0xFFFFFF) break;
      const uint32_t g = uint32_t(ram[(at + 1) & 0xFFFF]) << 16 | uint32_t(ram[(at + 2) & 0xFFFF]) << 8 |
                         ram[(at + 3) & 0xFFFF];
      if (g > 511 && any_changed_in(g, g + 8)) return false;
    }
  }
  return true;
}

bool MegaDrive::call_subroutine(uint32_t address) {
  const M68kPcCallback saved_trace = cpu.trace;
  void* const saved_trace_user = cpu.trace_user;

  // Run on the supervisor stack even when the game was in user mode, so the
  // return address goes where the routine's RTS will look for it.
  cpu.set_status_register(0x2700);
  const uint32_t saved_sp = cpu.a[7];
  cpu.a[7] -= 4;
  bus_write16(cpu.a[7], 0);
  bus_write16(cpu.a[7] + 2, 0);
  cpu.pc = address & 0xFFFFFF;

  cpu.trace = [](void* user, uint32_t pc) {
    if ((pc & 0xFFFFFF) == 0) static_cast<MegaDrive*>(user)->cpu.slice_target = 0;
  };
  cpu.trace_user = this;
  cpu.stopped = 0;

  int64_t total = 0;
  while ((cpu.pc & 0xFFFFFF) != 0 && total < 2000000) {
    const int executed = cpu.run(4000);
    cpu.slice_cycles = 0;
    if (executed <= 0) break;
    total += executed;
  }
  const bool returned = (cpu.pc & 0xFFFFFF) == 0;

  cpu.trace = saved_trace;
  cpu.trace_user = saved_trace_user;
  cpu.a[7] = saved_sp;
  cpu.set_status_register(0x2700);
  cpu.stopped = 1;
  z80_bus_request = 0;
  z80_reset = 0;
  return returned;
}
