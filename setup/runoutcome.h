// How far an installation's copy step or a removal's worker got in this run, and the exit code
// that the wizard's result and that progress make together. Workers write, drivers read.
#pragma once

#include <windows.h>

#include "setup/exitcodes.h"

// The copy step of this installation. Rollback leaves COPYSTEP_ROLLEDBACK once the machine is as
// it was before the step, else COPYSTEP_STARTED.
enum COPYOUTCOME {
  COPYSTEP_NOTSTARTED = 0,  // nothing changed on the machine yet
  COPYSTEP_STARTED,         // the worker began to write (or left a partial result behind)
  COPYSTEP_DONE,            // payload, record and hooks all done
  COPYSTEP_FAILED,          // an entry could not be written and its retry was declined
  COPYSTEP_ROLLEDBACK,      // cancelled and everything the step wrote taken back
  COPYSTEP_REFUSED,         // a silent run's install folder was refused: the run never began
  COPYSTEP_DAMAGED,         // the payload's data proved damaged; everything written taken back
};

// The removal worker of this removal.
enum REMOVALOUTCOME {
  REMOVAL_NOTSTARTED = 0,
  REMOVAL_STARTED,
  REMOVAL_DONE,
};

namespace RUNOUTCOME {
// Set by the copy worker (and by the rollback), read by the install driver.
void SetCopy(COPYOUTCOME outcome);
COPYOUTCOME Copy();
void SetRemoval(REMOVALOUTCOME outcome);
REMOVALOUTCOME Removal();
// A file of this run waits for the next restart (replaced or deleted then): logged by name, and
// a completed run then ends with "completed, restart needed".
void NoteRestartNeeded(const char* path);
bool RestartNeeded();

// The exit code of an installation whose wizard ended with `wizardResult` (1 completed,
// 0 cancelled) after the copy step got as far as `copy`; `restartNeeded` turns a completed run's
// code into SETUPEXIT_RESTARTNEEDED.
SETUPEXIT InstallExitCode(int wizardResult, COPYOUTCOME copy, bool restartNeeded = false);
// The same for the removal wizard and its worker.
SETUPEXIT RemovalExitCode(int wizardResult, REMOVALOUTCOME removal, bool restartNeeded = false);
}  // namespace RUNOUTCOME
