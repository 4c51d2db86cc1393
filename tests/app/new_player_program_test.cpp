// What a new player meets first, in the real program: the command line's
// answers, starts that cannot happen, ROMs picked or dropped from inside the
// program, menu taps between two frames, and any-ROM play with two players
// and the speed keys.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/crc32.h"
#include "games/game_module.h"
#include "program_runner.h"
#include "session/session.h"
#include "ui/launcher_cards.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::string kHelloWorld = (kRoms / "sgdk-hello-world.bin").string();
const std::string kJoyTest = (kRoms / "sgdk-joy-test.bin").string();
// The work RAM hash when no game runs.
const char* const kNoSession = "811c9dc5";

const MarkLine* find_mark(const ScriptRun& run, const std::string& text) {
  for (const MarkLine& mark : run.marks) {
    if (mark.text == text) return &mark;
  }
  return nullptr;
}

std::string text_of(const fs::path& path) {
  const std::vector<uint8_t> bytes = file_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(NewPlayerProgram, HelpVersionAndMistakesAnswerWithoutAWindow) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // No video driver by that name: opening a window would end with code 1.
  const Environment no_video = {"SDL_VIDEODRIVER=none-such"};

  const ProgramOutput help = run_program_output(folder, {"--help"}, no_video);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.err.empty()) << help.err;
  for (const char* option : {"--rom FILE", "--game glh|plw|stk", "--autotest FOLDER SCRIPT",
                             "--capture-size WxH", "--help", "--version"}) {
    EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }

  const ProgramOutput version = run_program_output(folder, {"--version"}, no_video);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, std::string("ArboletClassics ") + kProgramVersion + "\n");

  struct Wrong {
    std::vector<std::string> args;
    std::string says;
  };
  const Wrong wrong[] = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"game.bin"}, "unknown argument 'game.bin'"},
      {{"--rom"}, "missing value after '--rom'"},
      {{"--help", "-x"}, "unknown argument '-x'"},
  };
  for (const Wrong& w : wrong) {
    const ProgramOutput out = run_program_output(folder, w.args, no_video);
    EXPECT_EQ(out.exit_code, 2) << w.says;
    EXPECT_TRUE(out.out.empty()) << w.says;
    EXPECT_NE(out.err.find(w.says), std::string::npos) << out.err;
    EXPECT_NE(out.err.find(help.out), std::string::npos) << "the usage follows: " << w.says;
  }
  EXPECT_FALSE(fs::exists(folder.path() / "settings.ini"));
}

TEST(NewPlayerProgram, StartsThatCannotHappenLeaveTheLauncherWithTheReason) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Shorter than the vector table and header: the machine refuses it. (An
  // empty or oversized file is refused before that; see RomFiles.)
  const fs::path junk = folder.path() / "junk.md";
  ASSERT_TRUE(write_bytes(junk, std::vector<uint8_t>(100, 0x4E)));
  fs::create_directories(folder.path() / "a folder.bin");

  const std::string script = "30 shot launcher\n31 mark launcher\n32 quit\n";
  const ScriptRun plain = run_script(folder, script, {"--capture-size", "640x360"}, "plain");
  ASSERT_EQ(plain.exit_code, 0);
  const auto no_notice = file_bytes(plain.out / "launcher.png");
  ASSERT_FALSE(no_notice.empty());

  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"--rom", (folder.path() / "missing.bin").string()}, "missing.bin: the file does not exist"},
      {{"--rom", (folder.path() / "a folder.bin").string()}, "a folder.bin: it is a folder, not a ROM file"},
      {{"--rom", junk.string()}, "junk.md: it is not a Mega Drive ROM this console can start"},
      {{"--game", "glh"}, "cannot start glh: its ROM was not found"},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--autotest", (folder.path() / "out").string(),
                                     (folder.path() / "plain.txt").string(), "--capture-size", "640x360"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramOutput out = run_program_output(folder, args);
    EXPECT_EQ(out.exit_code, 0) << c.reason;
    EXPECT_NE(out.err.find(c.reason), std::string::npos) << c.reason;
    const std::vector<MarkLine> marks = read_marks(folder.path() / "out" / "marks.txt");
    ASSERT_FALSE(marks.empty()) << c.reason;
    EXPECT_EQ(marks.back().ram, kNoSession) << "still in the launcher: " << c.reason;
    EXPECT_NE(file_bytes(folder.path() / "out" / "launcher.png"), no_notice)
        << "a notice over the launcher: " << c.reason;
    fs::copy_file(folder.path() / "out" / "launcher.png",
                  folder.path() / ("notice" + std::to_string(index++) + ".png"),
                  fs::copy_options::overwrite_existing);
  }
}

// Up from Resume: Quit to Desktop, Return to Launcher, Reset Game, Credits,
// Options, Play Other ROM.
const char* const kToOtherRom = "14 tap up\n18 tap up\n22 tap up\n26 tap up\n30 tap up\n34 tap up\n";

