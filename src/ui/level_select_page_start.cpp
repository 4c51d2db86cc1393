// The session's side of a level start, kept apart from the page so that the
// page itself never touches a machine.

#include "games/game_module.h"
#include "session/session.h"
#include "ui/level_select_page.h"

bool start_level_in_session(Session& session, int index, int route) {
  if (!session.module || !session.machine) return false;
  // A soundtrack player, once sessions carry one, is silenced here so that the
  // game's own music requests re-arm it at the new stage.
  const bool ok = session.module->start_level(*session.machine, session.config, index, route);
  // Whatever the script reached, the cheats and widescreen in force must be
  // the wanted ones again: the script reset the machine under them.
  session.apply_config(session.config);
  session.clear_audio();
  return ok;
}
