/*
 * Turns a session's picture for a phase into a GamePicture with the session's filter, aspect and
 * integer-scale settings, so a session is drawn through the same path as a raw picture.
 */
#include "video/session_picture.h"

#include "session/session.h"

GamePicture session_game_picture(Session& session, int phase) {
  const SessionPicture frame = session.frame_picture(phase);
  GamePicture picture;
  // stride stays 0, so the renderer reads these rows as tightly packed.
  picture.pixels = frame.pixels;
  picture.width = frame.width;
  picture.height = frame.height;
  picture.filter = session.settings.filter;
  picture.aspect = session.settings.aspect;
  picture.integer_scale = session.settings.integer_scale;
  return picture;
}

void Renderer::draw_session(int slot, Session& session, RectF avail, float alpha, float dim, int phase) {
  draw_session(slot, session_game_picture(session, phase), avail, alpha, dim);
}
