#include "setup/runoutcome.h"

#include "frame/oxlan.h"

namespace {
// Written by a worker thread, read by the main thread after joining it.
volatile LONG gCopyOutcome = COPYSTEP_NOTSTARTED;
volatile LONG gRemovalOutcome = REMOVAL_NOTSTARTED;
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

SETUPEXIT RUNOUTCOME::InstallExitCode(int wizardResult, COPYOUTCOME copy) {
  // A failed copy stays the answer even when the wizard was walked to its end afterwards.
  if (copy == COPYSTEP_FAILED) return SETUPEXIT_COPYFAILED;
  if (copy == COPYSTEP_REFUSED) return SETUPEXIT_NOSTART;
  if (wizardResult != 0) return copy == COPYSTEP_STARTED ? SETUPEXIT_PARTIAL : SETUPEXIT_DONE;
  if (copy == COPYSTEP_NOTSTARTED || copy == COPYSTEP_ROLLEDBACK) return SETUPEXIT_CANCELLED;
  return SETUPEXIT_PARTIAL;
}

SETUPEXIT RUNOUTCOME::RemovalExitCode(int wizardResult, REMOVALOUTCOME removal) {
  if (removal == REMOVAL_NOTSTARTED) return SETUPEXIT_CANCELLED;
  if (removal == REMOVAL_STARTED) return SETUPEXIT_PARTIAL;
  return wizardResult != 0 ? SETUPEXIT_DONE : SETUPEXIT_PARTIAL;
}
