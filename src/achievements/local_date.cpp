/*
 * Formats today's local date as zero-padded year-month-day text, converting with each platform's
 * reentrant localtime call.
 */
#include "achievements/local_date.h"

#include <cstdio>
#include <ctime>

std::string unlock_date_today() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &now);
#else
  localtime_r(&now, &parts);
#endif
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}
