/*
 * Tests for the path and file helpers: the program and search folders, the choice of data folder
 * from a portable folder and XDG or home values, sorted folder listings, file-name helpers,
 * whole-file reading and writing, and UTF-8/UTF-16 conversion. Each test that touches the disk
 * works inside its own TempFolder, so nothing outside that folder is read or changed.
 */
#include "settings/paths.h"

#include <gtest/gtest.h>

#include "settings/file_io.h"
#include "settings/temp_folder.h"
#include "settings/utf8.h"

namespace {

// The folder of the running test binary is expected to hold that binary, named settings_tests.
TEST(Paths, ProgramFolderHoldsThisTest) {
  const fs::path folder = program_folder();
  EXPECT_TRUE(fs::exists(folder / "settings_tests"));
}

TEST(Paths, SearchFoldersLeaveOutSecondSpellings) {
  TempFolder temp;
  const fs::path program = temp.path() / "app";
  const fs::path other = temp.path() / "elsewhere";
  fs::create_directories(program);
  fs::create_directories(other);
  fs::create_directory_symlink(program, temp.path() / "link");

  using Folders = std::vector<fs::path>;
  // The second argument is the current folder; when it is the program folder, or a link to it, no
  // second copy is listed.
  EXPECT_EQ(make_search_folders(program, program), (Folders{program, program / "roms"}));
  EXPECT_EQ(make_search_folders(program, temp.path() / "link"), (Folders{program, program / "roms"}));
  // A folder that differs is appended, spelled exactly as given, trailing "." included, with its
  // own "roms" after it.
  EXPECT_EQ(make_search_folders(program, other / "."),
            (Folders{program, program / "roms", other / ".", other / "./roms"}));
  // The current folder being the program's "roms" folder adds only its own "roms".
  EXPECT_EQ(make_search_folders(program, program / "roms"),
            (Folders{program, program / "roms", program / "roms/roms"}));
}

// A writable portable folder wins over XDG and home, and the write probe made to test it is
// removed afterwards.
TEST(Paths, DataFolderFallsBackToThePerUserFolder) {
  TempFolder temp;
  const fs::path writable = temp.path() / "portable";
  fs::create_directories(writable);
  const fs::path unwritable = temp.path() / "no such folder";
  const std::string xdg = (temp.path() / "xdg").string();
  const std::string home = (temp.path() / "home").string();
  // 259 units is the longest value taken; the "/.local/share" of a home
  // folder counts.
  const std::string longest_xdg =
      (temp.path() / "deep").string() + "/" + std::string(258 - (temp.path() / "deep").string().size(), 'x');
  // longest_xdg plus one more x gives 260 units, one over the limit.
  const std::string too_long_xdg = longest_xdg + "x";
  // 251 units on their own, but with "/.local/share" added the home path reaches 264.
  const std::string too_long_home = "/" + std::string(250, 'h');

  EXPECT_EQ(choose_data_folder(writable, xdg.c_str(), home.c_str()), writable);
  EXPECT_FALSE(fs::exists(writable / ".write_test"));

  // An empty or relative XDG value falls through to home; when nothing usable is left, the
  // unwritable folder passed in comes back unchanged.
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  } cases[] = {
      {xdg.c_str(), home.c_str(), temp.path() / "xdg" / "Quillmoor Collection"},
      {"", home.c_str(), temp.path() / "home/.local/share/Quillmoor Collection"},
      {"relative/xdg", home.c_str(), temp.path() / "home/.local/share/Quillmoor Collection"},
      {nullptr, nullptr, unwritable},
      {longest_xdg.c_str(), home.c_str(), fs::path(longest_xdg) / "Quillmoor Collection"},
      {too_long_xdg.c_str(), home.c_str(), unwritable},
      {nullptr, too_long_home.c_str(), unwritable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const fs::path chosen = choose_data_folder(unwritable, c.xdg, c.home);
    EXPECT_EQ(chosen, c.expected);
    // A chosen per-user folder must also have been created.
    if (chosen != unwritable) {
      EXPECT_TRUE(fs::is_directory(chosen));
    }
  }
}

// Entries are sorted by name, "." and ".." are not listed, and sizes and write times come with
// each entry.
TEST(Paths, ListFolderGivesSortedEntriesWithoutDots) {
  TempFolder temp;
  ASSERT_TRUE(write_file(temp.path() / "b.bin", std::string(5, 'x')));
  ASSERT_TRUE(write_file(temp.path() / "a.bin", std::string(3, 'x')));
  fs::create_directory(temp.path() / "roms");
  const std::vector<DirEntry> entries = list_folder(temp.path());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.bin");
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_FALSE(entries[0].is_directory);
  EXPECT_NE(entries[0].write_time, 0u);
  EXPECT_EQ(entries[1].name, "b.bin");
  EXPECT_EQ(entries[2].name, "roms");
  EXPECT_TRUE(entries[2].is_directory);

  // list_folder cannot tell a missing folder from an empty one; try_list_folder can, returning no
  // value only when the folder is missing.
  EXPECT_TRUE(list_folder(temp.path() / "missing").empty());
  EXPECT_FALSE(try_list_folder(temp.path() / "missing").has_value());
  EXPECT_TRUE(try_list_folder(temp.path() / "roms").has_value());
}

TEST(Paths, NameHelpers) {
  EXPECT_EQ(file_name("/games/roms/Game (E).zip"), "Game (E).zip");
  EXPECT_EQ(file_name("plain.bin"), "plain.bin");
  // A path that ends in a slash has an empty file name.
  EXPECT_EQ(file_name("/games/"), "");
  EXPECT_EQ(join("/data", "settings.ini"), fs::path("/data/settings.ini"));
  EXPECT_EQ(path_to_utf8(utf8_to_path("/d/\xC3\xA9t\xC3\xA9.bin")), "/d/\xC3\xA9t\xC3\xA9.bin");
}

TEST(Paths, WholeFilesAreReadAndWritten) {
  TempFolder temp;
  const fs::path path = temp.path() / "data.bin";
  const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, '\n', '\r'};
  ASSERT_TRUE(write_file(path, bytes));
  std::vector<uint8_t> back;
  ASSERT_TRUE(read_file(path, back));
  EXPECT_EQ(back, bytes);
  ASSERT_TRUE(write_file_atomic(path, std::vector<uint8_t>{7}));
  ASSERT_TRUE(read_file(path, back));
  EXPECT_EQ(back, std::vector<uint8_t>{7});
  // Exactly one entry remains, so the atomic write left no temporary file behind.
  EXPECT_EQ(list_folder(temp.path()).size(), 1u);

