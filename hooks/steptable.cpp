#include "hooks/steptable.h"

#include <cstring>

#include "frame/oxlan.h"

namespace {

void FillStep(STEP* slot, const STEP& from) {
  memset(slot, 0, sizeof *slot);
  slot->idstep = from.idstep;
  slot->idtitle = from.idtitle;
  slot->idsubtitle = from.idsubtitle;
  slot->iddialog = from.iddialog;
  slot->callback = from.callback;
}

}  // namespace

bool SETUP::InsertSteps(STEP* steps, const STEP& first, const STEP& second, const char* source,
                        int finishLine, int advLine) {
  // The walk also stops at the closing slot, so a table without a free slot is not overrun.
  int idadv = -1, idend = 0;
  for (; steps[idend].idstep != 0 && steps[idend].idstep != STEPCLOSING; idend++)
    if (steps[idend].idstep == STEPADV) idadv = idend;
  Logit("SETUP::InsertSteps %d %d adv=%d end=%d\n", first.idstep, second.idstep, idadv, idend);
  if (idadv < 0) {
    Assert(0, "steps[idadv].idstep==STEPADV", source, advLine, "no advertising step", 0);
    return false;
  }
  // The two slots that the move fills must be free, and a free one must still end the steps.
  if (steps[idend].idstep != 0 || steps[idend + 1].idstep != 0 || steps[idend + 2].idstep != 0) {
    Assert(0, "steps[idend+2].idstep==0", source, finishLine, "no room for two steps", 0);
    return false;
  }
  memmove(&steps[idadv + 2], &steps[idadv], (idend - idadv) * sizeof(STEP));
  if (steps[idend + 1].idstep != STEPFINISH)
    Assert(0, "steps[idend+1].idstep==STEPFINISH", source, finishLine, nullptr, 0);
  FillStep(&steps[idadv], first);
  FillStep(&steps[idadv + 1], second);
  if (steps[idadv + 2].idstep != STEPADV)
    Assert(0, "steps[idadv].idstep==STEPADV", source, advLine, nullptr, 0);
  return true;
}
