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
  md.vdp.hook_user = &md;
  md.vdp.hud_anchor = 0;
  // What a game's widescreen view moved or blanked goes back to the plain
  // picture; the game in force sets it again after this.
  md.vdp.view_shift = 0;
  md.vdp.left_margin = 0;
  md.vdp.right_margin = 0;
  md.vdp.line_shift_flag = 0;
}

bool module_patches_safe(const MegaDrive& md, const std::vector<RomPatch>& patches) {
  return md.rom_patches_safe(patches);
}
