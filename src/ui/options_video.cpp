// The Video and Colour pages: display mode and window, widescreen, picture
// shape and filter, motion options, colour profile and adjustments.

#include <algorithm>
#include <utility>

#include "ui/options.h"

namespace {

// Extra pixels per side the module must allow for each widescreen choice
// after "Off (4:3)".
constexpr int kWideNeeds[] = {20, 40, 64, 108};
// Bounds of the Window Size slider; the upper one also serves when the host reports no limit.
constexpr int kWindowScaleMin = 1;
constexpr int kWindowScaleMax = 6;

void apply(const OptionsContext& context) {
  if (context.apply_settings) context.apply_settings();
}

// Only the window-size and widescreen rows call this, after storing.
void resize(const OptionsContext& context) {
  if (context.resize_window) context.resize_window();
}

// Positive values gain a plus sign: 5 shows "+5", 0 shows "0", -5 shows "-5".
std::string signed_text(int32_t value) {
  // Appending avoids a false -Wrestrict of GCC 12 on a prefixed literal.
  return value > 0 ? std::string("+").append(std::to_string(value)) : std::to_string(value);
}

// Enabled test for rows that matter only while a widescreen choice other than 0 is stored.
std::function<bool()> while_widescreen(const OptionsRef& context) {
  return [context] { return context->settings->widescreen != 0; };
}

// A toggle on one bool field that applies the settings after storing.
MenuItem applied_toggle(const OptionsRef& context, std::string label, bool Settings::*field,
                        std::string help) {
  return MenuItem::make_toggle(
      std::move(label), [context, field] { return context->settings->*field; },
      [context, field](bool on) {
        context->settings->*field = on;
        apply(*context);
      },
      std::move(help));
}

// Only stores the field; unlike applied_toggle, it never calls apply_settings.
MenuItem plain_toggle(const OptionsRef& context, std::string label, bool Settings::*field, std::string help) {
  return MenuItem::make_toggle(
      std::move(label), [context, field] { return context->settings->*field; },
      [context, field](bool on) { context->settings->*field = on; }, std::move(help));
}

// A choice on one int field; `applies` calls App::apply_settings after storing.
MenuItem int_choice(const OptionsRef& context, std::string label, std::vector<std::string> choices,
                    int Settings::*field, bool applies, std::string help) {
  // The count is captured because the choices vector is moved into the item; the setter then
  // rejects values outside 0..count-1.
  const int32_t count = int32_t(choices.size());
  return MenuItem::make_choice(
      std::move(label), std::move(choices), [context, field] { return context->settings->*field; },
      [context, field, applies, count](int32_t value) {
        if (value < 0 || value >= count) return;
        context->settings->*field = value;
        if (applies) apply(*context);
      },
      std::move(help));
}

MenuItem signed_slider(const OptionsRef& context, std::string label, int32_t min, int32_t max, int32_t step,
                       int Settings::*field) {
  // Values are clamped into min..max before storing, and each change is applied at once.
  return MenuItem::make_slider(
      std::move(label), min, max, step, [context, field] { return context->settings->*field; },
      [context, field, min, max](int32_t value) {
        context->settings->*field = std::clamp(value, min, max);
        apply(*context);
      },
      signed_text);
}

// The widescreen choices this page offers: all from the launcher, in a game
// up to the widest the module supports.
std::vector<std::string> widescreen_choices(const OptionsContext& context) {
  std::vector<std::string> choices = {"Off (4:3)", "16:10", "16:9", "2:1", "21:9 (ultrawide)"};
  // From the launcher, or with no game running, all five choices are offered.
  if (context.from_launcher || !context.game_running) return choices;
  size_t last = 0;
  // Keeps every choice up to the last one whose need fits max_wide. E.g. max_wide 50 meets 20 and
  // 40, so last is 2 and the choices shrink to Off, 16:10 and 16:9.
  for (size_t i = 0; i < std::size(kWideNeeds); ++i) {
    if (context.max_wide >= kWideNeeds[i]) last = i + 1;
  }
  // The Off choice is always kept, even when no need is met.
  choices.resize(last + 1);
  return choices;
}

MenuItem slang_row(const OptionsRef& context) {
  Menu* menu = context->menu;
  MenuItem item = MenuItem::make_action(
      "Slang Shader",
      [context, menu] {
        // The action pushes nothing if the hook is empty.
        if (context->slang_page) menu->push(context->slang_page());
      },
      "RetroArch slang shader presets (.slangp) from the 'shaders' folder next to the game, in place of the "
      "filter above.");
  if (!context->slang_page) {
    // Presets need the shader library, which this build does not load.
    item.enabled = [] { return false; };
    item.value_text = [] { return std::string(kNotAvailable); };
    return item;
  }
  // Shows Off for no preset. Otherwise it shows the file name after the last slash or backslash
  // with its last seven characters cut; e.g. "shaders/crt.slangp" shows "crt".
  item.value_text = [context]() -> std::string {
    const std::string& preset = context->settings->slang_preset;
    if (preset.empty()) return "Off";
    const size_t slash = preset.find_last_of("/\\");
    std::string name = slash == std::string::npos ? preset : preset.substr(slash + 1);
    constexpr size_t kExtension = 7;  // ".slangp"
    // A name of seven characters or fewer shows as empty.
    return name.size() > kExtension ? name.substr(0, name.size() - kExtension) : std::string();
  };
  return item;
}

}  // namespace

