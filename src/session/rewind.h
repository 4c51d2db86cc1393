#pragma once
// The rewind history: about a minute of play kept as the newest save state
// and a chain of deltas, each turning a state into the one captured before
// it. Consecutive states differ in a few kilobytes of RAM and video memory,
// so a delta is a list of XOR runs over the bytes that changed:
//   0, then runs of (LEB128 skip, LEB128 length, `length` XOR bytes)
// or, when the two states differ in length, 1 followed by the older state.

#include <cstdint>
#include <deque>
#include <vector>

class Session;

// The delta that turns `newer` into `older`, written into `delta`.
void make_rewind_delta(const std::vector<uint8_t>& newer, const std::vector<uint8_t>& older,
                       std::vector<uint8_t>& delta);
// Applies a delta in place. Runs reaching past the end of `state` are cut
// off and a malformed record stops where it stops making sense, so a damaged
// delta can spoil the state but never reach outside it.
void apply_rewind_delta(const std::vector<uint8_t>& delta, std::vector<uint8_t>& state);

class RewindHistory {
 public:
  static constexpr uint64_t kMaxStates = 1800;        // 3600 frames, 60.08 s
  static constexpr uint64_t kMaxBytes = 64ull << 20;  // state data, whichever limit comes first

  // Makes `state` the newest, keeping a delta back to the previous newest,
  // and drops the oldest deltas beyond the limits.
  void push(std::vector<uint8_t> state);
  // Takes out the newest state; false when the history is empty.
  bool pop(std::vector<uint8_t>& out);
  void clear();

  uint64_t state_count() const { return current.empty() ? 0 : deltas.size() + 1; }
  uint64_t stored_bytes() const { return current.size() + delta_bytes; }

  uint64_t max_states = kMaxStates;
  uint64_t max_bytes = kMaxBytes;
  std::vector<uint8_t> current;
  std::deque<std::vector<uint8_t>> deltas;  // oldest first
  uint64_t delta_bytes = 0;
  int capture_counter = 0;  // frames since the last capture
  double accumulator = 0;   // fractions of a state owed to the rewind input
  uint64_t pops = 0;        // states taken out by rewinding
  // Set while the rewind step runs its catch-up frame, which is not captured.
  bool stepping = false;

 private:
  std::vector<uint8_t> scratch_;
};

// Counts one emulated frame and pushes the session's state on every second
// one. The caller decides whether rewind is on; it may call this from the
// session's `frame_done`.
void capture_rewind_frame(RewindHistory& history, const Session& session);

struct RewindStepResult {
  int popped = 0;       // 0: nothing happened this tick
  bool loaded = false;  // the last popped state is now running
};

// One tick of holding the rewind input, `dt` seconds long: up to four states
// back (one per 1/59.92 s owed), then one frame with no buttons so the
// picture shows the restored moment. A state that does not load clears the
// history.
RewindStepResult rewind_step(RewindHistory& history, Session& session, double dt);
