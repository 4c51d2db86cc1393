/*
 * Runs the program's whole life: run calls startup, then the main loop, then shutdown, and
 * shutdown also runs when startup fails part way. Startup reads settings, may build a scripted
 * autotest runner, opens the window, renderer, overlay, sound and input, scans ROMs and packs,
 * then starts any game or ROM file named on the command line. Each loop pass turns window events
 * into input, ticks, and paces itself unless V-Sync is wanted and seen to work. Starting anything
 * first releases the running session; mode_ is 1 once a game starts and 0 after release_session.
 */
#include "app/app.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "app/rom_files.h"
#include "app/start_trace.h"
#include "app/system_libraries.h"
#include "platform/clock.h"
#include "session/cart_ram_file.h"
#include "session/resume_state.h"
#include "settings/file_io.h"
#include "settings/paths.h"
#include "settings/rom_folders.h"
#include "settings/settings_file.h"

namespace {

// Sample rate every new Session is told to produce, set before its ROM loads.
constexpr double kOutputRate = 48000.0;
// Long enough to read a file name and a reason.
constexpr double kStartFailureSeconds = 10.0;
// Sleep per pass while minimised, so the loop neither spins nor ticks.
constexpr int kMinimisedSleepMs = 20;

}  // namespace

App::App() = default;
App::~App() = default;

int App::run(const std::vector<std::string>& args) {
  // startup writes exit_code only on failure, and shutdown still runs then to close whatever
  // startup had already opened.
  int exit_code = 0;
  if (!startup(args, &exit_code)) {
    shutdown();
    return exit_code;
  }
  main_loop();
  shutdown();
  return 0;
}

bool App::startup(const std::vector<std::string>& args, int* exit_code) {
  start_trace::mark("main");
  settings_path_ = join(data_folder(), "settings.ini");
  // Left-over temporaries in the data folder are cleared before the settings file is read from it.
  remove_stale_data_temporaries(data_folder());
  const KeptFileLoad settings_load = load_settings_file(settings_, settings_path_);
  const std::string settings_notice = unreadable_file_notice(settings_path_, settings_load);
  // With the path empty, save_settings_now returns without writing for the rest of the run.
  if (!settings_load.writable) settings_path_.clear();  // the unread file stays as it is
  slots_.create_modules();

  const CommandLine line = parse_command_line(args);
  if (line.autotest) {
    std::vector<ScriptEvent> events;
    // A script that cannot be parsed leaves autotest_ null, so the run continues as an ordinary
    // interactive one.
    if (parse_script(utf8_to_path(line.autotest_script), events)) {
      const fs::path folder = utf8_to_path(line.autotest_folder);
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      autotest_ = std::make_unique<AutotestRunner>(std::move(events), folder);
    } else {
      std::fprintf(stderr, "autotest: cannot read the script %s; starting normally\n",
                   line.autotest_script.c_str());
    }
  }
  // Scripted runs override the stored fullscreen, V-Sync and resume settings; capture_size_ is
  // only set here, so other runs keep its default.
  if (autotest_) {
    settings_.fullscreen = false;
    settings_.vsync = true;
    // Scripted runs start from power-on unless the script asks for resuming.
    settings_.resume = autotest_->sets_at_start("resume=1");
    capture_size_ = line.capture;
  }

  std::string error;
  // The window stays hidden for scripted runs.
  if (!window_.create(settings_, capture_size_, /*visible=*/autotest_ == nullptr, &error)) {
    std::fprintf(stderr, "video: the window could not be created: %s\n", error.c_str());
    *exit_code = 1;
    return false;
  }
  start_trace::mark("window");
  // A stored size from a larger display (or a hand edit) is kept to one that fits this one.
  settings_.window_scale = std::min(settings_.window_scale, window_.max_window_scale(settings_));
  const platform::Size client = window_.window().client_size();
  // A zero-sized client area still gives the renderer at least one pixel each way.
  if (!renderer_.init(std::max(client.width, 1), std::max(client.height, 1))) {
    std::fprintf(stderr, "video: OpenGL 3.3 could not be initialised.\n");
    *exit_code = 1;
    return false;
  }
  start_trace::mark("renderer");
  keep_system_libraries_loaded();
  if (!overlay_.init()) std::fprintf(stderr, "video: the overlay could not be initialised\n");
  // Without fonts the program runs on; menus then show their panels without text.
  if (!overlay_.init_text(program_folder())) {
    std::fprintf(stderr, "video: DirectWrite unavailable, text disabled\n");
  }

  start_trace::mark("text");
  audio_.startup();
  input_.set_autotest(autotest_ != nullptr);
  input_.startup(platform::monotonic_milliseconds());

  start_trace::mark("audio and input");
  // ROMs and packs are scanned before apply_settings, which pushes settings into every slot's
  // preview that exists by then.
  slots_.scan_roms(settings_, search_folders());
  rescan_soundtrack_packs();
  start_trace::mark("ROMs and packs");
  apply_settings();
  start_trace::mark("settings applied");
  load_achievements();
  start_trace::mark("achievements");
  // An unreadable settings file is reported twice: on standard error and as an eight-second
  // notice.
  if (!settings_notice.empty()) {
    std::fprintf(stderr, "settings: %s\n", settings_notice.c_str());
    notify(settings_notice, 8.0);
  }

  if (settings_.fullscreen) set_fullscreen(true);

  // Focus returns to the last game played when its id is still among the slots; otherwise
  // selected_card_ keeps its value.
  const int last = slots_.find(settings_.last_game);
  if (last >= 0) selected_card_ = last;
  launcher_.focus(selected_card_);

  // A start that fails leaves the player in the launcher with the reason.
  if (!line.game_id.empty()) {
    const int slot = slots_.find(line.game_id);
    if (slot < 0) {
      start_failed(line.game_id, "there is no such game (glh, plw or stk)");
    } else {
      selected_card_ = slot;
      launcher_.focus(slot);
      // Passing -1 takes the slot's remembered revision.
      start_game(slot, -1);
      // start_game leaves mode_ at 0 whenever it refuses or fails, so 0 here means the game did
      // not start.
      if (mode_ == 0) std::fprintf(stderr, "cannot start %s: its ROM was not found\n", line.game_id.c_str());
    }
  }
  // A ROM file named on the command line is tried last, after any game id.
  if (!line.rom_path.empty()) play_other_rom(line.rom_path);
  start_trace::mark("start-up done");
  return true;
}

