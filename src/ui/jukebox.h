#pragma once
// The sound test and the music player: a full-screen page that plays a
// game's sounds on a private, freshly booted copy of the game whose 68000 is
// frozen, so that only its sound driver runs. The sound test lists every
// sound the game module knows and plays it on the console's own chips; the
// music player lists the music and plays each piece either on the chips or
// from a soundtrack pack, chosen with the source selector.
//
// The App owns one; it routes the tick's input here while the page is open,
// runs the page's frames, mixes its session's audio and draws the page
// instead of everything else.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/ui_input.h"
#include "session/session.h"
#include "settings/settings.h"
#include "soundtrack/patch_carry_over.h"
#include "soundtrack/soundtrack_pack.h"
#include "video/picture_layout.h"

class Overlay;

struct JukeboxItem {
  int id = 0;  // the game's sound number; -track for a track only the pack has
  std::string name;
  bool music = false;
  int length = 0;
};

struct JukeboxSource {
  SoundtrackPack pack;  // unused by entry 0, "Original music"
  SoundtrackTrackMap map;
  std::vector<JukeboxItem> extra;
};

// What the App hands over when the page opens for a game.
struct JukeboxGame {
  const GameModule* module = nullptr;
  // The revision the player has chosen, and every revision's image (null
  // when absent); the page plays images[revision] unpatched.
  int revision = 0;
  RevisionImages images;
  // This game's packs in scan order, and the one its settings choose.
  std::vector<SoundtrackPack> packs;
  std::string chosen_pack;
};

enum class JukeboxRequest { kNone, kClose, kPreviousGame, kNextGame };

constexpr int kJukeboxMeters = 10;
constexpr double kJukeboxOutputRate = 48000.0;
// Pack-only rows show this in place of a sound number.
inline constexpr const char* kPackOnlyNumber = "CD";

class Jukebox {
 public:
  Jukebox();
  ~Jukebox();
  Jukebox(const Jukebox&) = delete;
  Jukebox& operator=(const Jukebox&) = delete;

  // Builds the page for `game` (replacing whatever it showed); false, and
  // closed, when the image does not load.
  bool open_game(const JukeboxGame& game, bool sound_test_mode, const Settings& settings);
  // Closes the page and releases its session.
  void close();

  // One tick of input; what the App has to do about it.
  JukeboxRequest input(const UiInput& ui);
  // One emulated frame of the page's session, with the meters.
  void step();
  // Called with the stereo frames just mixed from the session: while a pack
  // track plays, their loudest samples feed the two meters.
  void mixed(const int16_t* frames, size_t count);

  void select_source(int index);
  void play(int row);
  void stop();

  // Seconds of the pack track heard so far (its position less the three
  // frames fetched ahead), or `elapsed` for console playback.
  double shown_seconds() const;

  bool open = false;
  bool sound_test = false;
  const GameModule* module = nullptr;
  std::unique_ptr<Session> session;
  std::vector<JukeboxItem> game_items;
  std::vector<JukeboxItem> items;
  std::vector<JukeboxSource> sources;
  int source = 0;
  int selected = 0;
  int playing = -1;
  bool from_pack = false;
  double elapsed = 0.0;
  double pack_length = 0.0;
  float scroll = 0.0f;
  bool free_scroll = false;
  int quiet_frames = 0;
  std::array<float, kJukeboxMeters> levels = {};
  std::array<float, kJukeboxMeters> peaks = {};
  // The loudest left and right pack samples mixed since the last frame.
  float pack_peak_left = 0.0f;
  float pack_peak_right = 0.0f;

  // Geometry as last drawn, for clicks.
  RectF switch_rect;
  RectF source_rect;
  RectF list_rect;
  float list_top = 0.0f;
  float row_height = 1.0f;

 private:
  void rebuild_items();
  int row_of(int id) const;
  const SoundtrackTrackMap& track_map(const JukeboxGame& game, const SoundtrackPack& pack);
  void silence_pack();

  // Maps by the pack's patch path and revision, kept for the whole run:
  // working one out boots the game once per piece of music.
  std::map<std::string, SoundtrackTrackMap> map_cache_;
};

// What the page is drawn with besides the jukebox itself.
struct JukeboxScene {
  int width = 0;
  int height = 0;
  int menu_style = 0;
  uint32_t accent = 0xFFE8B84A;
  std::string game_title;
  double time = 0.0;
  float notice_level = 0.0f;
  bool mouse = false;  // the mouse is in use: hints speak of taps
};

// Draws the page and records its hit rectangles; eases the list's scroll.
void draw_jukebox(Overlay& overlay, Jukebox& jukebox, const JukeboxScene& scene);
