// The export's CSV text and the files it writes.

#include "achievements/export.h"

#include <algorithm>
#include <bit>
#include <system_error>

#include "achievements/achievement_engine.h"
#include "achievements/export_badge.h"
#include "games/game_module.h"
#include "session/png_writer.h"
#include "settings/file_io.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kHeader[] =
    "ID,Title,Description,Points,Trophy Type,Hidden,Rarity,Category,Progress,Progress Total,Unlocked,"
    "Unlock Time,Unlocked Icon,Locked Icon";
// Masks off bit 31, so a stored value with its sign bit set cannot add to the count of things
// done.
constexpr uint32_t kCountedBits = 0x7FFFFFFFu;  // bits 0-30; the sign bit never counts

// Where the progress bar stands: the goal once unlocked, otherwise the stored
// count (or number of things done), never past the goal.
int32_t shown_progress(const AchievementDef& def, const AchievementStore& store, bool unlocked) {
  if (unlocked) return def.goal;
  const auto found = store.progress.find(def.id);
  // For a bit-set achievement the stored number is a set of things done, so the bar shows how many
  // bits are set: a stored 11 (binary 1011) shows 3. The clamp needs a goal of at least 0, which
  // holds because append_line calls this only when the goal is at least 1.
  int32_t p = found == store.progress.end() ? 0 : found->second;
  if (def.bits != 0) p = std::popcount(static_cast<uint32_t>(p) & kCountedBits);
  return std::clamp(p, 0, def.goal);
}

void append_line(std::string& out, const AchievementDef& def, const std::string& category,
                 const AchievementStore& store) {
  const BadgeStyle style = badge_style(def.id);
  const int tier = badge_tier(style);
  const auto date = store.unlocked.find(def.id);
  const bool unlocked = date != store.unlocked.end();
  const bool has_goal = def.goal >= 1;
  std::string unlock_time;
  if (unlocked) {
    unlock_time = date->second;
    // A stored "YYYY-MM-DD" date gets a midnight time appended. An empty date (an unlock whose
    // date was lost) leaves Unlock Time empty while Unlocked still says True.
    if (unlock_time.size() == 10) unlock_time += " 00:00:00";
  }
  // Fourteen fields, in the same order as the columns of kHeader; Hidden is always "False" and
  // Rarity always empty.
  const std::string fields[] = {
      def.id,
      def.title,
      def.description,
      std::to_string(tier_points(tier)),
      tier_name(tier),
      "False",
      "",
      category,
      has_goal ? std::to_string(shown_progress(def, store, unlocked)) : "",
      has_goal ? std::to_string(def.goal) : "",
      unlocked ? "True" : "False",
      unlock_time,
      "icons/" + def.id + ".png",
      "icons/" + def.id + "_locked.png",
  };
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) out += ',';
    first = false;
    out += csv_field(field);
  }
  // Every line, the header included, ends with a carriage return and a line feed.
  out += "\r\n";
}

}  // namespace

std::vector<AchievementExportGroup> achievement_export_groups(const std::vector<const GameModule*>& games) {
  std::vector<AchievementExportGroup> groups;
  for (const GameModule* game : games) {
    // Null entries in games are skipped, so an empty slot adds no group; the collection group
    // always comes last.
    if (game) groups.push_back({game->title(), game->achievements()});
  }
  groups.push_back({kCollectionGroupName, collection_achievements()});
  return groups;
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char ch : text) {
    // Each quote is doubled as it is copied, so the field He said "hi", becomes "He said ""hi"","
    // once the outer quotes are added.
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  quoted += '"';
  return quoted;
}

std::string format_achievements_csv(const std::vector<AchievementExportGroup>& groups,
                                    const AchievementStore& store) {
  std::string out = kByteOrderMark;
  out += kHeader;
  out += "\r\n";
  for (const AchievementExportGroup& group : groups) {
    for (const AchievementDef& def : group.achievements) append_line(out, def, group.name, store);
  }
  return out;
}

bool export_achievements(const fs::path& folder, const std::vector<AchievementExportGroup>& groups,
                         const AchievementStore& store, std::string& error) {
  const fs::path icons = folder / "icons";
  std::error_code ignored;  // the folders usually exist; a real problem shows at the first write
  fs::create_directories(icons, ignored);
  for (const AchievementExportGroup& group : groups) {
    for (const AchievementDef& def : group.achievements) {
      // Both pictures of every achievement are written before the CSV, so achievements.csv is
      // written only once every picture it names has been written.
      const BadgePictures pictures = draw_badge(def.id);
      const std::pair<const std::vector<uint32_t>*, std::string> files[] = {
          {&pictures.earned, def.id + ".png"}, {&pictures.locked, def.id + "_locked.png"}};
      for (const auto& file : files) {
        const std::string path = path_to_utf8(icons / utf8_to_path(file.second));
        if (!write_png(path, file.first->data(), kBadgeSize, kBadgeSize)) {
          error = "couldn't write " + path;
          return false;
        }
      }
    }
  }
  if (!write_file_atomic(folder / "achievements.csv", format_achievements_csv(groups, store))) {
    error = "couldn't write achievements.csv";
    return false;
  }
  // Emptied on success, so a message from an earlier failed export does not linger.
  error.clear();
  return true;
}