void App::main_loop() {
  // reference is the start of the current pass; dt runs from one pass start to the next, pacing
  // wait included.
  double reference = platform::monotonic_seconds();
  run_totals_.started = reference;
  run_totals_.frames_at_start = emulated_frames_;
  while (running_) {
    pump_window_events();
    // An event can stop the program; breaking here avoids ticking one more pass after a close.
    if (!running_) break;

    const double now = platform::monotonic_seconds();
    double dt = now - reference;
    reference = now;

    // reference was already moved on, so the first pass after restoring gets a short dt rather
    // than the whole minimised time.
    if (window_.window().minimized()) {
      if (!audio_.paused()) audio_.pause();
      platform::sleep_milliseconds(kMinimisedSleepMs);
      continue;
    }
    // A long stall is cut to kMaxTickSeconds, so one pass never has to catch up the whole gap.
    dt = std::min(dt, kMaxTickSeconds);
    // Sound output starts paused, so this also starts it on the first pass.
    if (audio_.paused()) audio_.resume();

    tick(dt);
    // The pass length before any pacing wait feeds the V-Sync probe.
    observe_vsync(platform::monotonic_seconds() - reference);

    // The cursor shows in a window always, and in fullscreen only in mode 0 while the mouse is in
    // use; update_cursor runs only on a change.
    const bool want_cursor = !window_.fullscreen_now() || (mode_ == 0 && pointer_.mouse_active);
    if (want_cursor != window_.cursor_shown()) update_cursor();

    // Without working V-Sync, wait_until holds each pass to pass_period for the current
    // hfr_factor_, counted from reference.
    if (loop_paces_itself()) {
      wait_until(reference, pass_period(hfr_factor_), platform::monotonic_seconds,
                 platform::sleep_milliseconds);
    }
  }
}

