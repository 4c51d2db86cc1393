/*
 * Runs the sound test and the music player on a private Session, booted from the chosen revision
 * with widescreen and cheats cleared. open_game builds the row list from the module's tracks: all
 * of them in sound-test mode, only the music otherwise. For the music player it also adds one
 * source per pack that has a usable track map, with source 0 being the console itself. play
 * chooses between pack playback and the module's play_track, and stop undoes whichever one
 * from_pack marks as active. input turns a tick's keys, pad and taps into selection, playback and
 * requests for the App; step runs one frame and updates the meters, and mixed feeds the pack
 * meters.
 */
#include "ui/jukebox.h"

#include <algorithm>
#include <cmath>

#include "games/game_module.h"
#include "soundtrack/player.h"
#include "soundtrack/track_map.h"
#include "ui/launcher.h"

namespace {

// Added to elapsed for each stepped frame while a row plays; console playback's clock is this
// running sum.
constexpr double kFrameSeconds = 1.0 / 59.92274340431231;
// Full chip output reads about 1 on the meters.
constexpr float kFmFullLevel = 6000.0f;
// PSG peaks are divided by this and step then takes the square root, so a peak of 650 shows as
// sqrt(0.25) = 0.5.
constexpr float kPsgFullLevel = 2600.0f;
// Each frame a meter keeps at least 86% of its last level: a level of 1 followed by silence falls
// to 0.86, then about 0.74.
constexpr float kMeterDecay = 0.86f;
// Peak marks drop by this much per frame but never below the current level.
constexpr float kPeakFall = 0.012f;
constexpr float kQuietLevel = 0.02f;
// A non-music row counts as finished once every meter has stayed under kQuietLevel for more than
// this many frames in a row.
constexpr int kQuietFramesToFinish = 20;
// Page up and page down move the selection by this many rows, clamped to the list's ends rather
// than wrapping.
constexpr int kPageRows = 10;
constexpr int kTabKey = 0x09;
constexpr uint32_t kPadY = 1u << 7;

}  // namespace

Jukebox::Jukebox() = default;
Jukebox::~Jukebox() = default;

bool Jukebox::open_game(const JukeboxGame& game, bool sound_test_mode, const Settings& settings) {
  // Closing first means a failed open leaves the page closed with no session.
  close();
  if (!game.module || game.revision < 0 || size_t(game.revision) >= game.images.size() ||
      !game.images[size_t(game.revision)]) {
    return false;
  }
  auto fresh = std::make_unique<Session>();
  fresh->set_output_rate(kJukeboxOutputRate);
  if (!fresh->load(game.module, *game.images[size_t(game.revision)])) return false;
  // Works on a copy, so the player's own widescreen and cheat choices never reach the page's
  // session.
  Settings plain = settings;
  plain.widescreen = 0;
  plain.cheats.clear();
  fresh->apply_settings(plain);
  game.module->jukebox_boot(*fresh->machine);
  // The boot's own sound is not the page's.
  fresh->machine->audio_frames = 0;
  fresh->clear_audio();

  // The new session replaces the old one only after it has loaded and booted.
  session = std::move(fresh);
  module = game.module;
  sound_test = sound_test_mode;
  game_items.clear();
  for (const JukeboxTrack& track : module->tracks()) {
    // The sound test lists every track; the music player lists only the music.
    if (sound_test || track.music) game_items.push_back({track.id, track.name, track.music, 0});
  }
  selected = 0;
  playing = -1;
  elapsed = 0.0;
  pack_length = 0.0;
  scroll = 0.0f;
  free_scroll = false;
  quiet_frames = 0;
  levels = {};
  peaks = {};
  pack_peak_left = pack_peak_right = 0.0f;
  // Entry 0 is always the original music, so sources.size() >= 2 means at least one pack can be
  // chosen.
  sources.assign(1, JukeboxSource{});
  source = 0;
  from_pack = false;
  open = true;

  int chosen = 0;
  if (!sound_test) {
    for (const SoundtrackPack& pack : game.packs) {
      const SoundtrackTrackMap& map = track_map(game, pack);
      // A pack whose map comes out empty, whether its patch failed or nothing maps, gets no source
      // entry.
      if (map.empty()) continue;
      JukeboxSource entry;
      entry.pack = pack;
      entry.map = map;
      for (const auto& [track, name] : pack_track_names(pack)) {
        const bool mapped = std::any_of(map.begin(), map.end(), [track = track](const auto& request) {
          return request.second.track == track;
        });
        // Pack tracks that no request maps to become extra rows with id -track, so they never
        // clash with a game sound number and play recognises them by their sign.
        if (!mapped) entry.extra.push_back({-track, name, true, 0});
      }
      sources.push_back(std::move(entry));
      // The chosen pack is matched by name; with no name or no match the original music stays
      // selected.
      if (!game.chosen_pack.empty() && pack.name == game.chosen_pack) chosen = int(sources.size()) - 1;
    }
  }
  rebuild_items();
  // Selecting after rebuild_items lets select_source attach the pack; with chosen at 0 nothing is
  // attached.
  if (chosen > 0) select_source(chosen);
  return true;
}

