// The modules' ROM identities against the ROM finder: images forged to carry
// each module's CRC, size and header names are found, and images that only
// name a game are reported as near matches with their release described.

#include <gtest/gtest.h>

#include <cctype>

#include "console/crc32.h"
#include "console/rom_finder.h"
#include "games/crc_forge.h"
#include "games/game_module.h"
#include "games/header_image.h"

namespace {

// Builds ROM images with make_header_image, forges each image's CRC-32 through its last four
// bytes, and hands it to find_roms as the only file in a listing whose byte source serves that
// image. The tests then check which known entries are found or get a near match. Header name
// patterns are split on '|' into alternatives, and an alternative starting with '=' is matched as
// the whole name. header_text_for turns each alternative into a plausible header spelling, and
// header_matches is also checked directly against every module's names.
std::vector<std::string> alternatives(const std::string& pattern) {
  // Starting with one empty string means a pattern without '|' yields itself, and "a||b" yields an
  // empty middle alternative.
  std::vector<std::string> out(1);
  for (char c : pattern) {
    if (c == '|') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// How a header might really spell a name alternative: mixed case, a space
// in the middle, and for a partial name some words around it.
std::string header_text_for(const std::string& alternative) {
  const bool exact = !alternative.empty() && alternative[0] == '=';
  const std::string name = exact ? alternative.substr(1) : alternative;
  // For "ABCD" this takes the first half "AB", a space, then "cd", giving "AB cd", or "The AB cd
  // Story" when the name is partial.
  std::string text = name.substr(0, name.size() / 2) + " ";
  for (size_t i = name.size() / 2; i < name.size(); ++i) text += char(std::tolower(name[i]));
  return exact ? text : "The " + text + " Story";
}

std::vector<RomMatch> search_one(const std::vector<KnownRom>& known, const std::vector<uint8_t>& image) {
  std::vector<RomMatch> results;
  const std::vector<RomFileInfo> files = {{"roms/candidate.bin", "candidate.bin", image.size()}};
  // Every file the finder opens reads from the same in-memory image.
  find_roms(known, results, files, [&](const RomFileInfo&) -> std::unique_ptr<ByteSource> {
    return std::make_unique<MemoryByteSource>(image);
  });
  return results;
}

class ModuleRomData : public testing::Test {
 protected:
  std::vector<std::unique_ptr<GameModule>> modules = create_game_modules();
  std::vector<KnownRomOrigin> origins;
  // Members are built in declaration order, so modules and origins exist before known_roms fills
  // origins with each entry's module and variant index.
  std::vector<KnownRom> known = known_roms(modules, &origins);
};

TEST_F(ModuleRomData, EveryVariantIsFoundUnderEveryHeaderName) {
  ASSERT_EQ(known.size(), 4u);
  for (size_t k = 0; k < known.size(); ++k) {
    const GameModule& module = *modules[origins[k].module];
    const RomVariant variant = module.rom_variants()[origins[k].variant];
    for (const std::string& alternative : alternatives(module.header_names())) {
      SCOPED_TRACE(module.id() + " " + variant.label + " as \"" + header_text_for(alternative) + "\"");
      std::vector<uint8_t> image =
          make_header_image(variant.size, {header_text_for(alternative)}, uint32_t(k));
      // Rewrites the last four bytes so the whole image's CRC-32 equals the variant's.
      ASSERT_TRUE(forge_crc32(image, image.size() - 4, variant.crc));
      ASSERT_EQ(crc32(image), variant.crc);

      const std::vector<RomMatch> results = search_one(known, image);
      ASSERT_EQ(results.size(), known.size());
      for (size_t other = 0; other < known.size(); ++other) {
        // Only the variant the image was forged for is found; the other three entries stay
        // unfound.
        EXPECT_EQ(results[other].found, other == k) << "entry " << other;
      }
      EXPECT_EQ(results[k].path, "roms/candidate.bin");
      EXPECT_TRUE(results[k].data == image);
    }
  }
}

TEST_F(ModuleRomData, OtherReleasesAreNearMatchesWithTheirReleaseNamed) {
  struct Release {
    const char* regions;
    const char* serial_tail;
    const char* text;
  };
  const Release releases[] = {
      {"E  ", "-00", "the European version"},
      {"J  ", "-00", "the Japanese version"},
      {"U  ", "-01", "the REV 01 version"},
      {"U  ", "-00", "a modified copy or a bad dump"},
  };
  for (size_t m = 0; m < modules.size(); ++m) {
    // The first known entry whose origin is module m; the search loop assumes every module has
    // one.
    const GameModule& module = *modules[m];
    // The near match lands on the module's first variant, the first entry naming the game.
    size_t first = 0;
    while (origins[first].module != m) ++first;
    for (const Release& release : releases) {
      SCOPED_TRACE(module.id() + " " + release.regions + release.serial_tail);
      const std::string name = header_text_for(alternatives(module.header_names())[0]);
      std::vector<uint8_t> image = make_header_image(
          module.rom_size(), {name, release.regions, release.serial_tail}, uint32_t(m + 10));
      // The complement never equals the module's CRC, so the image names the game without being a
      // known release.
      ASSERT_TRUE(forge_crc32(image, image.size() - 4, ~module.rom_crc()));

      // The region field and the serial tail together decide which text is expected.
      EXPECT_EQ(describe_rom(image), release.text);
      const std::vector<RomMatch> results = search_one(known, image);
      for (size_t k = 0; k < known.size(); ++k) {
        EXPECT_FALSE(results[k].found);
        EXPECT_EQ(results[k].near_path, k == first ? "roms/candidate.bin" : "") << "entry " << k;
        EXPECT_EQ(results[k].near_text, k == first ? release.text : "") << "entry " << k;
      }
    }
  }
}

TEST_F(ModuleRomData, HeaderNamesRecogniseOnlyTheirOwnGame) {
  for (size_t a = 0; a < modules.size(); ++a) {
    for (const std::string& alternative : alternatives(modules[a]->header_names())) {
      // No CRC is forged, so only the header name can decide the match.
      const std::vector<uint8_t> image = make_header_image(0x1000, {header_text_for(alternative)});
      for (size_t b = 0; b < modules.size(); ++b) {
        EXPECT_EQ(header_matches(image, modules[b]->header_names()), a == b)
            << alternative << " against " << modules[b]->id();
      }
    }
  }
}

TEST_F(ModuleRomData, HeaderNameSpellings) {
  struct Case {
    size_t module;
    const char* header;
    bool matches;
  };
  const Case cases[] = {
      {0, "TOBIN QUILL", true},    {0, "Tobin Quill 2", false},  // exact name only
      {0, "GLOAMHOLD II", true},   {0, "Adore: Tobin Quill", true},
      {1, "PLUNDER-WING", true},   {1, "Adore Wendel Brisk", true},
      {1, "WENDEL BRISK", false},  {2, "STARWICK", true},
      {2, "Tobin & Wendel", true}, {2, "WENDEL", false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = make_header_image(0x1000, {c.header});
    EXPECT_EQ(header_matches(image, modules[c.module]->header_names()), c.matches) << c.header;
  }
}

}  // namespace
