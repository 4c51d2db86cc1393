// Save states: the trailer's grammar and limits, slot files, and states of a
// session on the shared ROMs that restore the game exactly or are refused
// without touching it.
#include "session/save_state_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "console/crc32.h"
#include "games/game_module.h"
#include "scripted_module.h"
#include "session/session.h"
#include "session_rom.h"
#include "settings/file_io.h"

namespace {

// ---- The trailer ----

struct TrailerCase {
  const char* what;
  std::map<std::string, bool> flags;
  std::string extra;
  std::string soundtrack;
  std::string expected;
};

// Each case uses key "plw" and width 64. Fields are joined by '|', and true flags follow in name
// order, each ending in ','. False flags are dropped. An empty extra still gets its '|' slot when
// a soundtrack follows, so the soundtrack always stays the fifth field.
TEST(StateTrailer, FieldsAndTheirOrder) {
  const TrailerCase cases[] = {
      {"no flags, nothing else", {}, "", "", "plw|64|"},
      {"true flags in name order", {{"zz", true}, {"aa", true}, {"mm", false}}, "", "", "plw|64|aa,zz,"},
      {"extra text", {{"aa", true}}, "a1.0000abcd", "", "plw|64|aa,|a1.0000abcd"},
      {"soundtrack without extra keeps an empty extra", {}, "", "t3,120,1,255", "plw|64|||t3,120,1,255"},
      {"both", {}, "a0.00000000", "t1,0,0,178", "plw|64||a0.00000000|t1,0,0,178"},
      {"names that break the grammar are left out",
       {{"a|b", true}, {"c,d", true}, {"ok", true}},
       "",
       "",
       "plw|64|ok,"},
      {"an extra text holding a separator is left out", {}, "a|b", "", "plw|64|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_state_trailer("plw", 64, c.flags, c.extra, c.soundtrack), c.expected) << c.what;
  }
}

TEST(StateTrailer, FlagNamesDroppedWhenTheTotalReaches236) {
  // "k|0|" is 4 characters: a name of 231 brings the sum to 235 and stays,
  // one of 232 reaches 236 and is dropped, and a later short one still fits.
  const std::string fits(231, 'a');
  const std::string too_long(232, 'a');
  EXPECT_EQ(build_state_trailer("k", 0, {{fits, true}}, "", ""), "k|0|" + fits + ",");
  EXPECT_EQ(build_state_trailer("k", 0, {{too_long, true}, {"b", true}}, "", ""), "k|0|b,");

  // The extra and soundtrack texts count against the same budget.
  const std::string extra = "a1.deadbeef";       // 11
  const std::string soundtrack = "t2,99,3,255";  // 11
  // Without texts the threshold is 231 'c's fitting and 232 dropped. With both 11-character texts
  // it moves to 209 and 210, so the texts count character for character while their two separators
  // do not shift it.
  const std::string budget_name(231 - 22, 'c');
  const std::string over_name(232 - 22, 'c');
  EXPECT_EQ(build_state_trailer("k", 0, {{budget_name, true}}, extra, soundtrack),
            "k|0|" + budget_name + ",|" + extra + "|" + soundtrack);
  EXPECT_EQ(build_state_trailer("k", 0, {{over_name, true}}, extra, soundtrack),
            "k|0||" + extra + "|" + soundtrack);

  // Many flags: the trailer fills up to the budget and never past its byte.
  std::map<std::string, bool> many;
  // Names cheat_100 to cheat_199 are all 9 characters, 10 with their comma, so a hundred of them
  // are far more than the budget and only some fit.
  for (int i = 0; i < 100; ++i) many["cheat_" + std::to_string(100 + i)] = true;
  const std::string full = build_state_trailer("plw_r01", 108, many, extra, soundtrack);
  // Taking off the two texts and the two '|' before them leaves key, width and flags, which must
  // stay within kTrailerFlagBudget.
  EXPECT_LT(full.size() - extra.size() - soundtrack.size() - 2, kTrailerFlagBudget + 1);
  EXPECT_LE(full.size(), kMaxTrailerBytes);
}

TEST(StateTrailer, AlwaysFitsItsLengthByte) {
  // Texts too long for the byte are left out, soundtrack first, rather than
  // cut into something that parses as a different value.
  const std::string long_extra(200, 'e');
  const std::string long_soundtrack(200, 's');
  EXPECT_EQ(build_state_trailer("k", 0, {}, long_extra, long_soundtrack), "k|0||" + long_extra);
  EXPECT_EQ(build_state_trailer("k", 0, {}, std::string(300, 'e'), ""), "k|0|");
  // A key far past the limit still yields a trailer of exactly kMaxTrailerBytes, so the key is
  // shortened rather than the trailer refused.
  EXPECT_EQ(build_state_trailer(std::string(400, 'k'), 0, {}, "", "").size(), kMaxTrailerBytes);
}

TEST(StateTrailer, ParsesWhatIsBuilt) {
  StateTrailer t;
  // Empty entries between commas are skipped, and the soundtrack takes everything after the fourth
  // '|', later separators included.
  ASSERT_TRUE(parse_state_trailer("plw_r01|40|,,aa,,bb,|a1.0000abcd|t3,5,0,255|odd", t));
  EXPECT_EQ(t.key, "plw_r01");
  EXPECT_EQ(t.wide, 40);
  EXPECT_EQ(t.flags, (std::vector<std::string>{"aa", "bb"}));
  EXPECT_EQ(t.extra, "a1.0000abcd");
  EXPECT_EQ(t.soundtrack, "t3,5,0,255|odd");

  // A trailer with no '|' at all is accepted; the width defaults to 0 and the flags stay empty.
  ASSERT_TRUE(parse_state_trailer("glh", t));  // only a key
  EXPECT_EQ(t.key, "glh");
  EXPECT_EQ(t.wide, 0);
  EXPECT_TRUE(t.flags.empty());
  ASSERT_TRUE(parse_state_trailer("glh|-20|", t));
  EXPECT_EQ(t.wide, -20);
  // A width past the int32 range is clamped to INT32_MAX rather than refused.
  ASSERT_TRUE(parse_state_trailer("glh|99999999999999999999|", t));
  EXPECT_EQ(t.wide, INT32_MAX);
  // Only an optional '-' followed by digits is a width: trailing letters, a lone sign, a leading
  // space or a '+' are refused.
  for (const char* bad : {"glh|2x|", "glh|-|", "glh| 20|", "glh|+20|"}) {
    EXPECT_FALSE(parse_state_trailer(bad, t)) << bad;
  }
}

// The last byte gives the trailer's length, and the trailer is that many printable bytes just
// before it; everything ahead of them is the blob, whose size comes back in blob.
TEST(StateTrailer, SplitChecksTheLengthByte) {
  size_t blob = 0;
  std::string trailer;
  EXPECT_FALSE(split_save_state({}, blob, trailer));
  EXPECT_FALSE(split_save_state({'a', 'b', 3}, blob, trailer));        // claims more than there is
  EXPECT_FALSE(split_save_state({'x', 0x01, 'a', 2}, blob, trailer));  // not printable
  // Length 2 picks 'a' and '|', leaving the two 9s as a 2-byte blob.
  ASSERT_TRUE(split_save_state({9, 9, 'a', '|', 2}, blob, trailer));
  EXPECT_EQ(blob, 2u);
  EXPECT_EQ(trailer, "a|");
  // A lone zero byte is a valid empty trailer with an empty blob; only a vector with no bytes at
  // all is refused.
  ASSERT_TRUE(split_save_state({0}, blob, trailer));
  EXPECT_EQ(blob, 0u);
  EXPECT_EQ(trailer, "");
}

// ---- Sessions on the shared ROMs ----

uint16_t test_input(int frame) { return uint16_t((frame / 7) % 3 == 0 ? 1u << ((frame / 21) % 8) : 0u); }

// Hashes only the work RAM, whereas machine_hash covers the machine's whole state blob and so also
// catches changes outside RAM.
uint32_t ram_hash(const Session& s) { return crc32(s.machine->ram, sizeof s.machine->ram); }

uint32_t machine_hash(const Session& s) { return crc32(s.machine->save_state()); }

struct Recording {
  std::vector<uint32_t> ram;
  std::vector<uint32_t> picture;
  std::vector<int16_t> audio;
};

// Frame numbers run from first_frame and pick the input through test_input, so two recordings from
// the same frame number feed identical input and match only if their starting states do. Per frame
// it keeps a RAM hash and a CRC over the 4-byte pixels, and appends all mixed audio.
Recording record(Session& s, int first_frame, int frames) {
  Recording out;
  for (int f = first_frame; f < first_frame + frames; ++f) {
    s.run_frame(test_input(f), 0);
    out.ram.push_back(ram_hash(s));
    const SessionPicture p = s.frame_picture(0);
    out.picture.push_back(
        crc32(reinterpret_cast<const uint8_t*>(p.pixels), size_t(p.width) * size_t(p.height) * 4));
    s.mix_audio(out.audio);
  }
  return out;
}

class TempFolder {
 public:
  // The name joins the run's random seed and the test's name, so each test gets its own folder;
  // anything left from an earlier run is removed before it is made.
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("qc_saves_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunningGame {
  // Default settings go in before the ROM loads, then frames run with test_input from frame 0;
  // loaded keeps the load's result for the test to assert.
  explicit RunningGame(const std::string& rom_name, int frames = 90) : rom(read_shared_rom(rom_name)) {
    module = create_rom_module(rom, rom_name);
    session.apply_settings(Settings{});
    loaded = session.load(module.get(), rom);
    for (int f = 0; f < frames; ++f) session.run_frame(test_input(f), 0);
  }
  std::vector<uint8_t> rom;
  std::unique_ptr<GameModule> module;
  Session session;
  bool loaded = false;
};

// The state is saved after the tone has played for three frames. The reference is recorded from
// that point, then the slot is loaded and the same 40 frames from input frame 90 are recorded
// again, so RAM, picture and audio must replay exactly.
TEST(SaveStateSlots, SaveThenLoadRestoresRamPictureAndAudio) {
  for (const char* name : {"sgdk-joy-test.bin", "sgdk-cube-3d.bin", "sgdk-multitasking.bin"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    RunningGame game(name, 50);
    ASSERT_TRUE(game.loaded);
    // These programs are silent: a PSG tone started from outside gives the
    // audio comparison something whose phase the state must carry.
    for (uint8_t byte : {0x8A, 0x0C, 0x90, 0xA5, 0x03, 0xB2})
      game.session.machine->bus_write8(0xC00011, byte);
    for (int f = 0; f < 3; ++f) game.session.run_frame(0, 0);
    const SlotOutcome saved = save_to_slot(game.session, folder.path(), 2, "a0.00000000");
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.notice, "State saved to slot 2");
    const std::string key = game.session.state_tag();
    // Slot files live under saves/, named after the session's state tag and the slot number.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "saves" / (key + "_slot2.state")));

    // The load clears the resampler; the reference must start from the same.
    game.session.clear_audio();
    const Recording reference = record(game.session, 90, 40);
    const SlotOutcome loaded = load_from_slot(game.session, folder.path(), 2);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.notice, "State loaded from slot 2");
    EXPECT_EQ(loaded.extra, "a0.00000000");
    const Recording again = record(game.session, 90, 40);
    EXPECT_EQ(again.ram, reference.ram);
    EXPECT_EQ(again.picture, reference.picture);
    EXPECT_EQ(again.audio, reference.audio);
  }
}

TEST(SaveStateSlots, SlotPathsAndEmptySlots) {
  // slot_path only joins the parts: the folder, saves, then key_slotN.state.
  EXPECT_EQ(slot_path("/data", "plw_r01", 3), std::filesystem::path("/data/saves/plw_r01_slot3.state"));
  TempFolder folder;
  RunningGame game("sgdk-hello-world.bin", 10);
  ASSERT_TRUE(game.loaded);
  const uint32_t before = machine_hash(game.session);
  const SlotOutcome missing = load_from_slot(game.session, folder.path(), 4);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.notice, "Slot 4 is empty");
  EXPECT_EQ(machine_hash(game.session), before);
  // Slots 0 and 6 are both refused, while the other tests use slots 1, 2 and 4.
  for (int slot : {0, 6}) {
    EXPECT_FALSE(save_to_slot(game.session, folder.path(), slot, "").ok) << slot;
  }
  // A session with no game loaded produces no state, and saving reports the write failure notice.
  Session empty;
  EXPECT_EQ(save_to_slot(empty, folder.path(), 1, "").notice, "Could not write save state");
}

using Damage = std::function<void(std::vector<uint8_t>&)>;

TEST(SaveStateSlots, DamagedTruncatedAndForeignFilesAreRefused) {
  TempFolder folder;
  RunningGame game("sgdk-joy-test.bin", 60);
  ASSERT_TRUE(game.loaded);
  // Every case starts from this one good state. Its tag is the key the damaged files are written
  // under, so load_from_slot finds them.
  const std::vector<uint8_t> good = game.session.save_state("");
  ASSERT_FALSE(good.empty());
  const std::string key = game.session.state_tag();

  RunningGame other("sgdk-hello-world.bin", 30);
  ASSERT_TRUE(other.loaded);
  const std::vector<uint8_t> foreign = other.session.save_state("");

  struct Case {
    const char* what;
    Damage damage;
  };
  std::filesystem::create_directories(folder.path() / "saves");
  // b.back() is the trailer length, so b.size() - 1 - b.back() is the trailer's first byte, the
  // key's first character; XOR with 0x20 flips its letter case. Adding key.size() + 1 lands on the
  // first digit of the width, after the key's '|'.
  const Case cases[] = {
      {"empty file", [](auto& b) { b.clear(); }},
      {"cut by one byte", [](auto& b) { b.pop_back(); }},
      {"cut in half", [](auto& b) { b.resize(b.size() / 2); }},
      {"only the trailer", [](auto& b) { b.erase(b.begin(), b.end() - 20); }},
      {"blob magic", [](auto& b) { b[0] ^= 0xFF; }},
      {"blob version", [](auto& b) { b[4] += 1; }},
      {"blob one byte short", [](auto& b) { b.erase(b.begin() + 100); }},
      {"length byte too large", [](auto& b) { b.back() = uint8_t(b.back() + 1); }},
      {"length byte zero", [](auto& b) { b.back() = 0; }},
      {"key changed", [&](auto& b) { b[b.size() - 1 - b.back()] ^= 0x20; }},
      {"width not a number", [&](auto& b) { b[b.size() - 1 - b.back() + key.size() + 1] = 'x'; }},
      {"another ROM's state", [&](auto& b) { b = foreign; }},
  };
  // Each case overwrites slot 1 and first runs one more frame, so before is taken from a state
  // that differs from the saved one. A refused load must leave both the machine and the applied
  // configuration as they were, with one notice for every kind of damage.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    ASSERT_TRUE(write_file(slot_path(folder.path(), key, 1), bytes));
    game.session.run_frame(0, 0);
    const uint32_t before = machine_hash(game.session);
    const GameConfig applied = game.session.applied;
    const SlotOutcome outcome = load_from_slot(game.session, folder.path(), 1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.notice, "Save state is incompatible");
    EXPECT_EQ(machine_hash(game.session), before);
    EXPECT_EQ(game.session.applied, applied);
  }

