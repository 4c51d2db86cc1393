// Runs the 68000 single-step vectors (SingleStepTests/m68000 format, see
// ../shared/testdata/README.md) against the interpreter on a flat 16 MiB
// memory: every file of the folder named by M68000_VECTORS (default: the
// shared test data), gzip-compressed or plain.
//
// For each test the core starts from the initial registers and RAM, runs one
// instruction and must end with the final registers, status register, PC and
// every listed RAM word. Tests that end in an address error are skipped: this
// 68000 has none. Cycle counts are compared with our own timing model: the
// vector's count, except for the deliberate departures in kDepartures below,
// whose counts expected_cycles() works out from the model's rules.
//
// Usage: m68k_vectors [file-name-filter]   (prints every failure with -v)

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/m68k/m68k.h"

namespace {

// ---- Deliberate departures of our timing and bus model from the vectors ----
// The vectors were recorded from a cycle-exact model of the real processor.
// Registers, status register and RAM must match them everywhere except the
// TAS row; cycle counts are replaced by our model's counts in these rows.
struct Departure {
  const char* instruction;
  const char* ours;
  const char* vectors;
  const char* reason;
};

constexpr Departure kDepartures[] = {
    {"LEA", "address time: d8(An,Xn), d8(PC,Xn) 10", "12", "one table of control-instruction times"},
    {"PEA", "8 + address time: d8(An,Xn), d8(PC,Xn) 18", "20", "one table of control-instruction times"},
    {"JMP", "4 + address time: d16(An), abs.W, d16(PC) 12, abs.L 16", "10, 12",
     "one table of control-instruction times"},
    {"JSR", "12 + address time: d16(An), abs.W, d16(PC) 20, abs.L 24", "18, 20",
     "one table of control-instruction times"},
    {"MOVEM to memory", "-(An): 4 + 4 (long 8) per register", "8 + 4 (8) per register",
     "-(An) has no address time"},
    {"MOVEM to registers", "12 + address time + 4 (8) per register, (An)+ 12 + 4 (8) per register",
     "4 less except (An)+", "one formula for every mode"},
    {"DIVU", "126 + ea; overflow 10 + ea; by zero 34 + ea", "76-140 + ea by operands; by zero 38 + ea",
     "fixed division times; exceptions cost 34"},
    {"DIVS", "146 + ea; overflow 16 + ea; by zero 34 + ea",
     "120-158 + ea by operands, overflow 16-18 or 130-144 + ea; by zero 38 + ea",
     "fixed division times; exceptions cost 34"},
    {"CHK out of bounds", "44 + ea", "38 or 40 + ea", "10 + 34 for the exception"},
    {"TRAP", "38", "34", "4 + 34 for the exception"},
    {"TRAPV with V set", "38", "34", "4 + 34 for the exception"},
    {"TAS on memory", "14 + ea, memory not written", "10 + ea, byte written back with bit 7 set",
     "the console's bus never completes TAS's write cycle"},
};

// ---- Vector file format ----
struct State {
  uint32_t regs[19];  // d0-d7, a0-a6, usp, ssp, sr, pc
  uint32_t prefetch[2];
  std::vector<std::pair<uint32_t, uint16_t>> ram;
};

struct Transaction {
  uint8_t kind;
  uint32_t address;
};

struct Test {
  std::string name;
  State initial, final;
  uint32_t cycles;
  std::vector<Transaction> transactions;
};

enum { kD0 = 0, kA0 = 8, kUsp = 15, kSsp = 16, kSr = 17, kPc = 18 };

class Reader {
 public:
  Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  void seek(size_t pos) { pos_ = pos; }
  uint8_t u8() {
    if (pos_ + 1 > bytes_.size()) return fail();
    return bytes_[pos_++];
  }
  uint16_t u16() {
    uint16_t lo = u8();
    return uint16_t(lo | u8() << 8);
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | uint32_t(u16()) << 16;
  }
  std::string text(uint32_t length) {
    if (pos_ + length > bytes_.size()) return fail(), std::string();
    std::string s(reinterpret_cast<const char*>(&bytes_[pos_]), length);
    pos_ += length;
    return s;
  }

