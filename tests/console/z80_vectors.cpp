// Runs the Z80 single-step vectors against the interpreter on a flat 64 KiB
// memory. The folder comes from Z80_VECTORS (default: the shared test data);
// each file is a JSON array of tests, gzip-compressed or plain.
//
// Compared: every register including WZ, R, I, IFF1/2, IM, the EI shield
// ("ei") and Q ("q"), the listed memory, the port writes in order and the
// T-state count (the number of "cycles" entries).
// Not compared, on purpose:
//  - "p" (an LD A,I / LD A,R just ran): it only matters when an interrupt is
//    accepted right after, which single steps never do, and the interrupt
//    sequence here does not model that parity quirk.
//  - the per-cycle bus activity in "cycles": the interpreter works per
//    instruction, not per T-state, so only the count is meaningful.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/z80/z80.h"

namespace {

// ---- A small JSON reader: numbers, strings, null, arrays and objects ----

struct Json {
  // true and false are stored as numbers 1 and 0, so flags such as "iff1" read through as_int like
  // any other field.
  enum Kind { kNull, kNumber, kString, kArray, kObject } kind = kNull;
  double number = 0;
  std::string text;
  // items is filled only for arrays and members only for objects; members keep file order and may
  // hold duplicate keys.
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // A linear scan that returns the first member with the key, or nullptr when the key is absent or
  // the value is not an object.
  const Json* find(const char* key) const {
    for (const auto& [name, value] : members)
      if (name == key) return &value;
    return nullptr;
  }
  // Returns -1 for anything that is not a number, which field and compare_registers treat as "not
  // given"; fractions are truncated toward zero.
  long as_int() const { return kind == kNumber ? long(number) : -1; }
};

// Keeps only a reference to the text, so the string must outlive the reader; main creates the
// reader before read_whole fills that same string, which works because nothing is read until
// parse.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}

  // Succeeds only if a single value uses up the whole text apart from trailing whitespace; on
  // failure pos_ stays where parsing stopped, and main prints it.
  bool parse(Json& out) {
    if (!value(out, 0)) return false;
    skip_space();
    return pos_ == s_.size();
  }
  size_t position() const { return pos_; }

 private:
  // Bounds the recursion of value: the top level is depth 0, and anything nested deeper than 64
  // fails instead of recursing further.
  static constexpr int kMaxDepth = 64;

  void skip_space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
      ++pos_;
  }
  bool literal(const char* word) {
    const size_t n = std::strlen(word);
    if (s_.compare(pos_, n, word) != 0) return false;
    pos_ += n;
    return true;
  }
  bool string(std::string& out) {
    if (pos_ >= s_.size() || s_[pos_] != '"') return false;
    ++pos_;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      char ch = s_[pos_++];
      if (ch == '\\') {
        if (pos_ >= s_.size()) return false;
        ch = s_[pos_++];
        if (ch == 'u') {  // the vectors never need more than ASCII; keep a marker
          if (pos_ + 4 > s_.size()) return false;
          pos_ += 4;
          ch = '?';
        } else if (ch == 'n') {
          ch = '\n';
        } else if (ch == 't') {
          ch = '\t';
        }
      }
      out.push_back(ch);
    }
    // The loop also ends at the end of the text, so a string with no closing quote fails here.
    if (pos_ >= s_.size()) return false;
    ++pos_;
    return true;
  }
  bool value(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    skip_space();
    if (pos_ >= s_.size()) return false;
    const char ch = s_[pos_];
    if (ch == '{') {
      out.kind = Json::kObject;
      ++pos_;
      skip_space();
      if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
      for (;;) {
        skip_space();
        std::string key;
        if (!string(key)) return false;
        skip_space();
        if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
        // The member is appended before its value is parsed so the recursive call writes straight
        // into place; a failure leaves a partial object, but parse then returns false.
        out.members.emplace_back(std::move(key), Json{});
        if (!value(out.members.back().second, depth + 1)) return false;
        skip_space();
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (s_[pos_] == '}') return ++pos_, true;
        return false;
      }
    }
    if (ch == '[') {
      out.kind = Json::kArray;
      ++pos_;
      skip_space();
      if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
      for (;;) {
        out.items.emplace_back();
        if (!value(out.items.back(), depth + 1)) return false;
        skip_space();
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (s_[pos_] == ']') return ++pos_, true;
        return false;
      }
    }
    if (ch == '"') {
      out.kind = Json::kString;
      return string(out.text);
    }
    if (literal("null")) return out.kind = Json::kNull, true;
    if (literal("true")) return out.kind = Json::kNumber, out.number = 1, true;
    if (literal("false")) return out.kind = Json::kNumber, out.number = 0, true;
    // Anything else must be a number; if strtod consumes no characters, e.g. for a stray letter,
    // the value fails. For example "-1.5e3" gives -1500 and moves pos_ past the six characters.
    char* end = nullptr;
    out.number = std::strtod(s_.c_str() + pos_, &end);
    if (end == s_.c_str() + pos_) return false;
    out.kind = Json::kNumber;
    pos_ = size_t(end - s_.c_str());
    return true;
  }

  const std::string& s_;
  size_t pos_ = 0;
};

