// The removal wizard's steps: the feedback page, the remove-mode page and the removal page that
// runs the removal worker, and the step table the uninstall driver runs them from.
#pragma once

#include "hooks/steptable.h"

// Step id of the feedback page and of the remove-mode page; the removal page is STEPFINISH.
#define STEPFEEDBACK 11
#define STEPREMOVEMODE 12
// Slots of the removal's step table: three steps, three free slots, the closing entry.
#define UNINSTALL_STEPS 7

namespace UNINSTALL {
// Fills `steps` with the removal wizard's table; without `feedback` it begins with the
// remove-mode page (the record has no mail setting to send a note with).
void BuildSteps(STEP (&steps)[UNINSTALL_STEPS], bool feedback);

int FeedbackPage(SETUPDIALOGBOX* frame, DATADIALOG* page);
int RemoveModePage(SETUPDIALOGBOX* frame, DATADIALOG* page);
int RemovalPage(SETUPDIALOGBOX* frame, DATADIALOG* page);
}  // namespace UNINSTALL
