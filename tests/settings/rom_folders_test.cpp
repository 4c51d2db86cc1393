/*
 * Checks the ROM search and the folder fingerprint against real files in a fresh temporary folder.
 * Each test writes synthetic images as plain, interleaved or zipped files, then calls
 * find_roms_in_folders with a list of KnownRom entries built from each image's CRC and size, and
 * reads one RomMatch back per entry. When no image matches, a file with the right header name but
 * other contents is reported as a near match instead. The fingerprint test changes the listing
 * step by step and checks which changes move the value.
 */
#include "settings/rom_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/crc32.h"
#include "settings/file_io.h"
#include "settings/temp_folder.h"
#include "settings/test_roms.h"
#include "settings/zip_writer.h"

namespace {

// The pattern defaults to the name every make_rom header carries unless the test overrides it, so
// only CRC and size tell these entries apart.
KnownRom known_for(const std::vector<uint8_t>& image, const char* pattern = "GLOAM") {
  return {crc32(image), uint32_t(image.size()), pattern};
}

TEST(RomFolders, FindsEveryKindOfImageOnDisk) {
  TempFolder temp;
  const fs::path program = temp.path();
  const fs::path roms = program / "roms";
  fs::create_directory(roms);
  // A directory named like an image must be skipped rather than opened as a file.
  fs::create_directory(program / "nested.bin");  // a folder with a ROM-like name is not read

  const std::vector<uint8_t> plain = make_rom(0x40000, 1);
  const std::vector<uint8_t> smd = make_rom(0x80000, 2);
  const std::vector<uint8_t> stored = make_rom(0x20000, 3);
  const std::vector<uint8_t> deflated = make_rom(0x60000, 4);
  // Never written to disk: euro.bin shares its header name but has another seed and region, so its
  // CRC cannot match and only a near match is possible.
  const std::vector<uint8_t> missing = make_rom(0x20000, 5, {"STARWICK"});
  ASSERT_TRUE(write_file(program / "game.bin", plain));
  // Written in the interleaved copier layout, yet results[1].data must equal the plain image, so
  // the search has to undo the layout.
  ASSERT_TRUE(write_file(roms / "game.smd", interleave(smd)));
  ASSERT_TRUE(write_file(roms / "stored.zip", make_zip({{"s.bin", stored, 0}})));
  // The upper-case extension and the deflate method (8) must be handled like the stored zip
  // (method 0).
  ASSERT_TRUE(write_file(roms / "packed.ZIP", make_zip({{"p.md", deflated, 8}})));
  ASSERT_TRUE(write_file(roms / "euro.bin", make_rom(0x20000, 6, {"STARWICK", "E  ", "-00"})));

  const std::vector<KnownRom> known = {known_for(plain), known_for(smd), known_for(stored),
                                       known_for(deflated), known_for(missing, "STARWICK")};
  std::vector<RomMatch> results;
  // The expected paths show both the program folder and its roms subfolder being searched.
  find_roms_in_folders(known, results, make_search_folders(program, program));
  // Results follow the order of known, one per entry, not the order files are found on disk.
  ASSERT_EQ(results.size(), 5u);
  const fs::path paths[] = {program / "game.bin", roms / "game.smd", roms / "stored.zip",
                            roms / "packed.ZIP"};
  const std::vector<uint8_t>* images[] = {&plain, &smd, &stored, &deflated};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(results[i].found);
    EXPECT_EQ(results[i].path, paths[i].string());
    EXPECT_EQ(results[i].data, *images[i]);
  }
  EXPECT_FALSE(results[4].found);
  EXPECT_EQ(results[4].near_path, (roms / "euro.bin").string());
  EXPECT_EQ(results[4].near_text, "the European version");
}

// The 500 notes run from 100 to 599 bytes and the movie is 100u << 20 = 104857600 bytes; none has
// a listed size, so none is opened.
TEST(RomFolders, FilesOfImplausibleSizeAreNeverRead) {
  // 500 unrelated files and a 100 MB file that is no ROM: only the listing
  // is looked at, so the search stays far below a second even here.
  TempFolder temp;
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(write_file(temp.path() / ("note" + std::to_string(i) + ".txt"), std::string(100 + i, 'n')));
  }
  const fs::path big = temp.path() / "movie.bin";
  ASSERT_TRUE(write_file(big, std::string("x")));
  fs::resize_file(big, 100u << 20);  // sparse: costs no disk, but reading it would take time
  const std::vector<uint8_t> rom = make_rom(0x20000, 7);
  ASSERT_TRUE(write_file(temp.path() / "zz_game.bin", rom));

  std::vector<RomMatch> results;
  const auto start = std::chrono::steady_clock::now();
  find_roms_in_folders({known_for(rom)}, results, {temp.path()});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(results[0].found);
  // A 500 ms bound leaves room on slow machines, but reading the 100 MB file would exceed it.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
}

TEST(RomFolders, FingerprintFollowsTheListing) {
  TempFolder temp;
  const std::vector<fs::path> folders = {temp.path(), temp.path() / "roms"};
  const uint64_t without_roms = folder_fingerprint(folders);
  fs::create_directory(temp.path() / "roms");
  const uint64_t empty = folder_fingerprint(folders);
  // The roms folder in the list does not exist yet, so this first value comes from an unlistable
  // folder.
  EXPECT_NE(without_roms, empty);  // an unlistable folder differs from an empty one
  EXPECT_EQ(folder_fingerprint(folders), empty);

  ASSERT_TRUE(write_file(temp.path() / "roms" / "a.bin", std::string("abc")));
  const uint64_t one_file = folder_fingerprint(folders);
  EXPECT_NE(one_file, empty);
  ASSERT_TRUE(write_file(temp.path() / "roms" / "a.bin", std::string("abcd")));
  // Only one byte of size changes here (3 to 4), and the value must still move.
  EXPECT_NE(folder_fingerprint(folders), one_file);
  fs::create_directory(temp.path() / "roms" / "sub");
  const uint64_t with_folder = folder_fingerprint(folders);
  fs::remove(temp.path() / "roms" / "sub");
  // Creating and then removing a subfolder must leave the same value as having it, so subfolders
  // are not counted.
  EXPECT_EQ(folder_fingerprint(folders), with_folder);  // folders do not count
}

}  // namespace
