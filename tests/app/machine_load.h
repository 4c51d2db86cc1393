#pragma once
// Real-time figures mean nothing on a machine busy with other work: the
// tests that measure them step aside when the load average says so.

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

// The one-minute load average when it exceeds the cores by more than
// `margin`, else a negative number.
inline double excess_machine_load(double margin = 1.5) {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  if (!(in >> load)) return -1;
  const double cores = std::max(1u, std::thread::hardware_concurrency());
  return load > cores + margin ? load : -1;
}
