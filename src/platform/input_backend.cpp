/*
 * Turns SDL game controllers, raw joysticks and keyboard state into the platform's input types,
 * and maps between SDL key codes and virtual-key numbers. The constructor starts SDL's controller
 * subsystem and hooks an event watch. From then on, note_press latches presses and stick extremes
 * from events as they arrive. refresh_devices closes detached controllers and opens new ones into
 * free user slots. read_pad and read_joystick sample the current state, merge in the latches and
 * reset them, so each read reports what happened since the previous read. Joysticks are only read
 * after open_joystick, while pads take slots through refresh_devices.
 */
#include "platform/input_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace platform {
namespace {

// One row of kScancodeKeys. Both look-up directions scan the whole table linearly, and the first
// matching row wins.
struct ScancodeKey {
  SDL_Scancode scancode;
  int vk;
};

// Scancodes of keys whose virtual-key number does not depend on the layout.
// Keypad Enter shares the number of the main Enter key, as it does on the
// system whose numbers these are.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8},      {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_CLEAR, 12},         {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_PAUSE, 19},         {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, 27},        {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},        {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},           {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},          {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},         {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_PRINTSCREEN, 44},   {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},        {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},          {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_0, 96},          {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},          {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},         {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},         {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},         {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_MULTIPLY, 106},  {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},      {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_F1, 112},           {SDL_SCANCODE_F2, 113},
    {SDL_SCANCODE_F3, 114},           {SDL_SCANCODE_F4, 115},
    {SDL_SCANCODE_F5, 116},           {SDL_SCANCODE_F6, 117},
    {SDL_SCANCODE_F7, 118},           {SDL_SCANCODE_F8, 119},
    {SDL_SCANCODE_F9, 120},           {SDL_SCANCODE_F10, 121},
    {SDL_SCANCODE_F11, 122},          {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_F13, 124},          {SDL_SCANCODE_F14, 125},
    {SDL_SCANCODE_F15, 126},          {SDL_SCANCODE_F16, 127},
    {SDL_SCANCODE_F17, 128},          {SDL_SCANCODE_F18, 129},
    {SDL_SCANCODE_F19, 130},          {SDL_SCANCODE_F20, 131},
    {SDL_SCANCODE_F21, 132},          {SDL_SCANCODE_F22, 133},
    {SDL_SCANCODE_F23, 134},          {SDL_SCANCODE_F24, 135},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_LSHIFT, 160},       {SDL_SCANCODE_RSHIFT, 161},
    {SDL_SCANCODE_LCTRL, 162},        {SDL_SCANCODE_RCTRL, 163},
    {SDL_SCANCODE_LALT, 164},         {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_SEMICOLON, 186},    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},        {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},       {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},        {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},   {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// Where letters and digits sit on a US keyboard, for the reverse look-up.
SDL_Scancode letter_or_digit_scancode(int vk) {
  // SDL numbers A to Z consecutively, so 'C' gives SDL_SCANCODE_A + 2. SDL puts 0 after 9, so '0'
  // is handled apart and 1 to 9 are offsets from SDL_SCANCODE_1.
  if (vk >= 'A' && vk <= 'Z') return SDL_Scancode(SDL_SCANCODE_A + (vk - 'A'));
  if (vk == '0') return SDL_SCANCODE_0;
  if (vk >= '1' && vk <= '9') return SDL_Scancode(SDL_SCANCODE_1 + (vk - '1'));
  return SDL_SCANCODE_UNKNOWN;
}

// Any joystick type not listed here, including SDL's unknown type, yields kPadSubtypeUnknown.
int pad_subtype_of(SDL_JoystickType type) {
  switch (type) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
      return kPadSubtypeGamepad;
    case SDL_JOYSTICK_TYPE_WHEEL:
      return kPadSubtypeWheel;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK:
      return kPadSubtypeArcadeStick;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
      return kPadSubtypeFlightStick;
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
      return kPadSubtypeDancePad;
    case SDL_JOYSTICK_TYPE_GUITAR:
      return kPadSubtypeGuitar;
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
      return kPadSubtypeDrumKit;
    case SDL_JOYSTICK_TYPE_ARCADE_PAD:
      return kPadSubtypeArcadePad;
    default:
      return kPadSubtypeUnknown;
  }
}

