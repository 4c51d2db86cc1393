#pragma once
// Starwick's widescreen: the ROM patches that widen its object windows, the
// view shift that slides the wide window over the level (the game keeps its
// own camera), the parallax offsets of plane B, the margins, the status-bar
// sprites, the plane redraw for the columns beyond the game's 64-cell plane
// and the vertical-blank hook that keeps it all in step.

#include <cstdint>
#include <vector>

#include "console/rom_patch.h"
#include "games/game_records.h"
#include "games/wide_support.h"

class MegaDrive;

namespace starwick_wide {

// Free space at the end of the supported ROM that the routines go into.
constexpr uint32_t kPatchArea = 0x0FFC00;
constexpr int kMaxWide = 64;
// Where the object-window routine continues in the game when the two
// positions it moved lie in different 128-pixel columns.
constexpr uint32_t kColumnChangeReturn = 0x020A7E;

// Game RAM.
constexpr uint32_t kGameState = 0xFFFFD1;
constexpr uint32_t kStatusBar = 0xFFFFD2;
constexpr uint32_t kZone = 0xFFFFDA;
constexpr uint32_t kScene = 0xFFFFDE;
constexpr uint32_t kPlaneARecord = 0xFF8500;
constexpr uint32_t kPlaneBRecord = 0xFF8560;
constexpr uint32_t kCameraX = 0xFF8510;
constexpr uint32_t kScrollLeft = 0xFF8528;
constexpr uint32_t kScrollRight = 0xFF852C;
constexpr uint32_t kScreenX = 0xFFFCCC;
constexpr uint32_t kScrollSpeed = 0xFFFCC0;
constexpr uint32_t kPlaneBScroll = 0xFF8570;
constexpr uint32_t kPlaneBLevelY = 0xFF8598;
constexpr uint32_t kViewAllowed = 0xFFFC60;
constexpr uint32_t kRepairFlags = 0xFFFC61;

// module_vars words.
enum Var : int {
  kVarLeft = 0,       // left scroll bound recorded in state 2
  kVarRight = 1,      // right scroll bound recorded in state 2
  kVarStage = 2,      // stage key recorded with them
  kVarHudOffset = 3,  // how far the anchored status bar moved
  kVarShift = 4,      // view shift in force
  kVarSavedScroll = 5,
  kVarSavedShift = 6,
  kVarSavedValid = 7,
};

// The two routines, as assembled for `wide` (their instruction starts are
// kept for checking).
RoutineAssembler object_window_routine(int wide);
RoutineAssembler column_routine(int wide);

// The 19 patch rows for `wide` (1..64), in order.
std::vector<RomPatch> patch_rows(int wide);
// The same rows grouped so that each routine goes in together with the
// call site that reaches it, or neither does.
std::vector<PatchGroup> patch_groups(int wide);

// The full list apply_config puts in: the cheats, then (wide > 0) every
// group whose expected words are all found.
std::vector<RomPatch> patch_list(const MegaDrive& md, const GameConfig& cfg);

// Hook slots, vertical-blank hook and the first view for `cfg`.
void install(MegaDrive& md, const GameConfig& cfg);

// The stage key that ties recorded bounds to a stage. 0 means nothing was
// recorded: the one identity whose key wraps to 0 always uses live bounds.
uint32_t stage_key(const MegaDrive& md);
bool level_state(const MegaDrive& md);

// Recomputes the view shift, margins and per-line plane B offsets from game
// RAM for an extension of `wide`; from the vertical blank it also keeps the
// scroll and shift for the next frame's catch-up rows.
void update_view(MegaDrive& md, int wide, bool from_vblank);

void after_frame(MegaDrive& md, WideView& view);

// The renderer hooks (user pointer: the machine).
int sprite_shift(void* user, int sprite_index, uint16_t attribute, int raw_x, int raw_y);
bool sprite_mark(void* user, int sprite_index);
void line_fix(void* user, int line, uint8_t* plane_a, uint8_t* plane_b, uint8_t* sprites);
void vblank(MegaDrive& md);

}  // namespace starwick_wide
