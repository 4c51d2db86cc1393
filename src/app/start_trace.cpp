#include "app/start_trace.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/clock.h"

namespace start_trace {

namespace {

// Process start in seconds of the boot clock, read from /proc/self/stat
// (field 22, in clock ticks since boot); -1 when it cannot be read.
double process_start_boot_seconds() {
  std::FILE* file = std::fopen("/proc/self/stat", "rb");
  if (!file) return -1.0;
  char text[1024] = {};
  const size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[got] = '\0';
  // The command name may hold spaces; the fields after it start past the last ')'.
  const char* rest = std::strrchr(text, ')');
  if (!rest) return -1.0;
  int field = 2;
  for (const char* p = rest + 1; *p; ++p) {
    if (*p != ' ') continue;
    field += 1;
    if (field == 22) return double(std::strtoull(p + 1, nullptr, 10)) / double(sysconf(_SC_CLK_TCK));
  }
  return -1.0;
}

double boot_seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

bool enabled() {
  static const bool on = [] {
    const char* value = std::getenv("QC_TRACE_START");
    return value && *value && std::string(value) != "0";
  }();
  return on;
}

double seconds_since_process_start() {
  static const double start = process_start_boot_seconds();
  return start < 0 ? 0.0 : boot_seconds_now() - start;
}

void mark(const char* what) {
  if (!enabled()) return;
  // Processor time of all threads beside the wall clock: on a busy machine
  // it says what the step would take on an idle one.
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  std::fprintf(stderr, "start: %.3f s (cpu %.3f s) %.6f %s\n", seconds_since_process_start(),
               double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9, platform::monotonic_seconds(), what);
}

}  // namespace start_trace
