// What the jukebox writes for the games' sound drivers: the Z80 request queue
// at 0x1C0A-0x1C0C, game B's swapped driver and sound data blocks, and the
// games' own 68000 music routines called on forged cartridges whose routine
// only records the argument it was handed.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/megadrive.h"
#include "games/gloamhold.h"
#include "games/plunderwing.h"
#include "games/starwick.h"

namespace {

using Queue = std::array<uint8_t, 3>;

Queue queue_of(const MegaDrive& md) { return {md.z80_ram[0x1C0A], md.z80_ram[0x1C0B], md.z80_ram[0x1C0C]}; }

void put_word(std::vector<uint8_t>& image, size_t at, uint16_t value) {
  image[at] = uint8_t(value >> 8);
  image[at + 1] = uint8_t(value);
}
void put_long(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  put_word(image, at, uint16_t(value >> 16));
  put_word(image, at + 2, uint16_t(value));
}

// A cartridge that boots into an endless loop, with a stack in work RAM.
std::vector<uint8_t> idle_image(size_t size) {
  std::vector<uint8_t> image(size, 0xFF);
  put_long(image, 0, 0x00FFFE00);
  put_long(image, 4, 0x00000200);
  put_word(image, 0x200, 0x60FE);  // bra.s *
  return image;
}

// move.b (from).l,(to).l ; then rts once all copies are placed.
size_t put_copy_byte(std::vector<uint8_t>& image, size_t at, uint32_t from, uint32_t to) {
  put_word(image, at, 0x13F9);
  put_long(image, at + 2, from);
  put_long(image, at + 6, to);
  return at + 10;
}
void put_rts(std::vector<uint8_t>& image, size_t at) { put_word(image, at, 0x4E75); }

std::unique_ptr<MegaDrive> machine_with(const std::vector<uint8_t>& image) {
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(image));
  md->reset();
  return md;
}

// ---- The request queue ----

TEST(JukeboxRequests, GloamholdUsesOneSlotPerKind) {
  const Gloamhold game;
  auto md = machine_with(idle_image(0x80000));
  game.play_track(*md, 0x85);
  EXPECT_EQ(queue_of(*md), (Queue{0, 0, 0x85}));
  game.play_track(*md, 0x9F);  // a newer piece replaces the waiting one
  game.play_track(*md, 0xA0);
  EXPECT_EQ(queue_of(*md), (Queue{0, 0xA0, 0x9F}));
  game.stop_sound(*md);
  EXPECT_EQ(queue_of(*md), (Queue{0xD1, 0xA0, 0x9F}));
}

TEST(JukeboxRequests, StarwickQueuesInTheFirstFreeByte) {
  const Starwick game;
  auto md = machine_with(idle_image(0x100000));
  struct Step {
    int play;  // 0: stop
    Queue after;
  };
  const Step steps[] = {
      {0x82, {0x82, 0, 0}},       {0xA0, {0x82, 0xA0, 0}},
      {0x83, {0x82, 0xA0, 0x83}}, {0xA1, {0xA1, 0xA0, 0x83}},  // a full queue loses its oldest request
      {0, {0xEB, 0, 0}},                                       // stop drops everything pending
      {0x84, {0xEB, 0x84, 0}},
  };
  for (const auto& step : steps) {
    if (step.play) {
      game.play_track(*md, step.play);
    } else {
      game.stop_sound(*md);
    }
    EXPECT_EQ(queue_of(*md), step.after) << std::hex << step.play;
  }
  EXPECT_FALSE(game.request_music(*md, 0x82));
}

// ---- Game B's two Z80 blocks ----

struct PlunderwingImage {
  const char* name;
  size_t size;
  bool rev01;
  uint32_t driver;  // where the extra driver sits in the ROM
  uint32_t data;    // where the regular sound data sits
  uint32_t data_size;
};

constexpr PlunderwingImage kPlunderwingImages[] = {
    {"REV 00", 0x80000, false, 0x7A0C4, 0x792A6, 0xE1E},
    {"REV 01", 0x140000, true, 0x13A0CA, 0x1392A6, 0xE24},
};
constexpr uint16_t kDriverAt = 0x0F00;
constexpr uint32_t kDriverSize = 1752;
constexpr uint16_t kDataAt = 0x0DD0;

// Distinct non-zero filler everywhere, so a block copied from the wrong
// place, or with the wrong length, shows.
std::vector<uint8_t> plunderwing_image(const PlunderwingImage& which) {
  std::vector<uint8_t> image = idle_image(which.size);
  uint32_t x = which.rev01 ? 7 : 3;
  for (size_t i = 0x400; i < image.size(); ++i)
    image[i] = uint8_t(((x = x * 1103515245u + 12345u) >> 16) | 1);
  image[0x18C] = '0';
  image[0x18D] = which.rev01 ? '1' : '0';
  return image;
}

bool z80_holds(const MegaDrive& md, uint16_t at, const std::vector<uint8_t>& image, uint32_t from,
               uint32_t size) {
  return std::equal(md.z80_ram + at, md.z80_ram + at + size, image.begin() + from);
}

