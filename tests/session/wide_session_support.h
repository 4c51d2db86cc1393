// What the widescreen session tests of every game share: the picture and
// the console's pixel codes of the last frame, and a session started on a
// forged cartridge at one widescreen choice with the status bar anchored.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "games/game_module.h"
#include "session/session.h"

namespace wide_session {

inline std::vector<uint32_t> picture(Session& session, int& width) {
  const SessionPicture p = session.frame_picture(0);
  width = p.width;
  return std::vector<uint32_t>(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
}

inline std::vector<uint16_t> codes(Session& session) {
  Vdp& vdp = session.machine->vdp;
  std::vector<uint16_t> out;
  for (int y = 0; y < vdp.output_height; ++y) {
    const uint16_t* row = vdp.picture_row(0, y);
    out.insert(out.end(), row, row + vdp.output_width);
  }
  return out;
}

// A cartridge the session refuses fails the test.
inline void start(Session& session, const GameModule& game, const std::vector<uint8_t>& image, int widescreen,
                  bool spawn_fix = false) {
  Settings s;
  s.widescreen = widescreen;
  s.hud_anchor = true;
  s.achievements = false;
  s.plw_spawn_fix = spawn_fix;
  session.set_output_rate(48000.0);
  ASSERT_TRUE(session.load(&game, image));
  session.apply_settings(s);
}

}  // namespace wide_session