  // The game keeps running exactly as one that never saw those files.
  RunningGame untouched("sgdk-joy-test.bin", 60);
  // One frame per case matches the frames the damaged loop ran, so both games stand at the same
  // frame.
  for (size_t i = 0; i < std::size(cases); ++i) untouched.session.run_frame(0, 0);
  EXPECT_EQ(machine_hash(game.session), machine_hash(untouched.session));
  EXPECT_EQ(record(game.session, 0, 30).ram, record(untouched.session, 0, 30).ram);
}

// Both sessions run the same ROM and differ only in module id, plw_r01 against plw, so only the
// key in the trailer makes the state foreign.
TEST(SaveStateSlots, OtherRevisionsKeyIsIncompatible) {
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  ScriptedModule rev01;
  rev01.module_id = "plw_r01";
  ScriptedModule rev00;
  rev00.module_id = "plw";
  Session saver;
  ASSERT_TRUE(saver.load(&rev01, rom));
  saver.run_frame(0, 0);
  Session loader;
  ASSERT_TRUE(loader.load(&rev00, rom));
  loader.run_frame(0, 0);
  const uint32_t before = machine_hash(loader);
  EXPECT_FALSE(loader.load_state(saver.save_state("")));
  EXPECT_EQ(machine_hash(loader), before);
  // The same key loads.
  EXPECT_TRUE(saver.load_state(saver.save_state("")));
}

