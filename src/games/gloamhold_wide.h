#pragma once
// Gloamhold's widescreen: the ROM patches that widen its object windows and
// camera, the routines they reach in the erased end of the ROM, the
// execution hooks that wake objects up and keep them alive across the wide
// window (the game's own layout table decides what lives where), the sprite
// fixes, the plane repair for the wide columns and the camera limits that
// keep the level's ends out of view.

#include <cstdint>
#include <vector>

#include "console/rom_patch.h"
#include "games/game_records.h"
#include "games/wide_support.h"

class MegaDrive;

namespace gloamhold_wide {

constexpr int kMaxWide = 108;

// Routine addresses in the erased end of the ROM.
constexpr uint32_t kLookAhead = 0x07FF74;      // R1
constexpr uint32_t kColumnSpan = 0x059110;     // R2
constexpr uint32_t kColumnWrite = 0x059160;    // R3
constexpr uint32_t kScrollLimits = 0x07FEB0;   // R4
constexpr uint32_t kLookAheadBack = 0x07FE9A;  // row 10

// Execution hook addresses (game code, and one inside R4).
constexpr uint32_t kHookActivate = 0x00192A;
constexpr uint32_t kHookAlive = 0x00192C;
constexpr uint32_t kDeactivate = 0x001C94;
constexpr uint32_t kHookColumns = 0x009808;
constexpr uint32_t kHookLevelStart = 0x06D78C;
constexpr uint32_t kHookRecord = 0x06D67A;
constexpr uint32_t kHookClamp = 0x07FEF0;

// Game RAM.
constexpr uint32_t kGameState = 0xFFF300;
constexpr uint32_t kStage = 0xFFFF42;
constexpr uint32_t kPlaneBFixed = 0xFF9800;
constexpr uint32_t kUpsideDown = 0xFF9801;
constexpr uint32_t kCameraA = 0xFFFA80;
constexpr uint32_t kCameraY = 0xFFFA80;
constexpr uint32_t kCameraX = 0xFFFA84;
constexpr uint32_t kPrevCameraY = 0xFFFA94;
constexpr uint32_t kPrevCameraX = 0xFFFA98;
constexpr uint32_t kMapWidth = 0xFFFA8E;
constexpr uint32_t kCamLeft = 0xFFFAA2;
constexpr uint32_t kCamRight = 0xFFFAA6;
constexpr uint32_t kScrollLeft = 0xFFFAB0;
constexpr uint32_t kScrollRight = 0xFFFAB2;
constexpr uint32_t kBackX = 0xFFFAC4;
constexpr uint32_t kBackXCopy = 0xFFFAD8;
constexpr uint32_t kLayout = 0xFFCA00;
constexpr uint32_t kSlots = 0xFFD000;
constexpr int kSlotCount = 64;
constexpr int kSlotSize = 64;

// module_vars words.
enum Var : int {
  kVarLimitsPending = 0,  // set by apply_config, cleared once the camera limits hold
  kVarClamp = 1,          // 0x30000 | reference camera X while the hooks run (bit 16: seen a frame)
  kVarList = 2,           // words 2-7: up to 12 layout-entry addresses, two per word
};
constexpr int kListEntries = 12;

// The routines as written for `wide`.
std::vector<uint16_t> look_ahead_routine(int wide);    // R1
std::vector<uint16_t> column_span_routine(int wide);   // R2
std::vector<uint16_t> column_write_routine();          // R3
std::vector<uint16_t> scroll_limit_routine(int wide);  // R4
std::vector<uint16_t> look_back_routine(int wide);     // row 10

// The 23 patch rows for `wide` (1..108), in order; row 22 only above 64.
std::vector<RomPatch> patch_rows(int wide);
// The rows grouped so that a routine and the call that reaches it go in
// together or not at all.
std::vector<PatchGroup> patch_groups(int wide);
std::vector<RomPatch> patch_list(const MegaDrive& md, const GameConfig& cfg);

// Hook slots, module_vars and the object hooks for `cfg`.
void install(MegaDrive& md, const GameConfig& cfg);
// Removes the object hooks, then (wide > 0) marks the live entries and adds
// the six execution hooks, or (wide <= 0) restores the entries it marked.
void wide_objects(MegaDrive& md, int wide);

// Whether the layout table at 0xFFCA00 may be walked.
bool layout_valid(const MegaDrive& md);

void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view);

// The execution hooks' work, callable on their own.
void activation_hook(MegaDrive& md, int wide);
void alive_hook(MegaDrive& md, int wide);
void column_hook(MegaDrive& md, int wide);
void level_start_hook(MegaDrive& md, int wide);
void record_hook(MegaDrive& md);
void clamp_hook(MegaDrive& md);

// Renderer hooks (user pointer: the machine).
int sprite_shift(void* user, int sprite_index, uint16_t attribute, int raw_x, int raw_y);
int sprite_copy(void* user, int sprite_index, uint16_t attribute, int raw_x, int raw_y);
void line_fix(void* user, int line, uint8_t* plane_a, uint8_t* plane_b, uint8_t* sprites);

// Column maps of the status bar drawn from the window plane.
enum MapVariant : int { kBandPlain = 0, kBandAnchored = 1, kStatusBar = 2 };
void build_status_map(int wide, int variant, std::vector<int32_t>& map);

}  // namespace gloamhold_wide
