/*
 * Plays soundtrack pack tracks on command from the emulated MegaDrive's 16-bit writes: the arm
 * word at the arm address enables commands, and command words then start a track, fade or pause
 * it, resume it or set the volume. Tracks are slots built from a cue sheet and numbered from 1.
 * mix pulls stereo frames one at a time through fetch, resamples them by Catmull-Rom interpolation
 * over a four-frame history and adds them onto the caller's buffer; begin must prime that history
 * before mixing. state_text and restore turn track, position, flags and volume into a short text
 * and back.
 */
#include "soundtrack/player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "soundtrack/track_audio.h"

namespace {

constexpr int kMaxTrack = 99;
// Counted per mix call: three failed fetches within one call stop the track.
constexpr int kFailedFetchesThatEndTrack = 3;
// A fade argument is a duration in these frames: 150 gives a rate of 0.5 per second, so the volume
// falls from full to silence in two seconds.
constexpr double kCdFramesPerSecond = 75.0;

// A command word holds the command in its high byte and the argument in the low byte: 0x1205 plays
// track 5 looped.
enum Command : uint16_t { kPlay = 0x11, kPlayLooped = 0x12, kFadeOut = 0x13, kResume = 0x14, kVolume = 0x15 };

// Catmull-Rom through p1..p2 at t in [0, 1).
double catmull_rom(double p0, double p1, double p2, double p3, double t) {
  // At t = 0 it returns p1 exactly, so a freshly begun track starts on its first frame.
  return p1 + 0.5 * t * (p2 - p0) + t * t * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
         t * t * t * (1.5 * (p1 - p2) + 0.5 * (p3 - p0));
}

int16_t add_clamped(int16_t sample, double value) {
  // Clamped before rounding so that absurd gains cannot overflow the conversion.
  if (std::isnan(value)) value = 0.0;
  const double rounded = std::round(std::clamp(value, -70000.0, 70000.0));
  const long sum = long(sample) + long(rounded);
  // Example: sample 30000 plus 5000 is clamped to 32767.
  return int16_t(std::clamp<long>(sum, -32768, 32767));
}

// The state line's comma-separated decimal numbers; stops at the first that does not parse.
template <typename T>
bool parse_number(const char*& at, const char* end, T& out) {
  // std::from_chars takes no leading '+' or whitespace, so such text ends the parse.
  const auto [next, error] = std::from_chars(at, end, out);
  if (error != std::errc()) return false;
  at = next;
  return true;
}

}  // namespace

// Track N goes in slot N-1; numbers outside 1 to 99 are dropped, gaps stay as empty slots, and a
// repeated number keeps the last entry. When the next entry reads the same file from a later
// start, the slot ends there, so tracks cut from one image file don't run into each other;
// otherwise the end stays -1, meaning the file's end. Tracks 2 and 3 of one file starting at 0 and
// 44100 give track 2 the end 44100.
std::vector<TrackSlot> SoundtrackPlayer::slots_from_cue(const std::vector<CueTrack>& tracks) {
  std::vector<TrackSlot> slots;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const CueTrack& track = tracks[i];
    if (track.number < 1 || track.number > kMaxTrack) continue;
    if (slots.size() < size_t(track.number)) slots.resize(size_t(track.number));
    TrackSlot& slot = slots[size_t(track.number) - 1];
    slot = TrackSlot{track.file, track.binary, track.start, -1, track.loop, track.loops};
    if (i + 1 < tracks.size() && !track.file.empty() && tracks[i + 1].file == track.file &&
        tracks[i + 1].start > track.start) {
      slot.end = tracks[i + 1].start;
    }
  }
  return slots;
}

bool SoundtrackPlayer::load_pack(const SoundtrackPack& pack, std::string& error) {
  std::vector<TrackSlot> slots = slots_from_cue(read_cue(pack.cue));
  // A cue with no usable tracks leaves the current slots and playback as they were.
  if (slots.empty()) {
    error = "no tracks in the cue sheet";
    return false;
  }
  set_slots(std::move(slots));
  return true;
}

void SoundtrackPlayer::set_slots(std::vector<TrackSlot> slots) {
  // New slots end any current playback, since track numbers refer to the old list.
  slots_ = std::move(slots);
  clear_playback();
}

