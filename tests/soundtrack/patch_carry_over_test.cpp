// A Plunderwing pack made for REV 00 used with REV 01: the patch is carried
// over by the module and checked by the pack tracks the game asks for.

#include <gtest/gtest.h>

#include "games/plunderwing.h"
#include "settings/file_io.h"
#include "soundtrack/patch_builders.h"
#include "soundtrack/patch_carry_over.h"

namespace {

constexpr size_t kRev00Size = 0x80000;
constexpr size_t kRev01Size = 0x140000;
constexpr uint32_t kRev00Crc = 0x2F9B6D14;
constexpr uint32_t kRev01Crc = 0x0E6D3F95;
// A byte in the stretch both revisions share at a displacement of 0xC0000.
constexpr size_t kTrackByte = 0x7FD50;

// Two images agreeing on the end stretch; filler below 0x80 so that no stray
// word reads as an absolute call or jump.
struct Images {
  Bytes rev00 = Bytes(kRev00Size);
  Bytes rev01 = Bytes(kRev01Size);
  Images() {
    uint32_t x = 99;
    for (auto& b : rev01) b = uint8_t((x = x * 1664525u + 1013904223u) >> 25);
    for (auto& b : rev00) b = uint8_t((x = x * 1664525u + 1013904223u) >> 25);
    for (size_t p = 0x7FD44; p < kRev00Size; ++p) rev00[p] = rev01[p + 0xC0000];
    rev00[kTrackByte] = rev01[kTrackByte + 0xC0000] = 0;
  }
};

// Stands in for running the game: the pack track its one piece of music asks
// for is the byte the patch writes, wherever that revision keeps it.
SoundtrackTrackMap fake_track_map(const GameModule&, const Bytes& rom) {
  const size_t at = rom.size() == kRev00Size ? kTrackByte : kTrackByte + 0xC0000;
  if (at >= rom.size() || rom[at] == 0) return {};
  return {{0x81, {rom[at], true}}};
}

struct Fixture {
  Images images;
  PackFolder folder;
  Plunderwing module;

  SoundtrackPack pack_with(const std::string& name, const Bytes& patch, uint32_t source_crc) {
    const fs::path path = folder.path() / name;
    EXPECT_TRUE(write_file(path, patch));
    SoundtrackPack pack;
    pack.game = "plw";
    pack.patches = {{path, source_crc}};
    pack.patch = path;
    return pack;
  }
  // A records-only BPS patch for REV 00 writing `byte` at `at`.
  SoundtrackPack records_only_pack(size_t at, uint8_t byte) {
    const Bytes patch = BpsWriter(kRev00Size, kRev00Size)
                            .source_read(at)
                            .target_read({byte})
                            .source_read(kRev00Size - at - 1)
                            .finish(kRev00Crc, 0);
    return pack_with("rev00_" + std::to_string(at) + ".bps", patch, kRev00Crc);
  }
  SoundtrackPack ips_pack(size_t at, uint8_t byte) {
    return pack_with("rev00_" + std::to_string(at) + ".ips", IpsWriter().write(uint32_t(at), {byte}).finish(),
                     0);
  }
};

struct CarryCase {
  const char* what;
  bool rev00_present;
  bool use_ips;
  size_t at;
  const char* error;  // null: succeeds
};

TEST(PatchCarryOver, CarriesRev00PatchesToRev01) {
  const CarryCase cases[] = {
      {"records-only BPS without the REV 00 image", false, false, kTrackByte, nullptr},
      {"IPS with the REV 00 image", true, true, kTrackByte, nullptr},
      {"records-only BPS with the REV 00 image needs it to match", true, false, kTrackByte,
       "the patch is for another ROM"},
      {"IPS without the REV 00 image has nothing to carry", false, true, kTrackByte,
       "the pack has no patch for REV 01"},
      {"change in the code area", false, false, 0x1000,
       "its patch can't be carried over to REV 01 (add a REV 01 patch to the pack)"},
  };
  for (const CarryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const SoundtrackPack pack = c.use_ips ? f.ips_pack(c.at, 7) : f.records_only_pack(c.at, 7);
    const RevisionImages images = {c.rev00_present ? &f.images.rev00 : nullptr, &f.images.rev01};
    Bytes out = {1};
    std::string error;
    const bool ok = prepare_patched_rom(f.module, 1, images, pack, fake_track_map, out, error);
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(out, Bytes{1});
    } else {
      ASSERT_TRUE(ok) << error;
      Bytes expected = f.images.rev01;
      expected[kTrackByte + 0xC0000] = 7;
      EXPECT_EQ(out, expected);
    }
  }
}

