// Achievements through the real program: the autotest award command unlocks
// with a pop-up and saves achievements.ini in the data folder, keeping what
// the file held before; a scripted run never marks the first-start notice.

#include <gtest/gtest.h>

#include <string>

#include "achievements/achievement_store.h"
#include "achievements/local_date.h"
#include "app/program_runner.h"

namespace {

std::string text_of(const fs::path& path) {
  const std::vector<uint8_t> bytes = file_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(AchievementsProgram, AwardUnlocksOnceAndKeepsTheFile) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string before = "[unlocked]\nfrom_an_older_version=2020-01-01\n[progress]\nplw_rampage=3\n";
  ASSERT_TRUE(
      write_bytes(folder.path() / "achievements.ini", std::vector<uint8_t>(before.begin(), before.end())));
  const ScriptRun run = run_script(folder,
                                   "5 award glh_final\n6 award glh_final\n7 award made_up\n"
                                   "10 quit\n",
                                   {});
  ASSERT_EQ(run.exit_code, 0);
  const std::string today = unlock_date_today();
  const std::string text = text_of(folder.path() / "achievements.ini");
  EXPECT_EQ(text,
            "; Quillmoor Collection - achievements earned (delete this file to start again)\n\n"
            "[unlocked]\nfrom_an_older_version=2020-01-01\nglh_final=" +
                today + "\nmade_up=" + today +
                "\n\n[progress]\nall_grandtour=1\nplw_rampage=3\n\n[general]\nnotice_shown=0\n")
      << "(a run across midnight fails this once)";
}

TEST(AchievementsProgram, ScriptedRunWithoutUnlocksWritesNothing) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_EQ(run_script(folder, "5 quit\n", {}).exit_code, 0);
  EXPECT_FALSE(fs::exists(folder.path() / "achievements.ini"));
}

// An achievements.ini one byte over the size cap, through two starts of the
// real program and an unlock: the file is moved aside whole (never written
// over), and the unlock goes to the new one.
TEST(AchievementsProgram, OversizedFileIsKeptThroughTwoStartsAndAnUnlock) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  std::vector<uint8_t> original(kMaxAchievementsFileBytes + 1, ';');
  const std::string head = "[unlocked]\nglh_boss1=2020-01-01\n";
  std::copy(head.begin(), head.end(), original.begin());
  ASSERT_TRUE(write_bytes(folder.path() / "achievements.ini", original));
  ASSERT_EQ(run_script(folder, "5 quit\n", {}).exit_code, 0);
  ASSERT_EQ(run_script(folder, "5 award glh_final\n10 quit\n", {}).exit_code, 0);

  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().extension() == ".unreadable") copies.push_back(entry.path());
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].filename().string(), "achievements.ini." + unlock_date_today() + ".unreadable");
  EXPECT_TRUE(file_bytes(copies[0]) == original) << "the set-aside copy changed";
  const std::string text = text_of(folder.path() / "achievements.ini");
  EXPECT_NE(text.find("glh_final=" + unlock_date_today() + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("glh_boss1"), std::string::npos) << text;
}

}  // namespace
