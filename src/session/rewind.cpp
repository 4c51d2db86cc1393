/*
 * Stores history as the newest state plus XOR deltas back to older ones. Push records a delta from
 * the new state to the old current one; pop returns current and steps it back by the newest delta.
 * Captures happen every second frame. rewind_step turns held time into pops and replays one frame,
 * marked by stepping so that frame is not captured.
 */
#include "session/rewind.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "session/session.h"

namespace {

constexpr double kFrameRate = 59.92274340431231;
constexpr int kMaxPopsPerStep = 4;
// A changed run ends once this many unchanged bytes follow it; shorter gaps
// cost less inside the run than a new skip and length would.
constexpr size_t kRunGap = 4;
constexpr uint8_t kXorRuns = 0;
constexpr uint8_t kFullCopy = 1;

void put_leb128(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    // Seven bits per byte, lowest first, with the high bit set while more bytes follow: 300
    // becomes 0xAC 0x02.
    out.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  out.push_back(uint8_t(value));
}

bool get_leb128(const std::vector<uint8_t>& in, size_t& at, uint64_t& value) {
  value = 0;
  for (unsigned shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const uint8_t byte = in[at++];
    value |= uint64_t(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  // Reached when the input ends mid-number or ten bytes pass without a final byte.
  return false;
}

uint64_t load64(const uint8_t* p) {
  uint64_t v;
  // memcpy avoids an unaligned read; only equality is tested.
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

void make_rewind_delta(const std::vector<uint8_t>& newer, const std::vector<uint8_t>& older,
                       std::vector<uint8_t>& delta) {
  delta.clear();
  if (newer.size() != older.size()) {
    delta.reserve(older.size() + 1);
    delta.push_back(kFullCopy);
    delta.insert(delta.end(), older.begin(), older.end());
    return;
  }
  delta.push_back(kXorRuns);
  const uint8_t* a = newer.data();
  const uint8_t* b = older.data();
  const size_t n = newer.size();
  size_t at = 0;
  size_t last_end = 0;
  while (at < n) {
    // Most of a state is unchanged between two captures: skip it eight
    // bytes at a time.
    while (at + 8 <= n && load64(a + at) == load64(b + at)) at += 8;
    while (at < n && a[at] == b[at]) ++at;
    if (at == n) break;
    const size_t run_start = at;
    size_t last_diff = at;
    // Extends the run while the next difference lies within kRunGap bytes. Differences at 10, 12
    // and 20 give skip 10, length 3, then skip 7 (counted from the run's end at 13).
    for (size_t i = at + 1; i < n && i - last_diff <= kRunGap; ++i) {
      if (a[i] != b[i]) last_diff = i;
    }
    const size_t run_end = last_diff + 1;
    put_leb128(delta, run_start - last_end);
    put_leb128(delta, run_end - run_start);
    // Applied to newer, these XOR bytes give back older.
    for (size_t i = run_start; i < run_end; ++i) delta.push_back(uint8_t(a[i] ^ b[i]));
    last_end = at = run_end;
  }
}

void apply_rewind_delta(const std::vector<uint8_t>& delta, std::vector<uint8_t>& state) {
  if (delta.empty()) return;
  if (delta[0] == kFullCopy) {
    state.assign(delta.begin() + 1, delta.end());
    return;
  }
  if (delta[0] != kXorRuns) return;
  size_t at = 1;
  uint64_t position = 0;
  while (at < delta.size()) {
    uint64_t skip = 0;
    uint64_t length = 0;
    if (!get_leb128(delta, at, skip) || !get_leb128(delta, at, length)) return;
    // Length is cut to the bytes left and position saturates, so no write lands outside state.
    length = std::min<uint64_t>(length, delta.size() - at);
    position = skip > UINT64_MAX - position ? UINT64_MAX : position + skip;
    for (uint64_t i = 0; i < length && position + i < state.size(); ++i) state[position + i] ^= delta[at + i];
    at += size_t(length);
    position = length > UINT64_MAX - position ? UINT64_MAX : position + length;
  }
}

void RewindHistory::push(std::vector<uint8_t> state) {
  if (!current.empty()) {
    make_rewind_delta(state, current, scratch_);
    // An exact-size copy: the scratch buffer's spare capacity would otherwise
    // be held by every delta and escape the byte limit.
    deltas.emplace_back(scratch_.begin(), scratch_.end());
    delta_bytes += scratch_.size();
  }
  current = std::move(state);
  // current is always kept, even when it alone exceeds max_bytes; only deltas are dropped, oldest
  // first.
  while (!deltas.empty() && (deltas.size() + 1 > max_states || max_bytes < current.size() + delta_bytes)) {
    delta_bytes -= deltas.front().size();
    deltas.pop_front();
  }
}

bool RewindHistory::pop(std::vector<uint8_t>& out) {
  if (current.empty()) return false;
  out = current;
  // With no delta left, current was the oldest state; emptying it makes the next pop fail.
  if (deltas.empty()) {
    current.clear();
    return true;
  }
  apply_rewind_delta(deltas.back(), current);
  delta_bytes -= deltas.back().size();
  deltas.pop_back();
  return true;
}

void RewindHistory::clear() {
  current.clear();
  deltas.clear();
  delta_bytes = 0;
}

void capture_rewind_frame(RewindHistory& history, const Session& session) {
  if (history.stepping) return;
  // The counter reaches 2 on the second call, which captures and resets it.
  if (++history.capture_counter <= 1) return;
  history.capture_counter = 0;
  std::vector<uint8_t> state = session.save_state();
  if (!state.empty()) history.push(std::move(state));
}

RewindStepResult rewind_step(RewindHistory& history, Session& session, double dt) {
  RewindStepResult result;
  // The main loop caps dt; anything else must not poison the accumulator.
  if (!(dt > 0) || !std::isfinite(dt)) return result;
  if (!std::isfinite(history.accumulator)) history.accumulator = 0;
  history.accumulator += dt * kFrameRate;
  // Whole states owed are taken and the fraction kept: at dt 1/30 s, 1.997 gives 1 now and 2.994
  // gives 2 next tick.
  const double owed = std::floor(history.accumulator);
  history.accumulator -= owed;
  if (owed < 1) return result;

  std::vector<uint8_t> state;
  // Owed states beyond four are dropped rather than carried, and only the last popped state gets
  // loaded.
  const int wanted = int(std::min(owed, double(kMaxPopsPerStep)));
  while (result.popped < wanted && history.pop(state)) {
    ++result.popped;
    ++history.pops;
  }
  if (result.popped == 0) return result;

  if (!session.load_state(state)) {
    history.clear();
    return result;
  }
  result.loaded = true;
  history.stepping = true;
  session.run_frame(0, 0);
  history.stepping = false;
  history.capture_counter = 0;
  return result;
}