// gzopen reads plain files unchanged as well as gzip data, so .json and .json.gz files both come
// through here; the read counts as good only if gzread ends with 0 (end of file) rather than -1
// (error).
bool read_whole(const std::filesystem::path& path, std::string& out) {
  gzFile file = gzopen(path.string().c_str(), "rb");
  if (!file) return false;
  char buffer[1 << 16];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  const bool ok = n == 0;
  gzclose(file);
  return ok;
}

// ---- The test machine ----

struct PortEvent {
  uint16_t port;
  uint8_t value;
};

// touched lists every address written by load_state or the CPU, so run_test can zero just those
// cells after each test instead of clearing 64 KiB; duplicates are harmless.
struct Rig {
  uint8_t memory[0x10000] = {};
  std::vector<uint16_t> touched;
  std::vector<PortEvent> reads;  // expected, in order
  size_t next_read = 0;
  std::vector<PortEvent> writes;  // what the program sent
  std::string port_error;

  static uint8_t read(void* user, uint16_t address) { return static_cast<Rig*>(user)->memory[address]; }
  static void write(void* user, uint16_t address, uint8_t value) {
    Rig& rig = *static_cast<Rig*>(user);
    rig.memory[address] = value;
    rig.touched.push_back(address);
  }
  // Serves the expected reads in order whatever port is asked; a wrong port is noted but its value
  // is still returned, and a read past the list returns 0xFF. Only the latest error message is
  // kept.
  static uint8_t in(void* user, uint16_t port) {
    Rig& rig = *static_cast<Rig*>(user);
    if (rig.next_read >= rig.reads.size()) {
      rig.port_error = "unexpected port read";
      return 0xFF;
    }
    const PortEvent& event = rig.reads[rig.next_read++];
    if (event.port != port) rig.port_error = "port read from the wrong port";
    return event.value;
  }
  static void out(void* user, uint16_t port, uint8_t value) {
    static_cast<Rig*>(user)->writes.push_back({port, value});
  }
};

long field(const Json& state, const char* key) {
  const Json* v = state.find(key);
  return v ? v->as_int() : -1;
}

