#pragma once
// Plunderwing's widescreen: bound patches that widen the object windows,
// routines in the revision's erased patch area (camera limits, on-screen
// test, spawn columns, the spawn gate that keeps enemies from appearing in
// plain sight, and the optional spawn fix that places six kinds of enemy
// just outside the wide view and walks them in), the per-frame bookkeeping
// kept in module_vars, and the line fix that repairs the wide columns.
// Every game address is written for REV 00 and translated for REV 01.

#include <cstdint>
#include <vector>

#include "console/rom_patch.h"
#include "games/game_records.h"
#include "games/wide_support.h"

class MegaDrive;

namespace plunderwing_wide {

constexpr int kMaxWide = 108;

// Routine offsets in the patch area.
constexpr uint32_t kCameraLimits = 0x000;
constexpr uint32_t kLevelStartLimits = 0x056;
constexpr uint32_t kOnScreen = 0x200;
constexpr uint32_t kRightColumns = 0x400;
constexpr uint32_t kSpawnColumns = 0x4A0;
constexpr uint32_t kSpawnGate = 0x600;
constexpr uint32_t kAllFlag = 0x602;   // MOVEQ #m,D6 of the gate's "all" answer
constexpr uint32_t kLallFlag = 0x606;  // ... and of its "lall" answer
constexpr uint32_t kPlacement = 0x700;
constexpr uint32_t kReaction = 0x800;
constexpr uint32_t kHoldStill = 0x840;
constexpr uint32_t kHoldBack = 0x870;
constexpr uint32_t kDuplicate = 0x900;

// Game code (REV 00) the routines call, jump to or compare with.
constexpr uint32_t kColumnCheck = 0x019C20;   // {A}
constexpr uint32_t kFreeSlot = 0x019D7C;      // {F}
constexpr uint32_t kColumnReturn = 0x019C52;  // {S1}
constexpr uint32_t kEntryReturn = 0x019BFC;   // {S2}
constexpr uint32_t kObjectStep = 0x0158CA;    // {G}
constexpr uint32_t kObjectSix = 0x01018A;     // {H}
constexpr uint32_t kNearTest = 0x00B8CE;      // {J}
constexpr uint32_t kLevelSetup = 0x005000;    // {K1}
constexpr uint32_t kPlaneBFollow = 0x0025E0;  // {K2}
constexpr uint32_t kAfterSetup = 0x003F96;    // {K3}

// Game RAM.
constexpr uint32_t kCameraA = 0xFF8500;
constexpr uint32_t kCameraB = 0xFF8540;
constexpr uint32_t kCameraX = 0xFF8524;
constexpr uint32_t kSpawnColumn = 0xFF852C;
constexpr uint32_t kObjects = 0xFF9000;
constexpr int kObjectCount = 48;
constexpr int kObjectSize = 64;
constexpr uint32_t kMode = 0xFFFF18;
constexpr uint32_t kSubMode = 0xFFFF1A;
constexpr uint32_t kIntroWord = 0xFFFC04;
constexpr uint32_t kScrollCamera = 0xFF8FB4;
constexpr uint32_t kScrollBase = 0xFF8F86;

// module_vars words.
enum Var : int {
  kVarSwitch = 0,     // 0x80000000 | spawn column when the extension rose above 40 in play
  kVarExtension = 1,  // ((w > 40) << 16) | (w + 1) of the last apply_config
  kVarDirection = 2,  // last scroll direction: 1 right, 255 left
  kVarCameraX = 3,    // camera X as the VDP shows it (signed 16-bit)
  kVarIntro = 4,      // frames of the intro screen, 0-255
  kVarFlags = 5,      // bit 0: an edge screen last frame; bits 1-3: the gate flags' mirror
};
// The ROM flag words of the gate are not in a save state: module_vars
// carries them so that a load, a rewind or a run-ahead keeps them.
constexpr uint32_t kEdgeShown = 1u << 0;
constexpr uint32_t kMirrorValid = 1u << 1;
constexpr uint32_t kMirrorAll = 1u << 2;
constexpr uint32_t kMirrorLall = 1u << 3;

// Where one revision keeps what the rows use. `game` translates a REV 00
// address; an address outside the revision map is noted in `missing` (and
// every address asked for in `seen`, when given).
class Target {
 public:
  explicit Target(bool rev01, std::vector<uint32_t>* seen = nullptr);
  uint32_t game(uint32_t rev00) const;
  uint32_t patch(uint32_t offset) const { return area_ + offset; }
  bool rev01() const { return rev01_; }
  bool missing() const { return missing_; }

 private:
  bool rev01_;
  uint32_t area_;
  std::vector<uint32_t>* seen_;
  mutable bool missing_ = false;
};

// The routines as written for `wide` (and the spawn fix), in their final
// words; empty when a branch does not fit.
std::vector<uint16_t> camera_limit_routine(const Target& t, int wide);
std::vector<uint16_t> on_screen_routine(const Target& t, int wide);
std::vector<uint16_t> right_column_routine(const Target& t, bool both);
std::vector<uint16_t> spawn_column_routine(const Target& t, bool through_right);
std::vector<uint16_t> spawn_gate_routine(const Target& t, int wide);
std::vector<uint16_t> duplicate_routine(const Target& t);
std::vector<uint16_t> placement_routine(const Target& t, int wide);
std::vector<uint16_t> reaction_routine(const Target& t, bool spawn_fix);
std::vector<uint16_t> hold_still_routine();
std::vector<uint16_t> hold_back_routine(const Target& t);

// The patch rows for `wide` (1..108) in the order they go in, each group
// a routine with every site that reaches it (or one site alone). A group
// whose routine did not assemble, or whose addresses the revision lacks,
// is left out here already.
std::vector<PatchGroup> patch_groups(const Target& t, int wide, bool spawn_fix);
// Cheat and fix patches, then the groups that match the pristine image.
std::vector<RomPatch> patch_list(const MegaDrive& md, const GameConfig& cfg);

// apply_config's share: the patches, the hook slots, module_vars words 0
// and 1 and the gate flags as module_vars remember them.
void apply(MegaDrive& md, const GameConfig& cfg);
// Scroll bookkeeping (word 3) and the gate flags from module_vars.
void before_frame(MegaDrive& md, const GameConfig& cfg);
// Direction flags, the spawn-fix catch-up and the view.
void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view);

// Pieces of after_frame, callable on their own.
void direction_flags(MegaDrive& md, int wide);
void catch_up(MegaDrive& md, int wide);
void report_view(MegaDrive& md, int wide, bool hud_anchor, WideView& view);

// The game's screen as the view and the line fix tell them apart.
int game_mode(const MegaDrive& md);  // word 0xFFFF18 without its top bit
int sub_mode(const MegaDrive& md);
bool in_play(const MegaDrive& md);       // mode 5 or 7 with sub-mode 1
bool level_screen(const MegaDrive& md);  // in play, mode 15 with sub-mode 2, or mode 8
bool title_screen(const MegaDrive& md);  // the title past its first frames

// Renderer hook (user pointer: the machine).
void line_fix(void* user, int line, uint8_t* plane_a, uint8_t* plane_b, uint8_t* sprites);

// Column map of the status bar drawn from the window plane; variant 1
// moves its two halves out to the edges.
void build_status_map(int wide, int variant, std::vector<int32_t>& map);

}  // namespace plunderwing_wide
