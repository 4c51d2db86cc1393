// Writes the zip reader's seed corpus into the folder given on the command
// line: small archives of each shape the reader handles, built from text and
// from the fuzz targets' own cartridge image.

#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_rom.h"
#include "settings/test_roms.h"
#include "settings/zip_writer.h"

namespace {

// The characters of s as bytes, without the terminating NUL.
std::vector<uint8_t> text(const char* s) { return {s, s + std::strlen(s)}; }

// False if the file cannot be opened, the write is short, or closing fails; once the file is open
// it is always closed.
bool write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_zip_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  // This overload has no error code, so it throws if the folder cannot be made.
  std::filesystem::create_directories(out);
  const std::vector<uint8_t> rom = fuzz_rom();
  std::vector<uint8_t> other_release = rom;
  // Changes the byte at 0x1F0 so this image differs from the fuzz ROM.
  other_release[0x1F0] = 'E';
  std::vector<uint8_t> with_comment = make_zip({{"note.txt", text("a stored note"), 0}});
  // The last two bytes of a zip with no comment are the end record's comment length. Its low byte
  // becomes 7, and the seven characters of "comment" are appended to match.
  with_comment[with_comment.size() - 2] = 7;
  const std::string comment = "comment";
  with_comment.insert(with_comment.end(), comment.begin(), comment.end());

  // The third field is the zip method: 0 is stored and 8 is deflated.
  const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
      {"stored.zip", make_zip({{"readme.txt", text("hello, archive"), 0}})},
      {"deflated.zip", make_zip({{"a.txt", text("one two three one two three one two three"), 8},
                                 {"dir/", {}, 0},
                                 {"dir/b.txt", text("b"), 8}})},
      {"empty_member.zip", make_zip({{"empty", {}, 8}, {"empty_stored", {}, 0}})},
      {"encrypted.zip", make_zip({{"locked.bin", text("secret"), 0, 1}})},
      {"comment.zip", with_comment},
      {"rom_deflated.zip", make_zip({{"game.bin", rom, 8}})},
      {"rom_interleaved.zip", make_zip({{"game.smd", interleave(rom), 8}})},
      {"other_release.zip", make_zip({{"notes.txt", text("x"), 0}, {"game (E).bin", other_release, 8}})},
      {"no_archive.zip", text("just some text")},
  };
  // Stops at the first file that cannot be written, unlike the other seed makers.
  for (const auto& [name, bytes] : seeds) {
    if (!write(out / name, bytes)) {
      std::fprintf(stderr, "make_zip_seeds: cannot write %s\n", name);
      return 1;
    }
  }
  return 0;
}
