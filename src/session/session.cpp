#include "session/session.h"

#include <algorithm>
#include <cmath>

#include "games/game_module.h"
#include "soundtrack/player.h"

namespace {

constexpr int kMinCpuSpeed = 100;
constexpr int kMaxCpuSpeed = 400;

}  // namespace

Session::Session() : machine(std::make_unique<MegaDrive>()) {
  applied.hud_anchor = true;
  config.hud_anchor = true;
  // Pixels of sprites a game marks carry bit 11, which dimming spares.
  machine->vdp.sprite_marker = 1;
  build_palette(palette, kProfileAccurate, 0, 0, 0);
  // Room for the widest picture the renderer can produce, so that converting
  // a frame never allocates.
  pixels.assign(size_t(Vdp::kRowStride) * Vdp::kMaxRows, 0xFF000000u);
  resampler.clear();
}

Session::~Session() { detach_soundtrack(); }

void Session::detach_soundtrack() {
  // The hook holds a pointer to the player: it goes before the player does.
  machine->rom_write_hook = nullptr;
  soundtrack.reset();
}

bool Session::attach_soundtrack(const SoundtrackPack& pack, std::string& error) {
  auto player = std::make_unique<SoundtrackPlayer>();
  if (!player->load_pack(pack, error)) {
    detach_soundtrack();
    return false;
  }
  machine->rom_write_hook = nullptr;
  soundtrack = std::move(player);
  machine->rom_write_hook = soundtrack->command_hook();
  return true;
}

void Session::set_output_rate(double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return;
  output_rate = rate;
  // Before the first settings arrive, the session's copy holds the defaults,
  // and their filter model is the one a new session plays with.
  const int filter = std::clamp(settings.audio_filter, 0, 2);
  resampler.configure(resampler.native_rate, output_rate, filter, resampler.gain);
}

bool Session::load(const GameModule* game, const std::vector<uint8_t>& rom_bytes) {
  // Whatever ran before must not leak into the new game, whether or not the
  // image is accepted; a soundtrack belongs to the image it was attached for.
  detach_soundtrack();
  machine->vblank_hook = nullptr;
  machine->clear_exec_hooks();
  loaded_ = machine->load_rom(rom_bytes);
  if (!loaded_) {
    // Without a module a state load is refused too, so nothing can revive
    // the game that ran before.
    module = nullptr;
    return false;
  }
  module = game;
  machine->set_timing_profile(wanted_timing());
  machine->reset();
  clear_audio();
  if (configured) {
    // Settings given before the module was known were not held to its
    // limits, its cheats or its audio gain.
    config = derive_config(settings);
    configure_machine(settings);
    apply_config(config);
  }
  bar_left = bar_right = float(applied.wide);
  return true;
}

void Session::reset() {
  if (!loaded_) return;
  // The timing is chosen as the machine starts over, never mid-run.
  machine->set_timing_profile(wanted_timing());
  machine->reset();
  clear_audio();
  if (soundtrack) soundtrack->clear_playback();
  if (configured) apply_config(config);
  bar_left = bar_right = float(applied.wide);
}

TimingProfile Session::wanted_timing() const {
  // The collection's games were made, patched and hooked against the
  // original timing, so it stays theirs unless the player asks otherwise;
  // any other ROM expects the console's own.
  if (module && module->id() == "rom") return TimingProfile::Hardware;
  return configured && settings.timing == 1 ? TimingProfile::Hardware : TimingProfile::Original;
}

GameConfig Session::derive_config(const Settings& s) const {
  GameConfig derived;
  derived.wide = s.widescreen >= 0 && s.widescreen <= 4 ? kWideColumns[s.widescreen] : 0;
  if (module) derived.wide = std::min(derived.wide, std::max(0, module->max_wide()));
  derived.wide = std::min(derived.wide, Vdp::kMaxWide);
  derived.hud_anchor = s.hud_anchor;
  if (module) {
    const std::string id = module->id();
    if (!s.achievements) {
      const auto found = s.cheats.find(id);
      if (found != s.cheats.end()) derived.flags = found->second;
    }
    if (id == "plw" && s.plw_spawn_fix) derived.flags["spawn_fix"] = true;
  }
  return derived;
}

