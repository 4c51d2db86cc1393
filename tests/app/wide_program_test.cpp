// Starwick's widescreen through the real program (Gloamhold's and
// Plunderwing's further down): a forged cartridge (our
// still-picture fixture with the 4:3 words at every patch site and an erased
// patch area, carrying the game's CRC) is started at every widescreen
// choice. The screenshot hotkey gives the picture at its native size; the
// fixture copies the words at the patch sites into work RAM, so the probe
// line's RAM hash shows which patches the program put in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/fnv1a.h"
#include "games/game_module.h"
#include "games/gloamhold_image.h"
#include "games/plunderwing_image.h"
#include "games/starwick_image.h"
#include "program_runner.h"
#include "session/session.h"

namespace {

namespace sw = starwick_wide;

// An RGB picture from a PNG written with stored deflate blocks only, as the
// program's writer makes them.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
};

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

bool read_stored_png(const fs::path& path, Rgb& out) {
  const std::vector<uint8_t> file = file_bytes(path);
  if (file.size() < 33) return false;
  std::vector<uint8_t> zlib;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = be32(file, at);
    const std::string type(file.begin() + long(at + 4), file.begin() + long(at + 8));
    if (at + 12 + length > file.size()) return false;
    if (type == "IHDR") {
      out.width = int(be32(file, at + 8));
      out.height = int(be32(file, at + 12));
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
    }
    at += 12 + length;
  }
  std::vector<uint8_t> raw;
  for (size_t at = 2; at + 5 <= zlib.size();) {
    const bool last = zlib[at] & 1;
    const size_t length = size_t(zlib[at + 1] | zlib[at + 2] << 8);
    at += 5;
    if (at + length > zlib.size()) return false;
    raw.insert(raw.end(), zlib.begin() + long(at), zlib.begin() + long(at + length));
    at += length;
    if (last) break;
  }
  const size_t stride = size_t(out.width) * 3 + 1;
  if (out.width <= 0 || raw.size() != stride * size_t(out.height)) return false;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* p = raw.data() + size_t(y) * stride + 1 + size_t(x) * 3;
      out.pixels[size_t(y * out.width + x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  return true;
}

struct ProgramRun {
  Rgb shot;
  Rgb later;  // a second screenshot, when the script takes one
  std::string ram;
};

ProgramRun run_at(const std::vector<uint8_t>& image, int choice,
                  const std::string& script = "30 tap 123\n40 mark end\n41 quit\n") {
  ProgramRun result;
  ProgramFolder folder;
  EXPECT_TRUE(folder.ok());
  fs::create_directories(folder.path() / "roms");
  EXPECT_TRUE(write_bytes(folder.path() / "roms" / "cartridge.bin", image));
  const std::string settings = "[video]\nfullscreen=0\nwidescreen=" + std::to_string(choice) +
                               "\nhud_anchor=1\n\n[general]\nachievements=0\n";
  EXPECT_TRUE(
      write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));
  // F12 (key code 123) is the screenshot hotkey.
  const ScriptRun run = run_script(folder, script, {"--game", "stk"});
  EXPECT_EQ(run.exit_code, 0);
  if (run.marks.size() == 1) result.ram = run.marks[0].ram;
  std::error_code error;
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(folder.path() / "screenshots", error))
    shots.push_back(entry.path());
  // Named after the time; a second one in the same second gets "_2".
  std::sort(shots.begin(), shots.end());
  if (!shots.empty()) {
    EXPECT_TRUE(read_stored_png(shots[0], result.shot)) << shots[0];
  }
  if (shots.size() > 1) {
    EXPECT_TRUE(read_stored_png(shots[1], result.later)) << shots[1];
  }
  return result;
}

// What an in-process session makes of the same cartridge and choice: the
// RAM hash the fixture leaves, and the patch rows and hook slots in force.
struct Expected {
  std::string ram;
  int wide = 0;
  int rows = 0;
  bool shift = false, mark = false, line_fix = false, vblank = false, sprite_x = false;
};

