#pragma once
// Game controllers, other joysticks and keyboard facts as the input layer
// needs them, without exposing SDL. Game controllers fill four pad slots in
// the order they arrive and are read in the classic four-slot pad layout
// (button bits, 0..255 triggers, stick y positive upward); every other
// joystick is read as buttons 0..63, one hat in hundredths of degrees and
// two axes scaled to -1000..1000. The interface is abstract so the layer
// above can be tested with scripted devices.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int kPadUsers = 4;

// Button bits of PadState::buttons.
enum : uint16_t {
  kPadDpadUp = 0x0001,
  kPadDpadDown = 0x0002,
  kPadDpadLeft = 0x0004,
  kPadDpadRight = 0x0008,
  kPadStart = 0x0010,
  kPadBack = 0x0020,
  kPadLeftThumb = 0x0040,
  kPadRightThumb = 0x0080,
  kPadLeftShoulder = 0x0100,
  kPadRightShoulder = 0x0200,
  kPadGuide = 0x0400,
  kPadA = 0x1000,
  kPadB = 0x2000,
  kPadX = 0x4000,
  kPadY = 0x8000,
};

// Kinds of pad, numbered as pad capabilities report them.
enum : int {
  kPadSubtypeUnknown = -1,
  kPadSubtypeGamepad = 1,
  kPadSubtypeWheel = 2,
  kPadSubtypeArcadeStick = 3,
  kPadSubtypeFlightStick = 4,
  kPadSubtypeDancePad = 5,
  kPadSubtypeGuitar = 6,
  kPadSubtypeDrumKit = 8,
  kPadSubtypeArcadePad = 19,
};

struct PadState {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0;
  uint8_t right_trigger = 0;
  int16_t thumb_lx = 0;
  int16_t thumb_ly = 0;
  // Buttons that went down since the previous read, including those let go
  // again before it: a quick tap falls between two reads at low frame rates.
  uint16_t tapped = 0;
  // How far the left stick went each way since the previous read, the
  // position at the read included (0 when it stayed on the other side): a
  // push let go again between two reads still moves a menu.
  int16_t thumb_lx_low = 0;
  int16_t thumb_lx_high = 0;
  int16_t thumb_ly_low = 0;
  int16_t thumb_ly_high = 0;
};

constexpr uint32_t kHatCentred = 0xFFFF;

// Directions of JoystickState::tapped_hat.
enum : uint8_t { kHatTapUp = 0x1, kHatTapRight = 0x2, kHatTapDown = 0x4, kHatTapLeft = 0x8 };

struct JoystickInfo {
  int64_t instance = -1;  // stable while the device stays attached
  std::string name;
  std::string product_name;
  uint16_t vendor = 0;
  uint16_t product = 0;
  bool game_controller = false;  // such devices are read through the pad slots
};

struct JoystickState {
  uint64_t buttons = 0;        // bit n: button n
  uint32_t hat = kHatCentred;  // hundredths of degrees clockwise from up
  int32_t x = 0;               // -1000..1000
  int32_t y = 0;               // -1000..1000, positive downward
  // Buttons and hat directions that went down since the previous read,
  // including those let go again before it.
  uint64_t tapped_buttons = 0;
  uint8_t tapped_hat = 0;
  // How far the two axes went each way since the previous read, as the
  // pad's thumb_*_low/high.
  int32_t x_low = 0;
  int32_t x_high = 0;
  int32_t y_low = 0;
  int32_t y_high = 0;
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;

  // Brings the device lists up to date and fills free pad slots with newly
  // attached game controllers. True when the set of attached devices
  // changed since the previous call.
  virtual bool refresh_devices() = 0;

  // Pad slot `user` (0..3); false when nothing is there.
  virtual bool read_pad(int user, PadState* state) = 0;
  virtual int pad_subtype(int user) = 0;

  // Every attached joystick, game controllers included (flagged).
  virtual std::vector<JoystickInfo> list_joysticks() = 0;
  virtual bool open_joystick(int64_t instance) = 0;
  virtual void close_joystick(int64_t instance) = 0;
  // False when the joystick is not open or no longer attached.
  virtual bool read_joystick(int64_t instance, JoystickState* state) = 0;

  // Whether a key (virtual-key number) is held according to the window
  // system's keyboard state.
  virtual bool key_held(int vk) = 0;
  // The window system's name of the key; empty when it has none.
  virtual std::string key_name(int vk) = 0;
};

// The system's devices; never null. Without a joystick subsystem it reports
// no devices.
std::unique_ptr<InputBackend> make_system_input_backend();

// The virtual-key number (1..255) of a window-system key event, from its
// keycode (letters and digits, so they follow the keyboard layout) or its
// scancode (everything else); 0 for keys without a number.
int virtual_key_from_event(int32_t keycode, int32_t scancode);
// The scancode that virtual_key_from_event maps to `vk`; 0 when none.
int32_t scancode_for_virtual_key(int vk);

}  // namespace platform
