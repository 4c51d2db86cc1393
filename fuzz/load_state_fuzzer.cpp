// libFuzzer target for MegaDrive::load_state, the reader of save files. Every
// input either loads, after which one frame must run cleanly, or is refused,
// after which the machine must be exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/megadrive.h"
#include "console/state_fixture.h"

namespace {

struct Snapshot {
  std::vector<uint8_t> blob;
  int32_t current_line;
  uint8_t vblank;
  int32_t interrupt_level;
  uint16_t ym_latch;

  explicit Snapshot(const MegaDrive& md)
      : blob(md.save_state()),
        current_line(md.current_line),
        vblank(md.vdp.vblank),
        interrupt_level(md.cpu.interrupt_level),
        ym_latch(md.ym.latched_register()) {}
  bool operator==(const Snapshot&) const = default;
};

struct Harness {
  std::unique_ptr<MegaDrive> md = std::make_unique<MegaDrive>();
  std::vector<uint8_t> baseline;

  Harness() {
    state_fixture::start(*md);
    for (int i = 0; i < 3; ++i) md->run_frame();
    baseline = md->save_state();
  }
};

Harness& harness() {
  static Harness h;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = harness();
  const Snapshot before(*h.md);
  if (!h.md->load_state(data, size)) {
    if (!(Snapshot(*h.md) == before)) {
      std::fprintf(stderr, "load_state refused a blob but changed the machine\n");
      std::abort();
    }
    return 0;
  }
  h.md->run_frame();
  // Every input starts from the same machine.
  if (!h.md->load_state(h.baseline)) {
    std::fprintf(stderr, "the baseline state no longer loads\n");
    std::abort();
  }
  return 0;
}