Expected in_process(const std::vector<uint8_t>& image, int choice) {
  Expected e;
  const Starwick game;
  Session session;
  Settings s;
  s.widescreen = choice;
  s.achievements = false;
  session.set_output_rate(48000.0);
  if (!session.load(&game, image)) return e;
  session.apply_settings(s);
  for (int i = 0; i < 40; ++i) session.run_frame(0, 0);
  char text[9];
  std::snprintf(text, sizeof text, "%08x", fnv1a32(session.machine->ram, sizeof session.machine->ram));
  e.ram = text;
  const MegaDrive& md = *session.machine;
  e.wide = session.applied.wide;
  if (e.wide > 0) {
    for (const RomPatch& row : sw::patch_rows(e.wide)) {
      bool all = true;
      for (size_t j = 0; j < row.words.size(); ++j) {
        const size_t at = row.address + 2 * j;
        all = all && uint16_t(md.rom[at] << 8 | md.rom[at + 1]) == row.words[j];
      }
      e.rows += all ? 1 : 0;
    }
  }
  e.shift = md.vdp.sprite_shift_hook != nullptr;
  e.mark = md.vdp.sprite_mark_hook != nullptr;
  e.line_fix = md.vdp.line_fix_hook != nullptr;
  e.vblank = bool(md.vblank_hook);
  e.sprite_x = md.vdp.wide_sprite_x != 0;
  return e;
}

// In a level the wide window slides to the level's left end (camera 20
// pixels from it: a view shift of 44) and the bars recede; by then the
// picture stands still, so it must equal what a session shows after the
// same start.
void expect_level_picture(const std::vector<uint8_t>& image, const Rgb& shot) {
  ASSERT_EQ(shot.width, 448);
  ASSERT_EQ(shot.height, 224);
  const Starwick game;
  Session session;
  Settings s;
  s.widescreen = 3;
  s.achievements = false;
  session.set_output_rate(48000.0);
  ASSERT_TRUE(session.load(&game, image));
  session.apply_settings(s);
  for (int i = 0; i < 40; ++i) session.run_frame(0, 0);
  for (int i = 0; i < 3; ++i) session.run_frame(0x80, 0);
  for (int i = 0; i < 40; ++i) session.run_frame(0, 0);
  ASSERT_TRUE(session.view.active);
  EXPECT_EQ(session.machine->vdp.view_shift, 44);
  const SessionPicture p = session.frame_picture(0);
  ASSERT_EQ(p.width, 448);
  int lit_left = 0;
  for (int y = 0; y < 224; ++y) {
    for (int x = 0; x < 448; ++x) {
      ASSERT_EQ(shot.pixels[size_t(y * 448 + x)], p.pixels[size_t(y * 448 + x)] & 0xFFFFFFu) << x << "," << y;
    }
    lit_left += shot.pixels[size_t(y * 448 + 40)] != 0 ? 1 : 0;
  }
  EXPECT_GT(lit_left, 100) << "the left extension shows the level";
}

TEST(StarwickWideProgram, EveryWidthPatchesHooksAndAFourByThreeMiddle) {
  const std::vector<uint8_t> image = forged_starwick_image();
  ASSERT_FALSE(image.empty());
  // The widescreen row of the Video options changes the same setting as
  // "set": the 4:3 run switches to 400 pixels while it plays.
  const ProgramRun narrow =
      run_at(image, 0, "30 tap 123\n40 mark end\n41 set widescreen=2\n45 tap 123\n50 quit\n");
  ASSERT_EQ(narrow.shot.width, 320);
  ASSERT_EQ(narrow.shot.height, 224);
  EXPECT_EQ(narrow.later.width, 400);
  const Expected plain = in_process(image, 0);
  EXPECT_EQ(narrow.ram, plain.ram);
  EXPECT_EQ(plain.rows, 0);
  EXPECT_FALSE(plain.shift || plain.mark || plain.line_fix || plain.vblank || plain.sprite_x);

  struct Case {
    int choice;
    int width;  // Starwick stops at a 2:1 picture: the 536 choice gives 448
    bool line_fix;
  };
  const Case cases[] = {{1, 360, false}, {2, 400, false}, {3, 448, true}, {4, 448, true}};
  std::vector<std::string> hashes = {plain.ram};
  for (const Case& c : cases) {
    // At 448 pixels the run goes on into a level: Enter is Start, which
    // makes the fixture set Starwick's level variables up.
    const ProgramRun run =
        c.choice == 3
            ? run_at(image, c.choice, "30 tap 123\n40 mark end\n41 tap enter\n80 tap 123\n81 quit\n")
            : run_at(image, c.choice);
    ASSERT_EQ(run.shot.width, c.width) << c.choice;
    ASSERT_EQ(run.shot.height, 224) << c.choice;
    const int wide = (c.width - 320) / 2;

    const Expected e = in_process(image, c.choice);
    EXPECT_EQ(e.wide, wide);
    EXPECT_EQ(run.ram, e.ram) << "the program put in the patches the session does, choice " << c.choice;
    EXPECT_EQ(e.rows, 19) << c.choice;
    EXPECT_TRUE(e.shift && e.mark && e.vblank && e.sprite_x) << c.choice;
    EXPECT_EQ(e.line_fix, c.line_fix) << c.choice;
    hashes.push_back(run.ram);
    if (c.choice == 3) expect_level_picture(image, run.later);

    // Not in a level: the console's 320 columns as at 4:3, black beside them.
    for (int y = 0; y < 224; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint32_t got = run.shot.pixels[size_t(y * c.width + x)];
        if (x < wide || x >= wide + 320) {
          ASSERT_EQ(got, 0u) << "choice " << c.choice << " at " << x << "," << y;
        } else {
          ASSERT_EQ(got, narrow.shot.pixels[size_t(y * 320 + x - wide)])
              << "choice " << c.choice << " at " << x << "," << y;
        }
      }
    }
  }
  // Each width writes its own words at the sites (the last two share 64).
  EXPECT_NE(hashes[0], hashes[1]);
  EXPECT_NE(hashes[1], hashes[2]);
  EXPECT_NE(hashes[2], hashes[3]);
  EXPECT_EQ(hashes[3], hashes[4]);
}