const SoundtrackTrackMap& Jukebox::track_map(const JukeboxGame& game, const SoundtrackPack& pack) {
  // Keys join the patch path and the revision: a patch at a/b with revision 1 keys as "a/b|1".
  const std::string key = pack.patch.string() + "|" + std::to_string(game.revision);
  const auto cached = map_cache_.find(key);
  if (cached != map_cache_.end()) return cached->second;
  SoundtrackTrackMap map;
  std::vector<uint8_t> patched;
  std::string error;
  // On failure the empty map is cached too, so a failing pack is not retried this run and
  // open_game skips it.
  if (prepare_patched_rom(*game.module, game.revision, game.images, pack, soundtrack_track_map, patched,
                          error)) {
    map = soundtrack_track_map(*game.module, patched);
  }
  // std::map never moves its nodes, so the returned reference stays valid as later packs are
  // added.
  return map_cache_.emplace(key, std::move(map)).first->second;
}

void Jukebox::close() {
  open = false;
  playing = -1;
  from_pack = false;
  // Releasing the session drops the running game copy, while map_cache_ is kept across closes.
  session.reset();
  module = nullptr;
  items.clear();
  game_items.clear();
  sources.clear();
  source = 0;
}

void Jukebox::rebuild_items() {
  // The list is the game's rows followed, for a pack source, by that pack's extra rows; source 0
  // adds nothing.
  items = game_items;
  if (source > 0 && size_t(source) < sources.size()) {
    const std::vector<JukeboxItem>& extra = sources[size_t(source)].extra;
    items.insert(items.end(), extra.begin(), extra.end());
  }
}

// Rows are found by id rather than by index because the extra rows change whenever the source
// does.
int Jukebox::row_of(int id) const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].id == id) return int(i);
  }
  return -1;
}

void Jukebox::select_source(int index) {
  if (!session || index < 0 || size_t(index) >= sources.size()) return;
  // Playback and selection are remembered by id before the switch, since rows shift when the list
  // is rebuilt.
  const bool was_playing = playing >= 0 && size_t(playing) < items.size();
  const int playing_id = was_playing ? items[size_t(playing)].id : 0;
  const int selected_id = selected >= 0 && size_t(selected) < items.size() ? items[size_t(selected)].id : 0;
  stop();
  source = index;
  if (source > 0) {
    std::string error;
    // If the pack cannot be attached, the page falls back to the original music.
    if (!session->attach_soundtrack(sources[size_t(source)].pack, error)) source = 0;
  } else {
    session->detach_soundtrack();
  }
  rebuild_items();
  const int row = row_of(selected_id);
  if (row >= 0) {
    selected = row;
  } else {
    // When the selected row is gone, for example a pack-only row of the old pack, the old index is
    // clamped into the new list, or to 0 when it is empty.
    selected = std::clamp(selected, 0, std::max(0, int(items.size()) - 1));
  }
  if (was_playing) {
    const int again = row_of(playing_id);
    // The same piece restarts from the new source; a pack-only piece the new source lacks stays
    // stopped.
    if (again >= 0) play(again);
  }
}

