#pragma once
// One emulated console running one game: the machine with its ROM, the game's
// module and the configuration it has put into force, the conversion of the
// picture into 32-bit pixels and of the audio to the output rate. The App
// owns several (the running game, the launcher previews, the music player);
// each keeps its own copy of the settings.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "games/game_records.h"
#include "session/audio_resampler.h"
#include "session/palette.h"
#include "settings/settings.h"

class GameModule;
class SoundtrackPlayer;
struct SoundtrackPack;

// Extra columns per side for each `widescreen` choice (pictures 320, 360,
// 400, 448 and 536 wide).
constexpr int kWideColumns[5] = {0, 20, 40, 64, 108};

// A converted picture; the pixels stay valid until the next call that
// converts or until the session is released.
struct SessionPicture {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  void set_output_rate(double rate);
  // Loads a ROM image and resets. False when the machine refuses the image;
  // the session then runs nothing and must be released by its owner.
  bool load(const GameModule* game, const std::vector<uint8_t>& rom_bytes);
  bool loaded() const { return loaded_; }
  void apply_settings(const Settings& new_settings);
  void reset();

  // One emulated frame; pad words use the console's active-high bits (Up,
  // Down, Left, Right, B, C, A, Start in bits 0-7).
  void run_frame(uint16_t pad1, uint16_t pad2);
  // Picture 0 is the frame; 1..3 the in-between pictures when produced.
  SessionPicture frame_picture(int phase = 0);
  // Appends this frame's audio, resampled to `output_rate` and sped up by
  // `trim`, to `buffer` as interleaved stereo. Returns the frames appended.
  size_t mix_audio(std::vector<int16_t>& buffer, double trim = 1.0);

  // Plays `pack` with the loaded game: the player hears the game's pack
  // commands through the cartridge write hook and adds its track to every
  // mix. False, with no player left, when the cue sheet yields no tracks.
  bool attach_soundtrack(const SoundtrackPack& pack, std::string& error);
  // Removes the hook first, then the player it points at.
  void detach_soundtrack();

  // The module's save key for the loaded ROM; empty without a module.
  std::string state_tag() const;

  // ---- Building blocks for save states and rewind ----
  // Puts `cfg` into force at once (machine width, module patches and hooks).
  void apply_config(const GameConfig& cfg);
  // Moves toward `config` if it differs from `applied`, or marks it pending
  // when the module refuses a change right now.
  void reconfigure_live();
  // Silence in the resampler, as after a reset or a state load.
  void clear_audio();
  // Called at the end of every run_frame, after the retried reconfiguration;
  // where a rewind capture or other per-frame bookkeeping plugs in.
  std::function<void(Session&)> frame_done;

  // ---- Save states (save_state_file.cpp) ----
  // The machine blob followed by a trailer naming the game, its width and
  // cheats, `extra` and the soundtrack position. Empty when nothing is loaded.
  std::vector<uint8_t> save_state(const std::string& extra = "") const;
  // False, with the session untouched, for a state of another game or ROM
  // revision or one the machine refuses; `extra` receives the extra text.
  bool load_state(const std::vector<uint8_t>& bytes, std::string* extra = nullptr);

  // ---- State (read freely; change through the operations above) ----
  const GameModule* module = nullptr;
  std::unique_ptr<MegaDrive> machine;
  GameConfig applied;
  GameConfig config;
  bool reconfigure_pending = false;
  WideView view;
  Palette palette = {};
  std::vector<uint32_t> pixels;
  AudioResampler resampler;
  // The soundtrack pack's player, when one is attached; the machine's
  // cartridge write hook points at it for as long as it exists.
  std::unique_ptr<SoundtrackPlayer> soundtrack;
  float soundtrack_gain = 0.7f;
  double output_rate = 48000.0;
  float bar_left = 0.0f;
  float bar_right = 0.0f;
  int split_line_now = 0;
  int dim_left_now = 0;
  int dim_right_now = 0;
  bool bar_black_now = false;
  bool configured = false;
  Settings settings;

 private:
  GameConfig derive_config(const Settings& s) const;
  // The timing profile the machine takes at its next load or reset.
  TimingProfile wanted_timing() const;
  void configure_machine(const Settings& s);
  void update_bars();
  void bars_to_full_width();
  void convert_line(const uint16_t* codes, uint32_t* out, int width, int line) const;

  bool loaded_ = false;
};
