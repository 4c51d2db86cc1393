/*
 * Loads the launcher's pictures into CPU memory and turns them into overlay textures only when
 * asked for. load_picture reads a size-limited file, decodes it and averages it down with
 * reduce_picture; load_picture_any_extension tries each extension in turn. LauncherPictures::load
 * reloads the slots only when forced, on the first call or when a setting changed. set cannot free
 * an old texture because it has no Overlay, so it queues the handle, and the queue is emptied at
 * the next texture or release_textures call.
 */
#include "ui/launcher_pictures.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "video/overlay.h"

namespace {

// Tried in this order and the first that loads wins; lower case comes first, and capitals matter
// on case-sensitive file systems.
const char* const kExtensions[] = {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG"};

bool read_file(const std::filesystem::path& path, std::vector<uint8_t>* bytes) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // The error_code form reports a missing file without throwing; empty and oversized files are
  // refused before any read.
  if (error || size == 0 || size > kLargestPictureFile) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->resize(size_t(size));
  file.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(size));
  // A short read, such as a file that shrank after its size was taken, counts as a failure.
  return file.gcount() == std::streamsize(size);
}

// Source span [begin, end) of output cell `i` out of `out` cells over `in`.
void block_span(int i, int in, int out, int* begin, int* end) {
  *begin = int(int64_t(i) * in / out);
  *end = std::max(int(int64_t(i + 1) * in / out), *begin + 1);
}

}  // namespace

DecodedPicture reduce_picture(const DecodedPicture& picture, int limit) {
  const int w = picture.width;
  const int h = picture.height;
  const int larger = std::max(w, h);
  // No reduction when the limit is off or already met, or the sizes are not positive; the picture
  // is returned as a copy.
  if (limit <= 0 || larger <= limit || w <= 0 || h <= 0) return picture;
  DecodedPicture out;
  // The larger side becomes exactly `limit` and the other keeps the ratio, in 64 bits, at least 1:
  // 4000x3000 with limit 1024 gives 1024x768.
  out.width = std::max(1, int(int64_t(limit) * w / larger));
  out.height = std::max(1, int(int64_t(limit) * h / larger));
  out.argb.resize(size_t(out.width) * size_t(out.height));
  for (int oy = 0; oy < out.height; ++oy) {
    int y0, y1;
    // Each output row gets at least one source row and the spans cover the input in order: 3000
    // rows into 768 gives row 0 [0,3) and row 1 [3,7).
    block_span(oy, h, out.height, &y0, &y1);
    for (int ox = 0; ox < out.width; ++ox) {
      int x0, x1;
      block_span(ox, w, out.width, &x0, &x1);
      uint64_t sum[4] = {};
      for (int y = y0; y < y1; ++y) {
        const uint32_t* row = &picture.argb[size_t(y) * size_t(w)];
        for (int x = x0; x < x1; ++x) {
          // Each of the four bytes, alpha included, is summed separately in 64 bits so large
          // blocks cannot overflow.
          for (int c = 0; c < 4; ++c) sum[c] += (row[x] >> (8 * c)) & 0xFF;
        }
      }
      const uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      uint32_t pixel = 0;
      // The average is truncated by integer division.
      for (int c = 0; c < 4; ++c) pixel |= uint32_t(sum[c] / count) << (8 * c);
      out.argb[size_t(oy) * size_t(out.width) + size_t(ox)] = pixel;
    }
  }
  return out;
}

bool load_picture(const std::filesystem::path& path, int limit, DecodedPicture* out) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, &bytes)) return false;
  DecodedPicture decoded;
  // A decode failure or a zero-sized result fails the load and leaves `out` untouched.
  if (!decode_picture(bytes.data(), bytes.size(), &decoded) || decoded.width <= 0 || decoded.height <= 0) {
    return false;
  }
  *out = reduce_picture(decoded, limit);
  return true;
}

DecodedPicture load_picture_any_extension(const std::filesystem::path& folder, const std::string& stem,
                                          int limit) {
  for (const char* extension : kExtensions) {
    DecodedPicture picture;
    if (load_picture(folder / (stem + extension), limit, &picture)) return picture;
  }
  // An empty picture, whose loaded() is false.
  return {};
}

void LauncherPictures::set(LauncherPicture& slot, DecodedPicture picture) {
  // The old texture is queued rather than freed, since freeing needs the Overlay.
  if (slot.handle != 0) stale_handles_.push_back(slot.handle);
  slot.handle = 0;
  slot.picture = std::move(picture);
}

bool LauncherPictures::load(bool force, bool covers, bool background, const std::filesystem::path& folder,
                            const std::array<std::string, 3>& ids) {
  // Returning early keeps the current pictures and their textures.
  if (!force && loaded_once_ && covers == covers_ && background == background_) return false;
  loaded_once_ = true;
  covers_ = covers;
  background_ = background;
  // Cover slot i takes ids[i]; with covers off each slot gets an empty picture, releasing the old
  // one.
  for (size_t i = 0; i < cover.size(); ++i) {
    set(cover[i], covers ? load_picture_any_extension(folder, ids[i], kCoverLimit) : DecodedPicture{});
  }
  set(this->background,
      background ? load_picture_any_extension(folder, "background", kBackgroundLimit) : DecodedPicture{});
  return true;
}

int LauncherPictures::texture(Overlay& overlay, LauncherPicture& picture) {
  for (int handle : stale_handles_) overlay.remove_picture(handle);
  stale_handles_.clear();
  // Stale textures are freed even when the asked-for picture is empty.
  if (!picture.loaded()) return 0;
  // Handle 0 means no texture yet, so each loaded picture is uploaded once.
  if (picture.handle == 0) {
    picture.handle =
        overlay.add_picture(picture.picture.argb.data(), picture.picture.width, picture.picture.height);
  }
  return picture.handle;
}

void LauncherPictures::release_textures(Overlay& overlay) {
  for (int handle : stale_handles_) overlay.remove_picture(handle);
  stale_handles_.clear();
  // Only textures go; the CPU pictures stay, so the next texture() call uploads them again.
  for (LauncherPicture* picture : {&cover[0], &cover[1], &cover[2], &background}) {
    if (picture->handle != 0) overlay.remove_picture(picture->handle);
    picture->handle = 0;
  }
}