void App::shutdown() {
  const double closing = platform::monotonic_seconds();
  // The summary comes first, so closing time does not dilute the run's rates.
  trace_run_summary();
  // Scripted runs never save settings, and neither does a run whose window is not open.
  if (!autotest_ && window_.window().is_open()) save_settings_now();
  // Recording stops and the resume state is written before release_session, which drops the
  // session they both read.
  capture_.stop_recording();
  write_resume_state_now();
  close_jukebox();
  release_session();
  slots_.release_previews();
  start_trace::mark("closing: settings and sessions");
  // Devices close in the reverse of their start order; the overlay goes before the renderer whose
  // GL context holds its objects.
  input_.shutdown();
  audio_.shutdown();
  start_trace::mark("closing: input and sound");
  overlay_.shutdown();
  renderer_.shutdown();
  window_.destroy();
  start_trace::mark("closing: window");
  if (start_trace::enabled())
    std::fprintf(stderr, "closing took %.3f s\n", platform::monotonic_seconds() - closing);
}

void App::trace_run_summary() const {
  // started stays 0 when main_loop never began, as after a failed startup.
  if (!start_trace::enabled() || run_totals_.started == 0.0) return;
  const double seconds = platform::monotonic_seconds() - run_totals_.started;
  if (seconds <= 0) return;
  // Each rate divides a run count by wall seconds: 3000 emulated frames over 50 s prints 60.00
  // fps.
  std::fprintf(
      stderr, "run: %.1f s, game %.2f fps, display %.1f fps, %.1f skipped/s, sound target %d frames\n",
      seconds, double(emulated_frames_ - run_totals_.frames_at_start) / seconds,
      double(run_totals_.presents) / seconds, double(run_totals_.skipped) / seconds, audio_depth_.target());
  const AudioQueueStats& sound = audio_stats_;
  std::fprintf(stderr,
               "sound: device plays at %.4f x 48000 Hz, queued min %d mean %.0f max %d, %d underruns "
               "refilled with %.1f ms of silence\n",
               audio_rate_.ratio(), sound.min, sound.mean(), sound.max, sound.refills,
               double(sound.refill_frames) * 1000.0 / kAudioSampleRate);
}

void App::save_settings_now() {
  if (settings_path_.empty()) return;
  if (!save_settings(settings_, settings_path_)) {
    std::fprintf(stderr, "settings: cannot write %s\n", path_to_utf8(settings_path_).c_str());
  }
}

// ---- Window ----

void App::pump_window_events() {
  platform::Event event;
  // The context is taken once per pump, so every event in the batch sees the mode as it was when
  // the pump began.
  const WindowEventContext context{mode_ == 0, autotest_ != nullptr};
  while (window_.window().poll_event(&event)) {
    handle_window_response(route_window_event(event, context, pointer_));
  }
  // Clicks and wheel steps gathered over the batch reach input once per pass and are then cleared
  // so the next pass does not replay them.
  if (pointer_.left_click) input_.mouse_button(platform::kMouseLeft, pointer_.left_x, pointer_.left_y);
  // Right clicks carry no position.
  if (pointer_.right_click) input_.mouse_button(platform::kMouseRight, 0, 0);
  if (pointer_.wheel != 0) input_.mouse_wheel(pointer_.wheel);
  pointer_.left_click = pointer_.right_click = false;
  pointer_.wheel = 0;
}

// Each flag of the response is acted on independently and in this fixed order; a key edge of kNone
// sends no key.
void App::handle_window_response(const WindowResponse& response) {
  if (response.stop_running) running_ = false;
  if (response.resized) renderer_.resize(response.width, response.height);
  if (response.displays_changed) window_.refresh_displays();
  if (response.remember_display) window_.remember_display(settings_);
  if (response.toggle_fullscreen) set_fullscreen(!window_.fullscreen_now());
  if (response.activation_changed) app_active_ = response.active;
  if (response.clear_keyboard) input_.clear_keyboard();
  if (response.key != KeyEdge::kNone) {
    input_.window_key_event(response.keycode, response.scancode, response.key == KeyEdge::kDown);
  }
  if (response.update_cursor) update_cursor();
  if (response.rescan_devices) input_.device_change(platform::monotonic_milliseconds());
  // A dropped file is started the same way as a ROM picked on the Play Other ROM page.
  if (!response.dropped_file.empty()) play_other_rom(response.dropped_file);
}