void Jukebox::silence_pack() {
  if (session && session->soundtrack) session->soundtrack->clear_playback();
}

void Jukebox::play(int row) {
  if (!session || !module || row < 0 || size_t(row) >= items.size()) return;
  const JukeboxItem& item = items[size_t(row)];
  // Pack playback needs a pack source, a music row and an attached player; otherwise the console
  // plays the row.
  if (source > 0 && item.music && session->soundtrack) {
    const JukeboxSource& from = sources[size_t(source)];
    int track = 0;
    bool looped = false;
    // A pack-only row plays its own track, looped; a game row takes its track and looping from the
    // map.
    if (item.id < 0) {
      track = -item.id;
      looped = true;
    } else if (const auto found = from.map.find(item.id); found != from.map.end()) {
      track = found->second.track;
      looped = found->second.looped;
    }
    // The chips are stopped only when console playback was running, so moving between pack tracks
    // leaves them alone.
    if (track > 0 && session->soundtrack->play(track, looped, 0)) {
      if (playing >= 0 && !from_pack) module->stop_sound(*session->machine);
      from_pack = true;
      pack_length = session->soundtrack->track_seconds(track);
      playing = row;
      elapsed = 0.0;
      quiet_frames = 0;
      return;
    }
  }
  // Falling through also covers a pack track that failed to start: the pack is silenced and the
  // console takes over.
  silence_pack();
  from_pack = false;
  // A track only the pack has cannot be asked of the console.
  if (item.id < 0) {
    playing = -1;
    return;
  }
  module->play_track(*session->machine, item.id);
  playing = row;
  elapsed = 0.0;
  quiet_frames = 0;
}

void Jukebox::stop() {
  if (from_pack) {
    silence_pack();
  } else if (session && module) {
    module->stop_sound(*session->machine);
  }
  from_pack = false;
  playing = -1;
}

double Jukebox::shown_seconds() const {
  if (!from_pack || !session || !session->soundtrack) return elapsed;
  const SoundtrackPlayer& player = *session->soundtrack;
  const int rate = player.reader_rate();
  if (rate <= 0) return 0.0;
  // position() counts reader frames: at 44100 frames a second, a position of 88203 shows 2.0
  // seconds.
  return double(std::max<int64_t>(0, player.position() - 3)) / rate;
}

JukeboxRequest Jukebox::input(const UiInput& ui) {
  if (!open) return JukeboxRequest::kNone;
  // Back or Escape closes before anything else is looked at, taps included.
  if (ui.back || ui.escape) return JukeboxRequest::kClose;
  const int rows = int(items.size());
  if (rows > 0) {
    if (ui.wheel != 0) {
      // Wheel scrolling detaches the list from the selection, 3 rows per wheel unit, until a key
      // moves the selection again.
      free_scroll = true;
      scroll += 3.0f * ui.wheel;
    }
    if (ui.up || ui.down || ui.page_up || ui.page_down) free_scroll = false;
  }

  bool activate = false;
  if (ui.tap) {
    const float x = float(ui.tap_x);
    const float y = float(ui.tap_y);
    // Hit tests use the rectangles recorded by the last draw; the game switch only answers outside
    // sound-test mode.
    if (!sound_test && rect_contains(switch_rect, x, y)) return JukeboxRequest::kNextGame;
    if (sources.size() >= 2 && rect_contains(source_rect, x, y)) {
      select_source((source + 1) % int(sources.size()));
      return JukeboxRequest::kNone;
    }
    // A tap above the list that hit neither control closes the page.
    if (y < list_top) return JukeboxRequest::kClose;
    if (rect_contains(list_rect, x, y) && row_height > 0) {
      // Only a row that exists is taken: the space below the last row, and
      // an empty list, answer nothing.
      const int row = int(std::floor((y - list_top) / row_height + scroll));
      if (row >= 0 && row < rows) {
        selected = row;
        activate = true;
      }
    }
  } else {
    // Without a tap, Confirm plays or stops the selected row.
    activate = ui.confirm;
  }

  if (rows > 0) {
    // Up and down wrap: with 12 rows, up from row 0 lands on row 11.
    if (ui.up) selected = (selected + rows - 1) % rows;
    if (ui.down) selected = (selected + 1) % rows;
    if (ui.page_up) selected = std::max(0, selected - kPageRows);
    if (ui.page_down) selected = std::min(rows - 1, selected + kPageRows);
  }
  if (!sound_test) {
    if (ui.left) return JukeboxRequest::kPreviousGame;
    if (ui.right) return JukeboxRequest::kNextGame;
  }
  // Tab or the pad's Y cycles the sources, wrapping from the last pack back to the original music.
  if ((ui.key == kTabKey || (ui.pad_pressed & kPadY)) && sources.size() >= 2) {
    select_source((source + 1) % int(sources.size()));
  }
  if (activate && rows > 0 && selected >= 0 && selected < rows) {
    // Activating the playing row stops it; any other row starts and replaces what was playing.
    if (selected == playing) {
      stop();
    } else {
      play(selected);
    }
  }
  return JukeboxRequest::kNone;
}

