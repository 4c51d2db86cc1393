// The 68000 routines Plunderwing's widescreen writes into the erased patch
// area, assembled for one revision and extension. Labels name the branch
// targets; the assembler drops a routine whose short branches do not fit.
#include <initializer_list>

#include "games/plunderwing_revision.h"
#include "games/plunderwing_wide.h"

namespace plunderwing_wide {

// Takes the patch-area base from the revision table once, so patch() is a plain addition; seen,
// when given, is kept as a pointer and must outlive the Target.
Target::Target(bool rev01, std::vector<uint32_t>* seen)
    : rev01_(rev01), area_(plunderwing_revision(rev01).patch_area), seen_(seen) {}

// Each asked address is pushed to seen before translation, so seen lists the failures too.
uint32_t Target::game(uint32_t rev00) const {
  if (seen_) seen_->push_back(rev00);
  const auto address = plunderwing_address(rev00, rev01_);
  // A failed translation returns 0 and sets missing, which never clears for this Target;
  // Groups::close drops the whole group rather than writing 0 into the ROM.
  if (!address) {
    missing_ = true;
    return 0;
  }
  return *address;
}

namespace {

using A = RoutineAssembler;

// Keeps the low 16 bits, so a negative value becomes its two's-complement word: -72 gives 0xFFB8.
uint16_t word_of(int value) { return uint16_t(value & 0xFFFF); }
uint16_t high(uint32_t address) { return uint16_t(address >> 16); }
uint16_t low(uint32_t address) { return uint16_t(address); }

// jsr and jmp carry a 32-bit absolute target, so they reach the game's code from the patch area,
// where a short branch could not.
std::vector<uint16_t> jsr(uint32_t address) { return {0x4EB9, high(address), low(address)}; }
std::vector<uint16_t> jmp(uint32_t address) { return {0x4EF9, high(address), low(address)}; }
// CMPI.L #address,(offset,A7): which return address sits on the stack.
std::vector<uint16_t> caller_is(uint32_t address, uint16_t offset) {
  // The offset is where the return address sits on the stack for this check, so it depends on what
  // the callers pushed before arriving: 0x14, 0x18, 0x1C and 0x20 are used below.
  return {0x0CAF, high(address), low(address), offset};
}
// The spawn entry's position word (bytes 6-7 at A2) into D6.
void entry_position(A& r) { r.op({0x1C2A, 0x0006}).op({0xE14E}).op({0x1C2A, 0x0007}); }

}  // namespace

// One routine holds two entries: the in-play limit test at offset 0, and the level start, which
// must begin at kLevelStartLimits (0x056), where patch_groups jumps.
std::vector<uint16_t> camera_limit_routine(const Target& t, int w) {
  A r;
  // Entry P + 0x000: the limit test of a camera record at A1.
  r.op({0x2229, 0x0004}).op({0x2411}).op({0xB2FC, 0x8500}).branch(A::kBne, "test");
  // The compared constant is 2*w+2, with 0x0000 as the low word of the long immediate: at w=40 it
  // is 82, at w=108 it is 218.
  r.op({0x2602}).op({0x9681}).op({0x0C83, word_of(2 * w + 2), 0x0000}).branch(A::kBlt, "narrow");
  r.op({0x0681, word_of(w), 0x0000}).op({0x0482, word_of(w), 0x0000});
  r.label("test").op({0xB2A9, 0x0024}).branch(A::kBge, "at_left");
  r.op({0xB4A9, 0x0024}).branch(A::kBgt, "inside").op({0x4A80}).branch(A::kBmi, "inside");
  r.branch(A::kBra, "undo");
  r.label("at_left").op({0x4A80}).branch(A::kBgt, "inside");
  r.label("undo").op({0x91A9, 0x0024}).op({0x42A9, 0x0034});
  r.label("inside").op({0x4E75});
  r.label("narrow").op({0x4A83}).branch(A::kBeq, "test");
  r.op({0xE283}).op({0xD283}).op({0x2341, 0x0024}).op({0x42A9, 0x0034}).op({0x4E75});
  // Entry P + 0x056: the level start. Its two long branches are word
  // branches with fixed displacements (checked by the table tests).
  r.op(jsr(t.game(kLevelSetup))).op({0x43F8, 0x8500}).op({0x2229, 0x0004}).op({0x2411});
  // This word branch's displacement 0x006E is written by hand, not labelled, so any word added or
  // removed between it and its target moves where it lands.
  r.op({0x2602}).op({0x9681}).op({0x0C83, word_of(2 * w + 2), 0x0000}).op({0x6D00, 0x006E});
  r.op({0x0681, word_of(w), 0x0000}).op({0x0482, word_of(w), 0x0000});
  r.op({0x2029, 0x0024}).op({0xB081}).branch(A::kBgt, "not_left");
  r.op({0x2001}).op({0x0680, 0x0001, 0x0000}).branch(A::kBra, "move");
  // Same rule for the hand-written displacement 0x0044.
  r.label("not_left").op({0xB082}).op({0x6D00, 0x0044});
  r.op({0x2002}).op({0x0480, 0x0001, 0x0000});
  r.label("move").op({0x2200}).op({0x92A9, 0x0024}).op({0x2340, 0x0024}).op({0x2340, 0x002C});
  r.op({0x21C1, 0x8534}).op({0x42B8, 0x8530}).op({0x43F8, 0x8540}).op(jsr(t.game(kPlaneBFollow)));
  r.op({0x2038, 0x8574}).op({0xD1B8, 0x8564}).op({0x21F8, 0x8564, 0x856C});
  r.op({0x42B8, 0x8574}).op({0x42B8, 0x8570}).op({0x42B8, 0x8534});
  // The level start ends by jumping into the game's code after setup, not by returning.
  r.label("leave").op(jmp(t.game(kAfterSetup)));
  r.op({0x4A83}).branch(A::kBeq, "leave").op({0xE283}).op({0x2001}).op({0xD083}).branch(A::kBra, "move");
  return r.finish();
}

// The caller's return address picks the horizontal window: the default -32..352, "wide" widened by
// w on each side, "wider" by w+192. For w=40 that is -72..392 and -264..584.
std::vector<uint16_t> on_screen_routine(const Target& t, int w) {
  A r;
  r.op({0x3028, 0x0010}).op({0x3228, 0x0014}).op({0x9078, 0x8524});
  // The callers whose objects live over the wide window, then those that
  // look further out.
  for (uint32_t site :
       {0x00FB7Au, 0x00E6ECu, 0x00D772u, 0x00DB60u, 0x00DCD0u, 0x010832u, 0x012258u, 0x013F74u}) {
    // A caller absent from the revision marks the Target missing, so the whole on-screen group is
    // dropped.
    const uint32_t at = t.game(site);
    r.op({0x0C97, high(at), low(at)}).branch(A::kBeq, "wide");
  }
  for (uint32_t site : {0x00D308u, 0x00D340u, 0x00D444u, 0x00D4F6u}) {
    const uint32_t at = t.game(site);
    r.op({0x0C97, high(at), low(at)}).branch(A::kBeq, "wider");
  }
  r.op({0x0C40, 0xFFE0}).branch(A::kBle, "off").op({0x0C40, 0x0160}).branch(A::kBge, "off");
  r.branch(A::kBra, "rows");
  r.label("wide").op({0x0C40, word_of(-w - 32)}).branch(A::kBle, "off");
  r.op({0x0C40, word_of(w + 352)}).branch(A::kBge, "off").branch(A::kBra, "rows");
  r.label("wider").op({0x0C40, word_of(-w - 224)}).branch(A::kBle, "off");
  r.op({0x0C40, word_of(w + 544)}).branch(A::kBge, "off");
  // Every failed bound, horizontal or vertical, ends at "off"; only passing both row tests reaches
  // the other answer.
  r.label("rows").op({0x9278, 0x8520}).op({0x0C41, 0xFFF0}).branch(A::kBle, "off");
  r.op({0x0C41, 0x00E0}).branch(A::kBge, "off").op({0x7000}).op({0x4E75});
  r.label("off").op({0x7001}).op({0x4E75});
  return r.finish();
}

// The spawn gate recognises these calls by their return addresses, kRightColumns+0x0C and +0x18,
// so the words before each jsr must keep their sizes. With both, a second column further right is
// checked too.
std::vector<uint16_t> right_column_routine(const Target& t, bool both) {
  const uint32_t check = t.game(kColumnCheck);
  A r;
  r.op({0x3F00}).op({0x0640, 0x0180}).op(jsr(check)).op({0x301F});
  if (both) r.op({0x0640, 0x0200}).op(jsr(check));
  r.op({0x4E75});
  return r.finish();
}

// Its two left-hand jsr calls return to offsets 0x10 and 0x1C, which the gate and
// placement_routine compare against; this holds only while the first branch assembles as one word.
std::vector<uint16_t> spawn_column_routine(const Target& t, bool through_right) {
  const uint32_t check = t.game(kColumnCheck);
  A r;
  r.op({0x4A42}).branch(A::kBpl, "right");
  r.op({0x3F00}).op({0x0440, 0x0071}).op(jsr(check)).op({0x301F}).op({0x0440, 0x00F1}).op(jsr(check));
  r.op({0x4E75});
  r.label("right");
  // When the right-column routine is written, the right-hand path jumps there; otherwise it adds
  // the offset itself and jumps straight into the column check.
  if (through_right) {
    r.op(jmp(t.patch(kRightColumns)));
  } else {
    r.op({0x0640, 0x0180}).op(jmp(check));
  }
  return r.finish();
}

// The first branch skips two tiny answers whose first words sit at 0x602 and 0x606, kAllFlag and
// kLallFlag, which write_flag rewrites at run time; gate_in recognises the gate by the words at
// offsets 0, 4 and 8.
std::vector<uint16_t> spawn_gate_routine(const Target& t, int w) {
  A r;
  r.branch(A::kBra, "start");
  // Up to 40 the "all" answer is fixed set; above 40 it starts clear and apply and direction_flags
  // set it.
  r.label("all").op({uint16_t(w <= 40 ? 0x7C01 : 0x7C00)}).op({0x4E75});
  r.label("lall").op({0x7C00}).op({0x4E75});
  r.label("start").op(caller_is(t.game(kColumnReturn), 0x14)).branch(A::kBeq, "loop");
  r.op(caller_is(t.game(kEntryReturn), 0x14)).branch(A::kBne, "go");
  r.op({0x3C2C, 0x0024}).op({0xEE46}).op({0x5846}).op({0xBC6F, 0x0006}).branch(A::kBne, "go");
  r.label("far").branch(A::kBsr, "deferred").branch(A::kBmi, "skip");
  r.label("go").op({0x47F8, 0x9000}).op({0x3C3C, 0x002F}).op(jmp(t.patch(kDuplicate)));
  // "skip" ends exactly as the duplicate routine does on a match, so a withheld spawn and a
  // duplicate spawn look alike to the caller.
  r.label("skip").op({0x003C, 0x0001}).op({0x4E75});
  // One level deeper, the return address at 0x18 tells apart the four call sites in the
  // right-column and spawn-column routines.
  r.label("loop").op(caller_is(t.patch(kRightColumns + 0x0C), 0x18)).branch(A::kBeq, "orig");
  r.op(caller_is(t.patch(kRightColumns + 0x18), 0x18)).branch(A::kBeq, "far");
  r.op(caller_is(t.patch(kSpawnColumns + 0x10), 0x18)).branch(A::kBeq, "lorig");
  r.op(caller_is(t.patch(kSpawnColumns + 0x1C), 0x18)).branch(A::kBne, "go");
  r.branch(A::kBsr, "rdeferred").branch(A::kBmi, "skip").branch(A::kBra, "go");
  r.label("orig").branch(A::kBsr, "all").branch(A::kBne, "go");
  r.branch(A::kBsr, "deferred").branch(A::kBpl, "skip").branch(A::kBra, "go");
  r.label("lorig").branch(A::kBsr, "lall").branch(A::kBne, "go");
  r.branch(A::kBsr, "rdeferred").branch(A::kBpl, "skip").branch(A::kBra, "go");
  r.label("deferred").op({0x0C12, 0x0087}).branch(A::kBne, "position").op({0x7CFF}).op({0x4E75});
  r.label("position");
  entry_position(r);
  r.op({0x362F, 0x000A}).op({0xEF4B}).op({0x9C43}).op({0x0646, 0x00C0}).op({0x4E75});
  r.label("rdeferred");
  entry_position(r);
  r.op({0x362F, 0x000A}).op({0xEF4B}).op({0x9646}).op({0x0643, 0x0100}).op({0x4E75});
  return r.finish();
}

// Only entries whose first byte is 0x4B are scanned; the others go straight to the game's
// free-slot search with the slot counter reloaded.
std::vector<uint16_t> duplicate_routine(const Target& t) {
  A r;
  r.op({0x0C12, 0x004B}).branch(A::kBne, "fs");
  r.op({0x48E7, 0x0080}).op({0x47F8, 0x9000}).op({0x3C3C, 0x002F});
  // A slot whose first word is not 0x4B is passed over without the byte comparison.
  r.label("dl").op({0x0C53, 0x004B}).branch(A::kBne, "dn").op({0x306B, 0x002E});
  // Bytes 4-7 of the entry against bytes 2-5 of the slot's record.
  for (uint16_t k = 0; k < 4; ++k) {
    r.op({0x162A, uint16_t(4 + k)}).op({0xB628, uint16_t(2 + k)}).branch(A::kBne, "dn");
  }
  r.op({0x4CDF, 0x0100}).op({0x003C, 0x0001}).op({0x4E75});
  // Each pass steps 0x40 bytes, one slot, and the counter runs from 0x2F down through 0, which is
  // 48 slots, kObjectCount.
  r.label("dn").op({0x47EB, 0x0040}).op({0x5346}).branch(A::kBpl, "dl");
  r.op({0x4CDF, 0x0100}).op({0x47F8, 0x9000});
  r.label("fs").op({0x3C3C, 0x002F}).op(jmp(t.game(kFreeSlot)));
  return r.finish();
}

// The six kinds compared are the ones displaced_kind accepts.
std::vector<uint16_t> placement_routine(const Target& t, int w) {
  A r;
  r.op({0x175A, 0x0011}).op({0x5897}).op({0x48E7, 0x1200}).op({0x1C2B, 0x0001});
  for (uint16_t kind : {0x0D, 0x7C, 0x4B, 0xB0, 0x79, 0x52}) r.op({0x0C06, kind}).branch(A::kBeq, "type");
  r.label("done").op({0x4CDF, 0x0048}).op({0x4E75});
  r.label("type").op({0x426B, 0x003E}).op(caller_is(t.game(kColumnReturn), 0x1C)).branch(A::kBne, "done");
  r.op({0x3C2B, 0x0010}).op({0x3638, 0x8524}).op({0x9C43});
  r.op(caller_is(t.patch(kRightColumns + 0x0C), 0x20)).branch(A::kBeq, "right");
  r.op(caller_is(t.patch(kSpawnColumns + 0x10), 0x20)).branch(A::kBne, "done");
  r.op({0x0C2B, 0x0079, 0x0001}).branch(A::kBne, "done");
  r.op({0x0C46, 0x00A0}).branch(A::kBle, "done");
  r.op({0x0C46, word_of(w + 0x158)}).branch(A::kBge, "done");
  // 0x958 is 0x158 plus 0x800, the direction bit walk() reads from word 0x3E; at w=40 an object
  // 200 pixels in is moved out to 384 and given 184 with that bit.
  r.op({0x0643, word_of(w + 0x158)}).op({0x3743, 0x0010}).op({0x4446}).op({0x0646, word_of(w + 0x958)});
  r.op({0x3746, 0x003E}).branch(A::kBra, "done");
  r.label("right").op({0x0C2B, 0x0079, 0x0001}).branch(A::kBeq, "end");
  r.op({0x0C46, word_of(-(w + 24))}).branch(A::kBle, "end");
  r.op({0x0C2B, 0x00B0, 0x0001}).branch(A::kBeq, "statue");
  r.op({0x0C46, 0x00A0}).branch(A::kBge, "end");
  // Moved right objects get word 0x3E without the direction bit, so walk() moves them by adding to
  // their X.
  r.op({0x0443, word_of(w + 24)}).op({0x3743, 0x0010}).op({0x0646, word_of(w + 24)}).op({0x3746, 0x003E});
  r.branch(A::kBra, "end");
  r.label("statue").op({0x0C46, 0x0060}).branch(A::kBge, "end");
  r.op({0x046B, word_of(w + 120), 0x0010}).op({0x377C, word_of(w + 120), 0x003E});
  r.label("end").op({0x4CDF, 0x0048}).op({0x4E75});
  return r.finish();
}

// The 0x07FF mask takes the same distance field catch_up reads as u.
std::vector<uint16_t> reaction_routine(const Target& t, bool spawn_fix) {
  A r;
  r.op({0x117C, 0x00C7, 0x0025}).op(jsr(t.game(kNearTest))).branch(A::kBeq, "apart");
  r.op({0x3348, 0x0030}).op({0x08E8, 0x0004, 0x000E});
  r.label("apart").op({0x4228, 0x000F}).op({0x4228, 0x0025}).op({0x3038, 0xA2D0}).op({0x9068, 0x0010});
  if (spawn_fix) {
    // The distance still to walk counts as if the object stood there.
    r.op({0x2F01}).op({0x3228, 0x003E}).op({0x0241, 0x07FF}).op({0x9041}).op({0x221F});
  }
  r.op({0x4E75});
  return r.finish();
}

// While word 0x3E is non-zero, bit 0 of byte 0x36 is cleared on the object and on the one word
// 0x2A points to, before the displaced bit test runs.
std::vector<uint16_t> hold_still_routine() {
  A r;
  r.op({0x4A68, 0x003E}).branch(A::kBeq, "test");
  r.op({0x08A8, 0x0000, 0x0036}).op({0x3268, 0x002A}).op({0x08A9, 0x0000, 0x0036});
  r.label("test").op({0x0828, 0x0000, 0x0036}).op({0x4E75});
  return r.finish();
}

// Stands in for the object step and its compare with 6 at two sites; while word 0x3E is non-zero
// the step is skipped entirely.
std::vector<uint16_t> hold_back_routine(const Target& t) {
  A r;
  r.op({0x4A68, 0x003E}).branch(A::kBne, "leave");
  r.op(jsr(t.game(kObjectStep))).op({0x0C47, 0x0006}).branch(A::kBne, "leave");
  r.op(jmp(t.game(kObjectSix)));
  r.label("leave").op({0x4E75});
  return r.finish();
}

}  // namespace plunderwing_wide