void App::set_fullscreen(bool on) {
  // The renderer is resized to the new client area at once, and the cursor rule is applied again
  // because it depends on fullscreen.
  window_.set_fullscreen(on, settings_);
  const platform::Size client = window_.window().client_size();
  renderer_.resize(client.width, client.height);
  update_cursor();
}

void App::update_cursor() {
  window_.update_cursor(!window_.fullscreen_now() || (mode_ == 0 && pointer_.mouse_active));
}

bool App::loop_paces_itself() const {
  // A scripted run waits only when its runner asks for real time; otherwise the loop waits unless
  // V-Sync is both wanted and still seen to work.
  if (autotest_) return autotest_->realtime();
  return !(settings_.vsync && vsync_effective_);
}

void App::observe_vsync(double pass_seconds) {
  if (autotest_ || !settings_.vsync || !vsync_effective_) return;
  // Averaged over a second of passes: a present that waits for the display
  // takes most of a refresh; one that returns at once leaves the loop to
  // spin, and then the loop must pace itself.
  constexpr int kProbePasses = 60;
  vsync_probe_seconds_ += pass_seconds;
  // Passes are summed until sixty have been seen; only then is the average judged.
  if (++vsync_probe_passes_ < kProbePasses) return;
  const double refresh = window_.display_refresh(refresh_override_);
  // On a 60 Hz display the threshold is 0.5/60, about 8.3 ms; passes averaging 2 ms turn
  // vsync_effective_ off, and the early return then stops probing until apply_settings sets it
  // again.
  if (vsync_probe_seconds_ / kProbePasses < 0.5 / refresh) vsync_effective_ = false;
  vsync_probe_passes_ = 0;
  vsync_probe_seconds_ = 0.0;
}

// ---- Settings and games ----

void App::apply_settings() {
  renderer_.vsync = settings_.vsync;
  input_.apply_settings(settings_);
  // A hidden autotest window has nothing to wait for; its ticks are fixed steps.
  const platform::SwapMode mode = window_.window().set_swap_interval(settings_.vsync && !autotest_ ? 1 : 0);
  // A scripted run always counts as effective, so observe_vsync never probes it; otherwise a swap
  // mode of off leaves the loop to pace itself.
  vsync_effective_ = autotest_ != nullptr || mode != platform::SwapMode::kOff;
  // The probe starts over because the swap interval may just have changed.
  vsync_probe_passes_ = 0;
  vsync_probe_seconds_ = 0.0;
  menu_.menu_style = settings_.menu_style;
  overlay_.set_menu_style(settings_.menu_style);
  // Launcher pictures and slang presets follow the settings here once they exist.
  if (session_) session_->apply_settings(settings_);
  if (music_player_open_ && jukebox_.session) jukebox_.session->apply_settings(settings_);
  apply_slang_preset();
  // Each existing launcher preview receives the settings through GameSlots::preview_settings, not
  // the full Settings.
  for (int i = 0; i < GameSlots::kCount; ++i) {
    if (slots_[i].preview) slots_[i].preview->apply_settings(GameSlots::preview_settings(settings_));
  }
  // Called only on a change, since set_fullscreen also resizes the renderer.
  if (settings_.fullscreen != window_.fullscreen_now()) set_fullscreen(settings_.fullscreen);
}

void App::release_session() {
  // States of a game that has gone cannot be rewound into the next one.
  rewind_.clear();
  rewind_.capture_counter = 0;
  state_undo_.clear();
  // Cart RAM is written with now true, skipping the once-a-second limit, while the session it
  // reads still exists.
  store_cart_ram(true);
  session_.reset();
  soundtrack_in_use_.clear();
  // rom_module_ goes after the session, which was loaded with a pointer to it.
  rom_module_.reset();
  current_game_ = -1;
  mode_ = 0;
  // Pages built for that game call into it; none may outlive it.
  menu_.close();
}

