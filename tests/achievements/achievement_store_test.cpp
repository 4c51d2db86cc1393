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
#include "achievements/export.h"
#include "achievements/scripted_module.h"
#include "console/megadrive.h"

namespace {

namespace fs = std::filesystem;

// The exact opening text the formatter writes, a comment line followed by a blank line.
constexpr char kHeader[] =
    "; Quillmoor Collection - achievements earned (delete this file to start again)\n\n";

// Each test gets its own folder, named from gtest's random seed and the test's name, and removed
// again on destruction.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("qc_achievements_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier run with the same seed and name are cleared first.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  fs::path file(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string read_text(const fs::path& path) {
  // Binary mode keeps "\r\n" and NUL bytes exact in comparisons.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
  // Binary mode stops any newline translation, so the file holds exactly `text`.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(AchievementsFile, EmptyStoreWritesBothSections) {
  AchievementStore store;
  // Even an empty store writes the [unlocked], [progress] and [general] sections, with
  // notice_shown=0.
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
  // Keys are sorted by byte value, so "Zed" (0x5A) comes before "all_…" (0x61), and INT32_MAX is
  // written as 2147483647.
  EXPECT_EQ(format_achievements_file(store),
            std::string(kHeader) +
                "[unlocked]\nZed=2023-12-31\nall_complete=2024-02-03\nglh_boss1=2024-01-02\n"
                "\n[progress]\nall_grandtour=2\nplw_rampage=4\nstk_collect=2147483647\n"
                "\n[general]\nnotice_shown=1\n");
}

// The loaded text includes an unknown id and an unlock value that is not a date; both must come
// back unchanged.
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
  // save() takes no path, so it writes back to the file that load used.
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
  // Per the rows: spaces, tabs and "\r" are trimmed. Only leading digits count, so signs give 0.
  // Values past INT32_MAX are held at INT32_MAX. A later duplicate key wins. Lines outside
  // [unlocked], [progress] and [general], and unknown keys, are ignored. Section names are
  // trimmed, and the closing bracket and anything after it are optional. Any non-zero
  // notice_shown, such as 7, sets the flag. ";" lines and lines without "=" are skipped, while a
  // bare "=" stores an empty key with an empty value. A value keeps everything after the first
  // "=".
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
    // Parsing works on text alone, with no file involved.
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
  // A missing file empties both maps and clears the flag, but still records the path for the first
  // save.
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
  // An empty path fails.
  EXPECT_FALSE(store.save());
  TempFolder folder;
  store.path = folder.file("no_such_folder") / "achievements.ini";
  // A folder that does not exist is not created, so the save fails.
  EXPECT_FALSE(store.save());
}

TEST(AchievementsFile, GarbageNeverCrashesAndUnlocksNothing) {
  TempFolder folder;
  // The fixed seed makes the 200 random files, each under 3000 bytes, the same on every run.
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(size_t(random() % 3000), '\0');
    for (char& b : bytes) b = char(random());
    write_text(folder.file("achievements.ini"), bytes);
    AchievementStore store;
    store.load(folder.file("achievements.ini"));
    EXPECT_TRUE(store.unlocked.empty());
    // Progress can never be negative, since signs are not read and large numbers are held at
    // INT32_MAX.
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
  // An unlock saves at once; the expected file also gains all_grandtour=0 from the engine, even
  // with no games registered.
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
  // The increment takes stk_collect from 0 to 1, and the file is saved with it.
  EXPECT_NE(read_text(folder.file("achievements.ini")).find("stk_collect=1\n"), std::string::npos);
  // The file is removed, so any save by the next frame would create it again.
  fs::remove(folder.file("achievements.ini"));
  module.next_check = [](const MegaDrive&, AchievementTracker& t) { t.progress_max.push_back({0, 1}); };
  engine.frame(module, *md);
  // Reporting a maximum of 1 when 1 is already stored changes nothing, so nothing is saved.
  EXPECT_FALSE(fs::exists(folder.file("achievements.ini")));
}

