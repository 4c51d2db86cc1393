/*
 * Produces the ROM image a soundtrack pack plays with for one revision of a game module's ROM.
 * patch_for picks the pack patch made for a revision, prepare_patched_rom applies it or else
 * borrows another revision's patch and has the module port its change records, and can_use_pack
 * checks the same prerequisites without doing the work. Revision numbers index both
 * module.rom_variants() and the RevisionImages list, whose entries may be null. Change records
 * come either from diffing a patched copy of the source revision's image or straight from a
 * records-only BPS file, and a ported image is kept only if the track mapper accepts it.
 */
#include "soundtrack/patch_carry_over.h"

#include "soundtrack/patch_formats.h"

namespace {

const std::vector<uint8_t>* image_of(const RevisionImages& images, int revision) {
  // A negative or out-of-range revision gives null, the same as a revision whose file was not
  // loaded.
  return revision >= 0 && size_t(revision) < images.size() ? images[size_t(revision)] : nullptr;
}

std::string revision_name(const std::vector<RomVariant>& variants, int revision) {
  const bool named =
      revision >= 0 && size_t(revision) < variants.size() && !variants[size_t(revision)].revision.empty();
  // Messages fall back to "this ROM" when the revision is unknown or has no name.
  return named ? variants[size_t(revision)].revision : "this ROM";
}

// Where a carried-over patch comes from.
struct CarrySource {
  // Stays -1 until a usable source revision is found, which also ends the search.
  int revision = -1;
  std::vector<PatchRecord> records;
  uint64_t source_size = 0;
  std::vector<uint8_t> patched;  // the source revision patched, when its image is there
  // True only when the source image was present and patched; then the track maps of source and
  // carried images are compared.
  bool has_patched = false;
};

}  // namespace

// The first patch whose nonzero source CRC equals the revision's CRC wins, in the pack's path
// order; patches with unknown source (CRC 0) serve only revision 0. A pack with just one IPS patch
// therefore has a patch for revision 0 and none for revision 1.
std::optional<PackPatch> patch_for(const GameModule& module, int revision, const SoundtrackPack& pack) {
  const std::vector<RomVariant> variants = module.rom_variants();
  if (revision < 0 || size_t(revision) >= variants.size()) return std::nullopt;
  const uint32_t crc = variants[size_t(revision)].crc;
  for (const PackPatch& patch : pack.patches) {
    if (patch.source_crc != 0 && patch.source_crc == crc) return patch;
  }
  if (revision == 0) {
    for (const PackPatch& patch : pack.patches) {
      if (patch.source_crc == 0) return patch;
    }
  }
  return std::nullopt;
}

bool prepare_patched_rom(const GameModule& module, int revision, const RevisionImages& images,
                         const SoundtrackPack& pack, const TrackMapper& track_map, std::vector<uint8_t>& out,
                         std::string& error) {
  const std::vector<uint8_t>* target = image_of(images, revision);
  if (!target) {
    error = "the ROM isn't there";
    return false;
  }
  // A patch made for this revision is applied as is, with no track-map check.
  if (const auto own = patch_for(module, revision, pack)) return apply_patch(*target, own->path, out, error);

  const std::vector<RomVariant> variants = module.rom_variants();
  CarrySource source;
  // The lowest-numbered other revision that has its own patch and that the module can port from is
  // used. With its image loaded, the patch is applied and change records are diffed from the
  // result, and a failed apply ends the call with its error; without the image, only a
  // records-only BPS patch can serve.
  for (int i = 0; size_t(i) < variants.size() && source.revision < 0; ++i) {
    const auto patch = patch_for(module, i, pack);
    if (i == revision || !patch || !module.can_port_patch(i, revision)) continue;
    if (const std::vector<uint8_t>* original = image_of(images, i)) {
      if (!apply_patch(*original, patch->path, source.patched, error)) return false;
      source.records = diff_records(*original, source.patched);
      source.source_size = original->size();
      source.has_patched = true;
      source.revision = i;
    } else if (patch_is_records_only(patch->path) &&
               bps_records(patch->path, source.records, source.source_size)) {
      source.revision = i;
    }
  }
  const std::string name = revision_name(variants, revision);
  if (source.revision < 0) {
    error = "the pack has no patch for " + name;
    return false;
  }

  std::vector<uint8_t> carried = *target;
  if (!module.port_patch(source.records, source.source_size, image_of(images, source.revision), carried)) {
    error = "its patch can't be carried over to " + name + " (add a " + name + " patch to the pack)";
    return false;
  }
  // The carried image must give a non-empty track map; when the source was patched in memory, that
  // map must also equal the patched source's map.
  const SoundtrackTrackMap carried_map = track_map(module, carried);
  const bool same =
      !carried_map.empty() && (!source.has_patched || track_map(module, source.patched) == carried_map);
  if (!same) {
    error = "its patch doesn't carry over to " + name + " (it needs a patch made for it)";
    return false;
  }
  out = std::move(carried);
  return true;
}

bool can_use_pack(const GameModule& module, int revision, const RevisionImages& images,
                  const SoundtrackPack& pack) {
  const std::vector<RomVariant> variants = module.rom_variants();
  // Modules with fewer than two variants are always accepted; otherwise this repeats the search of
  // prepare_patched_rom without applying or mapping, so true does not promise that it succeeds.
  if (variants.size() < 2 || patch_for(module, revision, pack)) return true;
  for (int i = 0; size_t(i) < variants.size(); ++i) {
    if (i == revision || !module.can_port_patch(i, revision)) continue;
    const auto patch = patch_for(module, i, pack);
    if (patch && (image_of(images, i) || patch_is_records_only(patch->path))) return true;
  }
  return false;
}
