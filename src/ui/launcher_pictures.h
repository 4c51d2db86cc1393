#pragma once
// The launcher's own pictures: the games' covers and the background from the
// "covers" folder, decoded and reduced on the CPU, made into overlay
// textures on first use.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "video/pictures.h"

class Overlay;

constexpr int kCoverLimit = 1024;
constexpr int kBackgroundLimit = 2048;
constexpr uint64_t kLargestPictureFile = 0x4000000;  // 64 MiB

// Reduces a picture whose larger side exceeds `limit` by averaging blocks
// of source pixels; smaller pictures are returned unchanged.
DecodedPicture reduce_picture(const DecodedPicture& picture, int limit);

// Reads and decodes a PNG or JPEG file no larger than 64 MiB and reduces it
// to `limit`; false for an empty, oversized, unreadable or broken file.
bool load_picture(const std::filesystem::path& path, int limit, DecodedPicture* out);

// `<stem>` with ".png", ".jpg", ".jpeg" and their capitals, in that order;
// the first file that loads wins. An empty picture when none does.
DecodedPicture load_picture_any_extension(const std::filesystem::path& folder, const std::string& stem,
                                          int limit);

struct LauncherPicture {
  DecodedPicture picture;
  int handle = 0;  // overlay texture, made on first use
  bool loaded() const { return !picture.argb.empty(); }
};

class LauncherPictures {
 public:
  std::array<LauncherPicture, 3> cover;
  LauncherPicture background;

  // Loads covers when `covers` is on and the background when `background`
  // is on (releasing them otherwise) if `force` is set, on the first call,
  // or when either switch changed since the last load. True when it loaded.
  bool load(bool force, bool covers, bool background, const std::filesystem::path& folder,
            const std::array<std::string, 3>& ids);

  // The overlay texture of a picture, made now if needed; 0 when empty.
  int texture(Overlay& overlay, LauncherPicture& picture);
  // Frees the textures (the CPU copies stay).
  void release_textures(Overlay& overlay);

 private:
  void set(LauncherPicture& slot, DecodedPicture picture);

  bool loaded_once_ = false;
  bool covers_ = false;
  bool background_ = false;
  std::vector<int> stale_handles_;  // textures of replaced pictures, freed at the next texture()
};