// The arming state, the open reader and the read position are kept.
void SoundtrackPlayer::clear_playback() {
  current_ = 0;
  paused_ = false;
  looping_ = false;
  volume_ = 1.0f;
  fade_ = 1.0f;
  fade_rate_ = 0.0f;
}

MegaDrive::RomWriteHook SoundtrackPlayer::command_hook() {
  // The hook captures this player, which must outlive every use of the hook.
  return [this](MegaDrive&, unsigned address, unsigned short value, int size) {
    handle_write(address, value, size);
  };
}

void SoundtrackPlayer::handle_write(unsigned address, uint16_t value, int size) {
  // Only 16-bit writes count; any other word at the arm address disarms, and commands are ignored
  // while disarmed.
  if (size != 2) return;
  if (address == kPackArmAddress) {
    armed_ = value == kPackArmWord;
    return;
  }
  if (address != kPackCommandAddress || !armed_) return;
  const int argument = value & 0xFF;
  switch (value >> 8) {
    case kPlay:
    case kPlayLooped:
      play(argument, (value >> 8) == kPlayLooped, 0);
      break;
    case kFadeOut:
      // Argument 0, or nothing playing, pauses at once instead of fading.
      if (argument != 0 && current_ != 0) {
        fade_rate_ = float(kCdFramesPerSecond / argument);
      } else {
        paused_ = true;
        fade_ = 1.0f;
        fade_rate_ = 0.0f;
      }
      break;
    case kResume:
      // Resume clears a pause or fade but does not restart a track that has ended.
      paused_ = false;
      fade_ = 1.0f;
      fade_rate_ = 0.0f;
      break;
    case kVolume:
      volume_ = float(argument) / 255.0f;
      break;
    default:
      break;
  }
}

const TrackSlot* SoundtrackPlayer::slot(int track) const {
  // Null for 0, past the end, or a gap in the cue's numbering.
  if (track <= 0 || size_t(track) > slots_.size()) return nullptr;
  const TrackSlot& found = slots_[size_t(track) - 1];
  return found.file.empty() ? nullptr : &found;
}

bool SoundtrackPlayer::open_reader_for(const TrackSlot& slot) {
  // Tracks in one image file share the open reader instead of reopening it.
  if (reader_.is_open() && reader_.path() == slot.file) return true;
  return reader_.open(slot.file, slot.binary);
}

bool SoundtrackPlayer::begin(int track, bool loop, int64_t from) {
  const TrackSlot* found = slot(track);
  if (!found || !open_reader_for(*found)) return false;
  // `current_` is set before priming because fetch reads the slot it names; history_[0] starts
  // silent and the next three frames are read, leaving position_ three frames past `from`.
  current_ = track;
  looping_ = loop && found->loops;
  paused_ = false;
  fade_ = 1.0f;
  fade_rate_ = 0.0f;
  phase_ = 0.0;
  history_[0] = StereoFrame{};
  position_ = std::max<int64_t>(0, from);
  for (size_t i = 1; i < history_.size(); ++i) {
    StereoFrame frame;
    history_[i] = fetch(frame) ? frame : StereoFrame{};
  }
  return true;
}

bool SoundtrackPlayer::play(int track, bool loop, int64_t from) {
  // Cleared first so that a failed begin leaves nothing playing.
  current_ = 0;
  return begin(track, loop, from);
}

int64_t SoundtrackPlayer::track_end(const TrackSlot& slot) const {
  const int64_t frames = reader_.frames();
  // An end of -1 or one beyond the file means the file's end.
  return slot.end < 0 || slot.end > frames ? frames : slot.end;
}

bool SoundtrackPlayer::fetch(StereoFrame& frame) {
  const TrackSlot* found = slot(current_);
  if (!found) return false;
  const int64_t length = track_end(*found) - found->start;
  // Compared as a length so that a huge restored position cannot overflow start + position.
  if (position_ >= length) {
    if (!looping_) return false;
    // A loop point outside the track (even a negative one) would read another track's audio.
    position_ = found->loop >= 0 && found->loop < length ? found->loop : 0;
  }
  if (!reader_.read_frame(found->start + position_, frame)) return false;
  ++position_;
  return true;
}

