// Run-ahead, undo of quick save and load, the automatic resume state and
// battery-backed cartridge RAM, on real sessions.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/cart_ram.h"
#include "console/fnv1a.h"
#include "games/game_module.h"
#include "scripted_module.h"
#include "session/cart_ram_file.h"
#include "session/resume_state.h"
#include "session/run_ahead.h"
#include "session/session.h"
#include "session/state_undo.h"
#include "session_rom.h"
#include "settings/file_io.h"
#include "settings/temp_folder.h"

namespace {

constexpr uint16_t kPadB = 0x10;

// Reads QC_FIXTURE_DIR/<name>.bin whole, in binary. A file that cannot be opened gives an empty
// vector, which the following configure or load asserts then catch.
std::vector<uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(std::string(QC_FIXTURE_DIR) + "/" + name + ".bin", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Pairs a ScriptedModule with a Session. The module id set here is the save key: the tests look
// for "scr" and "oth" in slot, backup and resume file names. The output rate is set before load
// and the default settings are applied after it. loaded records whether load succeeded.
struct Game {
  explicit Game(const std::vector<uint8_t>& rom, std::string id = "scr") {
    module.module_id = std::move(id);
    session.set_output_rate(48000.0);
    loaded = session.load(&module, rom);
    session.apply_settings(Settings{});
  }
  // Copies frame picture 0 out as width × height pixels, widened to size_t before multiplying, so
  // two sessions' pictures compare as plain vectors.
  std::vector<uint32_t> picture() {
    const SessionPicture p = session.frame_picture(0);
    return std::vector<uint32_t>(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
  }
  ScriptedModule module;
  Session session;
  bool loaded = false;
};

// The joypad test draws the buttons held; B for a while, then nothing.
uint16_t pad_at(int frame) { return frame >= 40 && frame < 70 ? kPadB : 0; }

// Two sessions get the same input, and one of them also runs ahead each frame. Matching save
// states and matching mixed sound after 90 frames show that the frames run ahead change neither
// the real timeline nor the audio.
TEST(RunAhead, RealTimelineAndSoundStayAsWithoutIt) {
  const std::vector<uint8_t> rom = read_shared_rom("sgdk-joy-test.bin");
  Game plain(rom), ahead(rom);
  ASSERT_TRUE(plain.loaded && ahead.loaded);
  RunAhead run_ahead;
  std::vector<int16_t> plain_audio, ahead_audio;
  for (int frame = 0; frame < 90; ++frame) {
    plain.session.run_frame(pad_at(frame), 0);
    plain.session.mix_audio(plain_audio);
    ahead.session.run_frame(pad_at(frame), 0);
    ahead.session.mix_audio(ahead_audio);
    // 1 + frame % 2 alternates the run-ahead depth: 1 on even frames, 2 on odd ones.
    ASSERT_TRUE(run_ahead.run(ahead.session, pad_at(frame), 0, 1 + frame % 2));
  }
  EXPECT_EQ(ahead.session.save_state(), plain.session.save_state());
  EXPECT_EQ(ahead_audio, plain_audio);
  // audio_frames at zero means run_ahead left no sound behind for the next mix_audio to take.
  EXPECT_EQ(ahead.session.machine->audio_frames, 0) << "no frame's sound is left to mix twice";
}

TEST(RunAhead, ShowsThePictureFramesAhead) {
  const std::vector<uint8_t> rom = read_shared_rom("sgdk-joy-test.bin");
  // Fresh sessions for each depth, so one depth's run cannot affect the next.
  for (int frames = 1; frames <= kMaxRunAheadFrames; ++frames) {
    Game reference(rom), ahead(rom);
    RunAhead run_ahead;
    for (int frame = 0; frame < 40; ++frame) {
      reference.session.run_frame(0, 0);
      ahead.session.run_frame(0, 0);
    }
    // The press arrives: the run-ahead picture is the one the plain game
    // shows `frames` frames later with the button still held.
    ahead.session.run_frame(kPadB, 0);
    ASSERT_TRUE(run_ahead.run(ahead.session, kPadB, 0, frames));
    // The reference runs frames + 1 frames with B held: one to match the real frame run at the
    // press, then `frames` more. For frames = 2 that is 3 frames.
    for (int i = 0; i <= frames; ++i) reference.session.run_frame(kPadB, 0);
    EXPECT_EQ(ahead.picture(), reference.picture()) << frames;
  }
}

// run returns false for a depth of 0, while reconfigure_pending is set, and on a session with
// nothing loaded.
TEST(RunAhead, NothingRunsBetweenConfigurations) {
  Game game(read_shared_rom("sgdk-hello-world.bin"));
  RunAhead run_ahead;
  EXPECT_FALSE(run_ahead.run(game.session, 0, 0, 0));
  game.session.reconfigure_pending = true;
  EXPECT_FALSE(run_ahead.run(game.session, 0, 0, 1));
  Session empty;
  EXPECT_FALSE(run_ahead.run(empty, 0, 0, 1));
}

// A fresh StateUndo offers no undo. Asking anyway must fail and leave the session's state
// unchanged.
TEST(StateUndo, NothingToUndoAtFirst) {
  TempFolder folder;
  Game game(read_shared_rom("sgdk-hello-world.bin"));
  StateUndo undo;
  EXPECT_FALSE(undo.can_undo_load(game.session));
  EXPECT_FALSE(undo.can_undo_save(game.session));
  const std::vector<uint8_t> before = game.session.save_state();
  EXPECT_EQ(undo.undo_load(game.session).notice, "Nothing to undo");
  EXPECT_FALSE(undo.undo_save(game.session, folder.path()).ok);
  EXPECT_EQ(game.session.save_state(), before);
  // A save into an empty slot replaced nothing, so there is nothing to bring back.
  EXPECT_TRUE(undo.save(game.session, folder.path(), 2, "").ok);
  EXPECT_FALSE(undo.can_undo_save(game.session));
  // No backup file is made when the slot was empty.
  EXPECT_FALSE(fs::exists(slot_backup_path(folder.path(), "scr", 2)));
  // A failed load keeps nothing to undo either.
  EXPECT_FALSE(undo.load(game.session, folder.path(), 4, "").ok);
  EXPECT_FALSE(undo.can_undo_load(game.session));
}

// A second save to the same slot moves the first file to its backup path. undo_save puts that file
// back, and only once.
TEST(StateUndo, SaveOverASlotCanBeTakenBack) {
  TempFolder folder;
  Game game(read_shared_rom("sgdk-hello-world.bin"));
  StateUndo undo;
  for (int i = 0; i < 10; ++i) game.session.run_frame(0, 0);
  ASSERT_TRUE(undo.save(game.session, folder.path(), 1, "a0.00000000").ok);
  const fs::path slot = slot_path(folder.path(), "scr", 1);
  // The slot's bytes right after the first save, to compare against the backup and the restored
  // file.
  const std::vector<uint8_t> first = [&] {
    std::vector<uint8_t> bytes;
    read_file(slot, bytes);
    return bytes;
  }();
  for (int i = 0; i < 10; ++i) game.session.run_frame(0, 0);
  const SlotOutcome second = undo.save(game.session, folder.path(), 1, "a0.00000000");
  EXPECT_EQ(second.notice, "State saved to slot 1") << "no question, the usual notice";
  ASSERT_TRUE(undo.can_undo_save(game.session));
  std::vector<uint8_t> backup, now;
  ASSERT_TRUE(read_file(slot_backup_path(folder.path(), "scr", 1), backup));
  EXPECT_EQ(backup, first) << "the replaced file is kept beside the slot";
  ASSERT_TRUE(read_file(slot, now));
  EXPECT_NE(now, first);

  // Another game (another save key) is not offered this game's undo.
  Game other(read_shared_rom("sgdk-hello-world.bin"), "oth");
  EXPECT_FALSE(undo.can_undo_save(other.session));

  // undo_save restores the slot from the backup kept beside it.
  const SlotOutcome undone = undo.undo_save(game.session, folder.path());
  EXPECT_TRUE(undone.ok) << undone.notice;
  ASSERT_TRUE(read_file(slot, now));
  EXPECT_EQ(now, first);
  EXPECT_FALSE(undo.can_undo_save(game.session)) << "once";
}

// undo_load brings back the state from before the load and returns the marker given to load in
// extra. The same marker is passed to every save_state here, so the states compared differ only in
// emulation.
TEST(StateUndo, LoadCanBeTakenBackWithItsMarker) {
  TempFolder folder;
  Game game(read_shared_rom("sgdk-hello-world.bin"));
  StateUndo undo;
  for (int i = 0; i < 5; ++i) game.session.run_frame(0, 0);
  ASSERT_TRUE(undo.save(game.session, folder.path(), 3, "").ok);
  for (int i = 0; i < 30; ++i) game.session.run_frame(0, 0);
  const std::vector<uint8_t> before_load = game.session.save_state("a1.0000002a");
  ASSERT_TRUE(undo.load(game.session, folder.path(), 3, "a1.0000002a").ok);
  EXPECT_NE(game.session.save_state("a1.0000002a"), before_load);
  ASSERT_TRUE(undo.can_undo_load(game.session));
  const SlotOutcome undone = undo.undo_load(game.session);
  EXPECT_TRUE(undone.ok);
  EXPECT_EQ(undone.extra, "a1.0000002a");
  EXPECT_EQ(game.session.save_state("a1.0000002a"), before_load);
  EXPECT_FALSE(undo.can_undo_load(game.session));
  // clear drops whatever undo is held; can_undo_save stays false afterwards.
  undo.clear();
  EXPECT_FALSE(undo.can_undo_save(game.session));
}

// There is no resume file until write_resume_state writes saves/<key>_resume.state. A new session
// for the same game then resumes into an identical state and gets the marker back in extra.
TEST(ResumeState, ContinuesFromTheAutomaticState) {
  TempFolder folder;
  const std::vector<uint8_t> rom = read_shared_rom("sgdk-hello-world.bin");
  Game first(rom);
  std::string extra;
  EXPECT_EQ(resume_session(first.session, folder.path(), &extra), ResumeResult::kNone);
  for (int i = 0; i < 25; ++i) first.session.run_frame(0, 0);
  ASSERT_TRUE(write_resume_state(first.session, folder.path(), "a0.00000007"));
  EXPECT_TRUE(fs::exists(folder.path() / "saves" / "scr_resume.state"));

  Game next(rom);
  EXPECT_EQ(resume_session(next.session, folder.path(), &extra), ResumeResult::kResumed);
  EXPECT_EQ(extra, "a0.00000007");
  EXPECT_EQ(next.session.save_state(), first.session.save_state());
}

// A resume file holding another module id's state is refused by its trailer, and the session is
// left untouched. A file cut to half its length is refused as well.
TEST(ResumeState, AnotherRevisionsOrDamagedStateIsIgnored) {
  TempFolder folder;
  const std::vector<uint8_t> rom = read_shared_rom("sgdk-hello-world.bin");
  // A state of revision 01 under revision 00's name: the trailer tells.
  Game revision01(rom, "plw_r01");
  for (int i = 0; i < 5; ++i) revision01.session.run_frame(0, 0);
  std::error_code ignored;
  // The file is written directly to resume_path here rather than by write_resume_state, so the
  // saves folder is made first.
  fs::create_directories(folder.path() / "saves", ignored);
  ASSERT_TRUE(write_file(resume_path(folder.path(), "plw"), revision01.session.save_state()));
  Game revision00(rom, "plw");
  const std::vector<uint8_t> untouched = revision00.session.save_state();
  std::string extra;
  EXPECT_EQ(resume_session(revision00.session, folder.path(), &extra), ResumeResult::kRefused);
  EXPECT_EQ(revision00.session.save_state(), untouched);

  std::vector<uint8_t> damaged = revision01.session.save_state();
  damaged.resize(damaged.size() / 2);
  ASSERT_TRUE(write_file(resume_path(folder.path(), "plw_r01"), damaged));
  Game again(rom, "plw_r01");
  EXPECT_EQ(resume_session(again.session, folder.path(), &extra), ResumeResult::kRefused);
}

// The fixture configures 0x2000 bytes of RAM. Each case first checks that a missing file gives
// kNone, then loads the case's file, then stores and reads back.
TEST(CartRamFile, SizesAndLayouts) {
  TempFolder folder;
  const fs::path path = folder.path() / "game.srm";
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    CartRamFile result;
    uint8_t first, second;
    bool backup;
  };
  std::vector<uint8_t> exact(0x2000, 0x11);
  exact[1] = 0x22;
  std::vector<uint8_t> doubled(0x4000, 0xFF);
  doubled[1] = 0x33;  // odd bytes are the chip's
  doubled[3] = 0x44;
  // A file of twice the size loads only its odd bytes, so file bytes 1 and 3 (0x33 and 0x44)
  // become RAM bytes 0 and 1. A short file still has its leading bytes copied and is kept as .bak.
  // An empty file leaves 0xFF in both places and is also backed up.
  const Case cases[] = {
      {"exact size", exact, CartRamFile::kLoaded, 0x11, 0x22, false},
      {"the whole 16-bit window", doubled, CartRamFile::kLoaded, 0x33, 0x44, false},
      {"too short", {0x55, 0x66, 0x77}, CartRamFile::kWrongSize, 0x55, 0x66, true},
      {"empty", {}, CartRamFile::kWrongSize, 0xFF, 0xFF, true},
  };
  for (const Case& c : cases) {
    // Both the file and its backup are removed so each case starts with neither.
    fs::remove(path);
    fs::path backup = path;
    backup += ".bak";
    fs::remove(backup);
    CartRam ram;
    ASSERT_TRUE(ram.configure(read_fixture("cart_ram_odd")));
    EXPECT_EQ(load_cart_ram_file(ram, path), CartRamFile::kNone) << c.name;
    ASSERT_TRUE(write_file(path, c.file));
    EXPECT_EQ(load_cart_ram_file(ram, path), c.result) << c.name;
    EXPECT_EQ(ram.data.size(), 0x2000u) << c.name;
    EXPECT_EQ(ram.data[0], c.first) << c.name;
    EXPECT_EQ(ram.data[1], c.second) << c.name;
    EXPECT_EQ(fs::exists(backup), c.backup) << c.name;
    if (c.backup) {
      std::vector<uint8_t> kept;
      EXPECT_TRUE(read_file(backup, kept));
      EXPECT_EQ(kept, c.file) << c.name << ": the odd file is kept as it was";
    }
    // Storing clears dirty and writes exactly the RAM, whatever size the loaded file had.
    ASSERT_TRUE(store_cart_ram_file(ram, path));
    EXPECT_FALSE(ram.dirty);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(read_file(path, stored));
    EXPECT_EQ(stored, ram.data) << c.name;
  }
}

TEST(CartRamState, TravelsAfterTheTrailerOnlyForCartridgesWithRam) {
  Game plain(read_shared_rom("sgdk-hello-world.bin"));
  for (int i = 0; i < 3; ++i) plain.session.run_frame(0, 0);
  const std::vector<uint8_t> plain_state = plain.session.save_state();
  ASSERT_FALSE(plain_state.empty());
  // The last byte of a state gives the trailer's length. A state is the machine's blob, then the
  // trailer, then that byte. With a 19-byte trailer, the state is the blob plus 20 bytes.
  EXPECT_EQ(plain_state.size(), plain.session.machine->save_state().size() + plain_state.back() + 1)
      << "blob, trailer, length: nothing more";

  // This fixture's RAM is mapped and the machine reset before running, so the saved state carries
  // a RAM section after the trailer.
  const std::vector<uint8_t> rom = read_fixture("cart_ram_banked");
  Game game(rom);
  ASSERT_TRUE(game.session.machine->map_cart_ram());
  game.session.reset();
  for (int i = 0; i < 3; ++i) game.session.run_frame(0, 0);
  const std::vector<uint8_t> state = game.session.save_state();
  CartRamSection section;
  ASSERT_TRUE(split_cart_ram_state(state, section));
  ASSERT_TRUE(section.has_ram);
  EXPECT_EQ(section.ram_size, 0x2000u);
  EXPECT_EQ(section.mapping, CartRam::kMapBit) << "the program left the RAM mapped";

  Game later(rom);
  ASSERT_TRUE(later.session.machine->map_cart_ram());
  later.session.reset();
  // Loading into a fresh mapped machine restores the RAM's contents and its mapping. The RAM is
  // marked dirty because its contents changed; loading the same RAM again leaves it clean.
  ASSERT_TRUE(later.session.load_state(state));
  EXPECT_EQ(later.session.machine->cart_ram.data, game.session.machine->cart_ram.data);
  EXPECT_EQ(later.session.machine->bus_read8(0x200001), 0x42) << "RAM mapped in as saved";
  EXPECT_TRUE(later.session.machine->cart_ram.dirty) << "the save file follows the loaded RAM";
  later.session.machine->cart_ram.dirty = false;
  ASSERT_TRUE(later.session.load_state(state));
  EXPECT_FALSE(later.session.machine->cart_ram.dirty) << "the same RAM again: nothing to write";
  EXPECT_EQ(later.session.save_state(), state);

  // A state without the RAM section (made before the game had it) still
  // loads and keeps the RAM; a section of another size is refused.
  std::vector<uint8_t> without(state.begin(), state.begin() + std::ptrdiff_t(section.rest_size));
  EXPECT_TRUE(later.session.load_state(without));
  EXPECT_EQ(later.session.machine->cart_ram.data, game.session.machine->cart_ram.data);
  // Without map_cart_ram the machine has no RAM. The rest of the state still loads, and the
  // section is skipped.
  Game unmapped(rom);
  EXPECT_TRUE(unmapped.session.load_state(state)) << "a machine without the RAM takes the rest";
  EXPECT_FALSE(unmapped.session.machine->cart_ram.present());
  // This fixture's RAM size differs from the section's, so the load is refused.
  Game small(read_fixture("cart_ram_word"));
  ASSERT_TRUE(small.session.machine->map_cart_ram());
  EXPECT_FALSE(small.session.load_state(state));
  std::vector<uint8_t> damaged = state;
  damaged[damaged.size() - 16 + 2] = 0xFF;  // a RAM size larger than the state
  EXPECT_FALSE(later.session.load_state(damaged)) << "a footer that does not add up";
}

}  // namespace

namespace {

// A state written by the program before six-button pads and cartridge RAM
// existed: our six_button fixture after 30 frames (Start, A and Up held from
// frame 10), saved as game A with the 16:9 width and an achievements marker.
// The same build then ran 20 more frames holding B and C and found these.
constexpr uint32_t kOldStateRam = 0x3ac332c7;
constexpr uint32_t kOldStateVram = 0x5e509dc5;

// Reads in 4096-byte chunks until gzread returns 0 or less. A file that will not open gives an
// empty vector, which the size assert below catches.
std::vector<uint8_t> read_gzip(const std::string& path) {
  std::vector<uint8_t> bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t chunk[4096];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  gzclose(file);
  return bytes;
}

TEST(OldStates, LoadSaveAndRunAsBeforeWhateverPadIsChosen) {
  const std::vector<uint8_t> stored =
      read_gzip(std::string(QC_SESSION_DATA_DIR) + "/six_button_glh.state.gz");
  // Blob, a 19-byte trailer and the length byte, with no RAM section: 140834 + 19 + 1.
  ASSERT_EQ(stored.size(), 140834u + 19u + 1u);
  for (int pad_type : {0, 1}) {
    Game game(read_fixture("six_button"), "glh");
    Settings settings;
    settings.pad_type = {pad_type, pad_type};  // the collection's games keep three buttons
    game.session.apply_settings(settings);
    ASSERT_TRUE(game.session.load_state(stored));
    // Saving straight after loading must reproduce the stored file exactly, with no RAM section
    // added.
    EXPECT_EQ(game.session.save_state("a1.0000002a"), stored) << "byte for byte";
    // 0x30 is the B and C input described above. The state was taken after 30 frames, so 20 more
    // make frame_count 50.
    for (int i = 0; i < 20; ++i) game.session.run_frame(0x30, 0);
    EXPECT_EQ(fnv1a32(game.session.machine->ram, 0x10000), kOldStateRam) << pad_type;
    EXPECT_EQ(fnv1a32(game.session.machine->vdp.vram, 0x10000), kOldStateVram) << pad_type;
    EXPECT_EQ(game.session.machine->frame_count, 50u);
  }
}

}  // namespace
