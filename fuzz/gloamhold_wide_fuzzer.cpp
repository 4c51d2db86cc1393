// libFuzzer target for Gloamhold's and Plunderwing's widescreen hooks: the
// input becomes the layout table, object slots and camera in work RAM, the
// registers and the video memory the renderer hooks read; every execution
// hook, the renderer hooks and the view then run over it. The rest of the
// input becomes Plunderwing's work RAM (camera records, level-map pointers,
// object slots, modes) and module_vars, over which its line fix and frame
// bookkeeping run. Whatever the game data says, no read may leave RAM, the
// image or the row buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/megadrive.h"
#include "games/gloamhold_wide.h"
#include "games/plunderwing_wide.h"

namespace gw = gloamhold_wide;

namespace {

struct Harness {
  std::unique_ptr<MegaDrive> md = std::make_unique<MegaDrive>();
  Harness() {
    std::vector<uint8_t> image(0x80000, 0xFF);
    md->load_rom(image);
    md->reset();
  }
};

// Plunderwing's REV 00 size, erased: its level-map pointers may point into it.
struct PlunderwingHarness {
  std::unique_ptr<MegaDrive> md = std::make_unique<MegaDrive>();
  PlunderwingHarness() {
    std::vector<uint8_t> image(0x80000, 0xFF);
    md->load_rom(image);
    md->reset();
  }
};

namespace pw = plunderwing_wide;

// Takes bytes from the front of the input, zeros once it runs out.
struct Reader {
  const uint8_t* data;
  size_t size;
  void fill(uint8_t* out, size_t count) {
    const size_t n = std::min(count, size);
    std::memcpy(out, data, n);
    std::memset(out + n, 0, count - n);
    data += n;
    size -= n;
  }
  uint32_t u32() {
    uint8_t b[4];
    fill(b, 4);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  MegaDrive& md = *harness.md;
  Reader in{data, size};
  const int w = 1 + int(in.u32() % gw::kMaxWide);
  GameConfig cfg;
  cfg.wide = w;
  cfg.hud_anchor = (w & 1) != 0;
  md.vdp.wide = w;
  md.vdp.wide_flag = 1;
  md.vdp.output_width = 320 + 2 * w;
  gw::install(md, cfg);
  // Layout table, slots and the game's variables: 0xFFC000 to the end.
  in.fill(md.ram + 0xC000, 0x4000);
  in.fill(md.vdp.regs, sizeof md.vdp.regs);
  in.fill(md.vdp.vram + 0xE000, 0x2000);
  for (uint32_t& reg : md.cpu.a) reg = in.u32();
  for (uint32_t& var : md.module_vars) var = in.u32();
  for (uint16_t& word : md.vdp.vsram) word = uint16_t(in.u32());

  md.cpu.pc = gw::kHookActivate;
  gw::activation_hook(md, w);
  gw::alive_hook(md, w);
  gw::record_hook(md);
  gw::column_hook(md, w);
  gw::level_start_hook(md, w);
  gw::clamp_hook(md);
  static uint8_t a[Vdp::kRowStride], b[Vdp::kRowStride], s[Vdp::kRowStride];
  for (int line = 0; line < 240; line += 3) {
    gw::line_fix(&md, line, a, b, s);
    gw::sprite_shift(&md, line % 80, uint16_t(line * 977), 64, line * 3);
    gw::sprite_copy(&md, line % 80, uint16_t(0xE000 | (641 + line % 31)), line * 4, 0);
  }
  WideView view;
  gw::after_frame(md, cfg, view);
  gw::wide_objects(md, 0);
  md.clear_exec_hooks();

  // Plunderwing reads the input again from its start, so that short inputs
  // reach its camera records, object slots and modes too.
  static PlunderwingHarness plunderwing;
  MegaDrive& pm = *plunderwing.md;
  in = Reader{data, size};
  const uint32_t choice = in.u32();
  const int pw_wide = 1 + int(choice % pw::kMaxWide);
  GameConfig pcfg;
  pcfg.wide = pw_wide;
  pcfg.hud_anchor = (choice & 0x100) != 0;
  if (choice & 0x200) pcfg.flags["spawn_fix"] = true;
  pm.vdp.wide = pw_wide;
  pm.vdp.wide_flag = 1;
  pm.vdp.output_width = 320 + 2 * pw_wide;
  pw::apply(pm, pcfg);
  for (uint32_t& var : pm.module_vars) var = in.u32();
  in.fill(pm.vdp.regs, sizeof pm.vdp.regs);
  in.fill(pm.ram + 0xFF18, 4);      // mode and sub-mode
  in.fill(pm.ram + 0xFC04, 2);      // the intro word
  in.fill(pm.ram + 0x8500, 0x80);   // both camera records and their map pointers
  in.fill(pm.ram + 0x8F80, 0x40);   // scroll words
  in.fill(pm.ram + 0x9000, 0xC00);  // object slots
  for (uint16_t& word : pm.vdp.vsram) word = uint16_t(in.u32());
  in.fill(pm.vdp.vram + 0xC000, 0x4000);  // name tables and scroll tables
  in.fill(pm.ram, 0x8500);                // what the map pointers may reach
  pw::before_frame(pm, pcfg);
  for (int line = 0; line < 240; line += 3) pw::line_fix(&pm, line, a, b, s);
  WideView pview;
  pw::after_frame(pm, pcfg, pview);
  pw::catch_up(pm, pw_wide);
  return 0;
}