TEST(PatchCarryOver, RefusesWhenTheTracksDiffer) {
  Fixture f;
  const SoundtrackPack pack = f.ips_pack(kTrackByte, 7);
  const RevisionImages images = {&f.images.rev00, &f.images.rev01};
  int calls = 0;
  // The REV 01 game asks for another track than the patched REV 00 game.
  const TrackMapper differing = [&](const GameModule& module, const Bytes& rom) {
    SoundtrackTrackMap map = fake_track_map(module, rom);
    if (rom.size() == kRev01Size && !map.empty()) map.begin()->second.looped = false;
    ++calls;
    return map;
  };
  Bytes out;
  std::string error;
  EXPECT_FALSE(prepare_patched_rom(f.module, 1, images, pack, differing, out, error));
  EXPECT_EQ(error, "its patch doesn't carry over to REV 01 (it needs a patch made for it)");
  EXPECT_EQ(calls, 2);
  // A game that asks for no pack track at all is refused as well.
  EXPECT_FALSE(prepare_patched_rom(
      f.module, 1, images, pack, [](const GameModule&, const Bytes&) { return SoundtrackTrackMap{}; }, out,
      error));
  EXPECT_EQ(error, "its patch doesn't carry over to REV 01 (it needs a patch made for it)");
}

TEST(PatchCarryOver, OwnPatchIsAppliedDirectly) {
  Fixture f;
  const SoundtrackPack pack = f.ips_pack(5, 9);
  const RevisionImages images = {&f.images.rev00, nullptr};
  Bytes out;
  std::string error;
  ASSERT_TRUE(prepare_patched_rom(f.module, 0, images, pack, fake_track_map, out, error)) << error;
  EXPECT_EQ(out[5], 9);
  EXPECT_FALSE(prepare_patched_rom(f.module, 1, images, pack, fake_track_map, out, error));
  EXPECT_EQ(error, "the ROM isn't there");
}

TEST(PatchCarryOver, PatchForMatchesRevisionCrcThenIpsForRevisionZero) {
  Fixture f;
  SoundtrackPack pack;
  pack.patches = {{"a.bps", 0x12345678}, {"b.ips", 0}, {"c.bps", kRev01Crc}, {"d.bps", kRev00Crc}};
  EXPECT_EQ(patch_for(f.module, 0, pack)->path, "d.bps");
  EXPECT_EQ(patch_for(f.module, 1, pack)->path, "c.bps");
  pack.patches = {{"b.ips", 0}};
  EXPECT_EQ(patch_for(f.module, 0, pack)->path, "b.ips");
  EXPECT_FALSE(patch_for(f.module, 1, pack));
  EXPECT_FALSE(patch_for(f.module, 2, pack));
  EXPECT_FALSE(patch_for(f.module, -1, pack));
}

TEST(PatchCarryOver, CanUsePackOnlyWithAWayToSucceed) {
  Fixture f;
  const SoundtrackPack records_only = f.records_only_pack(kTrackByte, 7);
  const SoundtrackPack ips = f.ips_pack(kTrackByte, 7);
  const SoundtrackPack copying = f.pack_with(
      "copy.bps", BpsWriter(kRev00Size, kRev00Size).source_copy(kRev00Size, 0).finish(kRev00Crc, 0),
      kRev00Crc);
  const RevisionImages both = {&f.images.rev00, &f.images.rev01};
  const RevisionImages rev01_only = {nullptr, &f.images.rev01};
  EXPECT_TRUE(can_use_pack(f.module, 0, rev01_only, ips));
  EXPECT_TRUE(can_use_pack(f.module, 1, rev01_only, records_only));
  EXPECT_TRUE(can_use_pack(f.module, 1, both, ips));
  EXPECT_FALSE(can_use_pack(f.module, 1, rev01_only, ips));
  EXPECT_FALSE(can_use_pack(f.module, 1, rev01_only, copying));
  EXPECT_TRUE(can_use_pack(f.module, 1, both, copying));
}

}  // namespace
