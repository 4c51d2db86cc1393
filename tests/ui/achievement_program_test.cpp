// The unlock pop-up in the real program: an award from a script shows the
// gold-framed panel at the top of a running game's picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_runner.h"
#include "ui/launcher_pictures.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::vector<std::string> kArgs = {"--capture-size", "480x270", "--rom",
                                        (kRoms / "sgdk-hello-world.bin").string()};

bool near_gold(uint32_t argb) {
  const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
  return r > 200 && g > 160 && g < 220 && b < 120;
}

// Gold pixels in the top fifth of the shot, and their mean x.
int gold_in_top(const fs::path& shot, double* mean_x) {
  DecodedPicture picture;
  if (!load_picture(shot, 4096, &picture)) return -1;
  int count = 0;
  double sum_x = 0;
  for (int y = 0; y < picture.height / 5; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (near_gold(picture.argb[size_t(y) * size_t(picture.width) + size_t(x)])) {
        ++count;
        sum_x += x;
      }
    }
  }
  if (mean_x) *mean_x = count > 0 ? sum_x / count / picture.width : 0;
  return count;
}

TEST(AchievementProgram, AwardShowsThePopupAtTheTopCentre) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const ScriptRun run = run_script(folder,
                                   "10 shot before\n11 award plw_boss1\n40 shot popup\n"
                                   "41 quit\n",
                                   kArgs);
  ASSERT_EQ(run.exit_code, 0);
  double mean_x = 0;
  EXPECT_EQ(gold_in_top(run.out / "before.png", nullptr), 0);
  const int gold = gold_in_top(run.out / "popup.png", &mean_x);
  EXPECT_GT(gold, 100) << "outline, badge and heading";
  EXPECT_NEAR(mean_x, 0.5, 0.1) << "centred";
}

}  // namespace
