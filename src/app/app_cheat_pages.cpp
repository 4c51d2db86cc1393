// The App's side of the Cheats and Level Select pages: the running game's
// lists, the settings record the switches live in, and what a level start
// does to the session, the rewind history and the achievement run.

#include <memory>

#include "app/app.h"
#include "ui/cheats_page.h"
#include "ui/level_select_page.h"

MenuPage App::cheats_page() {
  auto context = std::make_shared<CheatsPageContext>();
  context->settings = &settings_;
  if (session_ && session_->module) {
    context->game_id = session_->module->id();
    context->game_title = session_->module->title();
    context->cheats = session_->module->cheats();
  }
  context->autotest = autotest_ != nullptr;
  context->apply_settings = [this] { apply_settings(); };
  context->write_settings = [this] { save_settings_now(); };
  return build_cheats_page(context);
}

MenuPage App::level_page() {
  auto context = std::make_shared<LevelSelectContext>();
  context->menu = &menu_;
  if (session_ && session_->module) {
    context->game_title = session_->module->title();
    context->levels = session_->module->levels();
    context->routes = session_->module->routes();
  }
  context->level_route = &level_route_;
  context->start_level = [this](int index, int route) {
    return session_ != nullptr && start_level_in_session(*session_, index, route);
  };
  context->level_started = [this] {
    rewind_.clear();
    // A stage entered from here is not a clean run: nothing counts until the
    // next game start or Reset Game, and the checks learn how the stage began.
    achievements_.restart_tracking(false, session_ ? session_->machine.get() : nullptr);
    achievements_.tracker.resumed = 1;
  };
  context->wait_for_release = [this] { wait_for_release_ = true; };
  return build_level_select_page(context);
}
