// Every kind of file the player keeps, written while the disk is "full" (a
// file size limit stops the write part-way): the write reports failure, every
// older file is left exactly as it was and no temporary file stays behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "achievements/achievement_engine.h"
#include "achievements/achievement_store.h"
#include "achievements/export.h"
#include "games/game_module.h"
#include "session/png_writer.h"
#include "session/save_state_file.h"
#include "session/screenshot.h"
#include "session/session.h"
#include "settings/file_io.h"
#include "settings/settings_file.h"

namespace {

namespace fs = std::filesystem;

class DataFolder {
 public:
  DataFolder() {
    std::string pattern = (fs::temp_directory_path() / "qc-writes-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~DataFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Every file below `folder` with its bytes.
std::map<std::string, std::vector<uint8_t>> snapshot(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::vector<uint8_t> bytes;
    read_file(entry.path(), bytes);
    files[fs::relative(entry.path(), folder).string()] = std::move(bytes);
  }
  return files;
}

// Runs `write` with files limited to `limit` bytes; SIGXFSZ is ignored so
// that the write fails with an error instead of ending the process.
bool with_file_size_limit(rlim_t limit, const std::function<bool()>& write) {
  rlimit saved{};
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return true;
  auto* saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = write();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);
  return ok;
}

struct RunningSession {
  std::vector<uint8_t> rom;
  std::unique_ptr<GameModule> module;
  Session session;
  bool loaded = false;

  RunningSession() {
    std::ifstream in(std::string(QC_TESTDATA_DIR) + "/roms/sgdk-hello-world.bin", std::ios::binary);
    rom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    module = create_rom_module(rom, "hello.bin");
    loaded = module && session.load(module.get(), rom);
    for (int frame = 0; loaded && frame < 3; ++frame) session.run_frame(0, 0);
  }
};

struct WriteKind {
  const char* name;
  // Writes the kind's file(s) below the data folder; `round` changes the content.
  std::function<bool(const fs::path& data, int round)> write;
};

TEST(InterruptedWrites, OlderFilesStayAndNoTemporaryFileRemains) {
  RunningSession game;
  ASSERT_TRUE(game.loaded);
  std::tm moment{};
  moment.tm_year = 126, moment.tm_mon = 11, moment.tm_mday = 13, moment.tm_hour = 21;
  const std::vector<AchievementExportGroup> export_groups = {
      {"Gloamhold", {{"glh_boss1", "First Boss", "Beat it.", 0, 0}}}};

  const WriteKind kinds[] = {
      {"settings.ini",
       [](const fs::path& data, int round) {
         Settings settings;
         settings.volume = 10 + round;
         return save_settings(settings, data / "settings.ini");
       }},
      {"achievements.ini",
       [](const fs::path& data, int round) {
         AchievementStore store;
         store.path = data / "achievements.ini";
         store.unlocked["glh_boss1"] = "2026-12-1" + std::to_string(round);
         return store.save();
       }},
      {"save-state slot",
       [&game](const fs::path& data, int round) {
         game.session.run_frame(uint16_t(round), 0);
         return save_to_slot(game.session, data, 1, "").ok;
       }},
      {"screenshot", [&game, &moment](const fs::path& data,
                                      int) { return take_screenshot(&game.session, data, moment).ok; }},
      {"achievements export",
       [&export_groups](const fs::path& data, int round) {
         AchievementStore store;
         if (round > 0) store.unlocked["glh_boss1"] = "2026-12-13";
         std::string error;
         return export_achievements(data / kExportFolderName, export_groups, store, error);
       }},
      {"picture",
       [](const fs::path& data, int round) {
         const std::vector<uint32_t> pixels(64 * 64, 0xFF000000u | uint32_t(round));
         return write_png(path_to_utf8(data / "shot.png"), pixels.data(), 64, 64);
       }},
  };
  for (const WriteKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    DataFolder data;
    ASSERT_TRUE(kind.write(data.path(), 0));
    const auto before = snapshot(data.path());
    ASSERT_FALSE(before.empty());
    // Every file above is larger than 100 bytes, so each write is cut short.
    EXPECT_FALSE(with_file_size_limit(100, [&] { return kind.write(data.path(), 1); }));
    EXPECT_TRUE(snapshot(data.path()) == before) << "an older file changed, or a file was left behind";
    // Once there is room again, the same write goes through.
    EXPECT_TRUE(kind.write(data.path(), 2));
  }
}

}  // namespace
