// The Controls page of one player: keyboard keys, the pad slot and pad
// buttons, player 1's hotkeys, the shared pad options and a reset.

#include <utility>

#include "devices/pad_buttons.h"
#include "ui/options.h"
#include "ui/options_bindings.h"

namespace {

// Labels in the order of the `button` index used by the bindings; the hotkey labels follow the
// hotkey index, 0 fast forward through 5 screenshot.
constexpr const char* kButtonLabels[kButtons] = {"Up", "Down", "Left", "Right", "A", "B", "C", "Start"};
constexpr const char* kHotkeyLabels[kHotkeys] = {"Fast Forward (hold)", "Rewind (hold)", "Menu",
                                                 "Quick Save",          "Quick Load",    "Screenshot"};
// Index of the menu hotkey, whose row gets its own help text.
constexpr int kHotkeyMenu = 2;
// Fast forward and rewind are locked while achievements are on.
constexpr int kLockedHotkeys = 2;
// Slots offered in the Device choice besides Auto, so choice values run 0..8.
constexpr int kDeviceSlotCount = 8;

constexpr const char* kKeyHelp = "Press Enter, then the new key (a key already in use swaps). Esc cancels.";
constexpr const char* kMenuKeyHelp =
    "Press Enter, then the new key (a key already in use swaps). Esc always opens the menu too.";
constexpr const char* kPadHelp = "Press Enter / (A), then the new pad button. Esc cancels.";

// Input reads its own copy of the bindings, handed over by apply_settings.
void input_follows(const OptionsContext& context) {
  // Called after every stored change; without it input keeps using the bindings it last received.
  if (context.apply_settings) context.apply_settings();
}

// 0 means unbound and shows as a dash.
std::string pad_text(uint32_t mask) { return mask == 0 ? "-" : pad_button_name(mask); }

// Builds a keyboard binding row. The value text reads the current key through `read`, and the bind
// callback hands a new key to `store`, which decides whether to swap or simply assign.
MenuItem key_row(std::string label, std::string help, std::function<int()> read,
                 std::function<void(int)> store, const OptionsRef& context) {
  MenuItem item;
  item.kind = MenuItem::Kind::KeyBind;
  item.label = std::move(label);
  item.help = std::move(help);
  item.pad_row = false;
  item.value_text = [context, read] { return bound_key_text(*context, read()); };
  item.bind = [context, store](int key, uint32_t) {
    // Keys of 0 or below, or above kMaxKeyCode, are dropped, so this row never clears a binding
    // and input is not refreshed for them.
    if (key <= 0 || key > kMaxKeyCode) return;
    store(key);
    input_follows(*context);
  };
  return item;
}

MenuItem pad_row(std::string label, std::function<uint32_t()> read, std::function<void(uint32_t)> store,
                 const OptionsRef& context) {
  MenuItem item;
  item.kind = MenuItem::Kind::KeyBind;
  item.label = std::move(label);
  item.help = kPadHelp;
  item.pad_row = true;
  item.value_text = [read] { return pad_text(read()); };
  // Ignores the key argument and keeps only the lowest set bit of the reported mask; e.g. 0b0110
  // becomes 0b0010, so a pad row always holds a single button.
  item.bind = [context, store](int, uint32_t button) {
    // An empty mask is ignored, leaving the binding as it was.
    if (button == 0) return;
    store(button & ~(button - 1));
    input_follows(*context);
  };
  return item;
}

// Replaces the row's enabled test and wraps its existing value text, which may be empty. The lock
// text shows while achievements are on and no achievement-free game runs; the stored binding is
// left unchanged.
void lock_while_achievements_on(MenuItem& item, const OptionsRef& context) {
  item.enabled = [context] { return !(context->settings->achievements && !context->game_without_achievements); };
  auto plain = item.value_text;
  item.value_text = [context, plain]() -> std::string {
    if (context->settings->achievements && !context->game_without_achievements) return kAchievementsLock;
    return plain ? plain() : std::string();
  };
}

// Player 1 always gets the Player 2 title; player 0 is numbered only when two players apply.
std::string controls_title(const OptionsContext& context, int player) {
  if (player == 1) return "Controls - Player 2";
  return two_players_apply(context) ? "Controls - Player 1" : "Controls";
}

// Labels in the index order of extra_keys and extra_pads.
constexpr const char* kExtraLabels[kExtraButtons] = {"X", "Y", "Z", "Mode"};

// The pad type and the six-button pad's extra buttons, keys then pad buttons.
// A key or button given here is simply taken (it is not swapped): these
// rows only count for ROMs started from a file with a six-button pad.
void add_six_button_rows(std::vector<MenuItem>& rows, const OptionsRef& context, int player) {
  Settings* settings = context->settings;
  rows.push_back(MenuItem::make_header("Six-Button Pad"));
  rows.push_back(MenuItem::make_choice(
      "Pad Type", {"3-button", "6-button"}, [settings, player] { return settings->pad_type[size_t(player)]; },
      [context, settings, player](int32_t value) {
        // Only 0 (3-button) and 1 (6-button) are stored.
        if (value < 0 || value > 1) return;
        settings->pad_type[size_t(player)] = value;
        if (context->apply_settings) context->apply_settings();
      },
      "Six-button pads add X, Y, Z and Mode for games started from a ROM file that read them. The "
      "collection's three games always use three buttons."));
  // These stores write straight into extra_keys and extra_pads, bypassing the swap helpers.
  for (int button = 0; button < kExtraButtons; ++button) {
    rows.push_back(key_row(
        std::string(kExtraLabels[button]) + " (key)", "Press Enter, then the new key. Esc cancels.",
        [settings, player, button] { return settings->extra_keys[size_t(player)][size_t(button)]; },
        [settings, player, button](int key) { settings->extra_keys[size_t(player)][size_t(button)] = key; },
        context));
  }
  for (int button = 0; button < kExtraButtons; ++button) {
    rows.push_back(pad_row(
        std::string(kExtraLabels[button]) + " (pad)",
        [settings, player, button] { return settings->extra_pads[size_t(player)][size_t(button)]; },
        [settings, player, button](uint32_t mask) {
          settings->extra_pads[size_t(player)][size_t(button)] = mask;
        },
        context));
  }
}

}  // namespace

