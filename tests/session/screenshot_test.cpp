// Screenshots: names from the local time that never replace an older file,
// and PNG files that decode to exactly the session's picture.
#include "session/screenshot.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/crc32.h"
#include "games/game_module.h"
#include "scripted_module.h"
#include "session/session.h"
#include "session_rom.h"
#include "settings/file_io.h"

namespace {

// std::tm counts years from 1900 and months from 0, so moment(2024, 1, ...) stores 124 and 0.
std::tm moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// Reads four bytes as a big-endian number, the order PNG uses for chunk lengths, image sizes and
// CRCs.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // opaque ARGB
};

// Reads an 8-bit RGB PNG as any reader would: signature, chunk CRCs, then
// the IDAT data inflated by zlib (which checks the Adler-32) and unfiltered.
bool decode_png(const std::vector<uint8_t>& file, Decoded& out) {
  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) return false;
  std::vector<uint8_t> idat;
  bool ended = false;
  // Each chunk is a 4-byte length, a 4-byte type, the data, then a CRC over type and data: 12
  // bytes beyond the data. The loop stops after IEND, which counts only if it ends exactly at the
  // end of the file.
  for (size_t at = 8; at < file.size() && !ended;) {
    if (file.size() - at < 12) return false;
    const uint32_t length = be32(&file[at]);
    // The length is compared with the space left rather than added to at, so a huge length cannot
    // wrap the sum.
    if (file.size() - at - 12 < length) return false;
    if (be32(&file[at + 8 + length]) != crc32(&file[at + 4], length + 4)) return false;
    const std::string type(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8));
    const uint8_t* data = &file[at + 8];
    if (type == "IHDR") {
      out.width = int(be32(data));
      out.height = int(be32(data + 4));
      // Only 13-byte headers with bit depth 8, colour type 2 (RGB) and no interlacing are
      // accepted.
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + length);
    } else if (type == "IEND") {
      ended = at + 12 == file.size();
    }
    at += 12 + length;
  }
  // A row is one filter byte plus 3 bytes per pixel. uncompress must fill exactly rows times
  // height, so image data that is short or too long fails.
  const size_t row = size_t(out.width) * 3 + 1;
  std::vector<uint8_t> raw(row * size_t(out.height));
  uLongf raw_size = uLongf(raw.size());
  if (!ended || uncompress(raw.data(), &raw_size, idat.data(), uLong(idat.size())) != Z_OK ||
      raw_size != raw.size()) {
    return false;
  }
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* line = &raw[size_t(y) * row];
    if (line[0] != 0) return false;  // the writer uses no row filters
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* p = line + 1 + 3 * x;
      out.pixels.push_back(0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  return true;
}