TEST(SaveStateSlots, LoadedConfigurationIsTheSavedOneThenTheWantedOne) {
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  ScriptedModule module;
  module.wide_limit = 64;
  Session s;
  ASSERT_TRUE(s.load(&module, rom));
  s.run_frame(0, 0);
  GameConfig saved_config;
  saved_config.wide = 108;  // wider than this module allows
  saved_config.flags = {{"infinite_lives", true}, {"off_cheat", false}};
  s.apply_config(saved_config);
  const std::vector<uint8_t> state = s.save_state("x");
  // The trailer sits just before the final length byte, so it starts at end - 1 - length.
  const std::string trailer(state.end() - 1 - state.back(), state.end() - 1);
  // The width is saved as 108 even though the module allows only 64, and the false off_cheat flag
  // is not written.
  EXPECT_EQ(trailer, "scr|108|infinite_lives,|x");

  // While the module refuses a live change the saved configuration stays in
  // force (width limited to the module), then the wanted one follows.
  module.allow_apply = false;
  // The wanted configuration is now the default plus hud_anchor, which differs from the saved one.
  s.config = GameConfig{};
  s.config.hud_anchor = true;
  std::string extra;
  ASSERT_TRUE(s.load_state(state, &extra));
  EXPECT_EQ(extra, "x");
  // The width is the saved 108 cut to the module's 64 and the flags come from the trailer, but
  // hud_anchor comes from the wanted configuration, since the trailer has no field for it.
  EXPECT_EQ(s.applied.wide, 64);
  EXPECT_TRUE(s.applied.hud_anchor);
  EXPECT_EQ(s.applied.flags, (std::map<std::string, bool>{{"infinite_lives", true}}));
  EXPECT_EQ(module.last_applied, s.applied);
  EXPECT_TRUE(s.reconfigure_pending);
  // Once the module allows it, the next frame applies the wanted configuration and clears the
  // pending mark.
  module.allow_apply = true;
  s.run_frame(0, 0);
  EXPECT_EQ(s.applied, s.config);
  EXPECT_FALSE(s.reconfigure_pending);
}