TEST(JukeboxRequests, PlunderwingSwapsDriverAndSoundData) {
  const Plunderwing game;
  for (const auto& which : kPlunderwingImages) {
    SCOPED_TRACE(which.name);
    const auto image = plunderwing_image(which);
    auto md = machine_with(image);
    const uint16_t past_data = uint16_t(kDataAt + which.data_size);
    md->z80_ram[past_data] = 0x5A;
    md->z80_ram[kDataAt - 1] = 0x5A;

    game.play_track(*md, 0x81);
    EXPECT_TRUE(z80_holds(*md, kDataAt, image, which.data, which.data_size));
    EXPECT_EQ(md->z80_ram[past_data], 0x5A) << "copied past the block";
    EXPECT_EQ(md->z80_ram[kDataAt - 1], 0x5A);
    EXPECT_EQ(queue_of(*md), (Queue{0x81, 0, 0}));

    game.play_track(*md, 0x8C);
    EXPECT_TRUE(z80_holds(*md, kDriverAt, image, which.driver, kDriverSize));
    // The data in front of the driver stays; the driver replaced the rest.
    EXPECT_TRUE(z80_holds(*md, kDataAt, image, which.data, kDriverAt - kDataAt));
    EXPECT_EQ(queue_of(*md), (Queue{0x81, 0x8C, 0}));

    // An effect after the extra driver first stops it, then brings the data back.
    md->z80_ram[0x1C0A] = md->z80_ram[0x1C0B] = 0;
    game.play_track(*md, 0xA3);
    EXPECT_EQ(queue_of(*md), (Queue{0xF9, 0xA3, 0}));
    EXPECT_TRUE(z80_holds(*md, kDataAt, image, which.data, which.data_size));
    // With the data back in place, effects go straight in.
    game.play_track(*md, 0xA4);
    EXPECT_EQ(queue_of(*md), (Queue{0xF9, 0xA3, 0xA4}));
    game.play_track(*md, 0xA5);
    EXPECT_EQ(queue_of(*md), (Queue{0xA5, 0xA3, 0xA4}));

    // Music after the extra driver needs no stop.
    md->z80_ram[0x1C0A] = md->z80_ram[0x1C0B] = md->z80_ram[0x1C0C] = 0;
    game.play_track(*md, 0x8C);
    game.play_track(*md, 0x85);
    EXPECT_EQ(queue_of(*md), (Queue{0x8C, 0x85, 0}));
    EXPECT_TRUE(z80_holds(*md, kDataAt, image, which.data, which.data_size));

    game.stop_sound(*md);
    EXPECT_EQ(queue_of(*md), (Queue{0x8C, 0x85, 0xF9}));
  }
}

// A header that claims REV 01 on an image too short for REV 01's addresses
// reads the blocks the way the console would see them, mirrored.
TEST(JukeboxRequests, PlunderwingShortImageClaimingRev01) {
  const Plunderwing game;
  auto image = plunderwing_image(kPlunderwingImages[0]);
  image[0x18D] = '1';
  auto md = machine_with(image);
  game.play_track(*md, 0x8C);
  EXPECT_TRUE(z80_holds(*md, kDriverAt, image, 0x13A0CA % 0x80000, kDriverSize));
  game.play_track(*md, 0x81);
  EXPECT_TRUE(z80_holds(*md, kDataAt, image, 0x1392A6 % 0x80000, 0xE24));
}

// ---- The games' own music routines ----

TEST(JukeboxRequests, GloamholdCallsItsSoundRoutineOrTheRedirectedOne) {
  const Gloamhold game;
  struct Case {
    const char* name;
    uint16_t call_opcode;  // the word at 0x96A8
    uint32_t expect_routine;
  };
  const Case cases[] = {
      {"jmp redirect", 0x4EF9, 0x060000},
      {"jsr redirect", 0x4EB9, 0x060000},
      {"original call", 0x4EB8, 0x079F86},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = idle_image(0x80000);
    put_word(image, 0x96A8, c.call_opcode);
    put_long(image, 0x96AA, 0x060000);
    // Each routine records the argument at its own RAM byte.
    put_rts(image, put_copy_byte(image, 0x079F86, 0xFFF40E, 0xFFF500));
    put_rts(image, put_copy_byte(image, 0x060000, 0xFFF40E, 0xFFF501));
    auto md = machine_with(image);
    EXPECT_TRUE(game.request_music(*md, 0x87));
    EXPECT_EQ(md->ram[0xF40E], 0x87);
    EXPECT_EQ(md->ram[0xF500], c.expect_routine == 0x079F86 ? 0x87 : 0);
    EXPECT_EQ(md->ram[0xF501], c.expect_routine == 0x060000 ? 0x87 : 0);
  }
}

TEST(JukeboxRequests, MusicRoutineThatNeverReturns) {
  auto image = idle_image(0x80000);
  put_word(image, 0x079F86, 0x60FE);
  auto md = machine_with(image);
  EXPECT_FALSE(Gloamhold().request_music(*md, 0x81));
}

TEST(JukeboxRequests, PlunderwingCallsTheRevisionsRoutine) {
  const Plunderwing game;
  const uint32_t routines[] = {0x07FED8, 0x13FED8};
  for (const auto& which : kPlunderwingImages) {
    SCOPED_TRACE(which.name);
    auto image = plunderwing_image(which);
    // Only the loaded revision's routine records anything; the other
    // revision's address holds one that would mark a wrong call.
    for (uint32_t routine : routines) {
      if (routine + 32 > image.size()) continue;
      if ((routine == 0x13FED8) == which.rev01) {
        size_t at = put_copy_byte(image, routine, 0xFFEE52, 0xFFF500);
        put_rts(image, put_copy_byte(image, at, 0xFFEE53, 0xFFF501));
      } else {
        put_rts(image, put_copy_byte(image, routine, 0xFFEE52, 0xFFF502));
      }
    }
    auto md = machine_with(image);
    md->ram[0xEE53] = 0x77;
    md->ram[0xF501] = 0x77;
    EXPECT_TRUE(game.request_music(*md, 0x8B));
    EXPECT_EQ(md->ram[0xF500], 0x8B);
    EXPECT_EQ(md->ram[0xF501], 0) << "pending flag cleared before the call";
    EXPECT_EQ(md->ram[0xF502], 0) << "the other revision's routine ran";
  }
}

}  // namespace
