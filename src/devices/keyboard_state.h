#pragma once
// The keyboard as the tick sees it: keys held now, keys that went down
// since the previous tick (so a tap shorter than a tick is never lost) and
// the most recent key, all by virtual-key number.

#include <array>
#include <functional>

constexpr int kKeyCount = 256;

enum : int {
  kVkShift = 16,
  kVkControl = 17,
  kVkAlt = 18,
  kVkPrintScreen = 44,
  kVkLeftShift = 160,
  kVkRightShift = 161,
  kVkLeftControl = 162,
  kVkRightControl = 163,
  kVkLeftAlt = 164,
  kVkRightAlt = 165,
};

class KeyboardState {
 public:
  // Reads the window system's own idea of whether a key is held; asked
  // only when a generic Shift, Ctrl or Alt arrives without its side.
  using SystemKeyHeld = std::function<bool(int vk)>;

  explicit KeyboardState(SystemKeyHeld system_key_held = {});

  void key_event(int vk, bool is_down);
  // Start of a tick: what went down since the last roll becomes `pressed`.
  void roll();
  void clear();

  bool down(int vk) const { return in_range(vk) && down_[size_t(vk)]; }
  bool pressed(int vk) const { return in_range(vk) && pressed_[size_t(vk)]; }
  int last_key() const { return last_key_; }
  // Any key went down during the rolled tick.
  bool any_pressed() const;

 private:
  static bool in_range(int vk) { return vk >= 1 && vk < kKeyCount; }
  void mark_pressed(int vk);
  void generic_arrived(int generic, int left, int right, bool is_down);
  void side_arrived(int generic, int left, int right);

  SystemKeyHeld system_key_held_;
  std::array<bool, kKeyCount> down_ = {};
  std::array<bool, kKeyCount> pressed_pending_ = {};
  std::array<bool, kKeyCount> pressed_ = {};
  int last_key_pending_ = 0;
  int last_key_ = 0;
};