#ifndef _WIN32
// A write that fails half-way (here: the file size limit) must leave the
// older save as it was, and report the failure.
TEST(SaveStateSlots, FailedWriteKeepsTheOlderSave) {
  TempFolder folder;
  RunningGame game("sgdk-joy-test.bin", 20);
  ASSERT_TRUE(game.loaded);
  ASSERT_TRUE(save_to_slot(game.session, folder.path(), 1, "").ok);
  const std::filesystem::path path = slot_path(folder.path(), game.session.state_tag(), 1);
  std::vector<uint8_t> older;
  ASSERT_TRUE(read_file(path, older));

  for (int f = 0; f < 5; ++f) game.session.run_frame(0, 0);
  // The file size limit drops to 4096 bytes, which this save exceeds. SIGXFSZ is ignored so the
  // oversized write fails with an error instead of ending the process. Both are restored right
  // after the save.
  rlimit saved_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  auto* saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const SlotOutcome outcome = save_to_slot(game.session, folder.path(), 1, "");
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.notice, "Could not write save state");
  std::vector<uint8_t> after;
  ASSERT_TRUE(read_file(path, after));
  // The slot still holds the older bytes unchanged, so the failed save never wrote into the slot
  // file itself.
  EXPECT_EQ(after, older);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}
#endif

}  // namespace
