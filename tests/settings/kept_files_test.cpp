// Files the player keeps: atomic replacement through symbolic links, with
// the old permissions, leftovers of crashed writers cleaned away, and files
// that exist but cannot be read moved aside instead of being written over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "settings/file_io.h"
#include "settings/settings_file.h"
#include "temp_folder.h"

namespace {

// A failed read yields a marker text rather than an empty string, so a missing file never passes
// for an empty one in a comparison.
std::string text_of(const fs::path& path) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) return "<unreadable>";
  return std::string(bytes.begin(), bytes.end());
}

// Only names are kept, in a sorted set, so the checks ignore the order of the listing; subfolders
// are not descended into.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The local date in the year-month-day form that the set-aside names use; ten characters and the
// terminating NUL fit in the 16-byte buffer.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// A process id that certainly ran and certainly no longer does.
pid_t dead_pid() {
  // Waiting reaps the child, so its pid no longer names even a zombie process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// Three kinds of link lead to the same real file: absolute, relative to the link's own folder, and
// one through another link. Each write must change the real file and leave the link a link.
TEST(AtomicWrite, ThroughSymbolicLinksTheTargetIsReplaced) {
  TempFolder folder;
  const fs::path real = folder.path() / "real";
  const fs::path links = folder.path() / "links";
  fs::create_directories(real);
  fs::create_directories(links);
  ASSERT_TRUE(write_file(real / "settings.ini", std::string("old")));
  fs::create_symlink(real / "settings.ini", links / "absolute.ini");
  fs::create_symlink("../real/settings.ini", links / "relative.ini");
  fs::create_symlink("absolute.ini", links / "chained.ini");
  fs::create_symlink("../real/not_yet.ini", links / "dangling.ini");

  const std::pair<const char*, std::string> cases[] = {
      {"absolute.ini", "one"}, {"relative.ini", "two"}, {"chained.ini", "three"}};
  for (const auto& [link, text] : cases) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(write_file_atomic(links / link, text));
    EXPECT_TRUE(fs::is_symlink(links / link));
    EXPECT_EQ(text_of(real / "settings.ini"), text);
  }
  // A link to a file that does not exist yet makes that file.
  ASSERT_TRUE(write_file_atomic(links / "dangling.ini", std::string("new")));
  EXPECT_TRUE(fs::is_symlink(links / "dangling.ini"));
  EXPECT_EQ(text_of(real / "not_yet.ini"), "new");
  // Links that only lead to each other are refused, and nothing is made.
  fs::create_symlink("loop_b", links / "loop_a");
  // Two links that point only at each other never reach a file.
  fs::create_symlink("loop_a", links / "loop_b");
  EXPECT_FALSE(write_file_atomic(links / "loop_a", std::string("x")));

  // Checking both folders shows that no temporary file was left behind and that no link was
  // replaced by a regular file.
  EXPECT_EQ(names_in(real), (std::set<std::string>{"settings.ini", "not_yet.ini"}));
  EXPECT_EQ(names_in(links), (std::set<std::string>{"absolute.ini", "relative.ini", "chained.ini",
                                                    "dangling.ini", "loop_a", "loop_b"}));
}

// 0600 is set before the write so the check can tell a copied mode from a fresh one; only the
// permission bits are compared.
TEST(AtomicWrite, KeepsThePermissionsOfTheOldFile) {
  TempFolder folder;
  const fs::path file = folder.path() / "achievements.ini";
  ASSERT_TRUE(write_file(file, std::string("old")));
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(write_file_atomic(file, std::string("new")));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(text_of(file), "new");
}