 private:
  uint8_t fail() {
    ok_ = false;
    pos_ = bytes_.size();
    return 0;
  }
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Checks a block header; returns the block's end.
bool block(Reader& r, uint32_t magic, size_t& end) {
  size_t start = r.position();
  uint32_t size = r.u32();
  end = start + size;
  return r.u32() == magic && r.ok();
}

bool read_state(Reader& r, State& s) {
  size_t end;
  if (!block(r, 0x01234567, end)) return false;
  for (uint32_t& v : s.regs) v = r.u32();
  s.prefetch[0] = r.u32();
  s.prefetch[1] = r.u32();
  uint32_t n = r.u32();
  for (uint32_t i = 0; i < n && r.ok(); ++i) {
    uint32_t address = r.u32();
    s.ram.emplace_back(address, r.u16());
  }
  r.seek(end);
  return r.ok();
}

bool read_test(Reader& r, Test& t) {
  size_t test_end, end;
  if (!block(r, 0xABC12367, test_end)) return false;
  if (!block(r, 0x89ABCDEF, end)) return false;
  t.name = r.text(r.u32());
  r.seek(end);
  if (!read_state(r, t.initial) || !read_state(r, t.final)) return false;
  if (!block(r, 0x456789AB, end)) return false;
  t.cycles = r.u32();
  uint32_t n = r.u32();
  for (uint32_t i = 0; i < n && r.ok(); ++i) {
    Transaction x{r.u8(), 0};
    r.u32();  // cycles
    if (x.kind != 0) {
      r.u32();  // function code
      x.address = r.u32();
      r.u32();  // data
      r.u32();  // UDS
      r.u32();  // LDS
    }
    t.transactions.push_back(x);
  }
  r.seek(test_end);
  return r.ok();
}

bool read_file(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t buffer[1 << 16];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  gzclose(file);
  return n == 0;
}

// ---- Flat memory ----
std::vector<uint8_t> memory(1 << 24);
std::vector<uint32_t> written;  // byte addresses written by the instruction

uint8_t flat_read8(void*, uint32_t address) { return memory[address & 0xFFFFFF]; }
uint16_t flat_read16(void*, uint32_t address) {
  address &= 0xFFFFFE;
  return uint16_t(memory[address] << 8 | memory[address + 1]);
}
void flat_write8(void*, uint32_t address, uint8_t value) {
  memory[address & 0xFFFFFF] = value;
  written.push_back(address & 0xFFFFFF);
}
void flat_write16(void*, uint32_t address, uint16_t value) {
  flat_write8(nullptr, address & 0xFFFFFE, uint8_t(value >> 8));
  flat_write8(nullptr, (address & 0xFFFFFE) + 1, uint8_t(value));
}

void poke_words(const std::vector<std::pair<uint32_t, uint16_t>>& ram) {
  for (auto [address, word] : ram) {
    memory[address & 0xFFFFFF] = uint8_t(word >> 8);
    memory[(address + 1) & 0xFFFFFF] = uint8_t(word);
  }
}

uint16_t peek_word(uint32_t address) {
  return uint16_t(memory[address & 0xFFFFFF] << 8 | memory[(address + 1) & 0xFFFFFF]);
}

// ---- Our timing model, for the departures ----
int ea_kind(uint32_t mode, uint32_t reg) { return mode < 7 ? int(mode) : int(7 + reg); }
constexpr int kEaTimeWord[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};

uint32_t initial_long(const Test& t, uint32_t address) {
  uint32_t high = 0, low = 0;
  for (auto [a, w] : t.initial.ram) {
    if (a == address) high = w;
    if (a == address + 2) low = w;
  }
  return high << 16 | low;
}

// The instruction took exception `vector`: it fetched the vector and ended
// at its target.
bool took_exception(const Test& t, int vector) {
  uint32_t address = uint32_t(vector) * 4;
  bool fetched = std::any_of(t.transactions.begin(), t.transactions.end(),
                             [&](const Transaction& x) { return x.kind == 2 && x.address == address; });
  return fetched && t.final.regs[kPc] - 4 == initial_long(t, address);
}

// Returns our model's count where it departs from the vectors, else the
// vectors' count.
int expected_cycles(const Test& t) {
  uint32_t op = t.initial.prefetch[0];
  int kind = ea_kind((op >> 3) & 7, op & 7);
  int ea = kind < 12 ? kEaTimeWord[kind] : 0;
  int per_register = (op & 0x40) ? 8 : 4;
  if ((op & 0xF1C0) == 0x41C0) return ea;                   // LEA
  if ((op & 0xFFC0) == 0x4840 && kind != 0) return 8 + ea;  // PEA
  if ((op & 0xFFC0) == 0x4EC0) return 4 + ea;               // JMP
  if ((op & 0xFFC0) == 0x4E80) return 12 + ea;              // JSR
  if ((op & 0xFB80) == 0x4880 && kind != 0) {               // MOVEM
    int registers = std::popcount(t.initial.prefetch[1]);
    if (op & 0x400) return 12 + (kind == 3 ? 0 : ea) + registers * per_register;
    return 4 + (kind == 4 ? 0 : ea) + registers * per_register;
  }
  bool divu = (op & 0xF1C0) == 0x80C0, divs = (op & 0xF1C0) == 0x81C0;
  if (divu || divs) {
    if (took_exception(t, 5)) return 34 + ea;
    bool overflow = t.final.regs[kSr] & 2;
    if (overflow) return (divu ? 10 : 16) + ea;
    return (divu ? 126 : 146) + ea;
  }
  if ((op & 0xF1C0) == 0x4180 && took_exception(t, 6)) return 44 + ea;       // CHK
  if ((op & 0xFFF0) == 0x4E40) return 38;                                    // TRAP
  if (op == 0x4E76 && took_exception(t, 7)) return 38;                       // TRAPV
  if ((op & 0xFFC0) == 0x4AC0 && op != 0x4AFC && kind != 0) return 14 + ea;  // TAS
  return int(t.cycles);
}

bool is_tas_on_memory(uint32_t op) { return (op & 0xFFC0) == 0x4AC0 && op != 0x4AFC && (op & 0x38) != 0; }

// ---- Running one test ----
const char* const kRegisterNames[19] = {"D0", "D1", "D2", "D3", "D4", "D5",  "D6",  "D7", "A0", "A1",
                                        "A2", "A3", "A4", "A5", "A6", "USP", "SSP", "SR", "PC"};

struct Outcome {
  bool passed = true;
  std::string detail;
  void mismatch(const char* what, uint32_t expected, uint32_t got) {
    passed = false;
    char line[128];
    std::snprintf(line, sizeof line, "  %s: expected %08X, got %08X\n", what, expected, got);
    detail += line;
  }
};

Outcome run_test(M68k& cpu, const Test& t) {
  const uint32_t* in = t.initial.regs;
  poke_words(t.initial.ram);
  written.clear();
  for (int i = 0; i < 8; ++i) cpu.d[i] = in[kD0 + i];
  for (int i = 0; i < 7; ++i) cpu.a[i] = in[kA0 + i];
  cpu.sr_system = uint16_t(in[kSr] & 0xA700);
  cpu.flag_x = (in[kSr] >> 4) & 1;
  cpu.flag_n = (in[kSr] >> 3) & 1;
  cpu.flag_z = (in[kSr] >> 2) & 1;
  cpu.flag_v = (in[kSr] >> 1) & 1;
  cpu.flag_c = in[kSr] & 1;
  bool supervisor = in[kSr] & 0x2000;
  cpu.a[7] = supervisor ? in[kSsp] : in[kUsp];
  cpu.usp = in[kUsp];
  cpu.ssp = in[kSsp];
  cpu.pc = in[kPc] - 4;  // the vectors' PC is the next prefetch address
  cpu.stopped = 0;
  cpu.interrupt_level = 0;
  int cycles = cpu.run(1);

  Outcome o;
  const uint32_t* out = t.final.regs;
  for (int i = 0; i < 8; ++i) {
    if (cpu.d[i] != out[kD0 + i]) o.mismatch(kRegisterNames[kD0 + i], out[kD0 + i], cpu.d[i]);
  }
  for (int i = 0; i < 7; ++i) {
    if (cpu.a[i] != out[kA0 + i]) o.mismatch(kRegisterNames[kA0 + i], out[kA0 + i], cpu.a[i]);
  }
  bool final_supervisor = out[kSr] & 0x2000;
  uint32_t usp = final_supervisor ? cpu.usp : cpu.a[7];
  uint32_t ssp = final_supervisor ? cpu.a[7] : cpu.ssp;
  if (usp != out[kUsp]) o.mismatch("USP", out[kUsp], usp);
  if (ssp != out[kSsp]) o.mismatch("SSP", out[kSsp], ssp);
  if (cpu.status_register() != out[kSr]) o.mismatch("SR", out[kSr], cpu.status_register());
  // The vectors' PC is the next prefetch address, 4 past the next
  // instruction, except after a STOP that stopped: it does not refill the
  // prefetch queue, so the PC given is the next instruction's.
  bool stopped_here = t.initial.prefetch[0] == 0x4E72 && (in[kSr] & 0x2000);
  uint32_t expected_pc = stopped_here ? out[kPc] : out[kPc] - 4;
  if (cpu.pc != expected_pc) o.mismatch("PC", expected_pc, cpu.pc);

  bool tas = is_tas_on_memory(t.initial.prefetch[0]);
  for (auto [address, word] : t.final.ram) {
    uint16_t expected = word;
    if (tas) {
      for (auto [a, w] : t.initial.ram) {
        if (a == address) expected = w;
      }
    }
    uint16_t got = peek_word(address);
    if (got != expected) {
      char what[32];
      std::snprintf(what, sizeof what, "RAM %06X", address);
      o.mismatch(what, expected, got);
    }
  }
  for (uint32_t address : written) {
    bool listed = std::any_of(t.final.ram.begin(), t.final.ram.end(), [&](const auto& entry) {
      return (entry.first & 0xFFFFFF) == (address & 0xFFFFFE);
    });
    if (!listed) {
      char what[48];
      std::snprintf(what, sizeof what, "write outside the listed RAM at %06X", address);
      o.mismatch(what, 0, 0);
      break;
    }
  }
  int expected = expected_cycles(t);
  if (cycles != expected) o.mismatch("cycles", uint32_t(expected), uint32_t(cycles));

  // Leave the memory zeroed for the next test.
  for (const auto* list : {&t.initial.ram, &t.final.ram}) {
    for (auto [address, word] : *list) {
      memory[address & 0xFFFFFF] = 0;
      memory[(address + 1) & 0xFFFFFF] = 0;
    }
  }
  for (uint32_t address : written) memory[address] = 0;
  return o;
}

bool has_address_error(const Test& t) {
  return std::any_of(t.transactions.begin(), t.transactions.end(),
                     [](const Transaction& x) { return x.kind == 4 || x.kind == 5; });
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = std::getenv("M68000_VECTORS");
  std::filesystem::path dir = folder && *folder ? folder : QC_TESTDATA_DIR "/m68000";
  std::string filter;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0)
      verbose = true;
    else
      filter = argv[i];
  }

  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "LICENSE" || name.find(".json") == std::string::npos) continue;
    if (!filter.empty() && name.find(filter) == std::string::npos) continue;
    files.push_back(entry.path());
  }
  if (error || files.empty()) {
    std::printf("no vector files in %s\n", dir.c_str());
    std::printf("0 passed, 1 failed\n");
    return 1;
  }
  std::sort(files.begin(), files.end());

  std::printf("Timing departures from the vectors (our count is expected):\n");
  for (const Departure& d : kDepartures) {
    std::printf("  %-22s ours %s; vectors %s (%s)\n", d.instruction, d.ours, d.vectors, d.reason);
  }

  M68k cpu;
  cpu.bus = M68kBus{nullptr, flat_read8, flat_read16, flat_write8, flat_write16, nullptr};
  long passed = 0, failed = 0;
  for (const auto& path : files) {
    std::vector<uint8_t> bytes;
    Reader r(bytes);
    long file_passed = 0, file_failed = 0, file_skipped = 0, printed = 0;
    bool readable = read_file(path, bytes) && r.u32() == 0x1A3F5D71;
    uint32_t count = readable ? r.u32() : 0;
    for (uint32_t i = 0; i < count && readable; ++i) {
      Test t;
      if (!read_test(r, t)) {
        readable = false;
        break;
      }
      if (has_address_error(t)) {
        ++file_skipped;
        continue;
      }
      Outcome o = run_test(cpu, t);
      if (o.passed) {
        ++file_passed;
        continue;
      }
      ++file_failed;
      if (verbose || printed++ < 3)
        std::printf("FAIL %s [%s]\n%s", path.filename().c_str(), t.name.c_str(), o.detail.c_str());
    }
    if (!readable) {
      std::printf("FAIL %s: unreadable or truncated\n", path.filename().c_str());
      ++file_failed;
    }
    std::printf("%-28s %5ld passed, %5ld failed, %5ld skipped (address error)\n", path.filename().c_str(),
                file_passed, file_failed, file_skipped);
    passed += file_passed;
    failed += file_failed;
  }
  std::printf("%ld passed, %ld failed\n", passed, failed);
  return failed ? 1 : 0;
}
