#include "games/rom_module.h"

#include <algorithm>
#include <cstdio>

#include "console/crc32.h"
#include "console/megadrive.h"
#include "games/unpatched_game.h"

namespace {

constexpr size_t kDomesticName = 0x120;
constexpr size_t kOverseasName = 0x150;
constexpr size_t kNameLength = 48;
constexpr size_t kCopyright = 0x110;
constexpr size_t kCopyrightLength = 16;

// "(C)SEGA 1991.APR": the first four digits that start with 19 or 20.
std::string copyright_year(const std::vector<uint8_t>& image) {
  if (image.size() < kCopyright + kCopyrightLength) return "";
  const uint8_t* field = image.data() + kCopyright;
  for (size_t i = 0; i + 4 <= kCopyrightLength; ++i) {
    const bool digits = std::all_of(field + i, field + i + 4, [](uint8_t c) { return c >= '0' && c <= '9'; });
    if (digits && ((field[i] == '1' && field[i + 1] == '9') || (field[i] == '2' && field[i + 1] == '0'))) {
      return std::string(field + i, field + i + 4);
    }
  }
  return "";
}

// Upper-cases ASCII letters and keeps only letters and digits, so "Star-Wick 2" becomes
// "STARWICK2".
std::string normalised_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

}  // namespace

// Printable bytes are copied. A space, tab or NUL only arms pending_space, which turns into one
// space before the next printable byte, so "  STAR  WICK  " becomes "STAR WICK". Other control
// bytes, and bytes from 0x7F up, are dropped without leaving a gap.
std::string clean_header_title(const uint8_t* name, size_t length) {
  std::string out;
  bool pending_space = false;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = name[i];
    if (c == ' ' || c == '\t' || c == 0) {
      pending_space = !out.empty();
    } else if (c > ' ' && c < 0x7F) {
      if (pending_space) out += ' ';
      pending_space = false;
      out += char(c);
    }
  }
  return out;
}

std::string file_title(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

RomModule::RomModule(const std::vector<uint8_t>& image, const std::string& file_name)
    : year_(copyright_year(image)),
      crc_(crc32(image)),
      size_(uint32_t(std::min<size_t>(image.size(), UINT32_MAX))) {
  if (image.size() >= kOverseasName + kNameLength) {
    title_ = clean_header_title(image.data() + kOverseasName, kNameLength);
  }
  if (title_.empty() && image.size() >= kDomesticName + kNameLength) {
    title_ = clean_header_title(image.data() + kDomesticName, kNameLength);
  }
  // This runs before the file-name fallback, so header_names_ stays empty unless the header itself
  // supplied a title.
  const std::string header_name = normalised_name(title_);
  if (!header_name.empty()) header_names_ = "=" + header_name;
  if (title_.empty()) title_ = file_title(file_name);
  if (title_.empty()) title_ = "Mega Drive game";
}

std::string RomModule::save_key(const MegaDrive&) const {
  char key[16];
  // "rom_" plus eight hex digits is 12 characters, which fits the 16-byte buffer with its
  // terminator; a CRC of 0x1A2B gives "rom_00001a2b".
  std::snprintf(key, sizeof key, "rom_%08x", unsigned(crc_));
  return key;
}

void RomModule::apply_config(MegaDrive& md, const GameConfig&) const { apply_unpatched_config(md); }

bool RomModule::can_apply_now(const MegaDrive& md, const GameConfig&) const {
  return unpatched_config_safe(md);
}

void RomModule::jukebox_boot(MegaDrive& md) const { md.reset(); }

std::unique_ptr<GameModule> create_rom_module(const std::vector<uint8_t>& image,
                                              const std::string& file_name) {
  return std::make_unique<RomModule>(image, file_name);
}
