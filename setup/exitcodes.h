// The exit codes of an installation or a removal, interactive or silent, so that a script or a
// management tool can tell what happened. The command verbs keep their own codes.
#pragma once

enum SETUPEXIT {
  SETUPEXIT_DONE = 0,         // completed
  SETUPEXIT_NOSTART = 1,      // could not start: nothing was changed on the machine
  SETUPEXIT_CANCELLED = 2,    // cancelled before anything was changed on the machine
  SETUPEXIT_PARTIAL = 3,      // cancelled or abandoned after the copy step began
  SETUPEXIT_COPYFAILED = 4,   // an entry could not be written and its retry was declined
  SETUPEXIT_DAMAGED = 5,      // the payload is damaged: obtain the setup again
  SETUPEXIT_NOLANGUAGE = 99,  // no language library beside the program
  // The codes of the Windows Installer that deployment tools act on (retry later, restart).
  SETUPEXIT_BUSY = 1618,           // another setup or removal of the same product is running
  SETUPEXIT_RESTARTNEEDED = 3010,  // completed; files wait for the next restart
};