// An unlock line without a date is an unlock whose date was lost: the
// engine, the export and the pages all count it, and it is written back as
// it was.
TEST(AchievementsFile, EmptyDateStillMeansUnlocked) {
  TempFolder folder;
  const std::string text = std::string(kHeader) +
                           "[unlocked]\nglh_boss1=\nglh_zone2=2024-01-02\n\n[progress]\nall_grandtour=0\n"
                           "\n[general]\nnotice_shown=1\n";
  // A second [unlocked] section is appended, whose value of only spaces and a tab trims to empty.
  write_text(folder.file("achievements.ini"), text + "[unlocked]\nglh_zone3=  \t \n");
  AchievementEngine engine;
  engine.store.load(folder.file("achievements.ini"));
  ASSERT_EQ(engine.store.unlocked.count("glh_boss1"), 1u);
  EXPECT_FALSE(engine.unlock("glh_boss1", "t", "d"));  // not unlocked a second time
  EXPECT_TRUE(engine.popups.empty());

  // An empty date shows as kUnknownUnlockDate, a real date shows as itself, and an id that was
  // never unlocked shows as "".
  EXPECT_EQ(shown_unlock_date(engine.store, "glh_boss1"), kUnknownUnlockDate);
  EXPECT_EQ(shown_unlock_date(engine.store, "glh_zone3"), kUnknownUnlockDate);
  EXPECT_EQ(shown_unlock_date(engine.store, "glh_zone2"), "2024-01-02");
  EXPECT_EQ(shown_unlock_date(engine.store, "glh_zone4"), "");

  const std::string csv =
      format_achievements_csv({{"G", {{"glh_boss1", "Boss", "Beat it.", 0, 0}}}}, engine.store);
  // The export still marks glh_boss1 as True although its date is empty.
  EXPECT_NE(csv.find("glh_boss1,Boss,Beat it.,10,bronze,False,,G,,,True,,icons/"), std::string::npos) << csv;

  ASSERT_TRUE(engine.store.save());
  // On saving, both [unlocked] sections merge into one sorted section, and the blank dates are
  // written as empty values.
  EXPECT_EQ(read_text(folder.file("achievements.ini")),
            std::string(kHeader) +
                "[unlocked]\nglh_boss1=\nglh_zone2=2024-01-02\nglh_zone3=\n\n[progress]\nall_grandtour=0\n"
                "\n[general]\nnotice_shown=1\n");
}

// Set-aside copies are found by their ".unreadable" extension.
std::vector<fs::path> set_aside_copies(const fs::path& folder) {
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".unreadable") copies.push_back(entry.path());
  }
  return copies;
}

// A file one byte over the size cap is never read, and never lost: it is
// moved aside whole at the first start, the notice flag and an unlock go to
// a new file, and a second start reads that new file.
TEST(AchievementsFile, OversizedFileSurvivesTwoStartsAndAnUnlock) {
  TempFolder folder;
  const fs::path file = folder.file("achievements.ini");
  std::string original = std::string(kHeader) + "[unlocked]\nglh_final=2020-01-01\n[progress]\n";
  // Lines are added until the text passes the cap, and resize then sets it to exactly one byte
  // over, padding with newlines if needed.
  for (int i = 0; original.size() <= kMaxAchievementsFileBytes; ++i)
    original += "x" + std::to_string(i) + "=1\n";
  original.resize(kMaxAchievementsFileBytes + 1, '\n');
  write_text(file, original);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    AchievementEngine engine;
    engine.set_date_source([] { return std::string("2026-12-13"); });
    engine.store.load(file);
    EXPECT_TRUE(engine.store.unlocked.empty());
    // The first start finds the file too large; the second reads the new file that the first start
    // saved.
    EXPECT_EQ(engine.store.loaded.outcome, start == 1 ? KeptFileRead::kUnreadable : KeptFileRead::kRead);
    if (start == 1) {
      // An unreadable outcome must come with notice text.
      EXPECT_NE(unreadable_file_notice(file, engine.store.loaded), "");
      engine.store.notice_shown = true;  // the first-start marking saves at once
      ASSERT_TRUE(engine.store.save());
    } else {
      EXPECT_TRUE(engine.store.notice_shown);
      // This unlock saves to the new file.
      EXPECT_TRUE(engine.unlock("glh_boss1", "t", "d"));
    }
    // folder.file("") is the folder's own path.
    const std::vector<fs::path> copies = set_aside_copies(folder.file(""));
    ASSERT_EQ(copies.size(), 1u);
    // There is still a single copy after two starts, so the second start did not set the file
    // aside again, and its bytes are unchanged.
    EXPECT_TRUE(read_text(copies[0]) == original) << "the set-aside copy changed";
  }
  AchievementStore reread;
  reread.load(file);
  // Only the second start's unlock is in the file; glh_final from the oversized file was never
  // read.
  EXPECT_EQ(reread.unlocked, (std::map<std::string, std::string>{{"glh_boss1", "2026-12-13"}}));
}

// Damage (NUL bytes from a crash mid-write) is set aside too, but what can
// still be read of it is kept and written to the new file.
TEST(AchievementsFile, DamagedFileIsSetAsideAndWhatItStillHoldsIsKept) {
  TempFolder folder;
  const fs::path file = folder.file("achievements.ini");
  const std::string damaged =
      std::string(kHeader) + "[unlocked]\nglh_final=2020-01-01\n" + std::string(64, '\0');
  write_text(file, damaged);
  AchievementStore store;
  store.load(file);
  EXPECT_EQ(store.loaded.outcome, KeptFileRead::kUnreadable);
  // The file is still set aside as unreadable, but the unlock read before the NULs is kept.
  EXPECT_EQ(store.unlocked, (std::map<std::string, std::string>{{"glh_final", "2020-01-01"}}));
  ASSERT_TRUE(store.save());
  const std::vector<fs::path> copies = set_aside_copies(folder.file(""));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read_text(copies[0]), damaged);
  // The new file written by save holds the unlock that was recovered.
  EXPECT_NE(read_text(file).find("glh_final=2020-01-01\n"), std::string::npos);
}

}  // namespace
