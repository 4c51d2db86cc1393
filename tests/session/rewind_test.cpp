// The rewind history: deltas that restore states byte for byte, the limits on
// states and bytes, a minute of a real game recorded and replayed, and the
// rewind step's pace.
#include "session/rewind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/crc32.h"
#include "games/game_module.h"
#include "session/session.h"
#include "session_rom.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using Bytes = std::vector<uint8_t>;

Bytes with_changes(Bytes state, std::initializer_list<size_t> positions) {
  for (size_t at : positions) state[at] = uint8_t(state[at] + 1);
  return state;
}

Bytes patterned(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 31 + 7);
  return bytes;
}

// ---- Deltas ----

TEST(RewindDelta, RestoresTheOlderStateExactly) {
  const Bytes base = patterned(40000);
  struct Case {
    const char* what;
    Bytes newer;
    Bytes older;
  };
  std::mt19937 random(7);
  Bytes scattered = base;
  for (int i = 0; i < 500; ++i) scattered[random() % scattered.size()] ^= uint8_t(1 + random() % 255);
  const Case cases[] = {
      {"identical", base, base},
      {"first byte", base, with_changes(base, {0})},
      {"last byte", base, with_changes(base, {39999})},
      {"last eight, unaligned", base, with_changes(base, {39992, 39993, 39995, 39999})},
      {"far apart (multi-byte skips)", base, with_changes(base, {5, 200, 17000, 39000})},
      {"scattered", base, scattered},
      {"everything differs", base, Bytes(40000, 0xA5)},
      {"longer older state", base, patterned(40001)},
      {"shorter older state", base, Bytes(3, 1)},
      {"empty newer", Bytes{}, base},
      {"empty older", base, Bytes{}},
      {"both empty", Bytes{}, Bytes{}},
  };
  for (const auto& c : cases) {
    Bytes delta;
    make_rewind_delta(c.newer, c.older, delta);
    Bytes state = c.newer;
    apply_rewind_delta(delta, state);
    EXPECT_EQ(state, c.older) << c.what;
  }
}

