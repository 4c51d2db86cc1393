#pragma once
// What the VDP remembers of recent frames to draw in-between pictures: the
// scroll values of every line, snapshots of the sprite table and the sprite
// motion found by matching one snapshot against the earlier ones.

#include <cstdint>

namespace inbetween {

constexpr int kSlots = 80;
constexpr int kLines = 240;
// Largest in-between picture count: pictures 1..3 between two frames.
constexpr int kPictures = 3;

struct SpriteEntry {
  int32_t x = 0;     // stored X - 128 - view shift
  int32_t y = 0;     // stored Y - 128
  uint8_t size = 0;  // size byte, bits 0-3
  uint16_t attribute = 0;
  uint8_t visible = 0;

  int width() const { return 8 * (((size >> 2) & 3) + 1); }
  int palette() const { return (attribute >> 13) & 3; }
};

struct SpriteSnapshot {
  SpriteEntry slots[kSlots];
};

struct SpriteMotion {
  float dx[kSlots] = {};
  float dy[kSlots] = {};
  uint8_t moving[kSlots] = {};  // set for every sprite whose motion is known, even (0, 0)
};

// Motion of each visible sprite of `now`, found against the previous frame's
// snapshot and, for sprites that had nothing near them there, the one before.
void match_sprites(const SpriteSnapshot& now, const SpriteSnapshot& last, const SpriteSnapshot& older,
                   SpriteMotion& motion);

struct LineRecord {
  int32_t a_scroll = 0;  // plane A horizontal scroll - view shift
  int32_t b_scroll = 0;  // plane B horizontal scroll - its shift
  uint16_t a_vscroll = 0;
  uint16_t b_vscroll = 0;
  uint8_t valid = 0;  // rendered with the display on
};

// Offsets of one plane on one in-between line.
struct PlaneOffsets {
  int h = 0;  // output column k shows the plane's scratch column k + h
  int v = 0;  // added to vertical scroll
};

struct History {
  LineRecord lines[2][kLines];
  int bank = 0;  // lines[bank] is this frame's
  SpriteSnapshot snapshots[3];
  int snapshot_now = 0;  // snapshots[(now + 1) % 3] is last frame's, (now + 2) % 3 older
  SpriteMotion motion;
  // Sprite offsets of each in-between picture on lines with a valid previous frame.
  int16_t sprite_dx[kPictures][kSlots] = {};
  int16_t sprite_dy[kPictures][kSlots] = {};
  uint8_t sprites_offset[kPictures] = {};
  // Pictures per frame when this frame started; 0 until a frame starts after a clear.
  int frame_pictures = 0;
};

}  // namespace inbetween
