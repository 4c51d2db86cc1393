// One pass of per-frame work: input, the frame-count decision, the running
// game or the launcher, sound, drawing and presenting.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/start_trace.h"
#include "devices/audio_pacing.h"
#include "platform/clock.h"
#include "session/png_writer.h"

namespace {

// The picture of a window with nothing to show yet.
constexpr uint32_t kEmptyPictureColour = 0xFF15171C;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
// Slot for plain-colour fills; the launcher previews take slots 1..3 once
// the launcher draws them.
constexpr int kFillSlot = 3;
constexpr double kFpsInterval = 0.5;
constexpr int kStartupPasses = 30;

const char* const kNoisyDeviceTail =
    ": it sends random button presses (a Switch Pro Controller? reconnect it, or use it through Steam)";

}  // namespace

void App::tick(double dt) {
  const double tick_start = platform::monotonic_seconds();
  if (tick_counter_ == 0) start_trace::mark("first tick");
  // Fixed-step scripts keep the plain 50 ms target so their sound repeats.
  // The first passes carry one-off start-up work (the shader programs made
  // after the first picture, loading a game) that says nothing about how
  // long passes take in play; counted, they would deepen the queue, and the
  // lag, for many seconds.
  if ((!autotest_ || autotest_->realtime()) && tick_counter_ >= kStartupPasses)
    audio_depth_.observe_pass(dt, pass_period(hfr_factor_));
  // Scripted runs step fixed time everywhere, the running clock of the
  // menus' pulse included, so their pictures repeat exactly.
  if (autotest_ && !autotest_->realtime()) dt = kConsoleFramePeriod;
  total_time_ += dt;
  poll_release_check_seam();

  for (int slot = 0; slot < kDeviceSlots; ++slot) {
    const DeviceSlot& device = input_.device(slot);
    const bool flagged = device.present && device.ignored && settings_.other_controllers;
    if (flagged && !noisy_device_seen_[slot]) notify("Ignoring " + device.name + kNoisyDeviceTail, 7.0);
    noisy_device_seen_[slot] = flagged;
  }

  if (autotest_) autotest_->run_due_events(tick_counter_, *this);
  tick_counter_ += 1;

  input_.begin_tick(platform::monotonic_milliseconds());
  const UiInput ui = input_.build_ui_input(dt, UiMouseRoute{mode_ == 0, menu_open() || music_player_open_});

  menu_.hint = kMenuHint;

  if (input_.key_pressed(kVkF11)) set_fullscreen(!window_.fullscreen_now());
  // A menu waiting for a key to bind takes this press instead.
  if (!menu_.capturing && input_.hotkey_pressed(kHotkeyScreenshot)) take_screenshot();

  decide_rewind_and_fast_forward(dt);

  const double refresh = window_.display_refresh(refresh_override_);
  const bool recording = capture_.recording();
  hfr_factor_ = game_running() && !music_player_open_ && !fast_forward_ && !rewinding_ && !recording
                    ? hfr_factor_for(settings_.high_frame_rate, settings_.black_frames, refresh)
                    : 1;
  FrameInput frame_input;
  frame_input.dt = dt;
  frame_input.refresh_hz = refresh;
  // Scripted runs step one frame per tick unless they asked for real time.
  frame_input.vsync = autotest_ ? !autotest_->realtime() : settings_.vsync && vsync_effective_;
  frame_input.fast_forward = fast_forward_;
  frame_input.black_frames = settings_.black_frames;
  frame_input.hfr_factor = hfr_factor_;
  frame_input.menu_open = menu_open();
  frame_input.catch_up_frames = catch_up_frames_;
  catch_up_frames_ = 0;
  const FrameDecision decision = decide_frames(frame_input, pacer_);
  hfr_phase_ = decision.hfr_phase;
  black_now_ = decision.black_now;
  if (session_) session_->machine->vdp.pictures_per_frame = hfr_factor_;

  const int queued = audio_.queued();
  // Fixed-step scripts resample at the nominal rate so that their sound repeats.
  if (!autotest_ || autotest_->realtime()) {
    audio_rate_.observe(platform::monotonic_seconds(), audio_.played(), queued);
  }
  const double trim = audio_rate_trim(queued, recording, audio_depth_.target(), audio_rate_.ratio());
  audio_buffer_.clear();

  if (music_player_open_) {
    // The page takes the whole tick; a game or menu below it waits.
    jukebox_tick(ui, decision.frames, trim);
  } else if (game_running()) {
    if (!menu_open()) {
      if (ui.escape) {
        open_pause_menu();
      } else {
        if (input_.hotkey_pressed(kHotkeyQuickSave)) quick_save();
        if (input_.hotkey_pressed(kHotkeyQuickLoad)) quick_load();
      }
      if (wait_for_release_ && input_.players_idle()) wait_for_release_ = false;
      if (rewinding_) {
        rewind_step(dt);
      } else {
        run_game_frames(decision.frames, trim);
      }
      store_cart_ram(false);
    } else {
      // The game stands still while a page is open; closing the last page
      // must not hand the key that closed it to the game.
      menu_.update(ui);
      if (!menu_open()) wait_for_release_ = true;
    }
  } else {
    if (!menu_open()) {
      update_launcher(ui, dt);
    } else {
      menu_.update(ui);
    }
    run_launcher_frames(decision.frames, trim);
  }

  submit_audio(queued);
  const double drawn_at = platform::monotonic_seconds();
  if (may_skip_present() && !present_skipper_.should_present(drawn_at - tick_start, pass_period(1))) {
    // The game and its sound go on; the picture waits for a pass that can afford it.
    skipped_dt_ += dt;
    fps_skipped_ += 1;
    run_totals_.skipped += 1;
    return;
  }
  draw(dt + skipped_dt_);
  skipped_dt_ = 0.0;
  const double presented_at = platform::monotonic_seconds();
  present_skipper_.presented(presented_at - drawn_at);
  // The frames this pass overruns by are due on the next one; a present slow
  // enough to be worth skipping is a known cost, not a stall, so they are
  // run rather than dropped.
  if (may_skip_present()) {
    const double overrun = presented_at - tick_start - pass_period(1);
    if (overrun > 0) catch_up_frames_ = int(overrun / pass_period(1)) + 2;
  }
}

