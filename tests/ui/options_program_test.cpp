// The option pages in the real program: opened from the pause menu, the
// filter changed with key presses shows in the picture, and an autotest
// run leaves settings.ini as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_runner.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";

std::string taps(int from, int count, const std::string& key) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += std::to_string(from + 4 * i) + " tap " + key + "\n";
  return lines;
}

const std::vector<std::string> kArgs = {"--capture-size", "480x270", "--rom",
                                        (kRoms / "sgdk-hello-world.bin").string()};

void write_settings(const ProgramFolder& folder, const std::string& text) {
  ASSERT_TRUE(write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(text.begin(), text.end())));
}

TEST(OptionsProgram, FilterChosenFromThePauseMenuChangesThePicture) {
  // The same still picture drawn with "Scanlines" from the start.
  ProgramFolder reference_folder;
  ASSERT_TRUE(reference_folder.ok());
  write_settings(reference_folder, "[video]\nfullscreen=0\nfilter=3\nwidescreen=0\n");
  const ScriptRun reference = run_script(reference_folder, "110 shot scanlines\n111 quit\n", kArgs);
  ASSERT_EQ(reference.exit_code, 0);
  const auto scanlines = file_bytes(reference.out / "scanlines.png");
  ASSERT_FALSE(scanlines.empty());

  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string settings_text = "[video]\nfullscreen=0\nfilter=1\nwidescreen=0\n";
  write_settings(folder, settings_text);
  // Escape opens the pause menu on Resume; five Ups wrap round to Options.
  // Enter there opens Options, Enter on its first row the Video page; six
  // Downs reach Filter (Re-anchor HUD is greyed without widescreen), two
  // Rights go from "Sharp bilinear" to "Scanlines".
  const std::string script = "10 shot before\n"
                             "19 shot before_again\n"
                             "20 tap esc\n" +
                             taps(24, 5, "up") + "44 tap enter\n48 tap enter\n" + taps(52, 6, "down") +
                             taps(80, 2, "right") +
                             "90 shot options\n"
                             "92 tap esc\n96 tap esc\n100 tap esc\n"
                             "110 shot after\n"
                             "111 quit\n";
  const ScriptRun run = run_script(folder, script, kArgs);
  ASSERT_EQ(run.exit_code, 0);
  const auto before = file_bytes(run.out / "before.png");
  const auto before_again = file_bytes(run.out / "before_again.png");
  const auto options = file_bytes(run.out / "options.png");
  const auto after = file_bytes(run.out / "after.png");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(options.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(before, before_again) << "the picture stands still, so a change is the filter's";
  EXPECT_NE(after, before) << "Scanlines draw differently from Sharp bilinear";
  EXPECT_EQ(after, scanlines) << "the picture is the one Scanlines gives";
  EXPECT_NE(options, before);
  const auto settings = file_bytes(folder.path() / "settings.ini");
  EXPECT_EQ(std::string(settings.begin(), settings.end()), settings_text)
      << "an autotest run never writes the settings file";
}

}  // namespace
