// What the hotkeys do to the running game: screenshots, quick save and quick
// load on the current slot, and one tick of rewinding.

#include "app/app.h"
#include "session/save_state_file.h"
#include "session/screenshot.h"

namespace {

constexpr double kSlotNoticeSeconds = 2.2;
constexpr double kShotNoticeSeconds = 2.2;

}  // namespace

void App::take_screenshot() {
  Session* source = session_.get();
  if (!source && mode_ == 0) source = slots_[selected_card_].preview.get();
  const ScreenshotOutcome outcome = ::take_screenshot(source, data_folder(), local_time_now());
  // Without a picture (the launcher with no ROM found) nothing is said.
  if (outcome.taken) notify(outcome.notice, kShotNoticeSeconds);
}

void App::quick_save() {
  if (!session_) return;
  const SlotOutcome outcome =
      state_undo_.save(*session_, data_folder(), save_slot_, achievements_.state_marker());
  notify(outcome.notice, kSlotNoticeSeconds);
}

void App::quick_load() {
  if (!session_) return;
  const SlotOutcome outcome =
      state_undo_.load(*session_, data_folder(), save_slot_, achievements_.state_marker());
  if (outcome.ok) {
    take_achievements_marker(outcome.extra);
    // The history leads up to a moment that no longer happened.
    rewind_.clear();
  }
  notify(outcome.notice, kSlotNoticeSeconds);
}

void App::undo_quick_load() {
  if (!session_) return;
  const SlotOutcome outcome = state_undo_.undo_load(*session_);
  if (outcome.ok) {
    take_achievements_marker(outcome.extra);
    rewind_.clear();
  }
  notify(outcome.notice, kSlotNoticeSeconds);
}

void App::undo_quick_save() {
  if (!session_) return;
  notify(state_undo_.undo_save(*session_, data_folder()).notice, kSlotNoticeSeconds);
}

void App::rewind_step(double dt) {
  // Releasing the input resumes capturing from whatever state is loaded now.
  ::rewind_step(rewind_, *session_, dt);
}