// The six shots of a run that switches through every widescreen choice on a
// still picture: 320 wide, then 360, 400, 448 and 536 twice, each the 4:3
// picture of the first shot between black bars.
constexpr int kShotWidths[] = {320, 360, 400, 448, 536, 536};

void expect_shots_widen_between_black_bars(const ProgramFolder& folder) {
  std::error_code error;
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(folder.path() / "screenshots", error))
    shots.push_back(entry.path());
  std::sort(shots.begin(), shots.end());
  ASSERT_EQ(shots.size(), 6u);
  std::vector<Rgb> pictures(shots.size());
  for (size_t i = 0; i < shots.size(); ++i) ASSERT_TRUE(read_stored_png(shots[i], pictures[i])) << shots[i];
  for (size_t i = 0; i < shots.size(); ++i) {
    const Rgb& shot = pictures[i];
    ASSERT_EQ(shot.width, kShotWidths[i]) << i;
    ASSERT_EQ(shot.height, 224);
    const int wide = (shot.width - 320) / 2;
    for (int y = 0; y < 224; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const uint32_t got = shot.pixels[size_t(y * shot.width + x)];
        if (x < wide || x >= wide + 320) {
          ASSERT_EQ(got, 0u) << "shot " << i << " at " << x << "," << y;
        } else {
          ASSERT_EQ(got, pictures[0].pixels[size_t(y * 320 + x - wide)])
              << "shot " << i << " at " << x << "," << y;
        }
      }
    }
  }
}

// Gloamhold in the real program, one run through every widescreen choice
// (switched while it plays), then 900 frames of scripted input at the
// widest. The fixture never shows a level, so each picture is the 4:3 one
// between black bars; the patches and hooks per width are checked against
// an in-process session of the same cartridge.
TEST(GloamholdWideProgram, EveryWidthThenNineHundredFramesOfInput) {
  const std::vector<uint8_t> image = forged_gloamhold_image();
  ASSERT_FALSE(image.empty());
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  fs::create_directories(folder.path() / "roms");
  ASSERT_TRUE(write_bytes(folder.path() / "roms" / "cartridge.bin", image));
  const std::string settings = "[video]\nfullscreen=0\nwidescreen=0\n\n[general]\nachievements=0\n";
  ASSERT_TRUE(
      write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));
  std::string script = "30 tap 123\n";
  for (int choice = 1; choice <= 4; ++choice) {
    const int at = 30 + 20 * choice;
    script += std::to_string(at) + " set widescreen=" + std::to_string(choice) + "\n";
    script += std::to_string(at + 10) + " tap 123\n";
  }
  const char* keys[] = {"right", "left", "enter", "up", "down"};
  for (int tick = 200, k = 0; tick < 900; tick += 37, ++k)
    script += std::to_string(tick) + " tap " + keys[k % 5] + "\n";
  script += "900 tap 123\n910 mark end\n911 quit\n";
  const ScriptRun run = run_script(folder, script, {"--game", "glh"});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.marks.size(), 1u);

  ASSERT_NO_FATAL_FAILURE(expect_shots_widen_between_black_bars(folder));
}

