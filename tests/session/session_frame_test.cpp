// A session's frames on the shared ROMs: the converted picture in every
// widescreen width with its side bars, and the resampled audio.
#include <gtest/gtest.h>

#include <cstdlib>

#include "games/game_module.h"
#include "scripted_module.h"
#include "session/png_writer.h"
#include "session/session.h"
#include "session_rom.h"

namespace {

constexpr double kFrameRate = 59.92274340431231;
constexpr uint32_t kBlack = 0xFF000000u;

WideView level_view(int black_left = 0, int black_right = 0) {
  WideView view;
  view.active = true;
  view.black_left = black_left;
  view.black_right = black_right;
  return view;
}

// With QC_SESSION_PICTURES set to a folder, pictures are also written there
// to be looked at.
void keep_picture(const SessionPicture& picture, const std::string& name) {
  if (const char* folder = std::getenv("QC_SESSION_PICTURES")) {
    write_png(std::string(folder) + "/" + name + ".png", picture.pixels, picture.width, picture.height);
  }
}

bool columns_black(const SessionPicture& p, int from, int to) {
  for (int y = 0; y < p.height; ++y) {
    for (int x = from; x < to; ++x) {
      if (p.pixels[size_t(y) * size_t(p.width) + size_t(x)] != kBlack) return false;
    }
  }
  return true;
}

bool extension_matches_codes(Session& session, const SessionPicture& p) {
  const int wide = session.applied.wide;
  for (int y = 0; y < p.height; ++y) {
    const uint16_t* codes = session.machine->vdp.picture_row(0, y);
    for (int x = 0; x < p.width; x = x + 1 == wide ? p.width - wide : x + 1) {
      if (p.pixels[size_t(y) * size_t(p.width) + size_t(x)] != session.palette[codes[x] & 0x7FF])
        return false;
    }
  }
  return true;
}

TEST(SessionPicture, EveryWidescreenWidthOnAHomebrewRom) {
  const auto rom = read_shared_rom("sgdk-hilight-shadow.bin");
  ASSERT_FALSE(rom.empty());
  std::vector<uint32_t> narrow;  // the 4:3 picture to compare the middle with
  for (int choice = 0; choice <= 4; ++choice) {
    for (bool in_level : {true, false}) {
      ScriptedModule module;
      module.views = {in_level ? level_view() : WideView{}};
      Session session;
      Settings s;
      s.widescreen = choice;
      session.apply_settings(s);
      ASSERT_TRUE(session.load(&module, rom));
      for (int frame = 0; frame < 40; ++frame) session.run_frame(0, 0);
      const SessionPicture p = session.frame_picture(0);
      const int wide = kWideColumns[choice];
      ASSERT_EQ(p.width, 320 + 2 * wide) << "choice " << choice;
      ASSERT_EQ(p.height, 224);
      ASSERT_NE(p.pixels, nullptr);
      keep_picture(p, "bricks_wide" + std::to_string(wide) + (in_level ? "_level" : "_menu"));
      if (choice == 0 && in_level) narrow.assign(p.pixels, p.pixels + 320 * 224);
      // The console's own 320 columns are the same whatever the width.
      for (int y = 0; y < 224 && !narrow.empty(); ++y) {
        ASSERT_TRUE(std::equal(narrow.begin() + y * 320, narrow.begin() + (y + 1) * 320,
                               p.pixels + size_t(y) * size_t(p.width) + size_t(wide)))
            << "choice " << choice << " line " << y;
      }
      // In a level the extension shows what the console drew there (this
      // program leaves those plane cells empty); outside one it is black.
      if (wide > 0 && in_level) {
        EXPECT_TRUE(extension_matches_codes(session, p)) << "choice " << choice;
      } else if (wide > 0) {
        EXPECT_TRUE(columns_black(p, 0, wide));
        EXPECT_TRUE(columns_black(p, p.width - wide, p.width));
      }
    }
  }
}

TEST(SessionPicture, TheModuleForAnyRomStaysFourByThree) {
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  const auto module = create_rom_module(rom, "sgdk-hello-world.bin");
  Session session;
  Settings s;
  s.widescreen = 4;
  session.apply_settings(s);
  ASSERT_TRUE(session.load(module.get(), rom));
  for (int frame = 0; frame < 40; ++frame) session.run_frame(0, 0);
  EXPECT_EQ(session.applied.wide, 0);
  const SessionPicture p = session.frame_picture(0);
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 224);
}