// One SDL controller button and the bit it sets in a pad's button mask.
struct PadButton {
  SDL_GameControllerButton button;
  uint16_t bit;
};

// read_pad polls through this table and note_press latches through it, so a button added here is
// both read and tapped.
constexpr PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
    {SDL_CONTROLLER_BUTTON_START, kPadStart},
    {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
    {SDL_CONTROLLER_BUTTON_GUIDE, kPadGuide},
    {SDL_CONTROLLER_BUTTON_A, kPadA},
    {SDL_CONTROLLER_BUTTON_B, kPadB},
    {SDL_CONTROLLER_BUTTON_X, kPadX},
    {SDL_CONTROLLER_BUTTON_Y, kPadY},
};

// Hundredths of a degree clockwise from up, so right-down is 13500, or 135°. Centred, and any
// combination not listed, gives kHatCentred.
uint32_t hat_degrees(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return kHatCentred;
  }
}

// Scales to -1000..1000 with integer division: 16384 gives 16384000 / 32767 = 500. -32768 gives
// -1000, and the clamp holds the bounds.
int32_t axis_thousandths(Sint16 value) { return std::clamp(int32_t(value) * 1000 / 32767, -1000, 1000); }

class SdlInputBackend final : public InputBackend {
 public:
  // If the subsystem fails to start, started_ stays false. Device calls then return false or an
  // empty list, and no watch is installed. The watch holds this pointer for the object's lifetime.
  SdlInputBackend() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Reading the devices' state once a tick misses a button pressed and
    // released between two ticks; the events in between still tell of it.
    if (started_) SDL_AddEventWatch(&SdlInputBackend::watch_event, this);
  }

  // The watch is removed first so that no event reaches note_press while handles are closing. The
  // subsystem quits only after every handle is closed.
  ~SdlInputBackend() override {
    if (started_) SDL_DelEventWatch(&SdlInputBackend::watch_event, this);
    for (auto& [instance, joystick] : joysticks_) SDL_JoystickClose(joystick);
    for (SDL_GameController*& pad : pads_) {
      if (pad != nullptr) SDL_GameControllerClose(pad);
    }
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // Returns whether the set of attached instance ids differs from the previous call, so the first
  // call is true whenever any device is present. The list is sorted so that only membership
  // counts, not enumeration order. Closing detached pads frees their slots before new controllers
  // are opened into them. Opened raw joysticks are not touched here.
  bool refresh_devices() override {
    if (!started_) return false;
    SDL_GameControllerUpdate();
    for (SDL_GameController*& pad : pads_) {
      if (pad != nullptr && !SDL_GameControllerGetAttached(pad)) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
      }
    }
    std::vector<int64_t> attached;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
      attached.push_back(instance);
      if (SDL_IsGameController(index) && pad_user(instance) < 0) open_pad(index);
    }
    std::sort(attached.begin(), attached.end());
    const bool changed = attached != attached_;
    attached_ = std::move(attached);
    return changed;
  }

  // The state is zeroed first, so a false return leaves an empty state. A user outside
  // 0..kPadUsers-1, an empty slot or a detached pad all give false.
  bool read_pad(int user, PadState* state) override {
    *state = {};
    if (user < 0 || user >= kPadUsers) return false;
    SDL_GameController* pad = pads_[size_t(user)];
    if (pad == nullptr || !SDL_GameControllerGetAttached(pad)) return false;
    for (const PadButton& mapping : kPadButtons) {
      if (SDL_GameControllerGetButton(pad, mapping.button)) state->buttons |= mapping.bit;
    }
    state->left_trigger = trigger_byte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->right_trigger = trigger_byte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->thumb_lx = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    // The pad layout counts upward as positive; -32768 has no positive twin.
    const int down = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    // Full up (-32768) becomes 32767, and full down (32767) becomes -32767.
    state->thumb_ly = int16_t(std::clamp(-down, -32768, 32767));
    // exchange hands over the latches and resets them, so a press made between two reads is
    // reported once. The reach then takes in the current position. With no events and the stick at
    // 1200, x_low is 0 and x_high is 1200.
    state->tapped = std::exchange(pad_taps_[size_t(user)], uint16_t(0));
    StickReach<int16_t> reach = std::exchange(pad_reach_[size_t(user)], StickReach<int16_t>{});
    reach.take(state->thumb_lx, state->thumb_ly);
    state->thumb_lx_low = reach.x_low;
    state->thumb_lx_high = reach.x_high;
    state->thumb_ly_low = reach.y_low;
    state->thumb_ly_high = reach.y_high;
    return true;
  }

  // Empty slots and out-of-range users give kPadSubtypeUnknown instead of touching SDL.
  int pad_subtype(int user) override {
    if (user < 0 || user >= kPadUsers || pads_[size_t(user)] == nullptr) return kPadSubtypeUnknown;
    return pad_subtype_of(SDL_JoystickGetType(SDL_GameControllerGetJoystick(pads_[size_t(user)])));
  }

  // Lists every attached device, opened or not. A missing name becomes an empty string.
  std::vector<JoystickInfo> list_joysticks() override {
    std::vector<JoystickInfo> list;
    if (!started_) return list;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      JoystickInfo info;
      info.instance = SDL_JoystickGetDeviceInstanceID(index);
      const char* name = SDL_JoystickNameForIndex(index);
      info.name = name != nullptr ? name : "";
      info.vendor = SDL_JoystickGetDeviceVendor(index);
      info.product = SDL_JoystickGetDeviceProduct(index);
      info.game_controller = SDL_IsGameController(index);
      list.push_back(std::move(info));
    }
    return list;
  }

  // Any earlier handle for the instance is closed first. If the instance is no longer attached or
  // fails to open, false is returned and the old handle stays closed.
  bool open_joystick(int64_t instance) override {
    close_joystick(instance);
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) != instance) continue;
      SDL_Joystick* joystick = SDL_JoystickOpen(index);
      if (joystick == nullptr) return false;
      joysticks_[instance] = joystick;
      return true;
    }
    return false;
  }

  // An instance that is not open is ignored.
  void close_joystick(int64_t instance) override {
    auto found = joysticks_.find(instance);
    if (found == joysticks_.end()) return;
    SDL_JoystickClose(found->second);
    joysticks_.erase(found);
  }

  // Only joysticks opened through open_joystick are read. At most 64 buttons fit the mask, and
  // only hat 0 and axes 0 and 1 are reported. The instance's latches are erased once read.
  bool read_joystick(int64_t instance, JoystickState* state) override {
    *state = {};
    auto found = joysticks_.find(instance);
    if (found == joysticks_.end() || !SDL_JoystickGetAttached(found->second)) return false;
    SDL_Joystick* joystick = found->second;
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), 64);
    for (int button = 0; button < buttons; ++button) {
      if (SDL_JoystickGetButton(joystick, button)) state->buttons |= uint64_t(1) << button;
    }
    if (SDL_JoystickNumHats(joystick) > 0) state->hat = hat_degrees(SDL_JoystickGetHat(joystick, 0));
    const int axes = SDL_JoystickNumAxes(joystick);
    if (axes > 0) state->x = axis_thousandths(SDL_JoystickGetAxis(joystick, 0));
    if (axes > 1) state->y = axis_thousandths(SDL_JoystickGetAxis(joystick, 1));
    // Without latched events the reach starts at zero and covers just the current position.
    StickReach<int32_t> reach;
    auto tapped = joystick_taps_.find(instance);
    if (tapped != joystick_taps_.end()) {
      state->tapped_buttons = tapped->second.buttons;
      state->tapped_hat = tapped->second.hat;
      reach = tapped->second.reach;
      joystick_taps_.erase(tapped);
    }
    reach.take(state->x, state->y);
    state->x_low = reach.x_low;
    state->x_high = reach.x_high;
    state->y_low = reach.y_low;
    state->y_high = reach.y_high;
    return true;
  }

  // The virtual key maps to a physical position, and that position is checked in SDL's keyboard
  // state array. The index is tested against the array's reported length first.
  bool key_held(int vk) override {
    const SDL_Scancode scancode = SDL_Scancode(scancode_for_virtual_key(vk));
    if (scancode == SDL_SCANCODE_UNKNOWN) return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return keys != nullptr && scancode < count && keys[scancode] != 0;
  }

  // The name comes from the keycode that SDL gives the scancode under the current layout, so it
  // can differ from the US letter used to look it up.
  std::string key_name(int vk) override {
    const SDL_Scancode scancode = SDL_Scancode(scancode_for_virtual_key(vk));
    if (scancode == SDL_SCANCODE_UNKNOWN) return "";
    const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(scancode));
    return name != nullptr ? name : "";
  }

 private:
  // Negative readings count as 0. Full travel 32767 gives 255, and 16384 gives 16384 * 255 / 32767
  // = 127.
  static uint8_t trigger_byte(Sint16 value) {
    return uint8_t(std::clamp(int(value), 0, 32767) * 255 / 32767);
  }

  // A linear search of the slots, used both by refresh_devices and by event handling. It returns
  // -1 for controllers that hold no slot.
  int pad_user(SDL_JoystickID instance) const {
    for (int user = 0; user < kPadUsers; ++user) {
      SDL_GameController* pad = pads_[size_t(user)];
      if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instance)
        return user;
    }
    return -1;
  }

  // Pads beyond the fourth are not read at all, as with the four-slot pad
  // interface this stands in for.
  void open_pad(int index) {
    // Takes the first empty slot. If every slot is full nothing is opened. A failed open leaves
    // the slot null, so the next refresh tries again.
    for (SDL_GameController*& pad : pads_) {
      if (pad != nullptr) continue;
      pad = SDL_GameControllerOpen(index);
      return;
    }
  }

  // SDL makes device events while the main thread pumps the event queue, so
  // the latches below are only touched by that thread.
  static int SDLCALL watch_event(void* self, SDL_Event* event) {
    // Every event is passed on unchanged; note_press picks out the device events it cares about.
    static_cast<SdlInputBackend*>(self)->note_press(*event);
    return 0;
  }

  // Only presses and motion are latched; releases are not. Pad events are ignored for controllers
  // without a slot, and joystick events for instances that are not open. The first accepted event
  // for a joystick creates its latch entry.
  void note_press(const SDL_Event& event) {
    switch (event.type) {
      case SDL_CONTROLLERBUTTONDOWN: {
        const int user = pad_user(event.cbutton.which);
        if (user < 0) return;
        for (const PadButton& mapping : kPadButtons) {
          if (mapping.button == event.cbutton.button) pad_taps_[size_t(user)] |= mapping.bit;
        }
        return;
      }
      case SDL_JOYBUTTONDOWN:
        if (event.jbutton.button < 64 && joysticks_.count(event.jbutton.which) != 0) {
          joystick_taps_[event.jbutton.which].buttons |= uint64_t(1) << event.jbutton.button;
        }
        return;
      case SDL_CONTROLLERAXISMOTION: {
        const int user = pad_user(event.caxis.which);
        if (user < 0) return;
        // Pad layout: upward is positive.
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad_reach_[size_t(user)].take_x(event.caxis.value);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          // Y is inverted as in read_pad, so the latched reach uses the same upward-positive sign
          // as the sampled value.
          pad_reach_[size_t(user)].take_y(int16_t(std::clamp(-int(event.caxis.value), -32768, 32767)));
        }
        return;
      }
      case SDL_JOYAXISMOTION:
        if (event.jaxis.axis < 2 && joysticks_.count(event.jaxis.which) != 0) {
          StickReach<int32_t>& reach = joystick_taps_[event.jaxis.which].reach;
          if (event.jaxis.axis == 0) reach.take_x(axis_thousandths(event.jaxis.value));
          if (event.jaxis.axis == 1) reach.take_y(axis_thousandths(event.jaxis.value));
        }
        return;
      case SDL_JOYHATMOTION:
        if (event.jhat.hat == 0 && joysticks_.count(event.jhat.which) != 0) {
          // Bits accumulate across events, so a hat pushed up and then right before a read reports
          // both taps.
          joystick_taps_[event.jhat.which].hat |= hat_tap_bits(event.jhat.value);
        }
        return;
      default:
        return;
    }
  }

  // A diagonal sets two bits, for example SDL_HAT_RIGHTUP gives kHatTapUp | kHatTapRight.
  static uint8_t hat_tap_bits(Uint8 value) {
    uint8_t bits = 0;
    if (value & SDL_HAT_UP) bits |= kHatTapUp;
    if (value & SDL_HAT_RIGHT) bits |= kHatTapRight;
    if (value & SDL_HAT_DOWN) bits |= kHatTapDown;
    if (value & SDL_HAT_LEFT) bits |= kHatTapLeft;
    return bits;
  }

  // The farthest a stick went each way; zero is the centre.
  template <typename T>
  struct StickReach {
    // Every bound starts at zero, so low stays ≤ 0 ≤ high. A stick moved only right reports x_low
    // 0.
    T x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    void take_x(T x) {
      x_low = std::min(x_low, x);
      x_high = std::max(x_high, x);
    }
    void take_y(T y) {
      y_low = std::min(y_low, y);
      y_high = std::max(y_high, y);
    }
    void take(T x, T y) {
      take_x(x);
      take_y(y);
    }
  };

  // A joystick's presses, hat directions and stick extremes gathered from events since its last
  // read.
  struct JoystickTaps {
    uint64_t buttons = 0;
    uint8_t hat = 0;
    StickReach<int32_t> reach;
  };

  bool started_ = false;
  // Button bits pressed on each pad slot since its last read_pad.
  std::array<uint16_t, kPadUsers> pad_taps_ = {};
  std::array<StickReach<int16_t>, kPadUsers> pad_reach_ = {};
  std::map<int64_t, JoystickTaps> joystick_taps_;
  // The slot index is the user number given to read_pad and pad_subtype.
  std::array<SDL_GameController*, kPadUsers> pads_ = {};
  std::map<int64_t, SDL_Joystick*> joysticks_;
  // Sorted instance ids from the last refresh_devices, compared to detect changes.
  std::vector<int64_t> attached_;
};

}  // namespace

// Returns an SDL-based backend.
std::unique_ptr<InputBackend> make_system_input_backend() { return std::make_unique<SdlInputBackend>(); }

// Letter and digit keycodes come first, so the letter printed under the current layout wins over
// the key's position. Other keys go through the scancode table. Letters and digits with non-ASCII
// keycodes fall back to their US position. Any other key gives 0.
int virtual_key_from_event(int32_t keycode, int32_t scancode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return '0' + (keycode - SDLK_0);
  for (const ScancodeKey& key : kScancodeKeys) {
    if (key.scancode == scancode) return key.vk;
  }
  // Letters and digits of layouts whose keycodes are not ASCII still have
  // their position.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0) return '0';
  return 0;
}

// Letters and digits map to their US positions. Otherwise the first table row wins, so 13 gives
// SDL_SCANCODE_RETURN rather than keypad Enter.
int32_t scancode_for_virtual_key(int vk) {
  const SDL_Scancode letter = letter_or_digit_scancode(vk);
  if (letter != SDL_SCANCODE_UNKNOWN) return letter;
  for (const ScancodeKey& key : kScancodeKeys) {
    if (key.vk == vk) return key.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace platform