void Jukebox::step() {
  if (!open || !session || !module) return;
  module->jukebox_frame(*session->machine);
  session->run_frame(0, 0);
  if (playing >= 0) elapsed += kFrameSeconds;
  // A pack track that ended or paused ends pack playback the same way stop does, clearing the
  // now-playing row.
  if (from_pack &&
      (!session->soundtrack || session->soundtrack->current() == 0 || session->soundtrack->paused())) {
    stop();
  }

  int32_t fm[6] = {};
  int32_t psg[4] = {};
  session->machine->ym.take_channel_peaks(fm);
  session->machine->psg.take_channel_peaks(psg);
  std::array<float, kJukeboxMeters> values = {};
  // In pack mode only the two pack peaks feed the meters; the other eight get 0 and decay away.
  if (from_pack) {
    values[0] = pack_peak_left;
    values[1] = pack_peak_right;
  } else {
    for (int i = 0; i < 6; ++i) values[size_t(i)] = float(fm[i]) / kFmFullLevel;
    for (int i = 0; i < 4; ++i) values[size_t(6 + i)] = float(psg[i]) / kPsgFullLevel;
  }
  // Reset after reading, so each frame shows only what mixed saw since the previous step.
  pack_peak_left = pack_peak_right = 0.0f;
  bool quiet = true;
  for (size_t i = 0; i < levels.size(); ++i) {
    // The square root lifts quiet sounds: a value of 0.04 shows as 0.2, and results are clamped to
    // at most 1.
    const float level = std::min(1.0f, std::sqrt(std::max(0.0f, values[i])));
    levels[i] = std::max(level, kMeterDecay * levels[i]);
    peaks[i] = std::max(peaks[i] - kPeakFall, levels[i]);
    if (levels[i] >= kQuietLevel) quiet = false;
  }
  quiet_frames = quiet ? quiet_frames + 1 : 0;
  // Music rows play until they are stopped; a sound effect row is cleared as finished after the
  // quiet run.
  if (playing >= 0 && size_t(playing) < items.size() && !items[size_t(playing)].music &&
      quiet_frames > kQuietFramesToFinish) {
    playing = -1;
  }
}

void Jukebox::mixed(const int16_t* frames, size_t count) {
  // Frames are interleaved left then right, so `count` stereo frames span 2 * count samples.
  if (!from_pack) return;
  for (size_t i = 0; i < count; ++i) {
    // Dividing by 32768 maps full scale to 1, with -32768 giving exactly 1.
    pack_peak_left = std::max(pack_peak_left, std::abs(float(frames[2 * i])) / 32768.0f);
    pack_peak_right = std::max(pack_peak_right, std::abs(float(frames[2 * i + 1])) / 32768.0f);
  }
}
