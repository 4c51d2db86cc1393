// Save-state slot files through the session: the input's first byte picks
// one of the game sessions, the rest is the slot file. A file that is
// refused leaves the game exactly as it was; one that loads runs on, saves
// a state that loads again, and the session then goes back to its baseline.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "session/save_state_file.h"
#include "settings/file_io.h"
#include "slot_sessions.h"

namespace {

struct Harness {
  SlotSessions sessions;
  fs::path data;

  Harness() {
    std::string pattern = (fs::temp_directory_path() / "qc-slot-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    data = pattern;
    fs::create_directories(data / "saves");
    if (sessions.sessions.size() != 4) {
      std::fprintf(stderr, "only %zu of the four sessions loaded\n", sessions.sessions.size());
      std::abort();
    }
  }
  ~Harness() {
    std::error_code ignored;
    fs::remove_all(data, ignored);
  }
};

Harness& harness() {
  static Harness h;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Harness& h = harness();
  const size_t pick = data[0] % h.sessions.sessions.size();
  Session& session = *h.sessions.sessions[pick];
  const fs::path file = slot_path(h.data, session.state_tag(), 1);
  if (!write_file(file, std::vector<uint8_t>(data + 1, data + size))) std::abort();

  const std::vector<uint8_t> before = session.save_state("");
  const GameConfig applied = session.applied;
  const SlotOutcome outcome = load_from_slot(session, h.data, 1);
  if (!outcome.ok) {
    if (session.save_state("") != before || !(session.applied == applied)) {
      std::fprintf(stderr, "a refused slot file changed the game\n");
      std::abort();
    }
    return 0;
  }
  for (int frame = 0; frame < 2; ++frame) session.run_frame(uint16_t(frame), 0);
  const std::vector<uint8_t> saved = session.save_state(outcome.extra);
  if (!session.load_state(saved)) {
    std::fprintf(stderr, "a state saved after a loaded slot file does not load\n");
    std::abort();
  }
  if (!session.load_state(h.sessions.baselines[pick])) {
    std::fprintf(stderr, "the baseline state no longer loads\n");
    std::abort();
  }
  return 0;
}
