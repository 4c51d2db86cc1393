// Booting into the sound player against stand-in games (scripted_game.h):
// the stand-in starts a Z80 "driver" that counts in Z80 RAM and, on a chosen
// frame, moves the game's state to where the jukebox waits for it. After the
// boot only the Z80 may run.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "games/gloamhold.h"
#include "games/plunderwing.h"
#include "games/starwick.h"
#include "scripted_game.h"

namespace {

// ld hl,(0x1000) ; inc hl ; ld (0x1000),hl ; jr 0
constexpr uint8_t kCountingDriver[] = {0x2A, 0x00, 0x10, 0x23, 0x22, 0x00, 0x10, 0x18, 0xF7};

std::array<uint8_t, 3> queue_of(const MegaDrive& md) {
  return {md.z80_ram[0x1C0A], md.z80_ram[0x1C0B], md.z80_ram[0x1C0C]};
}

uint16_t driver_count(const MegaDrive& md) { return uint16_t(md.z80_ram[0x1000] | md.z80_ram[0x1001] << 8); }

struct BootCase {
  std::shared_ptr<GameModule> game;
  std::function<void(MegaDrive&)> driver_started;  // what the game writes once its driver runs
  int settle_frames;
  int wait_limit;
  std::array<uint8_t, 3> queue_after;  // the stop request the boot leaves
};

std::vector<BootCase> boot_cases() {
  return {
      {std::make_shared<Gloamhold>(), [](MegaDrive& md) { poke16(md, 0xFFF300, 2); }, 10, 600, {0xD1, 0, 0}},
      {std::make_shared<Plunderwing>(),
       [](MegaDrive& md) { poke8(md, 0xFFFF19, 1); },
       60,
       3000,
       {0xF9, 0, 0}},
      // Only the low seven bits of game C's scene byte count.
      {std::make_shared<Starwick>(),
       [](MegaDrive& md) { poke8(md, 0xFFFFD1, 0x8F); },
       20,
       1200,
       {0xEB, 0, 0}},
  };
}

struct StandIn {
  int ready_frame = 40;  // < 0: the driver never reports itself started
  const BootCase* game = nullptr;
  uint64_t last_step = 0;
  int steps = 0;

  void step(MegaDrive& md, uint64_t frame) {
    last_step = frame;
    ++steps;
    if (frame == 5) {
      std::copy(std::begin(kCountingDriver), std::end(kCountingDriver), md.z80_ram);
      md.bus_write16(0xA11200, 0x0100);  // driver out of reset...
      md.bus_write16(0xA11100, 0x0100);  // ...but the game still holds the Z80 bus
    }
    if (int64_t(frame) == ready_frame) game->driver_started(md);
  }
};

TEST(JukeboxBoot, FreezesTheGameOnceItsDriverRuns) {
  for (const auto& c : boot_cases()) {
    SCOPED_TRACE(c.game->id());
    auto stand_in = std::make_shared<StandIn>();
    stand_in->game = &c;
    auto md = scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool) { stand_in->step(m, f); });
    for (int i = 0; i < 7; ++i) md->run_frame();  // a game already under way is reset first
    md->ram[0x1234] = 0x5A;
    stand_in->steps = 0;

    c.game->jukebox_boot(*md);
    EXPECT_EQ(md->ram[0x1234], 0);
    // Seen on the frame after the one that set it, then the settling frames and 4 more.
    const uint64_t frozen_at = uint64_t(stand_in->ready_frame + 1 + c.settle_frames);
    EXPECT_EQ(md->frame_count, frozen_at + 4);
    EXPECT_EQ(stand_in->last_step, frozen_at - 1) << "the game ran after the freeze";
    EXPECT_TRUE(md->cpu.stopped);
    EXPECT_EQ(md->cpu.status_register(), 0x2700);
    EXPECT_EQ(md->z80_bus_request, 0);
    EXPECT_EQ(queue_of(*md), c.queue_after);

    // From here on the driver plays and the game stays frozen.
    const uint16_t count = driver_count(*md);
    const int steps = stand_in->steps;
    for (int i = 0; i < 3; ++i) md->run_frame();
    EXPECT_NE(driver_count(*md), count);
    EXPECT_EQ(stand_in->steps, steps);
    EXPECT_TRUE(md->cpu.stopped);
  }
}

// A game that never reports its driver started is frozen after the wait runs
// out, all the same.
TEST(JukeboxBoot, GivesUpWaitingAfterTheLimit) {
  const auto cases = boot_cases();
  const BootCase& c = cases[0];
  auto stand_in = std::make_shared<StandIn>();
  stand_in->game = &c;
  stand_in->ready_frame = -1;
  auto md = scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool) { stand_in->step(m, f); });
  c.game->jukebox_boot(*md);
  EXPECT_EQ(md->frame_count, uint64_t(c.wait_limit + c.settle_frames + 4));
  EXPECT_TRUE(md->cpu.stopped);
  EXPECT_EQ(md->z80_bus_request, 0);
  EXPECT_EQ(queue_of(*md), c.queue_after);
}

}  // namespace
