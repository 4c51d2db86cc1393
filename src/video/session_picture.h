#pragma once
// What the renderer takes from a session: its converted picture and the
// presentation options of the session's own settings.

#include "video/renderer.h"

class Session;

GamePicture session_game_picture(Session& session, int phase);
