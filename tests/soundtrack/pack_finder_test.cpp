// Packs laid out in a temporary folder the way users drop them in.

#include <gtest/gtest.h>

#include "settings/file_io.h"
#include "soundtrack/patch_builders.h"
#include "soundtrack/soundtrack_pack.h"

namespace {

constexpr uint32_t kPlunderwingRev01 = 0x0E6D3F95;
// Each entry ties a game id to a ROM CRC; "plw" has two entries, so a BPS made for either CRC
// points to that game.
const std::vector<KnownRomCrc> kKnown = {
    {"glh", 0x5C3E7A21}, {"plw", 0x2F9B6D14}, {"plw", kPlunderwingRev01}, {"stk", 0x71A4C0E8}};

// A BPS with source and target size 4 and one SourceRead; the tests only use the source CRC in its
// footer, and the target CRC is left 0.
Bytes bps_for(uint32_t source_crc) { return BpsWriter(4, 4).source_read(4).finish(source_crc, 0); }

// A pack folder: a cue sheet naming one WAV track that exists, and patches.
void make_pack(const fs::path& folder, const std::vector<std::pair<std::string, Bytes>>& patches,
               const std::string& cue_name = "pack.cue") {
  // The cue sheet names one file, t.wav, holding two tracks, so a found pack reports 2 tracks; an
  // ASSERT failing here ends only this helper, not the calling test.
  fs::create_directories(folder);
  ASSERT_TRUE(
      write_file(folder / cue_name, std::string("FILE \"t.wav\" WAVE\nTRACK 01 AUDIO\nTRACK 02 AUDIO\n")));
  ASSERT_TRUE(write_file(folder / "t.wav", std::string("RIFF")));
  for (const auto& [name, bytes] : patches) ASSERT_TRUE(write_file(folder / name, bytes));
}

// An IPS with no records, just the header and EOF; the IPS cases turn on file and folder names,
// not on patch content.
const Bytes kIps = IpsWriter().finish();

TEST(PackFinder, FindsPacksWhereTheyMayLie) {
  PackFolder temp;
  const fs::path root = temp.path() / "soundtracks";
  const fs::path roms = temp.path() / "roms";
  // Under a soundtrack root, packs are found one and two folders down; under a ROM folder, only
  // one folder down.
  make_pack(root / "Gloam One", {{"g.ips", kIps}});
  make_pack(root / "Authors" / "Plunder Two", {{"p.ips", kIps}});
  make_pack(root / "Authors" / "Deeper" / "Plunder Three", {{"p.ips", kIps}});  // three levels: not found
  make_pack(roms / "Plunder Four", {{"p.ips", kIps}});
  make_pack(roms / "Plunder Four" / "Plunder Inner", {{"p.ips", kIps}});  // below a ROM-folder pack
  make_pack(roms / "SOUNDTRACKS" / "Plunder Five", {{"p.ips", kIps}});    // never from a ROM folder
  // The name of this folder suggests no game; only the BPS whose source CRC is a known ROM makes
  // it a pack.
  make_pack(roms / "Anything", {{"z.bps", bps_for(0x71A4C0E8)}});

  // The ROM folder listed twice and the root listed as a ROM folder too: no pack twice.
  const std::vector<SoundtrackPack> packs = find_soundtrack_packs_in({root}, {roms, roms, root}, kKnown);
  std::vector<std::pair<std::string, std::string>> found;
  for (const SoundtrackPack& pack : packs) found.emplace_back(pack.game, pack.name);
  // The expected order is by game id and then by folder name, not by where the folders lie.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"glh", "Gloam One"}, {"plw", "Plunder Four"}, {"plw", "Plunder Two"}, {"stk", "Anything"}};
  EXPECT_EQ(found, expected);
  ASSERT_EQ(packs.size(), 4u);
  EXPECT_EQ(packs[0].folder, root / "Gloam One");
  EXPECT_EQ(packs[0].cue, root / "Gloam One" / "pack.cue");
  EXPECT_EQ(packs[0].patch, root / "Gloam One" / "g.ips");
  EXPECT_EQ(packs[0].tracks, 2);
  // packs[3] is Anything; its patch entry keeps the CRC read from the BPS footer.
  EXPECT_EQ(packs[3].patches[0].source_crc, 0x71A4C0E8u);
}

struct FolderCase {
  const char* what;
  std::string folder_name;
  std::vector<std::pair<std::string, Bytes>> patches;
  std::string cue_name;
  const char* game;  // "" when the folder is no pack
};

TEST(PackFinder, DecidesTheGameOrRefusesTheFolder) {
  // Sixteen bytes that begin with the BPS magic: too few for a header and the 12-byte footer to
  // stay apart.
  const Bytes sixteen = {'B', 'P', 'S', '1', 0, 0, 0, 0, 0x95, 0x3F, 0x6D, 0x0E, 0, 0, 0, 0};
  // Traced: in "names only count for an IPS before any match", a.bps matches glh first, so neither
  // b.ips nor the folder name Plunder decides; in "the later BPS match wins", b.bps for stk
  // replaces the glh from a.bps.
  const FolderCase cases[] = {
      {"IPS and a name", "Plundering Arrangement", {{"x.ips", kIps}}, "a.cue", "plw"},
      {"BPS for a known ROM whatever the name",
       "Gloamhold Remix",
       {{"x.bps", bps_for(kPlunderwingRev01)}},
       "a.cue",
       "plw"},
      {"the later BPS match wins",
       "x",
       {{"a.bps", bps_for(0x5C3E7A21)}, {"b.bps", bps_for(0x71A4C0E8)}},
       "a.cue",
       "stk"},
      {"names only count for an IPS before any match",
       "Plunder",
       {{"a.bps", bps_for(0x5C3E7A21)}, {"b.ips", kIps}},
       "a.cue",
       "glh"},
      {"the patch and cue names count too", "Pack", {{"gloamy.ips", kIps}}, "a.cue", "glh"},
      {"both halves of the third name", "Sterwin Wickel", {{"x.ips", kIps}}, "a.cue", "stk"},
      {"half of the third name", "Sterwin", {{"x.ips", kIps}}, "a.cue", ""},
      {"names mean nothing", "Some Music", {{"x.ips", kIps}}, "a.cue", ""},
      {"BPS for an unknown ROM", "Plunder", {{"x.bps", bps_for(0x1234)}}, "a.cue", ""},
      {"a BPS of 16 bytes is no patch", "Plunder", {{"x.bps", sixteen}}, "a.cue", ""},
      {"a BPS without its magic is no patch", "Plunder", {{"x.bps", Bytes(40, 'B')}}, "a.cue", ""},
      {"no patch", "Plunder", {}, "a.cue", ""},
      {"no cue sheet", "Plunder", {{"x.ips", kIps}}, "a.txt", ""},
      {"\".cue\" alone is no cue sheet", "Plunder", {{"x.ips", kIps}}, ".cue", ""},
      {"upper-case extensions", "Plunder", {{"X.IPS", kIps}}, "A.CUE", "plw"},
  };
  // Each case gets its own temporary folder, removed when temp leaves scope at the end of the
  // iteration.
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    PackFolder temp;
    const fs::path folder = temp.path() / c.folder_name;
    make_pack(folder, c.patches, c.cue_name);
    SoundtrackPack pack;
    // The call must succeed exactly when the case names a game, and on refusal pack.game must come
    // out empty.
    EXPECT_EQ(examine_pack_folder(folder, kKnown, pack), *c.game != 0);
    EXPECT_EQ(pack.game, c.game);
  }
}

