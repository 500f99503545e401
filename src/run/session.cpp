/*
 * Marks the run as ending before closing files, so an error there is fatal.
 */
#include "run/session.h"

namespace paxlor {

int EndOfRun(Session& s, int status) {
  s.trap.ending = true;
  s.files.CloseAll();
  s.console.Finish();
  s.keyboard.Restore();
  return status;
}

}  // namespace paxlor