TEST(SessionPicture, PhasesWithoutInBetweenPicturesShowTheFrame) {
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  ScriptedModule module;
  Session session;
  session.apply_settings(Settings{});
  ASSERT_TRUE(session.load(&module, rom));
  for (int frame = 0; frame < 30; ++frame) session.run_frame(0, 0);
  const SessionPicture frame = session.frame_picture(0);
  const std::vector<uint32_t> first(frame.pixels, frame.pixels + frame.width * frame.height);
  for (int phase : {-1, 1, 3, 4, 99}) {
    const SessionPicture p = session.frame_picture(phase);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), p.pixels)) << "phase " << phase;
  }
}

// In-between pictures switched on between two frames do not exist yet: until
// a frame has been rendered with them, every phase shows the frame itself.
TEST(SessionPicture, InBetweenPicturesSwitchedOnShowTheFrameUntilTheNextFrame) {
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  ScriptedModule module;
  Session session;
  session.apply_settings(Settings{});
  ASSERT_TRUE(session.load(&module, rom));
  for (int frame = 0; frame < 30; ++frame) session.run_frame(0, 0);
  Vdp& vdp = session.machine->vdp;
  // Whatever an earlier run left in the in-between buffers must not show.
  std::fill(vdp.picture_row(1, 0), vdp.picture_row(1, 0) + Vdp::kRowStride * Vdp::kMaxRows, uint16_t(0x1FF));
  vdp.pictures_per_frame = 2;
  const SessionPicture frame = session.frame_picture(0);
  const std::vector<uint32_t> first(frame.pixels, frame.pixels + frame.width * frame.height);
  const SessionPicture p = session.frame_picture(1);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), p.pixels));
}

// The edge treatment on a flat picture: codes set by hand after a frame.
class SessionEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    rom = read_shared_rom("sgdk-hello-world.bin");
    Settings s;
    s.widescreen = 2;  // 40 columns per side
    session.apply_settings(s);
    ASSERT_TRUE(session.load(&module, rom));
    // Past the program's start, when the console runs 320 pixels wide.
    module.views = {WideView{}};
    for (int i = 0; i < 30; ++i) session.run_frame(0, 0);
  }
  // Runs one frame with `view`, then paints every pixel `code` (and marks
  // the columns in `keep` as sprites that dimming spares).
  SessionPicture frame(const WideView& view, uint16_t code, std::initializer_list<int> keep = {}) {
    module.views = {view};
    session.run_frame(0, 0);
    Vdp& vdp = session.machine->vdp;
    for (int y = 0; y < vdp.output_height; ++y) {
      uint16_t* row = vdp.picture_row(0, y);
      for (int x = 0; x < vdp.output_width; ++x) row[x] = code;
      for (int x : keep) row[x] = uint16_t(code | 0x0800);
    }
    return session.frame_picture(0);
  }
  uint32_t at(const SessionPicture& p, int x, int y) const { return p.pixels[size_t(y * p.width + x)]; }

  std::vector<uint8_t> rom;
  ScriptedModule module;
  Session session;
};