TEST(NewPlayerProgram, DroppedFileAndTheFoundRomsStartFromInsideTheProgram) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // A ROM file beside the program that is none of the three games.
  fs::create_directories(folder.path() / "roms");
  ASSERT_TRUE(write_bytes(folder.path() / "roms" / "joy.bin", file_bytes(kJoyTest)));

  // The joypad test on its own, for its RAM a few dozen frames after start.
  std::string reference_script;
  for (int tick = 26; tick <= 36; ++tick) reference_script += std::to_string(tick) + " mark r\n";
  reference_script += "37 quit\n";
  const ScriptRun reference = run_script(folder, reference_script, {"--rom", kJoyTest}, "reference");
  ASSERT_EQ(reference.exit_code, 0);

  // Dropped on the launcher, hello world starts; from its pause menu the
  // page lists joy.bin first, and Enter starts it.
  std::string script = "2 mark launcher\n5 drop " + kHelloWorld +
                       "\n8 mark dropped\n10 tap esc\n" + kToOtherRom +
                       "38 tap enter\n42 shot page\n44 tap enter\n";
  for (int tick = 66; tick <= 86; ++tick) script += std::to_string(tick) + " mark p\n";
  script += "87 quit\n";
  const ScriptRun run = run_script(folder, script, {"--capture-size", "640x360"});
  ASSERT_EQ(run.exit_code, 0);
  const MarkLine* launcher = find_mark(run, "launcher");
  const MarkLine* dropped = find_mark(run, "dropped");
  ASSERT_TRUE(launcher && dropped);
  EXPECT_EQ(launcher->ram, kNoSession);
  EXPECT_NE(dropped->ram, kNoSession) << "the dropped file started";
  bool same = false;
  for (const MarkLine& mine : run.marks) {
    for (const MarkLine& theirs : reference.marks) {
      if (mine.text == "p" && mine.ram == theirs.ram) same = true;
    }
  }
  EXPECT_TRUE(same) << "the found ROM started from the page runs as --rom runs it";
  EXPECT_FALSE(file_bytes(run.out / "page.png").empty());
}

TEST(NewPlayerProgram, PlayedRomsJoinTheRecentListAndClosingIsQuick) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const pid_t pid = start_program(folder, {"--rom", kHelloWorld});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  kill(pid, SIGTERM);  // the window system's quit request
  EXPECT_EQ(wait_program(pid, 60), 0);
  const std::string settings = text_of(folder.path() / "settings.ini");
  const std::string played = fs::absolute(kHelloWorld).lexically_normal().string();
  EXPECT_NE(settings.find("\n[recent]\nfolder=\nrom1=" + played + "\n"), std::string::npos) << settings;
}

TEST(NewPlayerProgram, TapsBetweenTwoFramesMoveTheMenu) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Down pressed and released within one tick, twice: Resume to Slot to
  // Save State, which saves and closes the menu.
  const std::string script =
      "10 tap esc\n"
      "16 down down\n16 up down\n"
      "20 down down\n20 up down\n"
      "24 tap enter\n"
      "30 mark after\n"
      "31 quit\n";
  const ScriptRun run = run_script(folder, script, {"--rom", kHelloWorld});
  ASSERT_EQ(run.exit_code, 0);
  bool saved = false;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder.path() / "saves", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 12 && name.compare(name.size() - 12, 12, "_slot1.state") == 0) saved = true;
  }
  EXPECT_TRUE(saved) << "both taps moved the selection, and Enter saved";
  const MarkLine* after = find_mark(run, "after");
  ASSERT_TRUE(after);
  EXPECT_GT(after->runs, 11u) << "the menu closed and the game went on";
}

TEST(NewPlayerProgram, AnyRomHasTwoPlayersAndSpeedKeysDespiteAchievements) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Achievements on, as a new player has them.
  const std::string settings = "[general]\nachievements=1\n";
  ASSERT_TRUE(write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));
  // O is player 2's B button; Tab holds fast forward, R rewind.
  const std::string script =
      "40 shot idle\n"
      "41 down O\n"
      "60 shot held\n"
      "61 up O\n"
      "80 shot released\n"
      "90 mark before_ff\n"
      "91 down tab\n"
      "110 mark during_ff\n"
      "111 up tab\n"
      "120 mark before_rewind\n"
      "121 down R\n"
      "140 mark during_rewind\n"
      "141 up R\n"
      "160 shot before_load\n"
      "161 loadstate saved\n"
      "170 shot after_load\n"
      "171 quit\n";
  // A state of the idle joypad test, taken outside the program (so it
  // carries no achievements marker): loading it changes nothing on screen,
  // and a game without achievements has no notice to show about it.
  {
    const std::vector<uint8_t> rom = file_bytes(kJoyTest);
    const auto module = create_rom_module(rom, kJoyTest);
    Session session;
    session.set_output_rate(48000.0);
    ASSERT_TRUE(session.load(module.get(), rom));
    session.apply_settings(Settings{});
    for (int i = 0; i < 100; ++i) session.run_frame(0, 0);
    fs::create_directories(folder.path() / "out");
    ASSERT_TRUE(write_bytes(folder.path() / "out" / "saved.state", session.save_state()));
  }
  const ScriptRun run = run_script(folder, script, {"--capture-size", "320x224", "--rom", kJoyTest});
  ASSERT_EQ(run.exit_code, 0);
  const auto idle = file_bytes(run.out / "idle.png");
  ASSERT_FALSE(idle.empty());
  EXPECT_NE(file_bytes(run.out / "held.png"), idle) << "player 2's key reaches port 2";
  EXPECT_EQ(file_bytes(run.out / "released.png"), idle);
  const MarkLine* before_ff = find_mark(run, "before_ff");
  const MarkLine* during_ff = find_mark(run, "during_ff");
  const MarkLine* before_rewind = find_mark(run, "before_rewind");
  const MarkLine* during_rewind = find_mark(run, "during_rewind");
  ASSERT_TRUE(before_ff && during_ff && before_rewind && during_rewind);
  EXPECT_EQ(during_ff->runs - before_ff->runs, 4u * 19u + 1u) << "4 frames a tick while held";
  EXPECT_GT(during_rewind->pops, before_rewind->pops) << "rewind steps back";
  const auto before_load = file_bytes(run.out / "before_load.png");
  ASSERT_FALSE(before_load.empty());
  EXPECT_TRUE(file_bytes(run.out / "after_load.png") == before_load) << "no achievements notice";
}

}  // namespace
