#pragma once
// The achievements export: every achievement, earned or not, as one CSV file
// plus an earned and a locked badge picture each, in the layout a game
// library manager's achievements import reads.

#include <string>
#include <vector>

#include "achievements/achievement_store.h"
#include "games/game_records.h"
#include "settings/paths.h"

class GameModule;

// One category of the export: a game, or the collection as a whole.
struct AchievementExportGroup {
  std::string name;
  std::vector<AchievementDef> achievements;
};

inline constexpr const char kCollectionGroupName[] = "Quillmoor Collection";
inline constexpr const char kExportFolderName[] = "achievements export";
inline constexpr const char kExportDoneNotice[] =
    "Exported: achievements.csv and badges in \"achievements export\"";
inline constexpr const char kExportFailedPrefix[] = "Export failed: ";
inline constexpr float kExportDoneSeconds = 4.0f;
inline constexpr float kExportFailedSeconds = 5.0f;

// The games in slot order (named by their titles), then the collection.
std::vector<AchievementExportGroup> achievement_export_groups(const std::vector<const GameModule*>& games);

// One field as the CSV needs it: quoted, with quotes doubled, only when it
// holds a comma, a quote, a carriage return or a line feed.
std::string csv_field(const std::string& text);
// The whole CSV file: byte order mark, header and one line per achievement.
std::string format_achievements_csv(const std::vector<AchievementExportGroup>& groups,
                                    const AchievementStore& store);

// Writes icons/<id>.png, icons/<id>_locked.png and achievements.csv into
// `folder` (created when missing). Stops at the first file it cannot write;
// `error` then holds the reason and the files already written stay.
bool export_achievements(const fs::path& folder, const std::vector<AchievementExportGroup>& groups,
                         const AchievementStore& store, std::string& error);
