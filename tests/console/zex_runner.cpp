// Runs a CP/M instruction exerciser (.com file, the only argument) on the Z80
// interpreter with a flat 64 KiB memory. The two console-output system calls
// are served at address 5; a jump to 0 ends the run. Prints the program's
// output and fails on any "ERROR" or when "Tests complete" never appears.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "console/z80/z80.h"

namespace {

constexpr uint16_t kLoadAddress = 0x0100;
constexpr uint16_t kSystemCall = 0x0005;
constexpr uint16_t kStackTop = 0xF000;
// Both exercisers finish in under 6 billion instructions; far beyond that the
// program is lost (a core fault can loop forever).
constexpr uint64_t kInstructionLimit = 60'000'000'000;

struct Memory {
  uint8_t bytes[0x10000] = {};
  static uint8_t read(void* user, uint16_t address) { return static_cast<Memory*>(user)->bytes[address]; }
  static void write(void* user, uint16_t address, uint8_t value) {
    static_cast<Memory*>(user)->bytes[address] = value;
  }
};

void emit(std::string& output, char ch) {
  output.push_back(ch);
  std::fputc(ch, stdout);
  if (ch == '\n') std::fflush(stdout);
}

// Serves console output (C = 2: the character in E; C = 9: the text at DE up
// to '$') and returns to the caller as RET would.
void system_call(Z80& cpu, Memory& memory, std::string& output) {
  if (cpu.c == 2) {
    emit(output, char(cpu.e));
  } else if (cpu.c == 9) {
    for (uint16_t address = cpu.de(); memory.bytes[address] != '$'; address = uint16_t(address + 1)) {
      emit(output, char(memory.bytes[address]));
      if (address == 0xFFFF) break;  // no terminator anywhere: stop at the top of memory
    }
  }
  const uint8_t lo = memory.bytes[cpu.sp];
  const uint8_t hi = memory.bytes[uint16_t(cpu.sp + 1)];
  cpu.sp = uint16_t(cpu.sp + 2);
  cpu.pc = uint16_t(hi << 8 | lo);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zex_runner <program.com>\n");
    return 2;
  }
  auto memory = std::make_unique<Memory>();
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  const size_t size = std::fread(memory->bytes + kLoadAddress, 1, sizeof memory->bytes - kLoadAddress, file);
  std::fclose(file);
  if (size == 0) {
    std::fprintf(stderr, "%s is empty\n", argv[1]);
    return 2;
  }
  // JP kStackTop at the system-call entry: the program reads its stack top from address 6.
  memory->bytes[kSystemCall] = 0xC3;
  memory->bytes[kSystemCall + 1] = uint8_t(kStackTop & 0xFF);
  memory->bytes[kSystemCall + 2] = uint8_t(kStackTop >> 8);

  Z80 cpu;
  cpu.bus = {memory.get(), Memory::read, Memory::write, nullptr, nullptr};
  cpu.reset_registers();
  cpu.pc = kLoadAddress;
  cpu.sp = kStackTop;

  std::string output;
  uint64_t instructions = 0;
  uint64_t cycles = 0;
  const auto start = std::chrono::steady_clock::now();
  bool lost = false;
  for (;;) {
    if (cpu.pc == 0) break;
    if (instructions >= kInstructionLimit) {
      lost = true;
      break;
    }
    if (cpu.pc == kSystemCall) {
      system_call(cpu, *memory, output);
      continue;
    }
    cycles += uint64_t(cpu.step());
    ++instructions;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("\n%llu instructions, %llu cycles in %.1f s (%.1f MHz equivalent)\n",
              static_cast<unsigned long long>(instructions), static_cast<unsigned long long>(cycles), seconds,
              seconds > 0 ? double(cycles) / seconds / 1e6 : 0.0);

  const bool errors = output.find("ERROR") != std::string::npos;
  const bool complete = output.find("Tests complete") != std::string::npos;
  if (errors) std::printf("FAILED: a group reported ERROR\n");
  if (lost)
    std::printf("FAILED: no end after %llu instructions\n", static_cast<unsigned long long>(instructions));
  if (!complete) std::printf("FAILED: \"Tests complete\" missing\n");
  return errors || !complete || lost ? 1 : 0;
}
