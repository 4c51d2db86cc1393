#pragma once
// Keyboard, up to four pads and up to four other controllers, turned into
// the two console controller words of a running game, the six hotkeys (and
// F11), and the per-tick menu snapshot. Eight device slots: 0-3 are the pad
// slots (shown as 1-4), 4-7 other controllers (shown as 5-8).
//
// Per tick the App calls begin_tick(now), then reads controller_word,
// hotkey_pressed / hotkey_held, key_pressed(kVkF11) and build_ui_input(dt).
// The window's key, mouse and device-change events go to key_event,
// mouse_button, mouse_wheel and device_change as they arrive.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/keyboard_state.h"
#include "devices/noise_guard.h"
#include "devices/ui_input.h"
#include "settings/settings.h"

namespace platform {
class InputBackend;
}

constexpr int kDeviceSlots = 8;
constexpr int kPadSlots = 4;
constexpr int64_t kPadRetryMs = 1000;
constexpr int64_t kSecondScanMs = 1500;
constexpr int kVkF11 = 122;

enum Hotkey : int {
  kHotkeyFastForward = 0,
  kHotkeyRewind = 1,
  kHotkeyMenu = 2,
  kHotkeyQuickSave = 3,
  kHotkeyQuickLoad = 4,
  kHotkeyScreenshot = 5,
};

// Console controller word bits.
enum : uint16_t {
  kWordUp = 0x1,
  kWordDown = 0x2,
  kWordLeft = 0x4,
  kWordRight = 0x8,
  kWordB = 0x10,
  kWordC = 0x20,
  kWordA = 0x40,
  kWordStart = 0x80,
  // A six-button pad's X, Y, Z and Mode.
  kWordX = 0x100,
  kWordY = 0x200,
  kWordZ = 0x400,
  kWordMode = 0x800,
};
inline constexpr std::array<uint16_t, kExtraButtons> kExtraWordBits = {kWordX, kWordY, kWordZ, kWordMode};
// The word bit of each binding, in binding order (Up, Down, Left, Right, A, B, C, Start).
inline constexpr std::array<uint16_t, kButtons> kBindingWordBits = {
    kWordUp, kWordDown, kWordLeft, kWordRight, kWordA, kWordB, kWordC, kWordStart};

struct DeviceSlot {
  bool present = false;
  bool connected = false;
  std::string name;
  uint32_t buttons = 0;          // pad bits, stick directions included
  uint32_t buttons_pressed = 0;  // set at this poll and not at the previous one
  float stick_x = 0;
  float stick_y = 0;         // negative is up
  uint64_t raw_buttons = 0;  // other controllers: button n in bit n
  uint64_t raw_pressed = 0;
  bool ignored = false;  // noisy, or other controllers switched off
};

// The part of the settings record that input reads.
struct InputBindings {
  std::array<std::array<int, kButtons>, kPlayers> keys = kDefaultKeys;
  std::array<std::array<uint32_t, kButtons>, kPlayers> pads = {kDefaultPads, kDefaultPads};
  std::array<int, kPlayers> pad_index = {-1, -1};
  bool stick_as_dpad = true;
  bool menu_confirm_right = false;
  bool other_controllers = true;
  std::array<int, kHotkeys> hotkey_keys = kDefaultHotkeyKeys;
  std::array<uint32_t, kHotkeys> hotkey_pads = kDefaultHotkeyPads;
  // Six-button pads: which players have one, and their X, Y, Z, Mode bindings.
  std::array<int, kPlayers> pad_type = {0, 0};
  std::array<std::array<int, kExtraButtons>, kPlayers> extra_keys = kDefaultExtraKeys;
  std::array<std::array<uint32_t, kExtraButtons>, kPlayers> extra_pads = {kDefaultExtraPads,
                                                                          kDefaultExtraPads};
};

class Input {
 public:
  // The system's devices.
  Input();
  // Given devices (tests).
  explicit Input(std::unique_ptr<platform::InputBackend> backend);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // Start-up: looks at the attached devices once.
  void startup(int64_t now_ms);
  // Releases every device and forgets all slots and keys.
  void shutdown();
  void apply_settings(const Settings& settings);
  void set_autotest(bool on) { autotest_ = on; }

  // ---- Events from the window ----
  void key_event(int vk, bool is_down);
  // Key event straight from the window system's keycode and scancode.
  void window_key_event(int32_t keycode, int32_t scancode, bool is_down);
  // On focus loss (not in autotest mode), so no key stays held.
  void clear_keyboard() { keyboard_.clear(); }
  // button 1 left, 3 right (as the window reports them).
  void mouse_button(int button, int x, int y);
  void mouse_wheel(float steps);
  // A controller came or went: scan at the next tick and 1500 ms later, and
  // look at every empty pad slot at once.
  void device_change(int64_t now_ms);

  // ---- Once per tick ----
  // Rolls the keyboard, rescans when due, polls all eight slots.
  void begin_tick(int64_t now_ms);
  void scan_devices();
  void poll_pad(int slot, int64_t now_ms);
  void poll_joystick(int slot, int64_t now_ms);
  UiInput build_ui_input(double dt, const UiMouseRoute& route = {});

  // ---- Reading ----
  uint16_t controller_word(int player) const;
  // True when no binding of either player reports anything (before the
  // opposite directions cancel), so a menu's confirm is not carried into the game.
  bool players_idle() const;
  // The slot a player's pad bindings read, -1 for none.
  int pad_slot(int player) const;
  bool hotkey_pressed(int hotkey) const;
  bool hotkey_held(int hotkey) const;
  bool key_pressed(int vk) const { return keyboard_.pressed(vk); }
  bool key_down(int vk) const { return keyboard_.down(vk); }
  // Whether the last press came from a pad (menus then show pad hints).
  bool pad_last_used() const { return pad_last_used_; }
  const DeviceSlot& device(int slot) const;
  std::string key_name(int vk) const;
  std::string hotkey_text(int hotkey) const;
  const InputBindings& bindings() const { return bindings_; }

 private:
  struct PadSlotState {
    int64_t next_poll_ms = 0;
  };
  struct JoystickSlotState {
    int64_t instance = -1;
    uint32_t id = 0;  // product << 16 | vendor
    NoiseGuard guard;
  };

  uint16_t word_before_cancel(int player) const;
  int hotkey_key(int hotkey) const;
  uint32_t hotkey_mask(int hotkey) const;
  void release_joystick_slot(int slot);
  uint32_t held_ui_directions() const;

  std::unique_ptr<platform::InputBackend> backend_;
  InputBindings bindings_;
  bool autotest_ = false;
  KeyboardState keyboard_;
  std::array<DeviceSlot, kDeviceSlots> devices_;
  std::array<PadSlotState, kPadSlots> pad_slots_;
  std::array<JoystickSlotState, kDeviceSlots - kPadSlots> joystick_slots_;
  std::vector<uint32_t> pad_ids_;  // product << 16 | vendor of every pad
  bool scan_due_ = false;
  int64_t second_scan_at_ = -1;
  bool pad_last_used_ = false;
  // Menu direction repeat: held on the previous build, and time to the next repeat.
  std::array<bool, 4> repeat_held_ = {};
  std::array<double, 4> repeat_timer_ = {};
  bool tap_pending_ = false;
  int tap_x_ = 0;
  int tap_y_ = 0;
  bool right_click_pending_ = false;
  float wheel_pending_ = 0;
};