void SoundtrackPlayer::mix(int16_t* frames, int count, int output_rate, float gain) {
  if (current_ == 0 || paused_ || !reader_.is_open() || output_rate <= 0) return;
  // Source frames advanced per output frame: a 44100 Hz track mixed at 48000 Hz steps 0.91875, so
  // the history moves slightly less than once per output frame.
  const double step = double(reader_.rate()) / output_rate;
  int failed_fetches = 0;
  for (int i = 0; i < count; ++i) {
    // Recomputed per frame because a fade lowers fade_ as it goes.
    const double scale = double(gain) * volume_ * fade_ * 32767.0;
    const auto& [p0, p1, p2, p3] = history_;
    frames[2 * i] =
        add_clamped(frames[2 * i], scale * catmull_rom(p0.left, p1.left, p2.left, p3.left, phase_));
    frames[2 * i + 1] =
        add_clamped(frames[2 * i + 1], scale * catmull_rom(p0.right, p1.right, p2.right, p3.right, phase_));
    if (fade_rate_ != 0.0f) {
      fade_ -= fade_rate_ / float(output_rate);
      if (fade_ <= 0.0f) {
        paused_ = true;
        // Reaching silence pauses and restores full fade, so a later resume plays at normal
        // volume.
        fade_ = 1.0f;
        fade_rate_ = 0.0f;
        return;
      }
    }
    phase_ += step;
    while (phase_ >= 1.0) {
      phase_ -= 1.0;
      history_[0] = history_[1];
      history_[1] = history_[2];
      history_[2] = history_[3];
      StereoFrame frame;
      if (fetch(frame)) {
        history_[3] = frame;
      } else {
        // A failed fetch feeds silence into the history.
        history_[3] = StereoFrame{};
        if (++failed_fetches >= kFailedFetchesThatEndTrack) {
          current_ = 0;
          return;
        }
      }
    }
  }
}

std::string SoundtrackPlayer::state_text() const {
  if (current_ == 0) return {};
  // Example: "t5,1200,3,255" is track 5, position 1200, paused and looping, full volume. Three is
  // subtracted to undo begin's priming, so restore resumes at the frame in history_[1], the one
  // being heard. Nothing playing gives an empty text.
  const int flags = (paused_ ? 2 : 0) + (looping_ ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "t%d,%lld,%d,%d", current_,
                static_cast<long long>(std::max<int64_t>(0, position_ - 3)), flags,
                int(std::lround(volume_ * 255.0f)));
  return text;
}

void SoundtrackPlayer::restore(const std::string& text) {
  // Playback is cleared first, so bad text leaves nothing playing. Track, position and flags are
  // required; volume is optional and defaults to 255.
  clear_playback();
  if (text.size() < 2 || text[0] != 't') return;
  const char* at = text.data() + 1;
  const char* end = text.data() + text.size();
  int track = 0;
  long long position = 0;
  int flags = 0;
  int volume = 255;
  int parsed = 0;
  if (parse_number(at, end, track)) {
    ++parsed;
    // `++at` steps over the comma before the next number.
    if (at < end && *at == ',' && parse_number(++at, end, position)) {
      ++parsed;
      if (at < end && *at == ',' && parse_number(++at, end, flags)) {
        ++parsed;
        if (at < end && *at == ',' && parse_number(++at, end, volume)) ++parsed;
      }
    }
  }
  if (parsed < 3) return;
  if (!begin(track, (flags & 1) != 0, position)) {
    current_ = 0;
    return;
  }
  // Pause is applied after begin, which always unpauses.
  paused_ = (flags & 2) != 0;
  volume_ = float(std::clamp(volume, 0, 255)) / 255.0f;
}

double SoundtrackPlayer::track_seconds(int track) const {
  // Probes the file apart from the open reader; a missing or unprobeable track gives 0. A track
  // from 0 to 441000 at 44100 Hz gives 10 seconds.
  const TrackSlot* found = slot(track);
  TrackAudioFormat format;
  if (!found || !probe_track_audio(found->file, found->binary, format)) return 0.0;
  const int64_t end = found->end < 0 || found->end > format.frames ? format.frames : found->end;
  return double(std::max<int64_t>(0, end - found->start)) / format.rate;
}