TEST(PackFinder, PatchesSortedAndTracksCounted) {
  PackFolder temp;
  const fs::path folder = temp.path() / "Plunder";
  // a.bps matches no known ROM, yet the IPS files let the folder name Plunder choose plw, so the
  // folder is still a pack.
  make_pack(folder, {{"b.ips", kIps}, {"a.bps", bps_for(0x1234)}, {"c.IPS", kIps}});
  SoundtrackPack pack;
  ASSERT_TRUE(examine_pack_folder(folder, kKnown, pack));
  ASSERT_EQ(pack.patches.size(), 3u);
  // Patches come sorted by file name, a.bps before b.ips before c.IPS, and pack.patch is the first
  // of them.
  EXPECT_EQ(pack.patches[0].path, folder / "a.bps");
  EXPECT_EQ(pack.patches[0].source_crc, 0x1234u);
  EXPECT_EQ(pack.patches[1].path, folder / "b.ips");
  EXPECT_EQ(pack.patches[2].path, folder / "c.IPS");
  EXPECT_EQ(pack.patch, folder / "a.bps");

  // Tracks whose files are missing or are folders do not count; with none the folder is no pack.
  ASSERT_TRUE(
      write_file(folder / "pack.cue",
                 std::string("FILE \"gone.wav\" WAVE\nTRACK 1 AUDIO\nFILE \"sub\" WAVE\nTRACK 2 AUDIO\n")));
  fs::create_directories(folder / "sub");
  EXPECT_FALSE(examine_pack_folder(folder, kKnown, pack));
}

TEST(PackFinder, TrackNamesOfAFoundPack) {
  PackFolder temp;
  const fs::path folder = temp.path() / "Plunder";
  make_pack(folder, {{"p.ips", kIps}});
  ASSERT_TRUE(write_file(
      folder / "pack.cue",
      std::string("FILE \"t.wav\" WAVE\nTRACK 1 AUDIO\nFILE \"02_BossFight.wav\" WAVE\nTRACK 2 AUDIO\n")));
  SoundtrackPack pack;
  ASSERT_TRUE(examine_pack_folder(folder, kKnown, pack));
  // Only TRACK 1 counts, because 02_BossFight.wav is not in the folder.
  EXPECT_EQ(pack.tracks, 1);
  const std::vector<std::pair<int, std::string>> expected = {{1, "t"}};
  // Each name pairs the cue's track number with the file name minus its extension.
  EXPECT_EQ(pack_track_names(pack), expected);
}

TEST(PackFinder, MissingFoldersFindNothing) {
  // Roots and ROM folders that don't exist give an empty list rather than an error.
  EXPECT_TRUE(find_soundtrack_packs_in({"/no/such/root"}, {"/no/such/roms"}, kKnown).empty());
}

}  // namespace