void App::notify(const std::string& text, double seconds) { menu_.notify(text, float(seconds)); }

void App::start_game(int slot, int variant) {
  // Out-of-range slots and slots without a module are ignored without a notice.
  if (slot < 0 || slot >= GameSlots::kCount || !slots_[slot].module) return;
  GameSlot& game = slots_[slot];
  if (variant == -1) {
    // With two revisions present the player chooses one in a menu; until
    // that menu exists the remembered choice is taken.
    variant = game.choice;
  }
  if (variant != game.choice) slots_.select_variant(slot, variant);
  // An unusable slot leaves any running game as it is; the notice depends on whether a near match
  // (chosen.near_path) was found.
  if (!slots_.usable(slot)) {
    notify(game.chosen.near_path.empty() ? "ROM not found - see the game card for details"
                                         : "Wrong ROM version - see the game card for details",
           2.2);
    return;
  }
  // The revision is remembered by game id only when at least two candidates give a choice.
  if (game.candidates.size() >= 2) settings_.variant_choice[game.module->id()] = game.choice;

  // The old session is released before the new one is built, so two sessions never exist at once.
  release_session();
  auto session = std::make_unique<Session>();
  session->set_output_rate(kOutputRate);
  // A failed load returns with no session and mode_ already 0 from release_session.
  if (!load_with_soundtrack(*session, slot)) return;
  session->apply_settings(settings_);
  session->reset();
  // session_ is set before restart_tracking and resume_started_game, both of which read it.
  session_ = std::move(session);
  achievements_.restart_tracking(settings_.achievements, session_->machine.get());
  resume_started_game();
  current_game_ = slot;
  mode_ = 1;
  wait_for_release_ = true;
  settings_.last_game = game.module->id();
  // last_game reaches the settings file at each start; scripted runs skip the write.
  if (!autotest_) save_settings_now();
}

void App::start_failed(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "cannot start %s: %s\n", what.c_str(), why.c_str());
  notify("Cannot start " + file_name(what) + ": " + why, kStartFailureSeconds);
}

bool App::start_rom_file(const std::string& path, std::string* why) {
  RomFileRead read = read_rom_file(utf8_to_path(path));
  // A file that yields no image returns its reason and leaves any running game untouched.
  if (read.images.empty()) {
    if (why) *why = read.why;
    return false;
  }
  // Images are tried in order and the first a fresh session accepts is started, so the running
  // game is released only once its replacement has loaded.
  for (const std::vector<uint8_t>& image : read.images) {
    auto module = create_rom_module(image, path);
    auto session = std::make_unique<Session>();
    session->set_output_rate(kOutputRate);
    if (!session->load(module.get(), image)) continue;
    release_session();
    session->apply_settings(settings_);
    session->reset();
    rom_module_ = std::move(module);
    session_ = std::move(session);
    // start_cart_ram reads session_, so it follows the move.
    start_cart_ram();
    // An image outside the collection has nothing to earn: its runs are not counted.
    achievements_.restart_tracking(false, session_->machine.get());
    resume_started_game();
    mode_ = 1;
    wait_for_release_ = true;
    return true;
  }
  // Reached only when every image was refused.
  if (why) *why = kRomRefused;
  return false;
}

void App::write_resume_state_now() {
  // Only a running game in mode 1 with resume on is written; the achievements marker is stored
  // with the state.
  if (!session_ || mode_ != 1 || !settings_.resume) return;
  if (!write_resume_state(*session_, data_folder(), achievements_.state_marker())) {
    std::fprintf(stderr, "resume: cannot write the automatic state of %s\n", session_->state_tag().c_str());
  }
}

