#pragma once
// Resume where you quit: leaving a running game (closing the program or
// going back to the launcher) writes an automatic state for that game beside
// its slot files, and the game's next start continues from it.

#include <string>

#include "settings/paths.h"

class Session;

inline constexpr const char* kResumedNotice = "Resumed where you left off — Reset Game to start over";
inline constexpr const char* kResumeRefusedNotice =
    "Could not resume: the automatic save is damaged or from another version of the game";

// "<data folder>/saves/<key>_resume.state".
fs::path resume_path(const fs::path& data_folder, const std::string& save_key);

// Writes the session's state with `extra` (the achievements marker), atomically.
bool write_resume_state(const Session& session, const fs::path& data_folder, const std::string& extra);

enum class ResumeResult {
  kNone,     // no automatic state for this game
  kResumed,  // the session continues from it
  kRefused,  // one exists but does not fit (damaged, another ROM revision): ignored
};
// Continues the session from its game's automatic state when there is one;
// `extra` receives that state's achievements marker.
ResumeResult resume_session(Session& session, const fs::path& data_folder, std::string* extra);
