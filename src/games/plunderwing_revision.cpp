/*
 * Tells the two revisions apart by their header, hands out each revision's constants, and maps REV
 * 00 ROM addresses to REV 01 through a sorted table of pairs. The map holds only the addresses the
 * module patches. Any other address yields nothing, and the cheat patch builder then leaves that
 * patch out.
 */
#include "games/plunderwing_revision.h"

#include <algorithm>
#include <iterator>

namespace {

struct AddressPair {
  uint32_t rev00;
  uint32_t rev01;
};

// Sorted by the REV 00 address.
constexpr AddressPair kRev01Addresses[] = {
    {0x025E0, 0x0262C}, {0x02664, 0x026B0}, {0x0266A, 0x026B6}, {0x026C8, 0x02714}, {0x026FC, 0x02748},
    {0x035A0, 0x035EC}, {0x03F96, 0x03FE6}, {0x03FCE, 0x0401E}, {0x046CC, 0x04720}, {0x0481E, 0x04872},
    {0x05000, 0x05086}, {0x05108, 0x05192}, {0x05130, 0x051BA}, {0x051BA, 0x05244}, {0x05976, 0x05A44},
    {0x0597E, 0x05A4C}, {0x05E16, 0x05EE4}, {0x05FDE, 0x060AC}, {0x0742C, 0x074B6}, {0x09A9A, 0x09B64},
    {0x09BCE, 0x09C98}, {0x09BD4, 0x09C9E}, {0x09D66, 0x09E30}, {0x0B0C8, 0x0B1FC}, {0x0B35E, 0x0B492},
    {0x0B37E, 0x0B4B2}, {0x0B480, 0x0B5B4}, {0x0B4A6, 0x0B5DA}, {0x0B5DE, 0x0B712}, {0x0B5F2, 0x0B726},
    {0x0B866, 0x0B99A}, {0x0B8CE, 0x0BA02}, {0x0CD52, 0x0CE86}, {0x0CDB0, 0x0CEE4}, {0x0CE92, 0x0CFC6},
    {0x0CF02, 0x0D036}, {0x0D308, 0x0D43C}, {0x0D340, 0x0D474}, {0x0D444, 0x0D578}, {0x0D4F6, 0x0D62A},
    {0x0D772, 0x0D8A6}, {0x0D7DA, 0x0D90E}, {0x0D7F6, 0x0D92A}, {0x0DB60, 0x0DC94}, {0x0DCD0, 0x0DE04},
    {0x0E6EC, 0x0E826}, {0x0E834, 0x0E96E}, {0x0E86E, 0x0E9A8}, {0x0ECC4, 0x0EDFE}, {0x0F414, 0x0F57A},
    {0x0FB7A, 0x0FCE0}, {0x1013A, 0x102A0}, {0x10148, 0x102AE}, {0x1015A, 0x102C0}, {0x1018A, 0x102F0},
    {0x10832, 0x10998}, {0x10F12, 0x1108E}, {0x10FE4, 0x11160}, {0x10FF4, 0x11170}, {0x11032, 0x111AE},
    {0x11042, 0x111BE}, {0x1107E, 0x111FA}, {0x1108E, 0x1120A}, {0x110FA, 0x11276}, {0x11918, 0x11A94},
    {0x11FEC, 0x12168}, {0x11FF4, 0x12170}, {0x12164, 0x122E0}, {0x12258, 0x123D4}, {0x13A6E, 0x13BEA},
    {0x13AD6, 0x13C52}, {0x13F74, 0x140F0}, {0x158CA, 0x15A46}, {0x19BEA, 0x19D74}, {0x19BFC, 0x19D86},
    {0x19C14, 0x19D9E}, {0x19C20, 0x19DAA}, {0x19C52, 0x19DDC}, {0x19C92, 0x19E1C}, {0x19CC4, 0x19E4E},
    {0x19D74, 0x19EFE}, {0x19D7C, 0x19F06},
};

// Between the two sets, the sound blocks shift by fixed amounts. The data and the request routine
// move by 0xC0000 (0x792A6 to 0x1392A6), and the driver moves by 0xC0006 (0x7A0C4 to 0x13A0CA).
// The data block grows by those six bytes, from 0xE1E to 0xE24, and the patch area moves by
// 0xC4000.
constexpr PlunderwingRevision kRev00{.patch_area = 0x7B000,
                                     .call_fix_old = 0xE74C,
                                     .call_fix_new = 0xE73C,
                                     .wide_values = {0x1C22, 0x1C1C},
                                     .wide_calls = {0x1A5E, 0x09F0},
                                     .sound_data = 0x792A6,
                                     .sound_data_size = 0xE1E,
                                     .sound_driver = 0x7A0C4,
                                     .sound_request = 0x7FED8};
constexpr PlunderwingRevision kRev01{.patch_area = 0x13F000,
                                     .call_fix_old = 0xE748,
                                     .call_fix_new = 0xE738,
                                     .wide_values = {0x1C8C, 0x1C86},
                                     .wide_calls = {0x1A98, 0x09F4},
                                     .sound_data = 0x1392A6,
                                     .sound_data_size = 0xE24,
                                     .sound_driver = 0x13A0CA,
                                     .sound_request = 0x13FED8};

}  // namespace

// 398 is 0x18E, the smallest size that holds both bytes 0x18C and 0x18D; a shorter image is taken
// as REV 00 without being indexed.
bool plunderwing_is_rev01(const std::vector<uint8_t>& rom) {
  return rom.size() >= 398 && rom[0x18C] == '0' && rom[0x18D] == '1';
}

const PlunderwingRevision& plunderwing_revision(bool rev01) { return rev01 ? kRev01 : kRev00; }

// REV 00 addresses pass through unchanged, even ones absent from the table. For REV 01,
// lower_bound needs the table sorted by rev00, and only an exact hit counts. So 0x0481E gives
// 0x04872, while 0x04820 lands on the 0x05000 pair and gives nothing.
std::optional<uint32_t> plunderwing_address(uint32_t rev00_address, bool rev01) {
  if (!rev01) return rev00_address;
  const auto* end = std::end(kRev01Addresses);
  const auto* found =
      std::lower_bound(std::begin(kRev01Addresses), end, rev00_address,
                       [](const AddressPair& pair, uint32_t key) { return pair.rev00 < key; });
  if (found == end || found->rev00 != rev00_address) return std::nullopt;
  return found->rev01;
}
