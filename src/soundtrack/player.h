#pragma once
// Plays a soundtrack pack in step with the game. The patched game's sound
// driver writes pack commands into the cartridge area; the player hears them
// through the machine's cartridge write hook, streams the named track from
// its WAV or raw CD-audio file and adds it, resampled, to the console audio.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "settings/paths.h"
#include "soundtrack/player_reader.h"
#include "soundtrack/soundtrack_pack.h"

struct TrackSlot {
  fs::path file;  // empty: no track
  bool binary = false;
  int64_t start = 0;
  int64_t end = -1;  // -1: to the end of the audio data
  int64_t loop = 0;  // counted from start
  bool loops = true;
};

// Where the game writes its pack commands (word writes only).
constexpr unsigned kPackArmAddress = 0x03F7FA;
constexpr unsigned kPackCommandAddress = 0x03F7FE;
constexpr uint16_t kPackArmWord = 0xCD54;

class SoundtrackPlayer {
 public:
  // The slots a cue sheet's tracks fill; track n sits at index n - 1.
  static std::vector<TrackSlot> slots_from_cue(const std::vector<CueTrack>& tracks);

  // Reads the pack's cue sheet; false with "no tracks in the cue sheet" when it has none.
  bool load_pack(const SoundtrackPack& pack, std::string& error);
  void set_slots(std::vector<TrackSlot> slots);

  // The cartridge write hook's work: only word writes to the two pack addresses count.
  void handle_write(unsigned address, uint16_t value, int size);
  // A hook for MegaDrive::rom_write_hook; the player must outlive the machine's use of it.
  MegaDrive::RomWriteHook command_hook();

  bool play(int track, bool loop, int64_t from);
  // Adds the track into `count` interleaved stereo frames at `output_rate` Hz.
  void mix(int16_t* frames, int count, int output_rate, float gain);

  std::string state_text() const;
  void restore(const std::string& text);
  // Silence, full volume; what a reset of the session leaves.
  void clear_playback();

  double track_seconds(int track) const;

  int current() const { return current_; }
  bool looping() const { return looping_; }
  bool paused() const { return paused_; }
  bool armed() const { return armed_; }
  int64_t position() const { return position_; }
  float volume() const { return volume_; }
  float fade() const { return fade_; }
  float fade_rate() const { return fade_rate_; }
  const std::vector<TrackSlot>& slots() const { return slots_; }
  // The sample rate of the open track file; 0 when none is open.
  int reader_rate() const { return reader_.is_open() ? reader_.rate() : 0; }

 private:
  const TrackSlot* slot(int track) const;
  bool open_reader_for(const TrackSlot& slot);
  // Starts `track` at `from`, filling the interpolation window.
  bool begin(int track, bool loop, int64_t from);
  bool fetch(StereoFrame& frame);
  int64_t track_end(const TrackSlot& slot) const;

  std::vector<TrackSlot> slots_;
  TrackReader reader_;
  bool armed_ = false;
  int current_ = 0;
  bool looping_ = false;
  bool paused_ = false;
  int64_t position_ = 0;
  double phase_ = 0.0;
  std::array<StereoFrame, 4> history_{};
  float volume_ = 1.0f;
  float fade_ = 1.0f;
  float fade_rate_ = 0.0f;
};
