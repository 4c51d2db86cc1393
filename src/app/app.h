#pragma once
// The one application object: owns the window, the renderer, sound and input,
// the settings, the game slots and the running session, runs the start-up,
// the main loop with its pacing, the per-pass tick and the orderly shutdown.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "achievements/achievement_engine.h"
#include "app/command_line.h"
#include "app/frame_pacing.h"
#include "app/game_slots.h"
#include "app/present_skip.h"
#include "devices/audio.h"
#include "devices/audio_pacing.h"
#include "devices/input.h"
#include "session/rewind.h"
#include "session/run_ahead.h"
#include "session/session.h"
#include "session/state_undo.h"
#include "settings/settings.h"
#include "soundtrack/patch_carry_over.h"
#include "soundtrack/soundtrack_pack.h"
#include "tools/autotest_runner.h"
#include "tools/video_capture.h"
#include "ui/jukebox.h"
#include "ui/launcher.h"
#include "ui/launcher_pictures.h"
#include "ui/menu.h"
#include "ui/options.h"
#include "update/release_check.h"
#include "video/overlay.h"
#include "video/renderer.h"
#include "video/window_events.h"
#include "video/window_main.h"

struct OptionsContext;

class App final : public AutotestHost {
 public:
  App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App() override;

  // Start-up, main loop and shutdown; the process exit code (0 normal, 1
  // when the window or the renderer cannot be created).
  int run(const std::vector<std::string>& args);

  void tick(double dt);
  // `variant` -1 lets the program pick the ROM revision.
  void start_game(int slot, int variant);
  // Starts any ROM image file (plain, interleaved or zipped) with the
  // neutral module; false when the file cannot be read or the machine
  // refuses it, with the reason in `why` for the player.
  bool start_rom_file(const std::string& path, std::string* why = nullptr);
  void apply_settings();
  // Loads the `slang_preset` setting's preset into the renderer (nothing when
  // it is already loaded); a preset that fails is named in a notice and the
  // setting cleared. `slang_page` is the "Slang Shader" page.
  void apply_slang_preset();
  MenuPage slang_page();
  void set_fullscreen(bool on);
  void update_cursor();

  // The hotkeys' actions on the running game (and, for the screenshot, on
  // the launcher's selected preview).
  void take_screenshot();
  void quick_save();
  void quick_load();
  // Takes back the last quick load or quick save (pause menu).
  void undo_quick_load();
  void undo_quick_save();
  // The in-game menu over the running game; nothing without a session.
  void open_pause_menu();
  // The option pages and the credits: replacing the stack from the
  // launcher, pushed over the pause menu otherwise.
  void open_options_menu(bool from_launcher);
  // The running game's second player's controls, over the pause menu.
  void open_player2_controls();
  // "Play Other ROM…": replacing the stack from the launcher, pushed over
  // the pause menu otherwise.
  void open_other_roms(bool from_launcher);
  // Starts a ROM file picked by the player (page, drop): added to the Recent
  // list when it starts, a notice with the reason when it cannot.
  bool play_other_rom(const std::string& path);
  void open_credits(bool from_launcher);
  // The running game's Cheats and Level Select pages; only while a session runs.
  MenuPage cheats_page();
  MenuPage level_page();
  // The achievements pages: the first-start notice (pushed), the list for
  // game slot `game` and the collection (all three games when -1), and the
  // on/off row they and the options share.
  void ach_welcome();
  MenuPage achievements_page(int game);
  // Writes the CSV and badge pictures into the data folder, with a notice.
  void export_achievements_now();
  MenuItem achievements_switch();

  // What the sound queue held at each tick's trim while a game or preview
  // produced sound, and the most it held right after a submit.
  struct AudioQueueStats {
    int ticks = 0;
    int min = 0;
    int max = 0;
    double sum = 0;
    int max_after_submit = 0;
    // Underruns, each filled up with this much silence in all.
    int refills = 0;
    int64_t refill_frames = 0;
    double mean() const { return ticks > 0 ? sum / ticks : 0.0; }
  };
  const AudioQueueStats& audio_queue_stats() const { return audio_stats_; }
  const Audio& audio() const { return audio_; }
  const Settings& settings() const { return settings_; }

  // ---- AutotestHost ----
  void script_key(int vk, bool down) override;
  void script_quit() override { running_ = false; }
  MarkProbe script_probe() override;
  bool script_load_state(const std::vector<uint8_t>& bytes) override;
  void script_set(const std::string& argument) override;
  void script_click(float x, float y) override;
  void script_right_click() override;
  void script_wheel(float steps) override;
  void script_award(const std::string& id) override;
  void script_welcome() override { ach_welcome(); }
  void script_record(const fs::path& base) override { capture_.start_recording(base); }
  void script_stop_record() override { capture_.stop_recording(); }
  void script_drop(const std::string& path) override;
  std::string script_state() override;