  // A failed read leaves the output vector empty rather than holding the previous contents.
  EXPECT_FALSE(read_file(temp.path() / "missing", back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(read_file(temp.path(), back));  // a folder is not a file
  // A limit of zero refuses even this six-byte file.
  EXPECT_FALSE(read_file_limited(path, back, 0));
  EXPECT_FALSE(write_file(temp.path() / "missing" / "x", bytes));
  EXPECT_FALSE(write_file_atomic(temp.path() / "missing" / "x", bytes));
}

TEST(Utf8, ConvertsBothWaysAndReplacesMalformedBytes) {
  const std::string text = "Zo\xC3\xAB \xE2\x86\x92 \xF0\x9F\x8E\xAE";  // Zoë → 🎮
  const std::u16string wide = to_utf16(text);
  EXPECT_EQ(wide, u"Zo\u00EB \u2192 \U0001F3AE");
  EXPECT_EQ(to_utf8(wide), text);
  EXPECT_TRUE(is_valid_utf8(text));

  const struct {
    std::string bad;
    std::u16string wide;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xC3", u"\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  // Each malformed unit becomes its own U+FFFD, so the three-byte surrogate sequence yields three
  // replacements.
  for (const auto& c : cases) {
    EXPECT_EQ(to_utf16(c.bad), c.wide);
    EXPECT_FALSE(is_valid_utf8(c.bad));
  }
  // An unpaired high surrogate has no UTF-8 form, so to_utf8 writes the three-byte encoding of
  // U+FFFD in its place.
  EXPECT_EQ(to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
