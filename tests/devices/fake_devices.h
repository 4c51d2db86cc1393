/*
 * Scripted implementations of the platform's audio device and input backend, each holding a
 * pointer to a plain state struct that the test owns and edits between calls. The fakes read and
 * write only that struct, so a test sets availability, failure, queued frames, pad and joystick
 * readings or held keys directly and then watches how the code above reacts. The audio fake
 * records every accepted queue call and its samples, while the input fake clears one-shot tap and
 * reach fields after each read. Each state struct must outlive the fake that points at it.
 */
#pragma once
// Scripted stand-ins for the sound card and the controllers, so the rules
// above the platform layer can be driven tick by tick with a fake clock.

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "platform/audio_device.h"
#include "platform/input_backend.h"

// Owned by the test and shared with FakeAudioDevice; tests lower queued by hand to stand for
// playback, and samples keeps two int16_t values per accepted frame.
struct FakeAudioState {
  bool available = true;  // open succeeds
  bool open = false;
  // Seen by failed() only while the device is open; a successful open clears it.
  bool failed = false;
  bool playing = false;
  int queued = 0;
  // Counts every open attempt, including ones that fail, so tests can tell whether a re-open was
  // tried.
  int opens = 0;
  std::vector<int> queue_calls;  // frames per accepted queue call
  std::vector<int16_t> samples;  // everything accepted, in order
};

class FakeAudioDevice final : public platform::AudioDevice {
 public:
  explicit FakeAudioDevice(FakeAudioState* state) : s_(state) {}
  // A successful open starts from an empty, stopped queue, whatever the previous open left behind.
  bool open(int) override {
    ++s_->opens;
    if (!s_->available) return false;
    s_->open = true;
    s_->failed = false;
    s_->queued = 0;
    s_->playing = false;
    return true;
  }
  void close() override { s_->open = false; }
  bool is_open() const override { return s_->open; }
  bool failed() const override { return s_->open && s_->failed; }
  // While open it accepts every frame offered in one go, so the fake itself puts no cap on queued;
  // a closed device refuses everything and records nothing.
  bool queue(const int16_t* samples, int frames) override {
    if (!s_->open) return false;
    s_->queued += frames;
    s_->queue_calls.push_back(frames);
    s_->samples.insert(s_->samples.end(), samples, samples + size_t(frames) * 2);
    return true;
  }
  // Reads zero while closed, whatever queued still holds.
  int queued_frames() const override { return s_->open ? s_->queued : 0; }
  void set_playing(bool playing) override { s_->playing = playing; }
  const std::string& error() const override { return error_; }

 private:
  FakeAudioState* s_;
  std::string error_;
};

struct FakeJoystick {
  platform::JoystickInfo info;
  platform::JoystickState state;
  bool readable = true;
};

// An empty pad slot means no pad is connected there; changed is a one-shot flag the test raises to
// announce a device change.
struct FakeInputState {
  std::array<std::optional<platform::PadState>, platform::kPadUsers> pads;
  std::array<int, platform::kPadUsers> subtypes = {1, 1, 1, 1};
  std::vector<FakeJoystick> joysticks;
  std::vector<int64_t> open_joysticks;
  int opens = 0;
  bool changed = false;
  std::map<int, bool> held_keys;

  // Linear search by instance; nullptr when no joystick matches.
  FakeJoystick* joystick(int64_t instance) {
    for (FakeJoystick& j : joysticks) {
      if (j.info.instance == instance) return &j;
    }
    return nullptr;
  }
};

class FakeInputBackend final : public platform::InputBackend {
 public:
  explicit FakeInputBackend(FakeInputState* state) : s_(state) {}
  bool refresh_devices() override { return std::exchange(s_->changed, false); }
  // The reading is zeroed first, so an empty slot returns false with a blank state; a connected
  // slot copies out the stored state before the clearing below.
  bool read_pad(int user, platform::PadState* state) override {
    *state = {};
    if (!s_->pads[size_t(user)]) return false;
    *state = *s_->pads[size_t(user)];
    platform::PadState& pad = *s_->pads[size_t(user)];
    // Taps and how far the stick went are reported once.
    pad.tapped = 0;
    pad.thumb_lx_low = pad.thumb_lx_high = pad.thumb_ly_low = pad.thumb_ly_high = 0;
    return true;
  }
  int pad_subtype(int user) override { return s_->subtypes[size_t(user)]; }
  std::vector<platform::JoystickInfo> list_joysticks() override {
    std::vector<platform::JoystickInfo> list;
    for (const FakeJoystick& j : s_->joysticks) list.push_back(j.info);
    return list;
  }
  // An unknown instance fails without counting; a repeated open adds the instance again, and
  // close_joystick removes every copy.
  bool open_joystick(int64_t instance) override {
    if (s_->joystick(instance) == nullptr) return false;
    ++s_->opens;
    s_->open_joysticks.push_back(instance);
    return true;
  }
  void close_joystick(int64_t instance) override {
    auto& open = s_->open_joysticks;
    open.erase(std::remove(open.begin(), open.end(), instance), open.end());
  }
  // Unknown, unreadable or unopened joysticks return false with a zeroed state.
  bool read_joystick(int64_t instance, platform::JoystickState* state) override {
    *state = {};
    FakeJoystick* j = s_->joystick(instance);
    const auto& open = s_->open_joysticks;
    if (j == nullptr || !j->readable || std::find(open.begin(), open.end(), instance) == open.end())
      return false;
    *state = j->state;
    // Taps and how far the axes went are reported once.
    j->state.tapped_buttons = 0;
    j->state.tapped_hat = 0;
    j->state.x_low = j->state.x_high = j->state.y_low = j->state.y_high = 0;
    return true;
  }
  // operator[] inserts false for a key never set, so any key the test has not touched reads as up.
  bool key_held(int vk) override { return s_->held_keys[vk]; }
  std::string key_name(int vk) override { return vk == 186 ? ";" : vk == 65 ? "a" : ""; }

 private:
  FakeInputState* s_;
};