 private:
  bool startup(const std::vector<std::string>& args, int* exit_code);
  void main_loop();
  void shutdown();

  void pump_window_events();
  void handle_window_response(const WindowResponse& response);
  bool game_running() const { return mode_ == 1 && session_ != nullptr; }
  bool menu_open() const { return menu_.is_open(); }
  bool loop_paces_itself() const;
  void observe_vsync(double pass_seconds);

  void decide_rewind_and_fast_forward(double dt);
  bool rewind_capturing() const { return settings_.rewind && !achievements_lock(); }
  // Whether the achievements switch holds back rewind, fast forward,
  // cheats and level select: only for a game that has achievements, which
  // a ROM from outside the collection never has.
  bool achievements_lock() const { return settings_.achievements && !rom_module_; }
  void rewind_step(double dt);
  void run_game_frames(int frames, double trim);
  void run_launcher_frames(int frames, double trim);
  void submit_audio(int queued_at_trim);
  void draw(double dt);
  void draw_empty_picture();
  void write_pending_shot();
  void count_fps(double dt);
  void save_settings_now();
  void notify(const std::string& text, double seconds);
  // A start asked for that cannot happen: the reason on standard error and
  // as a notice naming the file (or game id).
  void start_failed(const std::string& what, const std::string& why);
  void release_session();

  // The pause menu's ways out and what closing it over a game means.
  void reset_running_game();
  void return_to_launcher();
  // Resume where you quit: the automatic state written when the player
  // leaves a running game, and taken up when that game starts again.
  void write_resume_state_now();
  void resume_started_game();
  // Battery-backed cartridge RAM of a ROM started from a file: mapped and
  // read from its save file at the start, written back when it changed (at
  // most once a second while playing, and when the game ends).
  void start_cart_ram();
  void store_cart_ram(bool now);
  bool slot_file_readable(int slot) const;
  // Menus, notices, the rewind/fast-forward label and the fps line.
  void draw_menus_and_notices(double dt);
  void draw_labels();
  void draw_fps_line();
  uint32_t accent_colour() const;
  // The soundtrack pack a restart of the running game would use, and the one
  // it uses now (empty for none).
  std::string wanted_soundtrack_name() const;
  std::string soundtrack_in_use() const { return soundtrack_in_use_; }
  // Soundtrack packs (app_soundtrack.cpp): the scan, the pack the settings
  // name for a slot's game, that pack when the chosen revision can use it,
  // and loading a game's ROM with it (patched and attached) or without.
  void rescan_soundtrack_packs();
  RevisionImages revision_images(int slot) const;
  const SoundtrackPack* chosen_pack_of(int slot) const;
  const SoundtrackPack* usable_pack_of(int slot) const;
  bool load_with_soundtrack(Session& session, int slot);
  // The option pages' soundtrack rows: every game's packs in scan order.
  std::vector<SoundtrackGameChoice> soundtrack_choices() const;

  // The music player and sound test (app_jukebox.cpp).
  void open_jukebox(int slot, bool sound_test);
  void close_jukebox();
  void jukebox_tick(const UiInput& input, int frames, double trim);
  void draw_jukebox();

  // Seams for subsystems that plug into the tick once they exist; each does
  // nothing until then.
  void poll_release_check_seam() { release_check_.poll(); }
  // The finished picture and the tick's sound into a running recording.
  void capture_frame_seam();

  // The achievements file at start-up, and what a loaded state's marker
  // means for the run being counted.
  void load_achievements();
  void take_achievements_marker(const std::string& marker);
  // The switch's work: tracking stops, rewind history goes when turning on,
  // the settings are applied and (outside scripts) saved.
  void set_achievements_enabled(bool on);
  // The front unlock pop-up, aged by `dt`, over everything else.
  void draw_popups(double dt);

  // The option pages' view of the program.
  std::shared_ptr<OptionsContext> options_context(bool from_launcher);
  // The "Play Other ROM…" page and its folder browser at `folder`.
  MenuPage other_roms_page();
  MenuPage rom_browser_page(const fs::path& folder);
  void remember_recent_rom(const std::string& path);
  // The ROM search's folders as the player reads them ("~" for home).
  std::vector<std::string> searched_folder_texts();
  std::vector<std::string> searched_folders_;

