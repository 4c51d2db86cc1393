// achievements.ini: the exact text written, reading it back byte for byte,
// forgiving reading of hand-edited files, and files that are not ours.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "achievements/achievement_engine.h"
#include "achievements/achievement_store.h"
#include "achievements/scripted_module.h"
#include "console/megadrive.h"

namespace {

namespace fs = std::filesystem;

constexpr char kHeader[] =
    "; Quillmoor Collection - achievements earned (delete this file to start again)\n\n";

class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("qc_achievements_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  fs::path file(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(AchievementsFile, EmptyStoreWritesBothSections) {
  AchievementStore store;
  EXPECT_EQ(format_achievements_file(store),
            std::string(kHeader) + "[unlocked]\n\n[progress]\n\n[general]\nnotice_shown=0\n");
}

TEST(AchievementsFile, KeysInByteOrder) {
  AchievementStore store;
  store.notice_shown = true;
  store.unlocked["glh_boss1"] = "2024-01-02";
  store.unlocked["all_complete"] = "2024-02-03";
  store.unlocked["Zed"] = "2023-12-31";
  store.progress["plw_rampage"] = 4;
  store.progress["all_grandtour"] = 2;
  store.progress["stk_collect"] = INT32_MAX;
  EXPECT_EQ(format_achievements_file(store),
            std::string(kHeader) +
                "[unlocked]\nZed=2023-12-31\nall_complete=2024-02-03\nglh_boss1=2024-01-02\n"
                "\n[progress]\nall_grandtour=2\nplw_rampage=4\nstk_collect=2147483647\n"
                "\n[general]\nnotice_shown=1\n");
}

TEST(AchievementsFile, LoadThenSaveIsByteIdentical) {
  TempFolder folder;
  const std::string text =
      std::string(kHeader) +
      "[unlocked]\nall_grandtour=2024-05-06\nglh_final=2024-05-01\nodd_unknown_id=whenever\n"
      "\n[progress]\nall_grandtour=3\nglh_twospots=3\nplw_fullammo=95\n"
      "\n[general]\nnotice_shown=1\n";
  write_text(folder.file("achievements.ini"), text);
  AchievementStore store;
  store.load(folder.file("achievements.ini"));
  EXPECT_EQ(store.unlocked.size(), 3u);
  EXPECT_EQ(store.progress.at("plw_fullammo"), 95);
  EXPECT_TRUE(store.notice_shown);
  ASSERT_TRUE(store.save());
  EXPECT_EQ(read_text(folder.file("achievements.ini")), text);
}

TEST(AchievementsFile, ForgivingReadTable) {
  struct Case {
    const char* name;
    const char* text;
    std::map<std::string, std::string> unlocked;
    std::map<std::string, int32_t> progress;
    bool notice_shown;
  };
  const Case cases[] = {
      {"only the general section", "[general]\nnotice_shown=1\n", {}, {}, true},
      {"spaces around key, '=' and value",
       "[unlocked]\n  \t glh_boss1 \t=   2024-01-02  \t\r\n[progress]\r\n  stk_collect =  12 \n",
       {{"glh_boss1", "2024-01-02"}},
       {{"stk_collect", 12}},
       false},
      {"letters read as 0, digits then letters as the digits",
       "[progress]\na=abc\nb=42xyz\nc=\nd=-5\ne=+7\n",
       {},
       {{"a", 0}, {"b", 42}, {"c", 0}, {"d", 0}, {"e", 0}},
       false},
      {"numbers beyond range are held at the top",
       "[progress]\nbig=99999999999999999999\nedge=2147483648\nwritten_unsigned=4294967295\n",
       {},
       {{"big", INT32_MAX}, {"edge", INT32_MAX}, {"written_unsigned", INT32_MAX}},
       false},
      {"a later line wins", "[progress]\nx=1\nx=2\n[unlocked]\ny=a\ny=b\n", {{"y", "b"}}, {{"x", 2}}, false},
      {"lines before any section and in other sections are ignored",
       "x=1\n[settings]\nnotice_shown=1\n[general]\nother=1\n",
       {},
       {},
       false},
      {"section names are trimmed and need no closing bracket",
       "[ progress ]\nx=5\n[unlocked\ny=z\n[general] junk\nnotice_shown = 7\n",
       {{"y", "z"}},
       {{"x", 5}},
       true},
      {"comments and lines without '=' are skipped",
       "[unlocked]\n; x=1\nnot a pair\n=\n",
       {{"", ""}},
       {},
       false},
      {"value keeps everything after the first '='", "[unlocked]\nk=a=b\n", {{"k", "a=b"}}, {}, false},
      {"no line end at the end", "[general]\nnotice_shown=1", {}, {}, true},
      {"notice_shown 0 clears it", "[general]\nnotice_shown=0\n", {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AchievementStore store;
    parse_achievements_file(c.text, store);
    EXPECT_EQ(store.unlocked, c.unlocked);
    EXPECT_EQ(store.progress, c.progress);
    EXPECT_EQ(store.notice_shown, c.notice_shown);
  }
}

TEST(AchievementsFile, MissingFileGivesAnEmptyStoreAndKeepsTheNoticeFlag) {
  TempFolder folder;
  AchievementStore store;
  store.unlocked["x"] = "y";
  store.progress["x"] = 1;
  store.load(folder.file("achievements.ini"));
  EXPECT_TRUE(store.unlocked.empty());
  EXPECT_TRUE(store.progress.empty());
  EXPECT_FALSE(store.notice_shown);
  EXPECT_EQ(store.path, folder.file("achievements.ini"));
  // The first save creates it.
  EXPECT_TRUE(store.save());
  EXPECT_TRUE(fs::exists(folder.file("achievements.ini")));
}

TEST(AchievementsFile, SaveWithoutPathOrToAnUnwritablePlaceFails) {
  AchievementStore store;
  EXPECT_FALSE(store.save());
  TempFolder folder;
  store.path = folder.file("no_such_folder") / "achievements.ini";
  EXPECT_FALSE(store.save());
}

TEST(AchievementsFile, GarbageNeverCrashesAndUnlocksNothing) {
  TempFolder folder;
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(size_t(random() % 3000), '\0');
    for (char& b : bytes) b = char(random());
    write_text(folder.file("achievements.ini"), bytes);
    AchievementStore store;
    store.load(folder.file("achievements.ini"));
    EXPECT_TRUE(store.unlocked.empty());
    for (const auto& [id, value] : store.progress) EXPECT_GE(value, 0);
  }
  // A directory where the file should be reads as nothing.
  fs::create_directories(folder.file("dir.ini"));
  AchievementStore store;
  store.load(folder.file("dir.ini"));
  EXPECT_TRUE(store.unlocked.empty());
}

TEST(AchievementsFile, EngineSavesAfterUnlockAndAfterProgress) {
  TempFolder folder;
  AchievementEngine engine;
  engine.set_date_source([] { return std::string("2024-03-09"); });
  engine.store.load(folder.file("achievements.ini"));
  EXPECT_TRUE(engine.unlock("glh_boss1", "t", "d"));
  EXPECT_EQ(read_text(folder.file("achievements.ini")),
            std::string(kHeader) +
                "[unlocked]\nglh_boss1=2024-03-09\n\n[progress]\nall_grandtour=0\n"
                "\n[general]\nnotice_shown=0\n");
  AchievementStore reread;
  reread.load(folder.file("achievements.ini"));
  EXPECT_EQ(reread.unlocked, engine.store.unlocked);
  EXPECT_EQ(reread.progress, engine.store.progress);

  // A frame that only counts is saved too; one that changes nothing is not.
  ScriptedModule module("stk", scripted_defs("stk", {{"collect", 52}}));
  auto md = std::make_unique<MegaDrive>();
  engine.restart_tracking(true, md.get());
  module.next_check = [](const MegaDrive&, AchievementTracker& t) { t.increments.push_back(0); };
  engine.frame(module, *md);
  EXPECT_NE(read_text(folder.file("achievements.ini")).find("stk_collect=1\n"), std::string::npos);
  fs::remove(folder.file("achievements.ini"));
  module.next_check = [](const MegaDrive&, AchievementTracker& t) { t.progress_max.push_back({0, 1}); };
  engine.frame(module, *md);
  EXPECT_FALSE(fs::exists(folder.file("achievements.ini")));
}

}  // namespace