MenuPage build_controls_page(const OptionsRef& context, int player) {
  // Any player index other than 1 becomes 0, so every later array access uses 0 or 1.
  if (player != 1) player = 0;
  // The row lambdas capture this raw pointer, so the settings record must outlive the page.
  Settings* settings = context->settings;
  MenuPage page;
  page.title = controls_title(*context, player);
  page.wide = true;
  auto& rows = page.items;

  rows.push_back(MenuItem::make_header("Keyboard"));
  // Stored through bind_button_key, so a key taken from another row swaps with it.
  for (int button = 0; button < kButtons; ++button) {
    rows.push_back(key_row(
        kButtonLabels[button], kKeyHelp,
        [settings, player, button] { return settings->keys[size_t(player)][size_t(button)]; },
        [settings, player, button](int key) { bind_button_key(*settings, player, button, key); }, context));
  }
  // Hotkey rows appear only on player 0's page.
  if (player == 0) {
    for (int hotkey = 0; hotkey < kHotkeys; ++hotkey) {
      rows.push_back(key_row(
          kHotkeyLabels[hotkey], hotkey == kHotkeyMenu ? kMenuKeyHelp : kKeyHelp,
          [settings, hotkey] { return settings->hotkey_keys[size_t(hotkey)]; },
          [settings, hotkey](int key) { bind_hotkey_key(*settings, hotkey, key); }, context));
      if (hotkey < kLockedHotkeys) lock_while_achievements_on(rows.back(), context);
    }
  }

  rows.push_back(MenuItem::make_header("Gamepad"));
  // Choice 0 is Auto; choices 1..8 are slots 1..8.
  std::vector<std::string> devices = {player == 0 ? "Auto (first free pad)" : "Auto (next free pad)"};
  for (int slot = 0; slot < kDeviceSlotCount; ++slot) {
    // Without a device_suffix hook every slot is labelled empty.
    const std::string suffix = context->device_suffix ? context->device_suffix(slot) : " (empty)";
    devices.push_back("Slot " + std::to_string(slot + 1) + suffix);
  }
  rows.push_back(MenuItem::make_choice(
      "Device", std::move(devices), [settings, player] { return settings->pad_index[size_t(player)] + 1; },
      [context, settings, player](int32_t value) {
        // Values outside 0..8 are ignored.
        if (value < 0 || value > kDeviceSlotCount) return;
        // Choice 3 stores pad_index 2 (Slot 3); choice 0 stores -1 for Auto.
        settings->pad_index[size_t(player)] = value - 1;
        input_follows(*context);
      },
      "Auto takes the first connected pad the other player isn't using. Slots 1-4 are Xbox-style pads, 5-8 "
      "other controllers."));
  // Stored through bind_button_pad, swapping only within this player and the hotkeys.
  for (int button = 0; button < kButtons; ++button) {
    rows.push_back(pad_row(
        kButtonLabels[button],
        [settings, player, button] { return settings->pads[size_t(player)][size_t(button)]; },
        [settings, player, button](uint32_t mask) { bind_button_pad(*settings, player, button, mask); },
        context));
  }
  if (player == 0) {
    for (int hotkey = 0; hotkey < kHotkeys; ++hotkey) {
      rows.push_back(pad_row(
          kHotkeyLabels[hotkey], [settings, hotkey] { return settings->hotkey_pads[size_t(hotkey)]; },
          [settings, hotkey](uint32_t mask) { bind_hotkey_pad(*settings, hotkey, mask); }, context));
      // The same lock as the keyboard rows for the fast forward and rewind hotkeys.
      if (hotkey < kLockedHotkeys) lock_while_achievements_on(rows.back(), context);
    }
  }

  // These three options are not indexed by player, so both players' pages show and change the same
  // fields.
  rows.push_back(MenuItem::make_toggle(
      "Left Stick Moves", [settings] { return settings->stick_as_dpad; },
      [context, settings](bool on) {
        settings->stick_as_dpad = on;
        input_follows(*context);
      }));
  rows.push_back(MenuItem::make_choice(
      "Menu Buttons", {"Bottom confirms (Xbox)", "Right confirms (Nintendo)"},
      [settings] { return settings->menu_confirm_right ? 1 : 0; },
      [context, settings](int32_t value) {
        // Only choice 1 selects right-confirm; any other value stores false.
        settings->menu_confirm_right = value == 1;
        input_follows(*context);
      },
      "In the menus: which face button chooses; the other one goes back."));
  rows.push_back(MenuItem::make_toggle(
      "Other Controllers", [settings] { return settings->other_controllers; },
      [context, settings](bool on) {
        settings->other_controllers = on;
        input_follows(*context);
      },
      "Controllers that aren't Xbox-style (DirectInput: e.g. a Switch Pro or PlayStation pad without Steam). "
      "Switch off if one sends presses you didn't make."));
  add_six_button_rows(rows, context, player);
  rows.push_back(MenuItem::make_action("Reset to Defaults", [context, settings, player] {
    reset_controls(*settings, player);
    // reset_controls does not touch the six-button bindings, so they are restored here.
    settings->extra_keys[size_t(player)] = kDefaultExtraKeys[size_t(player)];
    settings->extra_pads[size_t(player)] = kDefaultExtraPads;
    // Input is refreshed once, after all fields are reset.
    input_follows(*context);
    // The notice is skipped when no menu is attached.
    if (context->menu) context->menu->notify(kControlsResetNotice, kControlsResetSeconds);
  }));
  // Changes are written only when the page closes, and never in autotest runs.
  page.on_close = [context] { write_settings_unless_autotest(*context); };
  return page;
}
