#pragma once
// Everything particular to one game sits behind GameModule: how its ROM is
// recognised, its card texts, cheats, levels, widescreen support, jukebox and
// achievements. The rest of the program never asks which game runs; it asks
// the module. Modules hold no state of their own: whatever a session needs
// lives in the MegaDrive they are handed, so one module object serves every
// session of its game slot.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/rom_finder.h"
#include "games/game_records.h"

class MegaDrive;

class GameModule {
 public:
  virtual ~GameModule() = default;

  // ---- Identity and game card ----
  virtual std::string id() const = 0;  // short id used in settings keys, file names, --game
  virtual std::string title() const = 0;
  virtual std::string starring() const = 0;
  virtual std::string year() const = 0;
  virtual int max_players() const { return 1; }
  virtual int max_wide() const { return 108; }
  virtual float audio_gain() const { return 1.0f; }

  // ---- ROM identity ----
  virtual uint32_t rom_crc() const = 0;
  virtual uint32_t rom_size() const { return 0x80000; }
  virtual std::string rom_label() const = 0;
  virtual std::vector<RomVariant> rom_variants() const;
  // Whether a soundtrack patch made for variant `from` can be carried over to `to`.
  virtual bool can_port_patch(int from, int to) const;
  // Carries `changes` (made against an image of `from_size` bytes; the
  // original image when `from_image` is not null) into `to_image`, in place.
  // On failure `to_image` is left as it was.
  virtual bool port_patch(const std::vector<PatchRecord>& changes, uint64_t from_size,
                          const std::vector<uint8_t>* from_image, std::vector<uint8_t>& to_image) const;
  // Names the loaded ROM revision in save-state file names.
  virtual std::string save_key(const MegaDrive& md) const;
  // '|'-separated header names; '=' in front asks for an exact name.
  virtual std::string header_names() const = 0;
  virtual uint32_t accent_color() const = 0;  // 0xAARRGGBB

  // ---- Running the game ----
  virtual void apply_config(MegaDrive& md, const GameConfig& cfg) const = 0;
  // Whether apply_config may run now without pulling ROM code out from under the game.
  virtual bool can_apply_now(const MegaDrive& md, const GameConfig& cfg) const = 0;
  virtual void before_frame(MegaDrive& md, const GameConfig& cfg) const = 0;
  virtual void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) const = 0;

  // ---- Cheats and level select ----
  virtual std::vector<CheatDef> cheats() const = 0;
  virtual std::vector<LevelEntry> levels() const = 0;
  virtual std::vector<std::string> routes() const { return {}; }
  // Resets md and drives the game to the start of level `index` on `route`.
  virtual bool start_level(MegaDrive& md, const GameConfig& cfg, int index, int route) const = 0;

  // ---- Jukebox ----
  virtual std::vector<JukeboxTrack> tracks() const = 0;
  // Resets md and brings the game to where its sound driver takes requests.
  virtual void jukebox_boot(MegaDrive& md) const = 0;
  virtual void jukebox_frame(MegaDrive& md) const { (void)md; }
  virtual void play_track(MegaDrive& md, int id) const = 0;
  virtual void stop_sound(MegaDrive& md) const = 0;
  // Starts music `id` through the game's own sound request routine.
  virtual bool request_music(MegaDrive& md, int id) const;

  // ---- Achievements ----
  virtual std::vector<AchievementDef> achievements() const = 0;
  virtual void check_achievements(const MegaDrive& md, AchievementTracker& tracker) const = 0;
};

// ---- Registry ----

// The three games, created once, in their fixed slot order: Gloamhold,
// Plunderwing, Starwick.
std::vector<std::unique_ptr<GameModule>> create_game_modules();

// The module with this id, or null.
GameModule* find_game_module(const std::vector<std::unique_ptr<GameModule>>& modules, std::string_view id);

// A module that runs any Mega Drive image with no cheats, levels, widescreen
// or achievements; it names the game after the image's header or, failing
// that, after `file_name`. Not one of the three game slots.
std::unique_ptr<GameModule> create_rom_module(const std::vector<uint8_t>& image,
                                              const std::string& file_name);

// Where one entry of the known-ROM list came from.
struct KnownRomOrigin {
  size_t module = 0;   // index into the module list
  size_t variant = 0;  // index into that module's rom_variants()
};

// The ROM finder's input: one entry per variant of every module, in module
// and variant order, each with its module's header names. `origins`, when
// given, receives the matching module and variant of each entry.
std::vector<KnownRom> known_roms(const std::vector<std::unique_ptr<GameModule>>& modules,
                                 std::vector<KnownRomOrigin>* origins = nullptr);