void App::start_cart_ram() {
  if (!session_ || !session_->machine->map_cart_ram()) return;
  // The one-second spacing of later writes counts from the game's start.
  cart_ram_stored_at_ = total_time_;
  const fs::path path = cart_ram_path(data_folder(), session_->state_tag());
  // Only a file of the wrong size is reported to the player; other load results pass silently.
  if (load_cart_ram_file(session_->machine->cart_ram, path) == CartRamFile::kWrongSize) {
    notify("The game's save file had an unexpected size; the old file was kept as .srm.bak", 4.0);
  }
}

void App::store_cart_ram(bool now) {
  // Unchanged RAM is never written.
  if (!session_ || !session_->machine->cart_ram.dirty) return;
  // Periodic calls write at most once per second of total_time_: stored at 10.0, a change at 10.6
  // waits until total_time_ reaches 11.0.
  if (!now && total_time_ - cart_ram_stored_at_ < 1.0) return;
  cart_ram_stored_at_ = total_time_;
  const fs::path path = cart_ram_path(data_folder(), session_->state_tag());
  if (!store_cart_ram_file(session_->machine->cart_ram, path)) {
    std::fprintf(stderr, "save RAM: cannot write %s\n", path_to_utf8(path).c_str());
  }
}

void App::resume_started_game() {
  // Reset Game clears resume_on_start_, so a reset starts fresh.
  if (!session_ || !settings_.resume || !resume_on_start_) return;
  std::string extra;
  // extra receives the achievements marker kept with the state.
  switch (resume_session(*session_, data_folder(), &extra)) {
    case ResumeResult::kResumed:
      // A ROM started from a file earns nothing, so its marker says nothing.
      if (!rom_module_) take_achievements_marker(extra);
      notify(kResumedNotice, 4.0);
      break;
    case ResumeResult::kRefused:
      notify(kResumeRefusedNotice, 4.0);
      break;
    case ResumeResult::kNone:
      break;
  }
}

// ---- Autotest ----

void App::script_key(int vk, bool down) { input_.key_event(vk, down); }

MarkProbe App::script_probe() {
  MarkProbe probe;
  probe.tick = tick_counter_;
  probe.frames_run = emulated_frames_;
  probe.states_popped = rewind_.pops;
  // Without a session the hash is the FNV start value, so every probe taken without a game
  // matches.
  probe.ram_hash = session_ ? fnv1a32(session_->machine->ram, sizeof session_->machine->ram) : kFnvStart;
  probe.hfr_phase = hfr_phase_;
  probe.hfr_factor = hfr_factor_;
  return probe;
}

bool App::script_load_state(const std::vector<uint8_t>& bytes) {
  if (!session_) return false;
  std::string extra;
  if (!session_->load_state(bytes, &extra)) return false;
  take_achievements_marker(extra);
  // A loaded state empties the rewind history, so rewinding cannot step back across the load, and
  // the pacer's frame accumulator restarts at zero.
  rewind_.clear();
  pacer_.frame_accumulator = 0.0;
  return true;
}

void App::script_set(const std::string& argument) {
  const ScriptSetResult result = apply_script_set(argument, settings_);
  // A negative delay means the argument set none, and the current delay is kept.
  if (result.refresh_changed) refresh_override_ = result.refresh_hz;
  if (result.present_delay_ms >= 0) present_delay_ms_ = result.present_delay_ms;
  // Whatever the argument changed reaches every subsystem through a full apply_settings.
  apply_settings();
}

void App::script_click(float x, float y) {
  const platform::Size client = window_.window().client_size();
  // In mode 0 the mouse is marked active, which the cursor rule reads.
  if (mode_ == 0) pointer_.mouse_active = true;
  // Coordinates are fractions of the client area: x 0.5 on a 1280-wide client is pixel 640.
  input_.mouse_button(platform::kMouseLeft, int(client.width * x), int(client.height * y));
}

void App::script_right_click() { input_.mouse_button(platform::kMouseRight, 0, 0); }

void App::script_wheel(float steps) { input_.mouse_wheel(steps); }

void App::script_drop(const std::string& path) { play_other_rom(path); }