bool App::may_skip_present() const {
  // Shots need their picture; pictures between frames and black frames need
  // every refresh; a display that paces the loop would stop pacing it.
  if (autotest_ && (!autotest_->realtime() || autotest_->pending_shot())) return false;
  return hfr_factor_ == 1 && !settings_.black_frames && loop_paces_itself();
}

void App::decide_rewind_and_fast_forward(double dt) {
  if (achievements_notice_cooldown_ > 0) achievements_notice_cooldown_ -= dt;
  const bool considered = game_running() && !menu_open() && !music_player_open_;
  const bool rewind_held = considered && settings_.rewind && input_.hotkey_held(kHotkeyRewind);
  const bool forward_held = considered && settings_.fast_forward && input_.hotkey_held(kHotkeyFastForward);
  if (achievements_lock() && (rewind_held || forward_held)) {
    if (achievements_notice_cooldown_ <= 0) {
      notify("Rewind and fast forward are off while achievements are on (Menu > Achievements)", 3.0);
    }
    achievements_notice_cooldown_ = 4.0;
  }
  rewinding_ = rewind_held && !achievements_lock();
  fast_forward_ = !rewinding_ && forward_held && !achievements_lock();
  // The first tick of holding rewind steps back at once.
  if (!rewinding_) rewind_.accumulator = 1.0;
}

void App::run_game_frames(int frames, double trim) {
  uint16_t pad1 = wait_for_release_ ? 0 : input_.controller_word(0);
  uint16_t pad2 = wait_for_release_ ? 0 : input_.controller_word(1);
  if (session_->module && session_->module->max_players() < 2) pad2 = 0;
  const bool recorded = autotest_ && autotest_->pad_words_left();
  for (int i = 0; i < frames; ++i) {
    if (recorded) {
      const uint32_t word = autotest_->next_pad_word();
      pad1 = uint16_t(word);
      pad2 = uint16_t(word >> 16);
    }
    session_->run_frame(pad1, pad2);
    emulated_frames_ += 1;
    // While achievements are on nothing is captured for rewinding.
    if (achievements_lock()) {
      if (session_->module) achievements_.frame(*session_->module, *session_->machine);
    } else if (rewind_capturing()) {
      capture_rewind_frame(rewind_, *session_);
    }
    const bool mix = !fast_forward_ || fast_forward_mix_counter_++ % kFastForwardSpeed == 0;
    if (mix) session_->mix_audio(audio_buffer_, trim);
  }
  // Only the tick's last frame is shown, so only it is run ahead. Fast
  // forward needs no help with latency, and in-between pictures are made
  // from the history of real frames, which a restore starts afresh.
  if (frames > 0 && settings_.run_ahead > 0 && !fast_forward_ && hfr_factor_ == 1 && !capture_.recording()) {
    run_ahead_.run(*session_, pad1, pad2, settings_.run_ahead);
  }
}