// Names take the form name.tmp<pid>-<n>. Only the first two are expected to go: they belong to a
// dead pid and end in exactly one counter. The names of this process and of its parent, the ones
// with an empty or doubled counter, an empty base or letters in the pid, and a folder are all
// kept.
TEST(AtomicWrite, StaleTemporaryFilesOfDeadWritersAreRemoved) {
  TempFolder folder;
  const std::string dead = std::to_string(dead_pid());
  const std::string alive = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());
  for (const std::string& name :
       {"settings.ini.tmp" + dead + "-0", "a b.state.tmp" + dead + "-17", "settings.ini.tmp" + alive + "-3",
        "settings.ini.tmp" + parent + "-1", std::string("settings.ini"), std::string("notes.tmp"),
        "x.tmp" + dead + "-", "x.tmp" + dead + "-1-2", ".tmp" + dead + "-1", "x.tmp" + dead + "a-1"}) {
    ASSERT_TRUE(write_file(folder.path() / name, std::string("x")));
  }
  // A folder is never removed, even when its name matches the pattern.
  fs::create_directories(folder.path() / ("folder.tmp" + dead + "-4"));
  EXPECT_EQ(remove_stale_temporary_files(folder.path()), 2);
  EXPECT_EQ(
      names_in(folder.path()),
      (std::set<std::string>{"settings.ini.tmp" + alive + "-3", "settings.ini.tmp" + parent + "-1",
                             "settings.ini", "notes.tmp", "x.tmp" + dead + "-", "x.tmp" + dead + "-1-2",
                             ".tmp" + dead + "-1", "x.tmp" + dead + "a-1", "folder.tmp" + dead + "-4"}));

  // The folders the program writes to are all cleaned at start-up.
  for (const char* sub : {"saves", "screenshots", "achievements export/icons"}) {
    fs::create_directories(folder.path() / sub);
    ASSERT_TRUE(write_file(folder.path() / sub / ("f.tmp" + dead + "-1"), std::string("x")));
  }
  // One stale file was placed in each of the three folders, so three are removed; only "saves" is
  // checked for emptiness afterwards.
  EXPECT_EQ(remove_stale_data_temporaries(folder.path()), 3);
  EXPECT_TRUE(fs::is_empty(folder.path() / "saves"));
}

// One case of load_kept_file: how its file is made, the outcome expected, and the bytes expected
// back.
struct KeptCase {
  const char* what;
  std::function<void(const fs::path&)> make;  // makes the file at the path
  KeptFileRead outcome;
  std::string bytes;  // what load_kept_file hands back
};

TEST(KeptFiles, UnreadableFilesAreMovedAsideWhole) {
  // big is 1025 bytes, one over the 1024 cap passed below. The NUL text gives its length, 29,
  // explicitly: 25 visible characters and four NULs, which a plain C-string constructor would
  // drop.
  const std::string big(1025, 'a');
  const std::string nul("[general]\nnotice_shown=1\n\0\0\0\0", 29);
  // The NUL and non-UTF-8 cases still hand back the bytes that were read; the oversized file and
  // the folder hand back nothing.
  const KeptCase cases[] = {
      {"missing", [](const fs::path&) {}, KeptFileRead::kMissing, ""},
      {"text", [](const fs::path& p) { write_file(p, std::string("a=1\n")); }, KeptFileRead::kRead, "a=1\n"},
      {"empty", [](const fs::path& p) { write_file(p, std::string()); }, KeptFileRead::kRead, ""},
      {"one byte over the cap", [&](const fs::path& p) { write_file(p, big); }, KeptFileRead::kUnreadable,
       ""},
      {"NUL bytes", [&](const fs::path& p) { write_file(p, nul); }, KeptFileRead::kUnreadable, nul},
      {"not UTF-8", [](const fs::path& p) { write_file(p, std::string("a=\xff\xfe\n")); },
       KeptFileRead::kUnreadable, "a=\xff\xfe\n"},
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, KeptFileRead::kUnreadable,
       ""},
  };
  // A fresh folder for each case keeps the set-aside names of one case from colliding with
  // another's.
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const fs::path file = folder.path() / "settings.ini";
    c.make(file);
    std::vector<uint8_t> before;
    // For the missing file and the folder this read fails and before stays empty, so the later
    // comparison with after holds trivially.
    read_file(file, before);
    std::vector<uint8_t> bytes;
    const KeptFileLoad load = load_kept_file(file, bytes, 1024);
    EXPECT_EQ(load.outcome, c.outcome);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    // Every case stays writable: either nothing had to be moved or the move succeeded.
    EXPECT_TRUE(load.writable);
    if (c.outcome != KeptFileRead::kUnreadable) {
      EXPECT_TRUE(load.set_aside.empty());
      EXPECT_EQ(unreadable_file_notice(file, load), "");
      continue;
    }
    EXPECT_EQ(load.set_aside, folder.path() / ("settings.ini." + today() + ".unreadable"));
    EXPECT_FALSE(fs::exists(file));
    std::vector<uint8_t> after;
    read_file(load.set_aside, after);
    EXPECT_EQ(after, before);  // byte for byte (a folder moves whole)
    EXPECT_EQ(unreadable_file_notice(file, load),
              "settings.ini could not be read - it is kept as settings.ini." + today() + ".unreadable");
  }
}