TEST(RewindDelta, RunsEndAfterFourUnchangedBytes) {
  const Bytes newer(300, 0);
  struct Case {
    const char* what;
    std::vector<size_t> changed;
    Bytes expected;
  };
  const Case cases[] = {
      {"nothing changed", {}, {0}},
      {"one byte", {2}, {0, 2, 1, 1}},
      // Three equal bytes between two changes stay inside one run.
      {"gap of three", {2, 6}, {0, 2, 5, 1, 0, 0, 0, 1}},
      // Four equal bytes end the run; the next starts after a skip of 4.
      {"gap of four", {2, 7}, {0, 2, 1, 1, 4, 1, 1}},
      {"skip of 200 takes two bytes", {200}, {0, 0xC8, 0x01, 1, 1}},
      {"run up to the end", {297, 299}, {0, 0xA9, 0x02, 3, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    Bytes older = newer;
    for (size_t at : c.changed) older[at] = 1;
    Bytes delta;
    make_rewind_delta(newer, older, delta);
    EXPECT_EQ(delta, c.expected) << c.what;
  }
  Bytes delta;
  make_rewind_delta(Bytes{1, 2}, Bytes{3, 4, 5}, delta);
  EXPECT_EQ(delta, (Bytes{1, 3, 4, 5})) << "a length change is a full copy";
}

TEST(RewindDelta, DamagedDeltasStayInsideTheState) {
  const Bytes damaged[] = {
      {},                                          // nothing
      {7, 1, 2},                                   // unknown kind
      {0, 0x80},                                   // skip never ends
      {0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xAA},        // run longer than the delta
      {0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 2, 1, 1},  // skip far past the end
      {0, 8, 4, 1, 1, 1, 1},                       // run crossing the end
      {0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 1, 9},  // over-long number
  };
  for (const Bytes& delta : damaged) {
    Bytes state(10, 0);
    apply_rewind_delta(delta, state);
    EXPECT_EQ(state.size(), 10u);
  }
  Bytes state(10, 0);
  apply_rewind_delta(Bytes{0, 8, 4, 1, 1, 1, 1}, state);
  EXPECT_EQ(state, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
}

// ---- The history ----

TEST(RewindHistoryLimits, PopsNewestFirstAndDropsTheOldest) {
  RewindHistory history;
  history.max_states = 5;
  std::vector<Bytes> pushed;
  Bytes state = patterned(1000);
  for (int i = 0; i < 8; ++i) {
    state[size_t(i) * 50] ^= 0xFF;
    if (i == 6) state.push_back(9);  // a length change in the middle
    pushed.push_back(state);
    history.push(state);
    EXPECT_LE(history.state_count(), 5u);
  }
  Bytes out;
  for (int i = 7; i >= 3; --i) {
    ASSERT_TRUE(history.pop(out)) << i;
    EXPECT_EQ(out, pushed[size_t(i)]) << i;
  }
  EXPECT_FALSE(history.pop(out));
  EXPECT_EQ(history.delta_bytes, 0u);

  // The byte limit counts the newest state and every delta.
  RewindHistory small;
  small.max_bytes = state.size() + 3 * 4;  // the state and three one-byte-run deltas
  for (int i = 0; i < 10; ++i) {
    state[0] = uint8_t(i);
    small.push(state);
    EXPECT_LE(small.stored_bytes(), small.max_bytes);
  }
  EXPECT_EQ(small.state_count(), 4u);

  // A single state above the limit is still kept: there is nothing older to drop.
  RewindHistory tiny;
  tiny.max_bytes = 10;
  tiny.push(state);
  EXPECT_EQ(tiny.state_count(), 1u);
  tiny.clear();
  EXPECT_EQ(tiny.state_count(), 0u);
  EXPECT_FALSE(tiny.pop(out));
}

uint16_t test_input(int frame) { return uint16_t((frame / 9) % 4 == 1 ? 1u << ((frame / 36) % 8) : 0u); }

uint32_t ram_hash(const Session& s) { return crc32(s.machine->ram, sizeof s.machine->ram); }

struct Game {
  explicit Game(const std::string& name) : rom(read_shared_rom(name)) {
    module = create_rom_module(rom, name);
    loaded = session.load(module.get(), rom);
  }
  std::vector<uint8_t> rom;
  std::unique_ptr<GameModule> module;
  Session session;
  bool loaded = false;
};

// A minute of play (a fifth of it, with the limits scaled alike, under the
// sanitizers): the history stays within its limits, and going back 600
// frames and giving the same input again gives the same RAM every frame.
TEST(RewindHistoryReplay, AMinuteRecordedAndTenSecondsReplayed) {
  const int frames = kSanitized ? 720 : 3600;
  const int back = kSanitized ? 120 : 600;
  const std::vector<std::string> roms =
      kSanitized ? std::vector<std::string>{"sgdk-cube-3d.bin"}
                 : std::vector<std::string>{"sgdk-joy-test.bin", "sgdk-cube-3d.bin"};
  for (const std::string& name : roms) {
    SCOPED_TRACE(name);
    Game game(name);
    ASSERT_TRUE(game.loaded);
    RewindHistory history;
    if (kSanitized) {
      history.max_states = 300;
      history.max_bytes = 12ull << 20;
    }
    game.session.frame_done = [&history](Session& s) { capture_rewind_frame(history, s); };
    std::vector<uint32_t> hashes(size_t(frames) + 1);
    uint64_t most_bytes = 0;
    for (int f = 1; f <= frames; ++f) {
      game.session.run_frame(test_input(f), 0);
      hashes[size_t(f)] = ram_hash(game.session);
      ASSERT_LE(history.state_count(), history.max_states);
      most_bytes = std::max(most_bytes, history.stored_bytes());
    }
    EXPECT_LE(most_bytes, history.max_bytes);
    // One state per two frames until a limit is reached.
    EXPECT_GE(history.state_count(), 2u);
    if (history.stored_bytes() + 2 * history.current.size() < history.max_bytes) {
      EXPECT_EQ(history.state_count(), history.max_states);
    }
    RecordProperty(name + "_bytes", std::to_string(most_bytes));

    // States were taken after frames 2, 4, ...: popping back/2 + 1 of them
    // reaches the one after frame `frames - back`.
    game.session.frame_done = nullptr;
    std::vector<uint8_t> state;
    for (int i = 0; i <= back / 2; ++i) ASSERT_TRUE(history.pop(state)) << i;
    ASSERT_TRUE(game.session.load_state(state));
    EXPECT_EQ(ram_hash(game.session), hashes[size_t(frames - back)]);
    for (int f = frames - back + 1; f <= frames; ++f) {
      game.session.run_frame(test_input(f), 0);
      ASSERT_EQ(ram_hash(game.session), hashes[size_t(f)]) << "frame " << f;
    }
  }
}

TEST(RewindStep, PaceCatchUpFrameAndTheOldestState) {
  Game game("sgdk-joy-test.bin");
  ASSERT_TRUE(game.loaded);
  RewindHistory history;
  game.session.frame_done = [&history](Session& s) { capture_rewind_frame(history, s); };
  for (int f = 0; f < 40; ++f) game.session.run_frame(0, 0);
  ASSERT_EQ(history.state_count(), 20u);
  const uint64_t last_frame = game.session.machine->frame_count;

  // Less than a state's worth of time does nothing until it adds up.
  constexpr double kTick = 1.0 / 59.92274340431231;
  EXPECT_EQ(rewind_step(history, game.session, kTick * 0.6).popped, 0);
  RewindStepResult step = rewind_step(history, game.session, kTick * 0.6);
  EXPECT_EQ(step.popped, 1);
  EXPECT_TRUE(step.loaded);
  // The newest state, then one catch-up frame that is not captured.
  EXPECT_EQ(game.session.machine->frame_count, last_frame + 1);
  EXPECT_EQ(history.state_count(), 19u);
  EXPECT_EQ(history.capture_counter, 0);

  // A slow tick owes many states but takes at most four.
  step = rewind_step(history, game.session, 0.25);
  EXPECT_EQ(step.popped, 4);
  EXPECT_EQ(game.session.machine->frame_count, last_frame - 8 + 1);
  EXPECT_EQ(history.pops, 5u);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(rewind_step(history, game.session, bad).popped, 0);
  }

  // Past the oldest state the picture stays where it is.
  while (rewind_step(history, game.session, 0.25).popped > 0) {
  }
  EXPECT_EQ(history.state_count(), 0u);
  const uint64_t oldest = game.session.machine->frame_count;
  EXPECT_EQ(oldest, 2u + 1u);
  const uint32_t frozen = crc32(game.session.machine->save_state());
  EXPECT_EQ(rewind_step(history, game.session, 0.25).popped, 0);
  EXPECT_EQ(crc32(game.session.machine->save_state()), frozen);

  // Releasing rewind captures again from there.
  for (int f = 0; f < 4; ++f) game.session.run_frame(0, 0);
  EXPECT_EQ(history.state_count(), 2u);

  // A state that will not load clears the history and leaves the game.
  history.push(std::vector<uint8_t>(100, 0));
  history.accumulator = 0;
  const uint32_t before = crc32(game.session.machine->save_state());
  step = rewind_step(history, game.session, 0.02);
  EXPECT_EQ(step.popped, 1);
  EXPECT_FALSE(step.loaded);
  EXPECT_EQ(history.state_count(), 0u);
  EXPECT_EQ(crc32(game.session.machine->save_state()), before);
}

}  // namespace