TEST_F(SessionEdges, BarsJumpOutAndRecedeSmoothly) {
  // Entering a level with nothing to hide: 40 / 6 columns per frame.
  const float step = 40.0f / 6.0f;
  EXPECT_EQ(session.bar_left, 40.0f);
  frame(level_view(), 0x1FF);
  EXPECT_FLOAT_EQ(session.bar_left, 40.0f - step);
  EXPECT_FLOAT_EQ(session.bar_right, 40.0f - step);
  for (int i = 0; i < 10; ++i) frame(level_view(), 0x1FF);
  EXPECT_EQ(session.bar_left, 0.0f);

  // A level edge on the left: that bar jumps at once, the other stays open.
  SessionPicture p = frame(level_view(30, -5), 0x1FF);
  EXPECT_EQ(session.bar_left, 30.0f);
  EXPECT_EQ(session.bar_right, 0.0f);
  EXPECT_EQ(at(p, 29, 100), kBlack);
  EXPECT_EQ(at(p, 30, 100), 0xFFFFFFFF);
  EXPECT_EQ(at(p, p.width - 1, 100), 0xFFFFFFFF);

  // Reports wider than the extension are held to it.
  frame(level_view(500, 500), 0x1FF);
  EXPECT_EQ(session.bar_left, 40.0f);
  EXPECT_EQ(session.bar_right, 40.0f);

  // Leaving the level snaps both bars to full width.
  frame(level_view(), 0x1FF);
  EXPECT_LT(session.bar_left, 40.0f);
  p = frame(WideView{}, 0x1FF);
  EXPECT_EQ(session.bar_left, 40.0f);
  EXPECT_EQ(session.bar_right, 40.0f);
  EXPECT_TRUE(columns_black(p, 0, 40));
  EXPECT_EQ(at(p, 40, 0), 0xFFFFFFFF);
  EXPECT_EQ(at(p, 359, 0), 0xFFFFFFFF);
  EXPECT_TRUE(columns_black(p, 360, 400));
}

TEST_F(SessionEdges, NarrowestChoiceRecedesAtItsOwnPace) {
  Settings s;
  s.widescreen = 1;
  session.apply_settings(s);
  frame(WideView{}, 0x1FF);
  frame(level_view(), 0x1FF);
  EXPECT_FLOAT_EQ(session.bar_left, 20.0f - 20.0f / 6.0f);
}

TEST_F(SessionEdges, DimmedColumnsSpareMarkedSprites) {
  // Pure white; dimming takes each channel to 255 * 102 >> 8 = 101.
  WideView view = level_view();
  view.dim_left = 10;
  view.dim_right = 100;                             // held to the 40-column extension
  for (int i = 0; i < 12; ++i) frame(view, 0x1FF);  // let the bars recede
  const SessionPicture p = frame(view, 0x1FF, {3});
  EXPECT_EQ(session.dim_left_now, 10);
  EXPECT_EQ(session.dim_right_now, 40);
  EXPECT_EQ(at(p, 0, 50), 0xFF656565);
  EXPECT_EQ(at(p, 3, 50), 0xFFFFFFFF);
  EXPECT_EQ(at(p, 9, 50), 0xFF656565);
  EXPECT_EQ(at(p, 10, 50), 0xFFFFFFFF);
  EXPECT_EQ(at(p, 359, 50), 0xFFFFFFFF);
  EXPECT_EQ(at(p, 360, 50), 0xFF656565);
  EXPECT_EQ(at(p, 399, 50), 0xFF656565);
}

TEST_F(SessionEdges, StatusBarBelowTheSplitLine) {
  WideView view = level_view(10, 10);
  view.split_line = 200;
  view.bar_black = true;
  view.dim_left = 40;
  for (int i = 0; i < 5; ++i) frame(view, 0x1FF);
  SessionPicture p = frame(view, 0x1FF);
  ASSERT_EQ(p.width, 400);
  // Above the split: dimmed edge, then the 10-column bar.
  EXPECT_EQ(at(p, 9, 199), kBlack);
  EXPECT_EQ(at(p, 10, 199), 0xFF656565);
  EXPECT_EQ(at(p, 40, 199), 0xFFFFFFFF);
  // From the split down: the whole extension black, nothing dimmed.
  EXPECT_TRUE(columns_black({p.pixels + 200 * p.width, p.width, 24}, 0, 40));
  EXPECT_TRUE(columns_black({p.pixels + 200 * p.width, p.width, 24}, 360, 400));
  EXPECT_EQ(at(p, 40, 200), 0xFFFFFFFF);

  view.bar_black = false;
  p = frame(view, 0x1FF);
  EXPECT_EQ(at(p, 0, 223), 0xFFFFFFFF);
  EXPECT_EQ(at(p, 0, 199), kBlack);
}

