// The pause menu in the real program: Escape stops the game under the menu,
// closing it lets the game go on, and its ways out do what they say.

#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"

namespace {

const fs::path kRoms = fs::path(QC_TESTDATA_DIR) / "roms";
const std::vector<std::string> kArgs = {"--capture-size", "480x270", "--rom",
                                        (kRoms / "sgdk-hello-world.bin").string()};
// The work RAM hash when no game runs.
const char* const kNoSession = "811c9dc5";

const MarkLine* find_mark(const ScriptRun& run, const std::string& text) {
  for (const MarkLine& mark : run.marks) {
    if (mark.text == text) return &mark;
  }
  return nullptr;
}

TEST(PauseMenuProgram, EscapeStopsTheGameUntilTheMenuCloses) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // The tick of the Escape still runs its frame; from the next one the game
  // stands still until Escape (and later Resume) closes the menu.
  const std::string script =
      "19 shot game\n"
      "20 tap esc\n"
      "21 mark opened\n"
      "40 mark still\n"
      "41 shot menu\n"
      "50 tap esc\n"
      "51 mark closed\n"
      "60 mark running\n"
      "70 tap esc\n"
      "80 tap enter\n"
      "81 mark resumed\n"
      "90 mark again\n"
      "91 quit\n";
  const ScriptRun run = run_script(folder, script, kArgs);
  ASSERT_EQ(run.exit_code, 0);
  const MarkLine* opened = find_mark(run, "opened");
  const MarkLine* still = find_mark(run, "still");
  const MarkLine* closed = find_mark(run, "closed");
  const MarkLine* running = find_mark(run, "running");
  const MarkLine* resumed = find_mark(run, "resumed");
  const MarkLine* again = find_mark(run, "again");
  ASSERT_TRUE(opened && still && closed && running && resumed && again);
  EXPECT_EQ(opened->runs, 21u);
  EXPECT_EQ(still->runs, opened->runs);
  EXPECT_EQ(still->ram, opened->ram);
  EXPECT_EQ(closed->runs, opened->runs);
  EXPECT_EQ(running->runs, closed->runs + 9);
  EXPECT_NE(running->ram, closed->ram);
  // Open from tick 70 to the Enter on Resume at tick 80.
  EXPECT_EQ(resumed->runs, running->runs + 11);
  EXPECT_EQ(again->runs, resumed->runs + 9);

  const auto game = file_bytes(run.out / "game.png");
  const auto menu = file_bytes(run.out / "menu.png");
  ASSERT_FALSE(game.empty());
  ASSERT_FALSE(menu.empty());
  EXPECT_NE(menu, game) << "the menu is drawn over the game";
}

// Escape at `tick`, Up three times to Reset Game, Enter, Up to Yes, Enter:
// the game is reset on tick + 24 and runs again from the next tick.
std::string reset_at(int tick) {
  std::string lines = std::to_string(tick) + " tap esc\n";
  for (int i = 1; i <= 3; ++i) lines += std::to_string(tick + 4 * i) + " tap up\n";
  lines += std::to_string(tick + 16) + " tap enter\n";
  lines += std::to_string(tick + 20) + " tap up\n";
  lines += std::to_string(tick + 24) + " tap enter\n";
  return lines;
}

TEST(PauseMenuProgram, ResetGameStartsTheGameAgain) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // The first time the question is answered No before Yes: the dialog opens
  // on No, so the first Enter only goes back to the pause menu.
  const std::string script =
      "40 tap esc\n"
      "44 tap up\n"
      "48 tap up\n"
      "52 tap up\n"
      "56 tap enter\n"
      "59 shot question\n"
      "60 tap enter\n"
      "63 mark answered_no\n"
      "64 tap enter\n"
      "68 tap up\n"
      "72 tap enter\n"
      "73 mark reset\n"
      "103 mark after\n"
      "129 mark before_second\n" +
      reset_at(130) +
      "155 mark reset2\n"
      "185 mark after2\n"
      "186 quit\n";
  const ScriptRun run = run_script(folder, script, kArgs);
  ASSERT_EQ(run.exit_code, 0);
  const MarkLine* answered_no = find_mark(run, "answered_no");
  const MarkLine* reset = find_mark(run, "reset");
  const MarkLine* after = find_mark(run, "after");
  const MarkLine* before_second = find_mark(run, "before_second");
  const MarkLine* reset2 = find_mark(run, "reset2");
  const MarkLine* after2 = find_mark(run, "after2");
  ASSERT_TRUE(answered_no && reset && after && before_second && reset2 && after2);
  EXPECT_EQ(answered_no->runs, 41u) << "No keeps the menu and the game paused";
  EXPECT_EQ(reset->runs, 41u);
  EXPECT_EQ(after->runs, reset->runs + 30);
  EXPECT_EQ(after2->runs, reset2->runs + 30);
  // Thirty frames after either reset the machine is in the same place,
  // wherever the game had got to before.
  EXPECT_NE(before_second->ram, after->ram);
  EXPECT_EQ(after2->ram, after->ram);
  EXPECT_FALSE(file_bytes(run.out / "question.png").empty());
}

