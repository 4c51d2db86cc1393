#include "games/unpatched_game.h"

#include "console/megadrive.h"

void apply_module_patches(MegaDrive& md, const std::vector<RomPatch>& patches) {
  md.apply_rom_patches(patches);
  md.clear_exec_hooks();
  md.vdp.wide_sprite_x = 0;
  md.vdp.sprite_shift_hook = nullptr;
  md.vdp.sprite_copy_hook = nullptr;
  md.vdp.sprite_mark_hook = nullptr;
  md.vdp.line_fix_hook = nullptr;
}

bool module_patches_safe(const MegaDrive& md, const std::vector<RomPatch>& patches) {
  return md.rom_patches_safe(patches);
}
