/*
 * Checks the game card that make_launcher_card builds from a module, one RomMatch per ROM variant,
 * and a best match. The card carries a title, a players line and an accent, plus a status heading,
 * colour and lines for a found, near or missing ROM. File-name shortening is tested with a width
 * function passed in by the caller, and the tagline and file_name_of helpers are checked last.
 * Every test builds Modules and picks games by their position in create_game_modules' list.
 */
#include "ui/launcher_cards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The accessors take positions 0, 1 and 2 of the created list as glh, plw and stk.
struct Modules {
  std::vector<std::unique_ptr<GameModule>> all = create_game_modules();
  const GameModule& glh() const { return *all[0]; }
  const GameModule& plw() const { return *all[1]; }
  const GameModule& stk() const { return *all[2]; }
};

// found_at sets found and a path. near_at, below, leaves found unset and fills the near path and
// text, which is the input for WrongVersion.
RomMatch found_at(const std::string& path) {
  RomMatch match;
  match.found = true;
  match.path = path;
  return match;
}

RomMatch near_at(const std::string& path, const std::string& text) {
  RomMatch match;
  match.near_path = path;
  match.near_text = text;
  return match;
}

TEST(LauncherCard, GameTexts) {
  Modules m;
  // The vector holds one match per ROM variant; an empty RomMatch means nothing was found for that
  // variant.
  const LauncherCard one = make_launcher_card(m.glh(), {RomMatch{}}, RomMatch{});
  EXPECT_EQ(one.title, "Gloamhold");
  EXPECT_FALSE(one.two_players);
  // players_line is the module's year, a bullet separator, then "1 Player" or "1-2 Players".
  EXPECT_EQ(one.players_line, m.glh().year() + "  •  1 Player");
  const LauncherCard two = make_launcher_card(m.stk(), {RomMatch{}}, RomMatch{});
  EXPECT_TRUE(two.two_players);
  EXPECT_EQ(two.players_line, m.stk().year() + "  •  1-2 Players");
  EXPECT_EQ(two.accent, m.stk().accent_color());
}

TEST(LauncherCard, StatusTextsForFoundNearAndMissing) {
  Modules m;
  const LauncherCard found = make_launcher_card(m.glh(), {found_at("C:\\games\\roms\\gloam.bin")},
                                                found_at("C:\\games\\roms\\gloam.bin"));
  EXPECT_EQ(found.state, CardRomState::Found);
  // found_line keeps only the file name after the backslashes, prefixed by a check mark.
  EXPECT_EQ(found.found_line, "✓ gloam.bin");

  const RomMatch near = near_at("/home/me/roms/Gloamhold (Europe).md", "the European version");
  const LauncherCard wrong = make_launcher_card(m.glh(), {near}, near);
  EXPECT_EQ(wrong.state, CardRomState::WrongVersion);
  EXPECT_EQ(wrong.heading, "Wrong ROM version");
  EXPECT_EQ(wrong.heading_colour, 0xFFF0B060u);
  // The lines are the file name, then "is" plus near_text and a period, then the needed ROM split
  // over two lines.
  EXPECT_EQ(wrong.status_lines,
            (std::vector<std::string>{"Gloamhold (Europe).md", "is the European version.",
                                      "Needs the Gloamhold (USA) ROM", "(CRC32 5C3E7A21, 512 KB)."}));

  const LauncherCard missing = make_launcher_card(m.glh(), {RomMatch{}}, RomMatch{});
  EXPECT_EQ(missing.state, CardRomState::Missing);
  EXPECT_EQ(missing.heading, "ROM not found");
  EXPECT_EQ(missing.heading_colour, 0xFFE06A6Au);
  EXPECT_EQ(missing.status_lines, (std::vector<std::string>{"Place the Gloamhold (USA) ROM",
                                                            "in the game folder or a \"roms\" folder",
                                                            "(CRC32 5C3E7A21, 512 KB; zipped is fine)."}));
}

TEST(LauncherCard, GameWithTwoVersions) {
  Modules m;
  const LauncherCard missing = make_launcher_card(m.plw(), {RomMatch{}, RomMatch{}}, RomMatch{});
  // With two versions, the CRCs are joined by "or" and no size is shown; only the missing card
  // adds "zipped is fine".
  EXPECT_EQ(missing.status_lines.back(), "(CRC32 2F9B6D14 or 0E6D3F95; zipped is fine).");
  const RomMatch near = near_at("plw.bin", "a modified copy or a bad dump");
  const LauncherCard wrong = make_launcher_card(m.plw(), {RomMatch{}, near}, RomMatch{});
  EXPECT_EQ(wrong.state, CardRomState::WrongVersion);
  EXPECT_EQ(wrong.status_lines[1], "is a modified copy or a bad dump.");
  EXPECT_EQ(wrong.status_lines.back(), "(CRC32 2F9B6D14 or 0E6D3F95).");

  const RomMatch r01 = found_at("roms/plw r01.bin");
  // With only the second version found, the line shows its revision and the file name. With both
  // found, it shows both revisions and no file name.
  EXPECT_EQ(make_launcher_card(m.plw(), {RomMatch{}, r01}, r01).found_line, "✓ REV 01 - plw r01.bin");
  const RomMatch r00 = found_at("roms\\plw.zip");
  EXPECT_EQ(make_launcher_card(m.plw(), {r00, r01}, r00).found_line, "✓ REV 00 + REV 01");
}

// One unit per byte, so widths are easy to reason about.
float bytes_wide(std::string_view text) { return float(text.size()); }

TEST(LauncherCard, ShortensLongFileNamesBeforeTheirExtension) {
  struct Case {
    std::string name;
    float width;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"short.bin", 9, "short.bin"},
      // "…" is three bytes: 12 - 4 - 3 = 5 bytes of the stem are kept.
      {"Gloamhold (Europe).bin", 12, "Gloam….bin"},
      // Trailing spaces go with the cut.
      {"abcd efgh.md", 10, "abcd….md"},
      // An extension longer than 5 bytes is not kept aside.
      {"abcdefghij.backup", 10, "abcdefg…"},
      // The stem stops shrinking at 4 bytes even when that does not fit.
      {"abcdefghij.bin", 3, "abcd….bin"},
      // A multi-byte character is removed whole.
      {"abcdé.bin", 9, "abcd….bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(shorten_file_name(c.name, c.width, bytes_wide), c.shown) << c.name;
}

TEST(LauncherCard, TaglineCarriesTheVersion) {
  EXPECT_EQ(launcher_tagline(), "Sega Mega Drive / Genesis classics  •  PC Edition  •  v1.3.1");
  // Splits on both '/' and '\\'; a name with neither separator is returned whole.
  EXPECT_EQ(file_name_of("a/b\\c.zip"), "c.zip");
  EXPECT_EQ(file_name_of("plain"), "plain");
}

}  // namespace
