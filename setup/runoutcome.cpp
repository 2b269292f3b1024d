#include "setup/runoutcome.h"

#include "frame/oxlan.h"

namespace {
// Written by a worker thread, read by the main thread after joining it.
volatile LONG gCopyOutcome = COPYSTEP_NOTSTARTED;
volatile LONG gRemovalOutcome = REMOVAL_NOTSTARTED;
volatile LONG gRestartNeeded = 0;
}  // namespace

void RUNOUTCOME::SetCopy(COPYOUTCOME outcome) {
  InterlockedExchange(&gCopyOutcome, outcome);
  Logit("RUNOUTCOME copy outcome %d\n", (int)outcome);
}

COPYOUTCOME RUNOUTCOME::Copy() { return (COPYOUTCOME)gCopyOutcome; }

void RUNOUTCOME::SetRemoval(REMOVALOUTCOME outcome) {
  InterlockedExchange(&gRemovalOutcome, outcome);
  Logit("RUNOUTCOME removal outcome %d\n", (int)outcome);
}

REMOVALOUTCOME RUNOUTCOME::Removal() { return (REMOVALOUTCOME)gRemovalOutcome; }

void RUNOUTCOME::NoteRestartNeeded(const char* path) {
  InterlockedExchange(&gRestartNeeded, 1);
  Logit("RUNOUTCOME waits for the next restart: %s\n", path ? path : "");
}

bool RUNOUTCOME::RestartNeeded() { return gRestartNeeded != 0; }

SETUPEXIT RUNOUTCOME::InstallExitCode(int wizardResult, COPYOUTCOME copy, bool restartNeeded) {
  // A failed copy stays the answer even when the wizard was walked to its end afterwards.
  if (copy == COPYSTEP_FAILED) return SETUPEXIT_COPYFAILED;
  if (copy == COPYSTEP_DAMAGED) return SETUPEXIT_DAMAGED;
  if (copy == COPYSTEP_REFUSED) return SETUPEXIT_NOSTART;
  if (wizardResult != 0) {
    if (copy == COPYSTEP_STARTED) return SETUPEXIT_PARTIAL;
    return restartNeeded ? SETUPEXIT_RESTARTNEEDED : SETUPEXIT_DONE;
  }
  if (copy == COPYSTEP_NOTSTARTED || copy == COPYSTEP_ROLLEDBACK) return SETUPEXIT_CANCELLED;
  return SETUPEXIT_PARTIAL;
}

SETUPEXIT RUNOUTCOME::RemovalExitCode(int wizardResult, REMOVALOUTCOME removal, bool restartNeeded) {
  if (removal == REMOVAL_NOTSTARTED) return SETUPEXIT_CANCELLED;
  if (removal == REMOVAL_STARTED) return SETUPEXIT_PARTIAL;
  if (wizardResult == 0) return SETUPEXIT_PARTIAL;
  return restartNeeded ? SETUPEXIT_RESTARTNEEDED : SETUPEXIT_DONE;
}
