// Applying a pack's BPS or IPS patch to a ROM image in memory.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/crc32.h"
#include "settings/file_io.h"
#include "soundtrack/bps_reader.h"
#include "soundtrack/patch_formats.h"

namespace {

// A patch may hold the whole target plus metadata; more than this is not a
// patch for a 16 MiB cartridge.
constexpr uint64_t kMaxPatchFileBytes = 2 * kMaxPatchedRomBytes;

const char kForAnotherRom[] = "the patch is for another ROM";
const char kDamaged[] = "the patch is damaged";

// The size check comes first, so a patch shorter than the magic is never read past its end.
bool starts_with(const std::vector<uint8_t>& bytes, const char* magic) {
  const size_t length = std::strlen(magic);
  return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// Returns false so that callers can set the message and fail in one `return fail(...)`.
bool fail(std::string& error, const char* text) {
  error = text;
  return false;
}

// Applies a relative move to a position that must stay inside [0, limit].
bool move_position(uint64_t& position, uint64_t encoded, uint64_t limit) {
  // The low bit of `encoded` is the direction and the rest the distance: 7 moves back 3, 6 moves
  // forward 3. The forward test is written as `limit - position` so it cannot overflow, which
  // needs `position <= limit` on entry.
  const uint64_t magnitude = encoded >> 1;
  if (encoded & 1) {
    if (magnitude > position) return false;
    position -= magnitude;
  } else {
    if (magnitude > limit - position) return false;
    position += magnitude;
  }
  return true;
}

// The ROM must have the header's source size and the CRC in the first footer word, or the patch is
// reported as being for another ROM, and the target must fit in kMaxPatchedRomBytes. Actions then
// fill a zeroed target in order, each checked against the patch, the ROM and the target before
// copying, and `out` is replaced only after the target's CRC matches the second footer word.
bool apply_bps(const std::vector<uint8_t>& rom, const std::vector<uint8_t>& patch, std::vector<uint8_t>& out,
               std::string& error) {
  if (patch.size() < BpsReader::kMinimumBytes) return fail(error, "the patch is cut short");
  BpsReader reader(patch);
  uint64_t source_size = 0, target_size = 0, metadata_size = 0;
  if (!reader.number(source_size) || !reader.number(target_size) || !reader.number(metadata_size) ||
      source_size != rom.size() || target_size > kMaxPatchedRomBytes || crc32(rom) != reader.footer_word(0)) {
    return fail(error, kForAnotherRom);
  }
  if (!reader.skip(metadata_size)) return fail(error, kDamaged);

  std::vector<uint8_t> target(size_t(target_size), 0);
  uint64_t output = 0;
  uint64_t source_relative = 0;
  uint64_t target_relative = 0;
  while (!reader.at_footer()) {
    uint64_t command = 0;
    if (!reader.number(command)) return fail(error, kDamaged);
    // The low two bits choose the action and the rest is the length minus one, so a length is
    // never zero: command 0x0D is a length-4 action 1.
    const uint64_t length = (command >> 2) + 1;
    // Checking against the remaining target space keeps `output` at or below target_size for every
    // action.
    if (length > target_size - output) return fail(error, kDamaged);
    switch (BpsAction(command & 3)) {
      case BpsAction::kSourceRead:
        // SourceRead copies from the same offset in the ROM that it writes in the target.
        if (output + length > rom.size()) return fail(error, kDamaged);
        std::copy_n(rom.begin() + ptrdiff_t(output), length, target.begin() + ptrdiff_t(output));
        break;
      case BpsAction::kTargetRead: {
        const size_t from = reader.position();
        // Skipping first confirms the literal bytes lie inside the patch before they are copied
        // from `from`.
        if (!reader.skip(length)) return fail(error, kDamaged);
        std::copy_n(patch.begin() + ptrdiff_t(from), length, target.begin() + ptrdiff_t(output));
        break;
      }
      case BpsAction::kSourceCopy: {
        uint64_t offset = 0;
        // The source pointer persists between SourceCopy actions: it moves by the signed offset
        // within the ROM, the copy must end before the ROM's end, and the pointer then advances by
        // the length.
        if (!reader.number(offset) || !move_position(source_relative, offset, rom.size()) ||
            length > rom.size() - source_relative) {
          return fail(error, kDamaged);
        }
        std::copy_n(rom.begin() + ptrdiff_t(source_relative), length, target.begin() + ptrdiff_t(output));
        source_relative += length;
        break;
      }
      case BpsAction::kTargetCopy: {
        uint64_t offset = 0;
        if (!reader.number(offset) || !move_position(target_relative, offset, output) ||
            target_relative >= output) {
          return fail(error, kDamaged);
        }
        // Byte by byte: an overlapping copy repeats what it has just written.
        for (uint64_t i = 0; i < length; ++i) target[size_t(output + i)] = target[size_t(target_relative++)];
        break;
      }
    }
    output += length;
  }
  // A stream that ends early leaves unwritten bytes, so the total must equal the header's target
  // size.
  if (output != target_size) return fail(error, kDamaged);
  if (crc32(target) != reader.footer_word(1)) return fail(error, "the patched ROM doesn't check out");
  out = std::move(target);
  return true;
}

// Reads `count` bytes most significant first: 01 02 03 with count 3 gives 0x010203. The caller
// must already have checked that the bytes are there.
uint32_t big_endian(const std::vector<uint8_t>& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + size_t(i)];
  return value;
}

// Writes `length` bytes at `offset`, growing the image with zeros first.
// IPS offsets are 24-bit and sizes 16-bit, so the image stays near 16 MiB.
uint8_t* ips_area(std::vector<uint8_t>& image, size_t offset, size_t length) {
  if (offset + length > image.size()) image.resize(offset + length, 0);
  return image.data() + offset;
}

// Records follow the five-byte "PATCH" header: a 3-byte offset and a 2-byte size, then that many
// bytes, or, for size 0, a 2-byte count and one fill byte. `at` never passes the patch's end,
// since apply_patch_bytes guarantees eight bytes and every advance is checked first, so the
// subtractions below cannot wrap.
bool apply_ips(const std::vector<uint8_t>& rom, const std::vector<uint8_t>& patch, std::vector<uint8_t>& out,
               std::string& error) {
  std::vector<uint8_t> image = rom;
  size_t at = 5;
  for (;;) {
    if (patch.size() - at < 3) return fail(error, kDamaged);
    // Three bytes spelling "EOF" end the records wherever a record would start, including a record
    // whose offset has those byte values.
    if (std::memcmp(patch.data() + at, "EOF", 3) == 0) {
      at += 3;
      break;
    }
    if (patch.size() - at < 5) return fail(error, kDamaged);
    const size_t offset = big_endian(patch, at, 3);
    const size_t size = big_endian(patch, at + 3, 2);
    at += 5;
    if (size > 0) {
      if (patch.size() - at < size) return fail(error, kDamaged);
      std::memcpy(ips_area(image, offset, size), patch.data() + at, size);
      at += size;
    } else {
      if (patch.size() - at < 3) return fail(error, kDamaged);
      const size_t count = big_endian(patch, at, 2);
      const uint8_t value = patch[at + 2];
      at += 3;
      if (count > 0) std::memset(ips_area(image, offset, count), value, count);
    }
  }
  // Three more bytes after the marker give a final size; the image is cut or zero-extended to it,
  // and a shorter tail is ignored.
  if (patch.size() - at >= 3) image.resize(big_endian(patch, at, 3), 0);
  out = std::move(image);
  return true;
}

}  // namespace

// BPS is recognized by its magic alone; IPS also needs eight bytes, room for its five-byte header
// and three-byte end marker.
bool apply_patch_bytes(const std::vector<uint8_t>& rom, const std::vector<uint8_t>& patch,
                       std::vector<uint8_t>& out, std::string& error) {
  if (starts_with(patch, "BPS1")) return apply_bps(rom, patch, out, error);
  if (patch.size() >= 8 && starts_with(patch, "PATCH")) return apply_ips(rom, patch, out, error);
  return fail(error, "not a BPS or IPS patch");
}

bool apply_patch(const std::vector<uint8_t>& rom, const fs::path& patch_path, std::vector<uint8_t>& out,
                 std::string& error) {
  std::vector<uint8_t> patch;
  // The read is given kMaxPatchFileBytes as its limit; when it fails the user sees "can't read the
  // patch".
  if (!read_file_limited(patch_path, patch, kMaxPatchFileBytes)) return fail(error, "can't read the patch");
  return apply_patch_bytes(rom, patch, out, error);
}
