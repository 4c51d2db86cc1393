/*
 * Tests ROM reading, the search for other Mega Drive ROMs and the folder browser against files
 * made in a temporary folder. Each case writes plain, interleaved, zipped, empty, oversized and
 * malformed files, then checks the image returned or the reason given to the player. The other-ROM
 * search is checked for skipping duplicates, subfolders and the collection's own games. The
 * browser listing is checked for order and filtering, and home paths for their shortening to "~".
 */
#include "app/rom_files.h"

#include <gtest/gtest.h>

#include "console/crc32.h"
#include "settings/file_io.h"
#include "settings/temp_folder.h"
#include "settings/test_roms.h"
#include "settings/zip_writer.h"

namespace {

// ASSERT in a void helper ends only this helper, not the test; an empty vector skips fwrite, so an
// empty file is still created.
void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  FilePtr file = open_file(path, "wb");
  ASSERT_TRUE(file);
  if (!bytes.empty()) ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
}

TEST(RomFiles, ReadingGivesTheImageOrAReasonAPlayerCanActOn) {
  TempFolder temp;
  const fs::path dir = temp.path();
  const std::vector<uint8_t> rom = make_rom(0x20000, 7, {"PLAIN GAME"});
  write(dir / "plain.bin", rom);
  // The copier file holds the interleaved form, and reading must give back the plain image.
  write(dir / "copier.smd", interleave(rom));
  write(dir / "zipped.zip", make_zip({{"readme.txt", {'h', 'i'}}, {"game.md", rom}}));
  write(dir / "nothing.zip", make_zip({{"readme.txt", {'h', 'i'}}}));
  write(dir / "broken.zip", {'P', 'K', 3, 4, 0, 0});
  write(dir / "empty.bin", {});
  // One byte over kMaxRomFileBytes must be refused.
  write(dir / "huge.bin", std::vector<uint8_t>(kMaxRomFileBytes + 1, 0));
  // A folder with a ROM extension must give its own reason, not a read error.
  fs::create_directories(dir / "folder.bin");

  for (const char* name : {"plain.bin", "copier.smd", "zipped.zip"}) {
    const RomFileRead read = read_rom_file(dir / name);
    ASSERT_FALSE(read.images.empty()) << name;
    // The zip also holds a readme, but the ROM image still comes first.
    EXPECT_EQ(read.images.front(), rom) << "the image with the header comes first: " << name;
    EXPECT_TRUE(read.why.empty()) << name;
  }
  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"missing.bin", "the file does not exist"},
      {"empty.bin", "the file is empty"},
      {"huge.bin", "the file is too large for a Mega Drive ROM (more than 8 MB)"},
      {"folder.bin", "it is a folder, not a ROM file"},
      {"nothing.zip", "the archive holds no Mega Drive ROM"},
      {"broken.zip", "the archive is damaged"},
  };
  for (const Case& c : cases) {
    const RomFileRead read = read_rom_file(dir / c.name);
    EXPECT_TRUE(read.images.empty()) << c.name;
    EXPECT_EQ(read.why, c.why) << c.name;
  }
}

TEST(RomFiles, OtherRomsAreTheMegaDriveFilesThatAreNotTheGames) {
  TempFolder temp;
  const fs::path a = temp.path() / "a";
  const fs::path b = temp.path() / "b";
  fs::create_directories(a / "sub");
  fs::create_directories(b);
  const std::vector<uint8_t> one = make_rom(0x20000, 1, {"FIRST  GAME"});
  const std::vector<uint8_t> two = make_rom(0x20000, 2, {"SECOND GAME"});
  const std::vector<uint8_t> game = make_rom(0x20000, 3, {"SHADOW OF THE GLOAM"});
  write(a / "one.bin", one);
  write(a / "notes.txt", one);                              // not a ROM name
  write(a / "sub" / "deep.bin", one);                       // subfolders are not searched
  write(a / "game.bin", game);                              // one of the collection's
  write(a / "tiny.bin", std::vector<uint8_t>(0x1000, 0));   // too small for a cartridge
  write(b / "two.zip", make_zip({{"two.gen", two}}));
  write(b / "noheader.bin", std::vector<uint8_t>(0x20000, 0x11));

  // The same folder twice lists its files once.
  const std::vector<OtherRom> found = find_other_roms({a, b, a}, {crc32(game)});
  ASSERT_EQ(found.size(), 2u);
  // The header title "FIRST  GAME" has two spaces and comes back as "FIRST GAME".
  EXPECT_EQ(found[0].title, "FIRST GAME");
  EXPECT_EQ(fs::path(found[0].path).filename(), "one.bin");
  EXPECT_EQ(found[1].title, "SECOND GAME");
  EXPECT_EQ(fs::path(found[1].path).filename(), "two.zip");
}

TEST(RomFiles, BrowserShowsFoldersThenRomFilesAndHomeAsTilde) {
  TempFolder temp;
  const fs::path dir = temp.path();
  for (const char* name : {"Zeta", "alpha", ".hidden"}) fs::create_directories(dir / name);
  for (const char* name : {"b.MD", "A.bin", "c.txt", "d.zip", ".e.bin", "f.gen", "g.smd"}) write(dir / name, {1});
  std::vector<std::string> names;
  for (const BrowserEntry& entry : browse_folder(dir)) names.push_back(entry.name + (entry.folder ? "/" : ""));
  // Folders come first, then ROM files, each sorted without regard to case; hidden entries and
  // c.txt are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha/", "Zeta/", "A.bin", "b.MD", "d.zip", "f.gen", "g.smd"}));

  EXPECT_TRUE(has_rom_extension("x.Bin"));
  // ".bin" alone has no name before the extension.
  EXPECT_FALSE(has_rom_extension(".bin"));
  EXPECT_FALSE(has_rom_extension("x.binx"));

  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  // "/home/anne" must not count as inside "/home/ann", a home with a trailing slash still matches,
  // and a home of "/" or "" leaves the path unchanged.
  const Case cases[] = {
      {"/home/ann/roms", "/home/ann", "~/roms"},
      {"/home/ann", "/home/ann/", "~"},
      {"/home/anne/roms", "/home/ann", "/home/anne/roms"},
      {"/opt/roms", "/home/ann", "/opt/roms"},
      {"/opt/roms", "/", "/opt/roms"},
      {"/opt/roms", "", "/opt/roms"},
  };
  for (const Case& c : cases) EXPECT_EQ(shorten_home(c.path, c.home), c.shown) << c.path;
}

}  // namespace
