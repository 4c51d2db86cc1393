// The App's side of the sound test and music player: opening it for a game
// slot, giving it the whole tick while it is open, switching games and
// drawing it in place of the game, the launcher and the menus.

#include "app/app.h"
#include "games/game_module.h"

void App::open_jukebox(int slot, bool sound_test) {
  if (slot < 0 || slot >= GameSlots::kCount || !slots_.usable(slot)) return;
  const GameSlot& game = slots_[slot];
  if (!sound_test) rescan_soundtrack_packs();
  JukeboxGame request;
  request.module = game.module.get();
  request.revision = game.choice;
  request.images = revision_images(slot);
  if (!sound_test) {
    for (const SoundtrackPack& pack : soundtrack_packs_) {
      if (pack.game == game.module->id()) request.packs.push_back(pack);
    }
    const auto chosen = settings_.soundtrack_choice.find(game.module->id());
    if (chosen != settings_.soundtrack_choice.end()) request.chosen_pack = chosen->second;
  }
  music_player_open_ = jukebox_.open_game(request, sound_test, settings_);
  jukebox_slot_ = music_player_open_ ? slot : -1;
}

void App::close_jukebox() {
  jukebox_.close();
  music_player_open_ = false;
  jukebox_slot_ = -1;
}

void App::jukebox_tick(const UiInput& input, int frames, double trim) {
  const JukeboxRequest request = jukebox_.input(input);
  if (request == JukeboxRequest::kClose) {
    close_jukebox();
    return;
  }
  if (request == JukeboxRequest::kPreviousGame || request == JukeboxRequest::kNextGame) {
    const int direction = request == JukeboxRequest::kNextGame ? 1 : -1;
    int slot = jukebox_slot_;
    for (int tries = 0; tries < GameSlots::kCount; ++tries) {
      slot = (slot + direction + GameSlots::kCount) % GameSlots::kCount;
      if (slots_.usable(slot)) break;
    }
    // With only this game's ROM present the search comes back to it.
    if (slot != jukebox_slot_ && slots_.usable(slot)) open_jukebox(slot, false);
    return;
  }
  for (int i = 0; i < frames && jukebox_.session; ++i) {
    jukebox_.step();
    const size_t before = audio_buffer_.size();
    jukebox_.session->mix_audio(audio_buffer_, trim);
    jukebox_.mixed(audio_buffer_.data() + before, (audio_buffer_.size() - before) / 2);
  }
}

void App::draw_jukebox() {
  JukeboxScene scene;
  scene.width = renderer_.width();
  scene.height = renderer_.height();
  scene.menu_style = settings_.menu_style;
  scene.accent = accent_colour();
  scene.game_title = jukebox_.module ? jukebox_.module->title() : "";
  scene.time = total_time_;
  scene.notice_level = menu_.notice_level();
  scene.mouse = pointer_.mouse_active;
  ::draw_jukebox(overlay_, jukebox_, scene);
}