TEST_F(SessionEdges, ColourCodesGoThroughTheTable) {
  Settings s;
  s.widescreen = 2;
  s.color = kProfileGrayscale;
  session.apply_settings(s);
  const SessionPicture p = frame(level_view(), 0x0207);  // shadow red
  EXPECT_EQ(at(p, 200, 100), session.palette[0x207]);
  EXPECT_EQ(at(p, 200, 100), 0xFF272727u);               // 0.299 * 130
  const SessionPicture q = frame(level_view(), 0x0E07);  // intensity 3 and the sprite bit
  EXPECT_EQ(at(q, 200, 100), session.palette[7]);
}

TEST_F(SessionEdges, NarrowingTheExtensionNeverCoversThePicture) {
  frame(WideView{}, 0x1FF);
  ASSERT_EQ(session.bar_left, 40.0f);
  Settings s;
  s.widescreen = 1;
  session.apply_settings(s);
  EXPECT_EQ(session.bar_left, 20.0f);
  s.widescreen = 0;
  session.apply_settings(s);
  const SessionPicture p = frame(level_view(), 0x1FF);
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(at(p, 0, 100), 0xFFFFFFFF);
}

TEST_F(SessionEdges, EveryFrameGetsAClearedReportAndTheFrameHook) {
  int calls = 0;
  session.frame_done = [&](Session& s) {
    EXPECT_EQ(&s, &session);
    ++calls;
  };
  WideView busy = level_view(5, 6);
  busy.split_line = 3;
  busy.bar_black = true;
  busy.dim_left = busy.dim_right = 2;
  for (int i = 0; i < 5; ++i) frame(busy, 0);
  EXPECT_EQ(module.dirty_reports, 0);
  EXPECT_EQ(calls, 5);
}

// The trim at 1 and at both limits. One machine feeds three resampler
// states, swapped into the session around each mix.
TEST(SessionAudio, FramesPerVideoFrameOverSixHundredFrames) {
  const auto rom = read_shared_rom("sgdk-hello-world.bin");
  const double trims[3] = {1.0, 0.994, 1.006};
  ScriptedModule module;
  Session session;
  session.set_output_rate(48000.0);
  session.apply_settings(Settings{});
  ASSERT_TRUE(session.load(&module, rom));
  AudioResampler states[3] = {session.resampler, session.resampler, session.resampler};
  std::vector<int16_t> buffers[3];
  for (auto& buffer : buffers) buffer.reserve(600 * 820 * 2);
  const int16_t* storage[3] = {buffers[0].data(), buffers[1].data(), buffers[2].data()};
  for (int frame = 0; frame < 600; ++frame) {
    session.run_frame(0, 0);
    for (int i = 0; i < 3; ++i) {
      session.resampler = states[i];
      const size_t made = session.mix_audio(buffers[i], trims[i]);
      states[i] = session.resampler;
      const double per_frame = 48000.0 / kFrameRate * trims[i];
      ASSERT_GE(double(made), per_frame - 2) << "trim " << trims[i] << " frame " << frame;
      ASSERT_LE(double(made), per_frame + 2) << "trim " << trims[i] << " frame " << frame;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const double expected = 600 * 48000.0 / kFrameRate * trims[i];
    EXPECT_NEAR(double(buffers[i].size() / 2), expected, 2.0) << "trim " << trims[i];
    // The reserve was enough: mixing never reallocated.
    EXPECT_EQ(buffers[i].data(), storage[i]);
  }
  // Without trim, exactly 48000 frames per second of console time.
  EXPECT_NEAR(double(buffers[0].size() / 2), 480618.5, 2.0);
}

}  // namespace