// A missing key reads as -1 and is truncated, so it loads 0xFF or 0xFFFF. The 16-bit alternate
// pairs are split high byte first: "af_" 0x1234 gives a_ 0x12 and f_ 0x34.
void load_state(const Json& state, Z80& cpu, Rig& rig) {
  auto u8 = [&](const char* key) { return uint8_t(field(state, key)); };
  auto u16 = [&](const char* key) { return uint16_t(field(state, key)); };
  cpu.a = u8("a"), cpu.f = u8("f"), cpu.b = u8("b"), cpu.c = u8("c");
  cpu.d = u8("d"), cpu.e = u8("e"), cpu.h = u8("h"), cpu.l = u8("l");
  const uint16_t af_ = u16("af_"), bc_ = u16("bc_"), de_ = u16("de_"), hl_ = u16("hl_");
  cpu.a_ = uint8_t(af_ >> 8), cpu.f_ = uint8_t(af_), cpu.b_ = uint8_t(bc_ >> 8), cpu.c_ = uint8_t(bc_);
  cpu.d_ = uint8_t(de_ >> 8), cpu.e_ = uint8_t(de_), cpu.h_ = uint8_t(hl_ >> 8), cpu.l_ = uint8_t(hl_);
  cpu.ix = u16("ix"), cpu.iy = u16("iy"), cpu.sp = u16("sp"), cpu.pc = u16("pc"), cpu.wz = u16("wz");
  cpu.i = u8("i"), cpu.r = u8("r"), cpu.interrupt_mode = u8("im");
  cpu.iff1 = u8("iff1"), cpu.iff2 = u8("iff2"), cpu.ei_shield = u8("ei"), cpu.q = u8("q");
  // State the vectors do not describe is cleared, so no halt, pending interrupt or leftover cycles
  // from construction affect the single step.
  cpu.halted = 0, cpu.interrupt_line = 0, cpu.nmi_request = 0, cpu.extra_cycles = 0;
  // Each "ram" entry is [address, value]; shorter entries are skipped, and loaded cells go into
  // touched so the cleanup zeros them.
  if (const Json* ram = state.find("ram")) {
    for (const Json& cell : ram->items) {
      if (cell.items.size() < 2) continue;
      const uint16_t address = uint16_t(cell.items[0].as_int());
      rig.memory[address] = uint8_t(cell.items[1].as_int());
      rig.touched.push_back(address);
    }
  }
}

// Appends "name=got (want)" for every differing register.
void compare_registers(const Json& want, const Z80& cpu, std::string& report) {
  // The alternate pairs are joined back as high << 8 | low to match the 16-bit form the vectors
  // use.
  const std::pair<const char*, long> got[] = {
      {"a", cpu.a},
      {"f", cpu.f},
      {"b", cpu.b},
      {"c", cpu.c},
      {"d", cpu.d},
      {"e", cpu.e},
      {"h", cpu.h},
      {"l", cpu.l},
      {"i", cpu.i},
      {"r", cpu.r},
      {"ix", cpu.ix},
      {"iy", cpu.iy},
      {"sp", cpu.sp},
      {"pc", cpu.pc},
      {"wz", cpu.wz},
      {"af_", cpu.a_ << 8 | cpu.f_},
      {"bc_", cpu.b_ << 8 | cpu.c_},
      {"de_", cpu.d_ << 8 | cpu.e_},
      {"hl_", cpu.h_ << 8 | cpu.l_},
      {"iff1", cpu.iff1},
      {"iff2", cpu.iff2},
      {"im", cpu.interrupt_mode},
      {"ei", cpu.ei_shield},
      {"q", cpu.q},
  };
  for (const auto& [key, value] : got) {
    const long expected = field(want, key);
    // A register missing from the final state gives -1 and is not checked. For example, wanting
    // a=0x12 when a is 0x13 appends " a=19 (want 18)".
    if (expected >= 0 && expected != value) {
      char line[64];
      std::snprintf(line, sizeof line, " %s=%ld (want %ld)", key, value, expected);
      report += line;
    }
  }
}