std::string App::script_state() {
  const platform::Size client = window_.window().client_size();
  const platform::SwapMode swap = window_.window().swap_mode();
  // The stored settings come first, then a [now] section of the values actually in effect.
  std::string text = format_settings(settings_);
  text += "\n[now]\nfullscreen=" + std::to_string(int(window_.fullscreen_now()));
  text += "\nclient=" + std::to_string(client.width) + "x" + std::to_string(client.height);
  text += "\ndisplay=" + std::to_string(window_.current_display());
  // Any swap mode other than off or vsync is written as adaptive.
  text += "\nswap=" + std::string(swap == platform::SwapMode::kOff     ? "off"
                                  : swap == platform::SwapMode::kVSync ? "vsync"
                                                                       : "adaptive");
  text += "\nrenderer_vsync=" + std::to_string(int(renderer_.vsync));
  text += "\nslang=" + path_to_utf8(renderer_.slang_preset_path());
  text += "\nhfr_factor=" + std::to_string(hfr_factor_);
  // What the input layer reads: its own copy of the bindings.
  const InputBindings& bound = input_.bindings();
  auto joined = [](const auto& values) {
    std::string list;
    // Values are comma-separated without a trailing comma: {3,7} gives 3,7, and an empty list
    // gives an empty value.
    for (const auto& value : values) list += (list.empty() ? "" : ",") + std::to_string(value);
    return list;
  };
  text += "\ninput_keys1=" + joined(bound.keys[0]) + "\ninput_keys2=" + joined(bound.keys[1]);
  text += "\ninput_hotkey_keys=" + joined(bound.hotkey_keys);
  text += "\ninput_pad_index=" + joined(bound.pad_index);
  text += "\ninput_pad_type=" + joined(bound.pad_type);
  text += "\ninput_extra_keys1=" + joined(bound.extra_keys[0]);
  text += "\ninput_stick_as_dpad=" + std::to_string(int(bound.stick_as_dpad));
  text += "\ninput_menu_confirm_right=" + std::to_string(int(bound.menu_confirm_right));
  text += "\ninput_other_controllers=" + std::to_string(int(bound.other_controllers));
  text += "\nmenu_style=" + std::to_string(menu_.menu_style);
  if (session_) {
    // What the running game took of the settings.
    text += "\nsession_wide=" + std::to_string(session_->applied.wide);
    text += "\nsession_hud_anchor=" + std::to_string(int(session_->applied.hud_anchor));
    const MegaDrive& machine = *session_->machine;
    text += "\nsession_timing=" + std::to_string(int(machine.timing_profile()));
    text += "\nsession_cpu_divider=" + std::to_string(machine.cpu_divider);
    text += "\nsession_ladder_effect=" + std::to_string(int(machine.ym.ladder_effect));
    text += "\nsession_six_button=" + std::to_string(int(machine.six_button[0])) + "," +
            std::to_string(int(machine.six_button[1]));
    // The output filter and volume as the resampler runs them, in thousandths.
    text += "\nsession_lowpass=" + std::to_string(int(session_->resampler.lowpass_alpha * 1000.0f + 0.5f));
    text += "\nsession_gain=" + std::to_string(int(session_->resampler.gain * 1000.0f + 0.5f));
    // Soundtrack gain is in hundredths instead: 0.75 prints 75.
    text += "\nsession_soundtrack_gain=" + std::to_string(int(session_->soundtrack_gain * 100.0f + 0.5f));
    const Settings& taken = session_->settings;
    // Every entry shares the pair type deduced from the first, and each value prints through
    // std::to_string.
    for (const auto& [name, value] : {std::pair{"filter", taken.filter},
                                      {"aspect", taken.aspect},
                                      {"integer_scale", int(taken.integer_scale)},
                                      {"color", taken.color},
                                      {"brightness", taken.brightness},
                                      {"saturation", taken.saturation},
                                      {"gamma", taken.gamma},
                                      {"no_sprite_limit", int(taken.no_sprite_limit)},
                                      {"volume", taken.volume}}) {
      text += std::string("\nsession_") + name + "=" + std::to_string(value);
    }
  }
  text += "\n";
  return text;
}