void App::run_launcher_frames(int frames, double trim) {
  for (int i = 0; i < frames; ++i) {
    for (int slot = 0; slot < GameSlots::kCount; ++slot) {
      Session* preview = slots_[slot].preview.get();
      if (!preview) continue;
      preview->run_frame(0, 0);
      if (slot == selected_card_ && !menu_open()) preview->mix_audio(audio_buffer_, trim);
    }
  }
}

void App::submit_audio(int queued_at_trim) {
  if (audio_buffer_.empty()) return;
  const int silence = submit_tick_audio(audio_, audio_buffer_, audio_depth_.target());
  if (!audio_.enabled()) return;
  AudioQueueStats& stats = audio_stats_;
  if (silence > 0) {
    stats.refills += 1;
    stats.refill_frames += silence;
  }
  if (stats.ticks == 0) stats.min = stats.max = queued_at_trim;
  stats.ticks += 1;
  stats.min = std::min(stats.min, queued_at_trim);
  stats.max = std::max(stats.max, queued_at_trim);
  stats.sum += queued_at_trim;
  stats.max_after_submit = std::max(stats.max_after_submit, audio_.queued());
}

void App::draw_empty_picture() {
  renderer_.upload(kFillSlot, &kEmptyPictureColour, 1, 1);
  renderer_.draw_game(kFillSlot, RectF{0, 0, float(renderer_.width()), float(renderer_.height())},
                      kFilterNearest);
}

void App::draw(double dt) {
  // The renderer re-creates a lost device by itself when a frame begins;
  // the overlay's GL objects then have to be made again as well.
  const bool was_ready = renderer_.ready();
  overlay_.begin_frame();
  if (!was_ready && renderer_.ready()) overlay_.recreate();
  if (!renderer_.frame_open()) return;
  const RectF whole{0, 0, float(renderer_.width()), float(renderer_.height())};

  // The first picture's steps are traced: they decide how soon the window shows anything.
  const bool first = run_totals_.presents == 0;
  if (first) start_trace::mark("first picture: frame begun");
  if (music_player_open_) {
    draw_jukebox();
  } else if (game_running()) {
    renderer_.draw_session(0, *session_, whole, 1.0f, 0.0f, hfr_phase_);
  } else {
    draw_launcher();
  }
  if (first) start_trace::mark("first picture: scene");
  draw_menus_and_notices(dt);
  draw_popups(dt);
  draw_labels();
  count_fps(dt);
  draw_fps_line();

  if (black_now_ && renderer_.width() > 0 && renderer_.height() > 0) {
    renderer_.upload(kFillSlot, &kOpaqueBlack, 1, 1);
    renderer_.draw_game(kFillSlot, whole, kFilterNearest);
  }
  if (first) start_trace::mark("first picture: menus and labels");
  renderer_.end_frame();
  if (first) start_trace::mark("first picture: frame ended");
  write_pending_shot();
  capture_frame_seam();
  window_.window().swap_buffers();
  if (present_delay_ms_ > 0) platform::sleep_milliseconds(present_delay_ms_);
  run_totals_.presents += 1;
  if (run_totals_.presents == 1) {
    start_trace::mark("first picture");
    // Left out of the start so the window shows something sooner; made now
    // so that the first game picture does not wait for them.
    renderer_.prepare_programs();
    overlay_.prepare_programs();
  }
}

void App::count_fps(double dt) {
  // Counted whether shown or not, so that switching the line on shows the rates at once.
  fps_presents_ += 1;
  fps_elapsed_ += dt;
  if (fps_elapsed_ >= kFpsInterval) {
    display_fps_ = fps_presents_ / fps_elapsed_;
    skipped_fps_ = fps_skipped_ / fps_elapsed_;
    fps_skipped_ = 0;
    game_fps_ = double(emulated_frames_ - fps_frames_mark_) / fps_elapsed_;
    fps_presents_ = 0;
    fps_frames_mark_ = emulated_frames_;
    fps_elapsed_ = 0.0;
  }
}

void App::write_pending_shot() {
  if (!autotest_) return;
  const std::optional<std::string> name = autotest_->take_pending_shot();
  if (!name) return;
  const std::vector<uint32_t> pixels = renderer_.read_back();
  if (pixels.empty()) return;
  write_png(path_to_utf8(autotest_->shot_path(*name)), pixels.data(), renderer_.width(), renderer_.height());
}
