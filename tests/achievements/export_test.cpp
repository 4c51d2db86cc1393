// The achievements export: the CSV text byte for byte, quoting of awkward
// texts, the badge pictures as a PNG reader sees them, and the files written
// into a data folder, including the ways writing them can fail.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "achievements/achievement_engine.h"
#include "achievements/export.h"
#include "achievements/export_badge.h"
#include "games/game_module.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch folder under the system temp directory and deletes it, with
// everything in it, when the test ends.
class TempFolder {
 public:
  TempFolder() {
    // The name joins the run's random seed and the test's name, so two tests in the same run never
    // share a folder.
    path_ = fs::temp_directory_path() /
            ("qc_export_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first means a folder left behind by an earlier run with the same seed and test name
    // starts out empty.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_bytes(const fs::path& path) {
  // Binary mode keeps the CSV's CR LF row ends and the PNG bytes exactly as written, so whole
  // files can be compared as strings.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Reads four bytes as one unsigned number, most significant byte first, which is PNG's byte order;
// for example 00 00 00 80 gives 128. Each byte is cast to uint8_t before widening so a byte of
// 0x80 or more held in a signed char does not fill the upper bits. There is no bounds check, so
// the caller keeps at + 4 within the string.
uint32_t big_endian(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// Just enough of a PNG reader for 8-bit RGB files with filter 0 rows.
struct DecodedPng {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rows;  // filter byte + RGB per row, as inflated
  std::array<int, 3> rgb(uint32_t x, uint32_t y) const {
    // Each row is one filter byte followed by three bytes per pixel. At width 128 a row is 385
    // bytes, so pixel (64, 1) starts at 385 + 1 + 192 = 578.
    const size_t at = y * (1 + width * 3) + 1 + x * 3;
    return {rows[at], rows[at + 1], rows[at + 2]};
  }
};

// Checks the signature, then walks the chunks (length, type, data, CRC), reading the size from
// IHDR and joining every IDAT's data before a single inflate. Filter bytes are not undone, so
// pixels are right only when every row uses filter 0. Problems are reported with EXPECT, not
// ASSERT, so a bad file still returns whatever was decoded.
DecodedPng decode_png(const std::string& file) {
  DecodedPng png;
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  std::string idat;
  // Twelve bytes is the smallest chunk: length, type and CRC with no data.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = big_endian(file, at);
    const std::string type = file.substr(at + 4, 4);
    const std::string data = file.substr(at + 8, length);
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
    EXPECT_EQ(crc, big_endian(file, at + 8 + length)) << type;
    if (type == "IHDR") {
      png.width = big_endian(data, 0);
      png.height = big_endian(data, 4);
      EXPECT_EQ(data[8], 8);  // bit depth
      EXPECT_EQ(data[9], 2);  // RGB
    } else if (type == "IDAT") {
      idat += data;
    }
    at += 12 + length;
  }
  // The output buffer is sized from IHDR, so a file without IHDR inflates into zero bytes and
  // fails the checks below.
  png.rows.resize(png.height * (1 + png.width * 3));
  uLongf size = png.rows.size();
  EXPECT_EQ(uncompress(png.rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
            Z_OK);
  // Checking the inflated size as well as the result code catches image data that ends short of
  // the last row.
  EXPECT_EQ(size, png.rows.size());
  return png;
}

// Expected channels are given as 0 to 1, scaled to 0 to 255, and allowed one step either way for
// rounding.
void expect_rgb(const std::array<int, 3>& got, double r, double g, double b) {
  EXPECT_NEAR(got[0], r * 255.0, 1.0);
  EXPECT_NEAR(got[1], g * 255.0, 1.0);
  EXPECT_NEAR(got[2], b * 255.0, 1.0);
}

// A field is quoted only for a comma, a double quote, LF or CR, and quotes inside it are doubled.
// Semicolons and single quotes pass through unchanged, and an empty text stays empty.
TEST(AchievementExportCsv, QuotesOnlyFieldsThatNeedIt) {
  const struct {
    std::string text, field;
  } cases[] = {
      {"Plain title", "Plain title"},
      {"", ""},
      {"Up, up and away", "\"Up, up and away\""},
      {"The \"real\" end", "\"The \"\"real\"\" end\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"semi;colon 'single'", "semi;colon 'single'"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

// Rows follow group order, then each group's list order, never the store's order. The file starts
// with a UTF-8 BOM, ends every row with CR LF and keeps the CR LF inside a quoted description.
TEST(AchievementExportCsv, SmallStoreByteForByte) {
  const std::vector<AchievementExportGroup> groups = {
      {"Plunderwing",
       {{"plw_key", "Keys, please", "Find the \"gold\" key.", 0, 0},
        {"plw_fullammo", "Full Pop", "Fill up.\r\nTwice", 95, 0},
        {"plw_flyer", "Flyer", "Fly.", 15, 0}}},
      {"Gloamhold",
       {{"glh_twospots", "Two Spots", "Both.", 2, 1}, {"glh_zz", "Odd", "Not in the table.", 3, 0}}},
      {kCollectionGroupName, collection_achievements()},
  };
  AchievementStore store;
  store.unlocked = {
      {"plw_fullammo", "2026-03-04"}, {"all_complete", "2026-03-05 12:00:01"}, {"plw_key", "2026-3-4"}};
  // Progress is shown against the goal. plw_flyer's 40 shows as 15 of 15, unlocked plw_fullammo
  // shows 95 of 95, a goal of 0 leaves both columns empty, and glh_twospots's negative value shows
  // as 1 of 2.
  store.progress = {{"plw_fullammo", 7},
                    {"plw_flyer", 40},
                    {"glh_twospots", static_cast<int32_t>(0x80000001u)},
                    {"glh_zz", 2},
                    {"all_grandtour", 2}};
  const std::string expected =
      "\xEF\xBB\xBF"
      "ID,Title,Description,Points,Trophy Type,Hidden,Rarity,Category,Progress,Progress Total,Unlocked,"
      "Unlock Time,Unlocked Icon,Locked Icon\r\n"
      "plw_key,\"Keys, please\",\"Find the \"\"gold\"\" key.\",10,bronze,False,,Plunderwing,,,True,2026-3-4,"
      "icons/plw_key.png,icons/plw_key_locked.png\r\n"
      "plw_fullammo,Full Pop,\"Fill up.\r\nTwice\",10,bronze,False,,Plunderwing,95,95,True,2026-03-04 "
      "00:00:00,"
      "icons/plw_fullammo.png,icons/plw_fullammo_locked.png\r\n"
      "plw_flyer,Flyer,Fly.,25,silver,False,,Plunderwing,15,15,False,,"
      "icons/plw_flyer.png,icons/plw_flyer_locked.png\r\n"
      "glh_twospots,Two Spots,Both.,10,bronze,False,,Gloamhold,1,2,False,,"
      "icons/glh_twospots.png,icons/glh_twospots_locked.png\r\n"
      "glh_zz,Odd,Not in the table.,100,platinum,False,,Gloamhold,2,3,False,,"
      "icons/glh_zz.png,icons/glh_zz_locked.png\r\n"
      "all_grandtour,Grand Tour,Finish all three games.,50,gold,False,,Quillmoor Collection,2,3,False,,"
      "icons/all_grandtour.png,icons/all_grandtour_locked.png\r\n"
      "all_complete,Completionist,Unlock every other achievement.,100,platinum,False,,Quillmoor "
      "Collection,,,True,"
      "2026-03-05 12:00:01,icons/all_complete.png,icons/all_complete_locked.png\r\n";
  EXPECT_EQ(format_achievements_csv(groups, store), expected);
}

// The groups follow the modules from create_game_modules and end with the collection. A style with
// emblem 0, tier 3 and an empty label counts as a missing badge row, and only the label emblem may
// carry a label.
TEST(AchievementExportGroups, GamesInSlotOrderThenTheCollectionEachWithABadge) {
  const auto modules = create_game_modules();
  std::vector<const GameModule*> games;
  for (const auto& module : modules) games.push_back(module.get());
  const auto groups = achievement_export_groups(games);
  ASSERT_EQ(groups.size(), 4u);
  const struct {
    const char* name;
    size_t count;
  } expected[] = {{"Gloamhold", 17}, {"Plunderwing", 18}, {"Starwick", 16}, {"Quillmoor Collection", 2}};
  for (size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].name, expected[i].name);
    EXPECT_EQ(groups[i].achievements.size(), expected[i].count) << expected[i].name;
    for (const AchievementDef& def : groups[i].achievements) {
      const BadgeStyle style = badge_style(def.id);
      EXPECT_FALSE(style.emblem == 0 && style.tier == 3 && *style.label == '\0')
          << def.id << " has no badge row";
      EXPECT_EQ(style.emblem == kLabelEmblem, *style.label != '\0') << def.id;
    }
  }
  EXPECT_EQ(tier_points(badge_tier(badge_style("all_complete"))), 100);
  // A tier of 7 comes back as 3, and all_complete's tier is worth 100 points.
  EXPECT_EQ(badge_tier(BadgeStyle{0, "", 7}), 3);
}

TEST(AchievementExportText, CellsGlyphsAndShrinking) {
  // "T" at height 0.7: cells of 0.1, five columns from 0.25, seven rows from 0.15.
  const struct {
    const char* text;
    double max_width, u, v;
    bool covered;
  } cases[] = {
      {"T", 1.0, 0.27, 0.17, true},    // top bar, leftmost column
      {"T", 1.0, 0.27, 0.27, false},   // second row has only the stem
      {"T", 1.0, 0.5, 0.8, true},      // stem, bottom row
      {"T", 1.0, 0.5, 0.86, false},    // below the block
      {"T", 1.0, 0.24, 0.17, false},   // left of the block
      {"F", 1.0, 0.27, 0.17, false},   // no glyph
      {"HH", 2.0, 0.5, 0.5, false},    // the blank column between two letters
      {"HH", 2.0, 0.4, 0.5, true},     // the bar of the first H
      {"HH", 0.55, 0.23, 0.5, true},   // shrunk to 0.55 wide: first column at 0.225
      {"HH", 0.55, 0.22, 0.5, false},  // just left of it, which the unshrunk block would cover
  };
  for (const auto& c : cases) {
    // The text is centred at 0.5, 0.5 and is 0.7 high. Unshrunk, "HH" spans 11 columns of 0.1 from
    // -0.05; squeezed into 0.55 wide it is halved and starts at 0.5 - 0.275 = 0.225.
    EXPECT_EQ(text_covers(c.text, 0.5, 0.5, 0.7, c.max_width, c.u, c.v), c.covered)
        << c.text << " at " << c.u << "," << c.v;
  }
}

TEST(AchievementExportFiles, WritesBadgesAndCsvIntoTheFolder) {
  TempFolder temp;
  const fs::path folder = temp.path() / kExportFolderName;
  const std::vector<AchievementExportGroup> groups = {
      {"Gloamhold", {{"glh_noscratch", "No Scratch", "Clean.", 0, 0}}},
      {kCollectionGroupName, {{"all_complete", "Completionist", "All.", 0, 0}}},
  };
  AchievementStore store;
  store.unlocked["glh_noscratch"] = "2026-01-02";
  // Filled in beforehand so the check below shows that a successful export clears the error.
  std::string error = "stale";
  ASSERT_TRUE(export_achievements(folder, groups, store, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(read_bytes(folder / "achievements.csv"), format_achievements_csv(groups, store));

  const double bg[] = {15 / 255.0, 17 / 255.0, 23 / 255.0};
  for (const char* id : {"glh_noscratch", "all_complete"}) {
    const DecodedPng earned = decode_png(read_bytes(folder / "icons" / (std::string(id) + ".png")));
    const DecodedPng locked = decode_png(read_bytes(folder / "icons" / (std::string(id) + "_locked.png")));
    ASSERT_EQ(earned.width, 128u);
    ASSERT_EQ(earned.height, 128u);
    ASSERT_EQ(locked.width, 128u);
    ASSERT_EQ(locked.height, 128u);
    expect_rgb(earned.rgb(0, 0), bg[0], bg[1], bg[2]);  // outside the rounded corner
    // Locked badges are a weighted grey of the colour (0.3, 0.59, 0.11) darkened by 0.55, then
    // tinted 0.95 and 1.08. The grid of samples every 5 pixels across and 7 down checks that tint
    // everywhere.
    const double y = (0.3 * bg[0] + 0.59 * bg[1] + 0.11 * bg[2]) * 0.55;
    expect_rgb(locked.rgb(0, 0), 0.95 * y, y, 1.08 * y);
    for (uint32_t py = 0; py < 128; py += 7) {
      for (uint32_t px = 0; px < 128; px += 5) {
        const auto grey = locked.rgb(px, py);
        EXPECT_LE(grey[0], grey[1]) << px << "," << py;  // cool: red lowest, blue highest
        EXPECT_LE(grey[1], grey[2]) << px << "," << py;
      }
    }
  }
  // Silver frame near the top edge, shaded by v (linear, so the mean sample row gives the average).
  const DecodedPng silver = decode_png(read_bytes(folder / "icons" / "glh_noscratch.png"));
  // Row 1 is sampled at its centre, 1.5 pixels down.
  const double v = 1.5 / 128.0;
  const double tier[] = {0xC9 / 255.0, 0xD1 / 255.0, 0xDB / 255.0};
  double frame[3];
  for (int c = 0; c < 3; ++c) {
    // The frame runs from the tier colour moved 35% towards white at the top to 35% towards the
    // background at the bottom, mixed by v.
    const double top = tier[c] + (1.0 - tier[c]) * 0.35;
    const double bottom = tier[c] + (bg[c] - tier[c]) * 0.35;
    frame[c] = top + (bottom - top) * v;
  }
  expect_rgb(silver.rgb(64, 1), frame[0], frame[1], frame[2]);
  // Inside the star's core: white turning warm towards the bottom.
  const double sv = 60.5 / 128.0;
  // At v = 60.5 / 128 ≈ 0.473 this gives green ≈ 0.959 and blue ≈ 0.869, about 245 and 221 of 255.
  expect_rgb(silver.rgb(64, 60), 1.0, 1.0 - 0.086 * sv, 1.0 - 0.278 * sv);
  // The band's label sits on the darkened face colour; somewhere in it the grey letters show.
  bool letters = false;
  for (uint32_t px = 0; px < 128; ++px)
    letters = letters || silver.rgb(px, 109) == std::array<int, 3>{242, 242, 242};
  EXPECT_TRUE(letters);
}

// Badges are written before the CSV, and the error names the first write that fails. A badge is
// reported by its full path, but the CSV only by its file name.
TEST(AchievementExportFiles, ReportsTheFirstFileItCannotWrite) {
  TempFolder temp;
  const std::vector<AchievementExportGroup> groups = {{"Starwick", {{"stk_tobin", "Tobin", "T.", 0, 0}}}};
  AchievementStore store;
  std::string error;

  // A plain file where the folder should be: not even the icons can go in.
  const fs::path blocked = temp.path() / "blocked";
  // The temporary stream writes "x" and closes at the end of the statement, so the plain file
  // exists before the export runs.
  std::ofstream(blocked) << "x";
  EXPECT_FALSE(export_achievements(blocked, groups, store, error));
  EXPECT_EQ(error, "couldn't write " + (blocked / "icons" / "stk_tobin.png").string());

  // A folder where the CSV should be: the badges are written and stay.
  const fs::path folder = temp.path() / "export";
  // A folder named achievements.csv lets every icon write succeed and makes only the CSV write
  // fail.
  fs::create_directories(folder / "achievements.csv");
  EXPECT_FALSE(export_achievements(folder, groups, store, error));
  EXPECT_EQ(error, "couldn't write achievements.csv");
  EXPECT_TRUE(fs::is_regular_file(folder / "icons" / "stk_tobin.png"));
  EXPECT_TRUE(fs::is_regular_file(folder / "icons" / "stk_tobin_locked.png"));
}

}  // namespace