// Runs one test; returns an empty string when it passes.
std::string run_test(const Json& test, Rig& rig) {
  const Json* initial = test.find("initial");
  const Json* final_state = test.find("final");
  const Json* cycles = test.find("cycles");
  if (!initial || !final_state || !cycles) return " malformed test";

  // The rig is shared by every test, so its port state is reset here; memory was zeroed by the
  // previous test's cleanup.
  rig.reads.clear();
  rig.writes.clear();
  rig.next_read = 0;
  rig.port_error.clear();
  std::vector<PortEvent> expected_writes;
  // Each port entry is [port, value, direction]; "r" entries become the reads the rig serves, and
  // any other direction is taken as an expected write.
  if (const Json* ports = test.find("ports")) {
    for (const Json& event : ports->items) {
      if (event.items.size() < 3) continue;
      const PortEvent e{uint16_t(event.items[0].as_int()), uint8_t(event.items[1].as_int())};
      (event.items[2].text == "r" ? rig.reads : expected_writes).push_back(e);
    }
  }

  Z80 cpu;
  cpu.bus = {&rig, Rig::read, Rig::write, Rig::in, Rig::out};
  load_state(*initial, cpu, rig);
  // The return value is compared with the number of "cycles" entries below, so it is treated as
  // the T-states the step took.
  const int executed = cpu.run(1);

  std::string report;
  compare_registers(*final_state, cpu, report);
  // Only the cells listed in the final state are checked; a stray write elsewhere goes unreported,
  // though cleanup still zeros it.
  if (const Json* ram = final_state->find("ram")) {
    for (const Json& cell : ram->items) {
      if (cell.items.size() < 2) continue;
      const long address = cell.items[0].as_int();
      const long want = cell.items[1].as_int();
      const uint8_t got = rig.memory[uint16_t(address)];
      if (got != want) {
        char line[64];
        std::snprintf(line, sizeof line, " ram[%ld]=%d (want %ld)", address, got, want);
        report += line;
      }
    }
  }
  const int want_cycles = int(cycles->items.size());
  if (executed != want_cycles)
    report += " cycles=" + std::to_string(executed) + " (want " + std::to_string(want_cycles) + ")";
  if (!rig.port_error.empty()) report += " " + rig.port_error;
  // Writes must match in count, then pair by pair in order.
  bool writes_match = rig.writes.size() == expected_writes.size();
  for (size_t k = 0; writes_match && k < rig.writes.size(); ++k)
    writes_match =
        rig.writes[k].port == expected_writes[k].port && rig.writes[k].value == expected_writes[k].value;
  if (!writes_match) report += " port writes differ";

  // Zeroing every touched cell leaves all 64 KiB at zero for the next test, covering both loaded
  // cells and cells the CPU wrote.
  for (uint16_t address : rig.touched) rig.memory[address] = 0;
  rig.touched.clear();
  return report;
}

bool is_vector_file(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  auto ends_with = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
  };
  return ends_with(".json") || ends_with(".json.gz");
}

}  // namespace

int main() {
  const char* env = std::getenv("Z80_VECTORS");
  // A non-empty Z80_VECTORS wins; otherwise the folder is the compile-time QC_TESTDATA_DIR with
  // "/z80" appended.
  const std::filesystem::path folder = env && *env ? env : QC_TESTDATA_DIR "/z80";
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // The error_code overload does not throw; a missing folder sets error and the loop sees no
  // entries.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && is_vector_file(entry.path())) files.push_back(entry.path());
  // A missing folder or one without vector files counts as a single failure, so the run cannot
  // pass by testing nothing.
  if (error || files.empty()) {
    std::printf("no vector files in %s\n0 passed, 1 failed\n", folder.string().c_str());
    return 1;
  }
  // Sorting fixes the order of files and so of the printed failures.
  std::sort(files.begin(), files.end());

  // The first failure of each file is always printed; later ones only while the total is at most
  // 40. With 40 failures already counted, a new file still shows its first failure, and its count
  // is summarised below.
  constexpr long kDetailedFailures = 40;
  // The rig holds a 64 KiB array, so it lives on the heap and is reused across all tests.
  auto rig = std::make_unique<Rig>();
  long passed = 0, failed = 0;
  for (const auto& path : files) {
    std::string text;
    Json tests;
    JsonReader reader(text);
    if (!read_whole(path, text) || !reader.parse(tests) || tests.kind != Json::kArray) {
      std::printf("%s: cannot read (JSON error near byte %zu)\n", path.filename().string().c_str(),
                  reader.position());
      ++failed;
      continue;
    }
    long file_failures = 0;
    for (const Json& test : tests.items) {
      const std::string report = run_test(test, *rig);
      if (report.empty()) {
        ++passed;
        continue;
      }
      ++failed;
      if (++file_failures == 1 || failed <= kDetailedFailures) {
        const Json* name = test.find("name");
        std::printf("FAIL %s:%s\n", name ? name->text.c_str() : path.filename().string().c_str(),
                    report.c_str());
      }
    }
    if (file_failures > 1)
      std::printf("  %s: %ld failures\n", path.filename().string().c_str(), file_failures);
  }
  std::printf("%ld passed, %ld failed\n", passed, failed);
  // Exit status 1 if any test or file failed.
  return failed == 0 ? 0 : 1;
}
