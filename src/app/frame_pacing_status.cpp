// The texts beside the Black Frame Insertion and High Frame Rate options:
// whether the display lets each one work, and if not, what it lacks.

#include <cmath>
#include <cstdio>
#include <string>

#include "app/frame_pacing.h"

namespace {

// An unknown rate reads as the common 60 Hz, as the display query does.
double known_refresh(double refresh_hz) { return refresh_hz > 0 ? refresh_hz : 60.0; }

std::string whole_hz(const char* format, double refresh_hz) {
  char text[64];
  std::snprintf(text, sizeof text, format, refresh_hz);
  return text;
}

}  // namespace

std::string bfi_status(bool black_frames, bool vsync, double refresh_hz) {
  if (!black_frames) return {};
  if (!vsync) return "needs V-Sync";
  const double refresh = known_refresh(refresh_hz);
  const int multiple = round_half_away(refresh / kConsoleFrameRate);
  if (multiple > 1 && std::fabs(refresh - multiple * kConsoleFrameRate) < multiple) {
    return whole_hz("%.0f Hz", refresh);
  }
  return whole_hz("needs 120 Hz (now %.0f)", refresh);
}

std::string hfr_status(bool high_frame_rate, bool black_frames, double refresh_hz) {
  if (!high_frame_rate) return {};
  if (black_frames) return "off with Black Frame Insertion";
  const double refresh = known_refresh(refresh_hz);
  const std::string now = std::to_string(round_half_away(refresh));
  if (refresh < kHfrMinimumRefresh) return "needs 100 Hz (now " + now + ")";
  const int factor = hfr_factor_for(true, false, refresh);
  return now + " Hz, " + std::to_string(factor - 1) + " in-between" + (factor == 2 ? "" : "s");
}