// Forces the alpha byte on the session's pixels so they compare with decoded ones, whose alpha is
// always 0xFF.
std::vector<uint32_t> opaque(const SessionPicture& p) {
  std::vector<uint32_t> pixels(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
  for (uint32_t& v : pixels) v |= 0xFF000000u;
  return pixels;
}

class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("qc_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The name is the date and time as YYYYMMDD_HHMMSS, and a copy number is appended as _N without
// padding.
TEST(ScreenshotNames, LocalTimeAndCopies) {
  const std::tm t = moment(2024, 1, 31, 23, 59, 5);
  EXPECT_EQ(screenshot_file_name(t), "20240131_235905.png");
  EXPECT_EQ(screenshot_file_name(t, 2), "20240131_235905_2.png");
  EXPECT_EQ(screenshot_file_name(moment(1999, 12, 1, 0, 0, 0), 11), "19991201_000000_11.png");
}

TEST(Screenshots, TwoInOneSecondBothKeptAndDecodeToThePicture) {
  TempFolder folder;
  const auto rom = read_shared_rom("sgdk-hilight-shadow.bin");
  ScriptedModule module;
  // With a single report queued, this view repeats every frame: active, with a 30-pixel black bar
  // on the left.
  WideView level;
  level.active = true;
  level.black_left = 30;
  module.views = {level};
  Session session;
  Settings settings;
  // Choice 4 with the module's default limit of 108 gives 320 + 2 × 108 = 536 pixels across.
  settings.widescreen = 4;
  session.apply_settings(settings);
  ASSERT_TRUE(session.load(&module, rom));
  for (int f = 0; f < 40; ++f) session.run_frame(0, 0);

  const std::tm when = moment(2025, 6, 7, 8, 9, 10);
  const ScreenshotOutcome first = take_screenshot(&session, folder.path(), when);
  session.run_frame(0, 0);
  // Taking a second shot with the same time gives the _2 name instead of replacing the first file.
  const ScreenshotOutcome second = take_screenshot(&session, folder.path(), when);
  for (const auto* shot : {&first, &second}) {
    EXPECT_TRUE(shot->taken);
    EXPECT_TRUE(shot->ok);
    EXPECT_EQ(shot->notice, "Screenshot saved");
  }
  EXPECT_EQ(first.path, folder.path() / "screenshots" / "20250607_080910.png");
  EXPECT_EQ(second.path, folder.path() / "screenshots" / "20250607_080910_2.png");

  // The second file holds the picture of the later frame, the first one
  // still the earlier picture: compare the second with the session now.
  const SessionPicture now = session.frame_picture(0);
  ASSERT_EQ(now.width, 536);  // the widest picture, side bars as drawn
  std::vector<uint8_t> file;
  ASSERT_TRUE(read_file(second.path, file));
  Decoded decoded;
  ASSERT_TRUE(decode_png(file, decoded));
  EXPECT_EQ(decoded.width, 536);
  EXPECT_EQ(decoded.height, now.height);
  EXPECT_EQ(decoded.pixels, opaque(now));
  // x = 10 lies inside the 30-pixel left bar, so that pixel is black.
  EXPECT_EQ(decoded.pixels[size_t(now.height / 2) * 536 + 10], 0xFF000000u) << "left bar";
  ASSERT_TRUE(read_file(first.path, file));
  // decode_png appends to pixels, so decoded is reset before it is reused.
  ASSERT_TRUE(decode_png(file, decoded = Decoded{}));
  EXPECT_EQ(decoded.width, 536);
}

TEST(Screenshots, PlainPictureSizeAndNothingWithoutAGame) {
  TempFolder folder;
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  auto module = create_rom_module(rom, "hello");
  Session session;
  ASSERT_TRUE(session.load(module.get(), rom));
  for (int f = 0; f < 20; ++f) session.run_frame(0, 0);
  const ScreenshotOutcome shot = take_screenshot(&session, folder.path(), moment(2025, 1, 1, 0, 0, 0));
  ASSERT_TRUE(shot.ok);
  // Stored blocks only: a 320 x 224 picture is always this size.
  EXPECT_EQ(std::filesystem::file_size(shot.path), 215347u);
  std::vector<uint8_t> file;
  ASSERT_TRUE(read_file(shot.path, file));
  Decoded decoded;
  ASSERT_TRUE(decode_png(file, decoded));
  EXPECT_EQ(decoded.pixels, opaque(session.frame_picture(0)));

  // No session, or one without a game: nothing happens and nothing is said.
  Session empty;
  // Neither a null session nor an empty one counts as taken, and the screenshots folder keeps only
  // the first file.
  for (Session* none : {static_cast<Session*>(nullptr), &empty}) {
    const ScreenshotOutcome nothing = take_screenshot(none, folder.path(), moment(2025, 1, 1, 0, 0, 1));
    EXPECT_FALSE(nothing.taken);
    EXPECT_TRUE(nothing.notice.empty());
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "screenshots"),
                          std::filesystem::directory_iterator()),
            1);

  // A folder that cannot be made: the failure notice, no file.
  ASSERT_TRUE(write_file(folder.path() / "blocked", std::string("a file, not a folder")));
  const ScreenshotOutcome failed =
      take_screenshot(&session, folder.path() / "blocked", moment(2025, 1, 1, 0, 0, 2));
  EXPECT_TRUE(failed.taken);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.notice, "Could not write screenshot");
}

}  // namespace