TEST(KeptFiles, EarlierCopiesAreNeverReplaced) {
  TempFolder folder;
  const fs::path file = folder.path() / "achievements.ini";
  const std::string date = "2026-01-02";
  ASSERT_TRUE(write_file(file, std::string("first")));
  // The first copy of a day takes the plain dated name.
  EXPECT_EQ(set_aside_unreadable(file, date), folder.path() / "achievements.ini.2026-01-02.unreadable");
  ASSERT_TRUE(write_file(file, std::string("second")));
  // A second copy on the same date gets "-2" rather than replacing the first.
  EXPECT_EQ(set_aside_unreadable(file, date), folder.path() / "achievements.ini.2026-01-02-2.unreadable");
  EXPECT_EQ(text_of(folder.path() / "achievements.ini.2026-01-02.unreadable"), "first");
  EXPECT_EQ(text_of(folder.path() / "achievements.ini.2026-01-02-2.unreadable"), "second");
}

TEST(KeptFiles, AFileThatCannotBeMovedIsNeverWrittenOver) {
  // Every name it could be moved to is taken.
  TempFolder folder;
  const fs::path file = folder.path() / "settings.ini";
  ASSERT_TRUE(write_file(file, std::string("\xff")));
  // n runs from 1 to 99, taking the bare dated name and "-2" through "-99", so no name is free to
  // move the file to.
  for (int n = 1; n < 100; ++n) {
    const std::string suffix = n > 1 ? "-" + std::to_string(n) : "";
    ASSERT_TRUE(
        write_file(folder.path() / ("settings.ini." + today() + suffix + ".unreadable"), std::string()));
  }
  // A non-default volume shows that a load which fails still resets the settings to their
  // defaults.
  Settings settings;
  settings.volume = 3;
  const KeptFileLoad load = load_settings_file(settings, file);
  EXPECT_EQ(load.outcome, KeptFileRead::kUnreadable);
  EXPECT_FALSE(load.writable);
  EXPECT_TRUE(load.set_aside.empty());
  EXPECT_EQ(settings.volume, Settings{}.volume);
  EXPECT_EQ(text_of(file), "\xff");
  EXPECT_EQ(unreadable_file_notice(file, load),
            "settings.ini could not be read and is left untouched - changes will not be saved");
}

// The old file is one byte over kMaxSettingsFileBytes, so it is refused; saving still succeeds
// because the file is moved aside first, and the old text survives intact under the dated name.
TEST(KeptFiles, OversizedSettingsKeptWhileNewOnesAreSaved) {
  TempFolder folder;
  const fs::path file = folder.path() / "settings.ini";
  std::string old_text = "[audio]\nvolume=7\n";
  old_text.resize(kMaxSettingsFileBytes + 1, ';');
  ASSERT_TRUE(write_file(file, old_text));
  Settings settings;
  EXPECT_FALSE(load_settings(settings, file));
  EXPECT_EQ(settings.volume, Settings{}.volume);
  settings.volume = 55;
  ASSERT_TRUE(save_settings(settings, file));
  EXPECT_TRUE(load_settings(settings, file));
  EXPECT_EQ(settings.volume, 55);
  EXPECT_EQ(text_of(folder.path() / ("settings.ini." + today() + ".unreadable")), old_text);
}

}  // namespace
