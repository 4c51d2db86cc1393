#pragma once
// When drawing a picture takes longer than the console's frame leaves after
// running the game (software OpenGL on a large window), presenting every
// pass would slow the game and starve the sound queue. The skipper lets a
// pass present only when the time the game leaves over has paid for the
// last measured present; the others run the game and the sound alone.

// Never more passes than this in a row without a picture, so the screen
// keeps moving at a tenth of the frame rate however slow drawing is.
inline constexpr int kMaxSkippedInRow = 5;

class PresentSkipper {
 public:
  // Whether this pass draws and presents; `work_seconds` is this pass's time
  // so far (input, game and sound), `period` the length a pass may take.
  bool should_present(double work_seconds, double period);
  // How long the last draw and present took.
  void presented(double seconds);
  // Forget the measurements (a new window size, a changed filter).
  void reset();

  double work_estimate() const { return work_; }
  double present_estimate() const { return present_; }

 private:
  double work_ = 0.0;     // smoothed game-and-sound time of a pass
  double present_ = 0.0;  // smoothed draw-and-present time
  double credit_ = 0.0;   // time left over by the passes since the last present
  int skipped_in_row_ = 0;
  bool measured_ = false;
};