  // The launcher: its input and actions, its pictures and its drawing.
  void update_launcher(const UiInput& input, double dt);
  void draw_launcher();
  void load_launcher_pictures(bool force = false);

  // Window and devices
  MainWindow window_;
  Renderer renderer_;
  // Declared after the renderer so that it goes first: it draws into the
  // renderer's frame and holds GL objects of its context.
  Overlay overlay_{renderer_};
  Audio audio_;
  Input input_;
  PointerState pointer_;
  bool running_ = true;
  bool app_active_ = true;

  // Settings
  Settings settings_;
  // Earned achievements, the run being counted and the pop-ups to show.
  AchievementEngine achievements_;
  fs::path settings_path_;

  // Games
  GameSlots slots_;
  std::unique_ptr<GameModule> rom_module_;  // for a ROM started with --rom
  int mode_ = 0;
  int current_game_ = -1;
  std::unique_ptr<Session> session_;
  int selected_card_ = 0;
  Launcher launcher_;
  LauncherPictures launcher_pictures_;
  int save_slot_ = 1;  // quick save and quick load, 1..5
  // What the last quick load and quick save of the running game replaced.
  StateUndo state_undo_;
  // Off while Reset Game restarts the running game: that start is a fresh one.
  bool resume_on_start_ = true;
  double cart_ram_stored_at_ = 0.0;
  // The Level Select page's "Play As" route, kept between openings and across games.
  int32_t level_route_ = 0;
  bool wait_for_release_ = false;
  Menu menu_;
  // The music player and sound test, with the slot whose game it plays.
  Jukebox jukebox_;
  int jukebox_slot_ = -1;
  bool music_player_open_ = false;
  // Soundtrack packs found by the last scan, and the one the running game uses.
  std::vector<SoundtrackPack> soundtrack_packs_;
  std::string soundtrack_in_use_;

  // Pacing and presentation
  double total_time_ = 0.0;
  FramePacer pacer_;
  int hfr_factor_ = 1;
  int hfr_phase_ = 0;
  bool black_now_ = false;
  bool fast_forward_ = false;
  bool rewinding_ = false;
  // Its accumulator is the rewind input's; its pop count feeds mark lines.
  RewindHistory rewind_;
  // Shows the running game a frame or two ahead of the buttons (run_ahead setting).
  RunAhead run_ahead_;
  double achievements_notice_cooldown_ = 0.0;
  std::vector<int16_t> audio_buffer_;
  AudioQueueStats audio_stats_;
  uint64_t fast_forward_mix_counter_ = 0;
  double refresh_override_ = 0.0;
  // V-Sync as the driver delivers it: swaps that return far faster than a
  // refresh mean the display does not pace us (Xvfb, some drivers).
  bool vsync_effective_ = true;
  int vsync_probe_passes_ = 0;
  double vsync_probe_seconds_ = 0.0;
  // Passes that skip their picture while drawing is the bottleneck.
  PresentSkipper present_skipper_;
  double skipped_dt_ = 0.0;  // time of the passes skipped since the last picture
  // Scripts stand in for a slow graphics driver by making presents last this long.
  int present_delay_ms_ = 0;
  // Frames the next pass may run beyond the usual three, after a slow present.
  int catch_up_frames_ = 0;
  // How much sound stays queued: more while passes wait on slow presents.
  AudioQueueDepth audio_depth_;
  // How fast the sound device really plays, which the resampling follows.
  AudioPlaybackRate audio_rate_;
  int fps_skipped_ = 0;
  double skipped_fps_ = 0.0;
  bool may_skip_present() const;
  // Frames per second bookkeeping.
  int fps_presents_ = 0;
  double fps_elapsed_ = 0.0;
  double display_fps_ = 0.0;
  double game_fps_ = 0.0;
  uint64_t emulated_frames_ = 0;
  uint64_t fps_frames_mark_ = 0;
  bool noisy_device_seen_[kDeviceSlots] = {};
  // Counts over the whole run, for the traced summary at the end.
  struct RunTotals {
    double started = 0.0;
    uint64_t presents = 0;
    uint64_t skipped = 0;
    uint64_t frames_at_start = 0;
  };
  RunTotals run_totals_;
  void trace_run_summary() const;

  // Autotest
  std::unique_ptr<AutotestRunner> autotest_;
  fs::path slang_loaded_;  // the preset the renderer holds, empty for none
  int tick_counter_ = 0;
  platform::Size capture_size_;
  VideoCapture capture_;

  // The release check, declared last so that it goes first: destroying it
  // waits for a request in flight, and its hooks reach the members above.
  ReleaseCheckHooks release_check_hooks();
  ReleaseCheck release_check_{release_check_hooks()};
};