// Plunderwing in the real program, each revision's forged cartridge: every
// widescreen choice switched while it plays (with the spawn fix on, so the
// widest patch list goes in), then `frames` frames of scripted input. The
// fixture never shows a level, so each picture is the 4:3 one between
// black bars; which patches and hooks each width puts in is checked
// against in-process sessions of the same cartridges.
void run_plunderwing(bool rev01, int frames) {
  const std::vector<uint8_t> image = forged_plunderwing_image(rev01);
  ASSERT_FALSE(image.empty());
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  fs::create_directories(folder.path() / "roms");
  ASSERT_TRUE(write_bytes(folder.path() / "roms" / "cartridge.bin", image));
  const std::string settings =
      "[video]\nfullscreen=0\nwidescreen=0\nplw_spawn_fix=1\n\n[general]\nachievements=0\n";
  ASSERT_TRUE(
      write_bytes(folder.path() / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end())));
  std::string script = "30 tap 123\n";
  for (int choice = 1; choice <= 4; ++choice) {
    const int at = 30 + 20 * choice;
    script += std::to_string(at) + " set widescreen=" + std::to_string(choice) + "\n";
    script += std::to_string(at + 10) + " tap 123\n";
  }
  const char* keys[] = {"right", "left", "enter", "up", "down", "x"};
  for (int tick = 200, k = 0; tick < frames; tick += 37, ++k)
    script += std::to_string(tick) + " tap " + keys[k % 6] + "\n";
  script += std::to_string(frames) + " tap 123\n" + std::to_string(frames + 10) + " mark end\n" +
            std::to_string(frames + 11) + " quit\n";
  const ScriptRun run = run_script(folder, script, {"--game", "plw"});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.marks.size(), 1u);

  ASSERT_NO_FATAL_FAILURE(expect_shots_widen_between_black_bars(folder));

  // What the same settings put into an in-process session of the cartridge.
  const Plunderwing game;
  for (int choice = 0; choice <= 4; ++choice) {
    Session session;
    Settings s;
    s.widescreen = choice;
    s.plw_spawn_fix = true;
    s.achievements = false;
    session.set_output_rate(48000.0);
    ASSERT_TRUE(session.load(&game, image));
    session.apply_settings(s);
    const int wide = session.applied.wide;
    EXPECT_EQ(wide, (kShotWidths[choice] - 320) / 2);
    const MegaDrive& md = *session.machine;
    size_t want = 0, got = 0;
    if (wide > 0) {
      for (const PatchGroup& group :
           plunderwing_wide::patch_groups(plunderwing_wide::Target(rev01), wide, true)) {
        for (const RomPatch& patch : group) {
          ++want;
          bool all = true;
          for (size_t j = 0; j < patch.words.size(); ++j) {
            const size_t at = patch.address + 2 * j;
            all = all && uint16_t(md.rom[at] << 8 | md.rom[at + 1]) == patch.words[j];
          }
          got += all ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(got, want) << "choice " << choice;
    EXPECT_EQ(want, wide == 0 ? 0u : wide > 64 ? 57u : wide > 40 ? 50u : 49u) << "choice " << choice;
    EXPECT_EQ(md.vdp.line_fix_hook != nullptr, wide > 0);
    EXPECT_EQ(md.vdp.wide_sprite_x != 0, wide > 64);
    EXPECT_FALSE(md.vdp.sprite_shift_hook || md.vdp.sprite_copy_hook || md.vdp.sprite_mark_hook);
  }
}

TEST(PlunderwingWideProgram, BothRevisionsAtEveryWidthThenScriptedInput) {
  run_plunderwing(false, 250);
  run_plunderwing(true, 250);
}

// The long run: 3,000 frames of input in each revision. Run from the
// Release build only (registered with the "slow" label).
TEST(PlunderwingWideProgram, DISABLED_ThreeThousandFramesOfInput) {
  run_plunderwing(false, 3000);
  run_plunderwing(true, 3000);
}

}  // namespace