TEST(PauseMenuProgram, ReturnToLauncherEndsTheGameAndQuitEndsTheProgram) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string leave =
      "10 tap esc\n"
      "14 tap up\n"
      "18 tap up\n"
      "22 tap enter\n"
      "26 tap up\n"
      "30 tap enter\n"
      "31 mark launcher\n"
      "40 mark later\n"
      "41 tap esc\n"
      "50 mark still_launcher\n"
      "51 quit\n";
  const ScriptRun left = run_script(folder, leave, kArgs, "leave");
  ASSERT_EQ(left.exit_code, 0);
  const MarkLine* launcher = find_mark(left, "launcher");
  const MarkLine* later = find_mark(left, "later");
  const MarkLine* still = find_mark(left, "still_launcher");
  ASSERT_TRUE(launcher && later && still);
  EXPECT_EQ(launcher->ram, kNoSession);
  EXPECT_EQ(launcher->runs, 11u);
  EXPECT_EQ(later->runs, launcher->runs);
  EXPECT_EQ(still->ram, kNoSession);

  const std::string quit =
      "10 tap esc\n"
      "14 tap up\n"
      "18 tap enter\n"
      "22 tap up\n"
      "26 tap enter\n"
      "27 mark too_late\n"
      "300 quit\n";
  const ScriptRun quitted = run_script(folder, quit, kArgs, "quit");
  EXPECT_EQ(quitted.exit_code, 0);
  EXPECT_EQ(find_mark(quitted, "too_late"), nullptr) << "the program ended at the Yes";
}

TEST(PauseMenuProgram, SlotChoiceSavesAndLoadsThatSlot) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Slot row: Down from Resume; Right twice makes it slot 3. An empty slot
  // keeps the menu open; Save State writes slot 3 and closes the menu.
  const std::string script =
      "10 tap esc\n"
      "14 tap down\n"
      "18 tap right\n"
      "22 tap right\n"
      "26 tap down\n"
      "30 tap down\n"
      "34 tap enter\n"
      "38 mark empty_slot\n"
      "39 tap up\n"
      "43 tap enter\n"
      "47 mark saved\n"
      "60 tap esc\n"
      "64 tap down\n"
      "68 tap down\n"
      "72 tap down\n"
      "76 tap enter\n"
      "77 mark loaded\n"
      "78 quit\n";
  const ScriptRun run = run_script(folder, script, kArgs);
  ASSERT_EQ(run.exit_code, 0);
  const MarkLine* empty_slot = find_mark(run, "empty_slot");
  const MarkLine* saved = find_mark(run, "saved");
  const MarkLine* loaded = find_mark(run, "loaded");
  ASSERT_TRUE(empty_slot && saved && loaded);
  EXPECT_EQ(empty_slot->runs, 11u) << "the menu stays open on an empty slot";

  bool slot3 = false;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder.path() / "saves", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 12 && name.compare(name.size() - 12, 12, "_slot3.state") == 0) slot3 = true;
  }
  EXPECT_TRUE(slot3) << "Save State wrote slot 3";
  EXPECT_GT(saved->runs, empty_slot->runs) << "saving closed the menu";
  // Loading puts back the machine as it was saved, at the tick of the save.
  EXPECT_EQ(loaded->ram, empty_slot->ram);
}

}  // namespace
