// Cue sheets of soundtrack packs. Sheets come from pack authors, so every
// number is read with bounds: a value that does not fit is treated as absent
// rather than wrapped into a nonsense sample position.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_io.h"
#include "soundtrack/soundtrack_pack.h"

namespace {

// No real sheet comes near this; a larger file is not a sheet.
constexpr uint64_t kMaxCueBytes = 1 << 20;
// Bigger numbers are garbage; the cap keeps every product below in range.
constexpr int64_t kMaxCueNumber = 999'999'999;
constexpr int64_t kFramesPerSecond = 44100;
constexpr int64_t kFramesPerCdFrame = 588;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as the C library's %d reads it: blanks, an optional sign,
// digits. False without digits or when it exceeds kMaxCueNumber.
bool read_number(std::string_view text, size_t& at, int64_t& value) {
  while (at < text.size() && (is_blank(text[at]) || text[at] == '\r' || text[at] == '\n')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !is_digit(text[at])) return false;
  int64_t result = 0;
  bool too_big = false;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    if (!too_big) result = result * 10 + (text[at] - '0');
    if (result > kMaxCueNumber) too_big = true;
  }
  if (too_big) return false;
  value = negative ? -result : result;
  return true;
}

int64_t number_after(std::string_view text) {
  size_t at = 0;
  int64_t value = 0;
  return read_number(text, at, value) ? value : 0;
}

std::string_view trim_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || is_blank(line.back()))) line.remove_suffix(1);
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  return line;
}

// Sheets are written on Windows, where a backslash separates folders.
std::string portable_name(std::string_view name) {
  std::string result(name);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

struct CueReader {
  explicit CueReader(const fs::path& cue_folder) : folder(cue_folder) {}

  const fs::path& folder;
  std::vector<CueTrack> tracks;
  fs::path file;
  bool binary = false;

  void file_line(std::string_view rest) {
    std::string_view name;
    std::string_view type;
    const size_t open = rest.find('"');
    const size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
    if (close != std::string_view::npos) {
      name = rest.substr(open + 1, close - open - 1);
      type = rest.substr(close + 1);
    } else {
      const size_t space = rest.find(' ');
      name = rest.substr(0, space);
      type = space == std::string_view::npos ? std::string_view() : rest.substr(space);
    }
    file = join(folder, portable_name(name));
    binary = type.find("BINARY") != std::string_view::npos;
  }

  void track_line(std::string_view rest) {
    const int64_t number = number_after(rest);
    CueTrack track;
    track.number = int(number);
    if (rest.find("AUDIO") != std::string_view::npos && number >= 1) {
      track.file = file;
      track.binary = binary;
    }
    tracks.push_back(std::move(track));
  }

  void title_line(std::string_view rest) {
    const size_t first = rest.find('"');
    const size_t last = rest.rfind('"');
    tracks.back().title =
        first != last ? std::string(rest.substr(first + 1, last - first - 1)) : std::string(rest);
  }

  void index_line(std::string_view rest) {
    size_t at = 0;
    int64_t minutes = 0, seconds = 0, frames = 0;
    if (!read_number(rest, at, minutes) || at >= rest.size() || rest[at++] != ':') return;
    if (!read_number(rest, at, seconds) || at >= rest.size() || rest[at++] != ':') return;
    if (!read_number(rest, at, frames)) return;
    // A time before the start of the file would seek outside it.
    if (minutes < 0 || seconds < 0 || frames < 0) return;
    tracks.back().start = (minutes * 60 + seconds) * kFramesPerSecond + frames * kFramesPerCdFrame;
  }

  void line(std::string_view text) {
    if (starts_with(text, "FILE ")) return file_line(text.substr(5));
    if (starts_with(text, "TRACK ")) return track_line(text.substr(6));
    if (tracks.empty()) return;
    if (starts_with(text, "TITLE ")) return title_line(text.substr(6));
    if (starts_with(text, "INDEX 01")) return index_line(text.substr(8));
    if (starts_with(text, "REM LOOP")) {
      tracks.back().loop = std::max<int64_t>(0, number_after(text.substr(8))) * kFramesPerCdFrame;
      return;
    }
    if (starts_with(text, "REM NOLOOP")) tracks.back().loops = false;
  }
};

}  // namespace

std::vector<CueTrack> parse_cue(std::string_view text, const fs::path& folder) {
  CueReader reader(folder);
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim_line(text.substr(begin, end - begin));
    if (!line.empty()) reader.line(line);
    begin = end + 1;
  }
  return std::move(reader.tracks);
}

std::vector<CueTrack> read_cue(const fs::path& path) {
  std::vector<uint8_t> bytes;
  if (!read_file_limited(path, bytes, kMaxCueBytes)) return {};
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return parse_cue(text, path.parent_path());
}