MenuPage build_video_page(const OptionsRef& context) {
  MenuPage page;
  page.title = "Video";
  auto& rows = page.items;
  rows.push_back(MenuItem::make_choice(
      "Display Mode", {"Windowed", "Fullscreen"}, [context] { return context->settings->fullscreen ? 1 : 0; },
      [context](int32_t value) {
        // Only choice 1 selects fullscreen; anything else means windowed.
        context->settings->fullscreen = value == 1;
        apply(*context);
      }));
  rows.push_back(MenuItem::make_choice(
      "Monitor", context->display_labels,
      [context] {
        // A missing hook or a negative index shows the first display.
        const int index = context->current_display ? context->current_display() : -1;
        return index < 0 ? 0 : index;
      },
      [context](int32_t index) {
        if (context->move_to_display) context->move_to_display(index);
        // The monitor choice is written at once rather than when the page closes, and
        // apply_settings is not called.
        write_settings_unless_autotest(*context);
      },
      "Which display the game uses. You can also drag the window to another screen."));
  // A window larger than the display would hide its own edges and title bar.
  const int32_t largest =
      std::clamp(context->max_window_scale ? context->max_window_scale() : kWindowScaleMax, kWindowScaleMin,
                 kWindowScaleMax);
  // The getter shows at most `largest`. A stored larger scale, e.g. 6 with largest 4, reads as 4
  // without being changed until a new value is set.
  rows.push_back(MenuItem::make_slider(
      "Window Size", kWindowScaleMin, largest, 1,
      [context, largest] { return std::min(context->settings->window_scale, largest); },
      [context, largest](int32_t value) {
        context->settings->window_scale = std::clamp(value, kWindowScaleMin, largest);
        resize(*context);
      },
      [](int32_t value) { return std::to_string(value) + "x"; },
      "Size of the window in windowed mode: up to " + std::to_string(largest) +
          "x, the largest that fits this display."));
  // Greyed out while fullscreen is stored.
  rows.back().enabled = [context] { return !context->settings->fullscreen; };

  std::vector<std::string> wide = widescreen_choices(*context);
  // Index of the widest offered choice. The getter shows min(stored, last_wide) and the setter
  // clamps into 0..last_wide, so a wider stored value shows as the widest offered until changed.
  const int32_t last_wide = int32_t(wide.size()) - 1;
  rows.push_back(MenuItem::make_choice(
      "Widescreen", std::move(wide),
      [context, last_wide] { return std::min(context->settings->widescreen, last_wide); },
      [context, last_wide](int32_t value) {
        context->settings->widescreen = std::clamp(value, 0, last_wide);
        // The new value is applied, then the window resized, both after storing.
        apply(*context);
        resize(*context);
      },
      context->from_launcher ? "Shows more of each level. Menus stay 4:3. Starwick goes up to 2:1."
                             : "Shows more of each level. Menus stay 4:3."));
  rows.push_back(applied_toggle(context, "Re-anchor HUD", &Settings::hud_anchor,
                                "In widescreen, moves the status bar items out to the screen edges."));
  rows.back().enabled = while_widescreen(context);
  // This row appears only from the launcher or while the game with id "plw" runs.
  if (context->from_launcher || (context->game_running && context->game_id == "plw")) {
    rows.push_back(applied_toggle(
        context, "Plunderwing: Enemies Behind Wendel", &Settings::plw_spawn_fix,
        "On: the crabs, wasps and cannon gulls that come in just behind Wendel start beyond the edge of the "
        "wide view and catch up to where they would be at 4:3; off: they appear where the 4:3 game puts "
        "them, in plain sight."));
    rows.back().enabled = while_widescreen(context);
  }
  // The running game's picture takes its shape and filter from the
  // settings the session was last given, so these three apply at once.
  rows.push_back(int_choice(context, "Pixel Aspect",
                            {"Square pixels", "CRT (4:3 pixels)", "Stretch to window"}, &Settings::aspect,
                            true, ""));
  rows.push_back(applied_toggle(context, "Integer Scaling", &Settings::integer_scale,
                                "Scale only by whole numbers for perfectly even pixels."));
  rows.push_back(int_choice(context, "Filter",
                            {"Nearest (sharp)", "Sharp bilinear", "Bilinear (smooth)", "Scanlines", "CRT"},
                            &Settings::filter, true, ""));
  // Filter is greyed out while a slang preset is set.
  rows.back().enabled = [context] { return context->settings->slang_preset.empty(); };
  rows.push_back(slang_row(context));
  rows.push_back(applied_toggle(context, "VSync", &Settings::vsync, ""));
  rows.push_back(plain_toggle(context, "Black Frame Insertion", &Settings::black_frames,
                              "Sharper motion: a black frame between the game's frames, like a CRT. Needs a "
                              "120 Hz screen; the picture gets darker."));
  // The host's status text replaces the toggle's own value text.
  rows.back().value_text = context->bfi_status;
  rows.push_back(plain_toggle(
      context, "High Frame Rate", &Settings::high_frame_rate,
      "Smoother motion on 100 Hz and faster screens: the refreshes between the game's 60 frames show "
      "in-between pictures (scrolling and sprites part of the way). The game still runs at 60; the picture "
      "is "
      "one frame later. Not with Black Frame Insertion."));
  rows.back().value_text = context->hfr_status;
  rows.push_back(applied_toggle(context, "Remove Sprite Flicker", &Settings::no_sprite_limit,
                                "Lifts the hardware limit on sprites per line."));
  rows.push_back(plain_toggle(context, "Show FPS", &Settings::show_fps, ""));
  // false: run-ahead is stored without calling apply_settings.
  rows.push_back(int_choice(context, "Run-Ahead", {"Off", "1 frame", "2 frames"}, &Settings::run_ahead, false,
                            "Removes input lag: shows the game as it will be a frame or two after your "
                            "buttons. Costs processor time; off while fast-forwarding and with High Frame "
                            "Rate."));
  page.on_close = [context] { write_settings_unless_autotest(*context); };
  return page;
}

MenuPage build_colour_page(const OptionsRef& context) {
  MenuPage page;
  page.title = "Colour";
  auto& rows = page.items;
  rows.push_back(
      int_choice(context, "Colour Profile",
                 {"Accurate", "Linear", "Vivid", "Warm CRT", "Cool", "Grayscale", "Sepia", "Handheld LCD"},
                 &Settings::color, true, "Accurate uses measured Mega Drive output levels."));
  // Each slider steps by its own amount within a range centred on 0, the neutral value Reset
  // Adjustments restores.
  rows.push_back(signed_slider(context, "Brightness", -50, 50, 5, &Settings::brightness));
  rows.push_back(signed_slider(context, "Saturation", -100, 100, 10, &Settings::saturation));
  rows.push_back(signed_slider(context, "Gamma", -50, 50, 5, &Settings::gamma));
  // Resets only the three adjustments; the colour profile stays as chosen.
  rows.push_back(MenuItem::make_action("Reset Adjustments", [context] {
    context->settings->brightness = 0;
    context->settings->saturation = 0;
    context->settings->gamma = 0;
    apply(*context);
  }));
  page.on_close = [context] { write_settings_unless_autotest(*context); };
  return page;
}
