#pragma once
// What the three games' jukeboxes share: their Z80 sound drivers take
// requests through the same three-byte queue in Z80 RAM, and the jukebox
// turns a booted game into a sound player by freezing its 68000.

#include <cstdint>
#include <functional>
#include <vector>

#include "games/game_records.h"
#include "games/level_script.h"

class MegaDrive;

// Z80 RAM offset of the first of the three queue bytes; a non-zero byte is a
// request the driver has not consumed yet.
constexpr uint16_t kSoundQueue = 0x1C0A;
constexpr int kSoundQueueLength = 3;

// Puts `id` into the first free queue byte; with the queue full it replaces
// the first request, the one the driver has waited longest to take.
void queue_sound_request(MegaDrive& md, uint8_t id);
void clear_sound_queue(MegaDrive& md);

// Resets md, waits (at most `wait_limit` frames) until the game has started
// its own sound driver, lets the driver settle for `settle_frames`, freezes
// the 68000 with the Z80 bus released, sends `stop` and runs 4 frames so the
// driver takes it. A game that never gets there is frozen all the same: its
// driver may still answer.
void boot_sound_player(MegaDrive& md, const MachineTest& driver_started, int wait_limit, int settle_frames,
                       const std::function<void(MegaDrive&)>& stop);

// Appends an "Effect %02X" entry for every number from `first` to `last`
// that `tracks` does not name yet, in ascending order.
void add_unnamed_effects(std::vector<JukeboxTrack>& tracks, int first, int last);

// Makes Z80 RAM from `z80_offset` equal `length` bytes of ROM from
// `rom_address`, read the way the 68000 sees the cartridge (mirrored over a
// ROM smaller than the address). Answers whether it had to copy.
bool sync_z80_block(MegaDrive& md, uint16_t z80_offset, uint32_t rom_address, uint32_t length);
// Whether Z80 RAM from `z80_offset` already equals that ROM block.
bool z80_block_matches(const MegaDrive& md, uint16_t z80_offset, uint32_t rom_address, uint32_t length);