void Session::configure_machine(const Settings& s) {
  machine->vdp.sprite_limit = s.no_sprite_limit ? 0 : 1;
  machine->set_cpu_speed(std::clamp(s.cpu_speed, kMinCpuSpeed, kMaxCpuSpeed));
  machine->ym.ladder_effect = s.ladder_effect ? 1 : 0;
  // The collection's games read three buttons and keep three-button pads;
  // a ROM played as it is may have a six-button pad on either port.
  const bool any_rom = module && module->id() == "rom";
  for (int port = 0; port < 2; ++port) machine->six_button[port] = any_rom && s.pad_type[port] == 1 ? 1 : 0;

  const float volume = float(std::clamp(s.volume, 0, 100)) / 100.0f;
  soundtrack_gain = float(std::clamp(s.soundtrack_volume, 0, 100)) * volume / 100.0f;
  const float gain = volume * (module ? module->audio_gain() : 1.0f);
  const double native = machine->master_clock() / MegaDrive::kAudioDivider;
  const int filter = std::clamp(s.audio_filter, 0, 2);
  if (native != resampler.native_rate || output_rate != resampler.output_rate || !configured ||
      filter != settings.audio_filter) {
    resampler.configure(native, output_rate, filter, gain);
  } else {
    // A volume change alone keeps the filters running, so it does not click.
    resampler.gain = gain;
  }
}

void Session::apply_settings(const Settings& new_settings) {
  build_palette(palette, new_settings.color, new_settings.brightness, new_settings.saturation,
                new_settings.gamma);
  config = derive_config(new_settings);
  configure_machine(new_settings);
  // Before a ROM is loaded there is nothing to patch; load applies `config`.
  if (loaded_) {
    if (configured) {
      reconfigure_live();
    } else {
      apply_config(config);
    }
  }
  configured = true;
  settings = new_settings;
}

void Session::apply_config(const GameConfig& cfg) {
  applied = cfg;
  reconfigure_pending = false;
  machine->vdp.wide = applied.wide;
  machine->vdp.wide_flag = applied.wide > 0 ? 1 : 0;
  // Bars wider than the new extension would cover the 4:3 picture itself.
  bar_left = std::min(bar_left, float(applied.wide));
  bar_right = std::min(bar_right, float(applied.wide));
  if (module) module->apply_config(*machine, applied);
}

void Session::reconfigure_live() {
  if (config == applied) {
    reconfigure_pending = false;
    return;
  }
  if (!module || module->can_apply_now(*machine, config)) {
    apply_config(config);
  } else {
    reconfigure_pending = true;
  }
}

void Session::clear_audio() { resampler.clear(); }

void Session::run_frame(uint16_t pad1, uint16_t pad2) {
  if (!loaded_) return;
  machine->pads[0] = pad1;
  machine->pads[1] = pad2;
  if (module) module->before_frame(*machine, applied);
  machine->run_frame();
  view = WideView{};
  if (module) module->after_frame(*machine, applied, view);
  update_bars();
  if (reconfigure_pending) reconfigure_live();
  if (frame_done) frame_done(*this);
}

void Session::bars_to_full_width() { bar_left = bar_right = float(applied.wide); }

void Session::update_bars() {
  const int wide = applied.wide;
  if (wide == 0) {
    view.black_left = view.black_right = 0;
  } else if (!view.active) {
    view.black_left = view.black_right = wide;
    view.split_line = 0;
  }
  split_line_now = view.split_line;
  bar_black_now = view.active && view.bar_black;
  if (!view.active) {
    dim_left_now = dim_right_now = 0;
    bars_to_full_width();
  } else if (wide > 0) {
    dim_left_now = std::min(wide, std::max(0, view.dim_left));
    dim_right_now = std::min(wide, std::max(0, view.dim_right));
  } else {
    dim_left_now = dim_right_now = 0;
  }

  // Black edges appear at once and recede smoothly, so a camera that leaves
  // a level's edge uncovers the new columns over a few frames.
  const float speed = std::max(float(wide) / 6.0f, 2.0f);
  auto ease = [&](float& bar, int black) {
    const float target = float(std::min(wide, std::max(0, black)));
    if (bar < target) {
      bar = target;
    } else if (bar > target) {
      bar = std::max(target, bar - speed);
    }
  };
  ease(bar_left, view.black_left);
  ease(bar_right, view.black_right);
}

std::string Session::state_tag() const { return module ? module->save_key(*machine) : std::string(); }
