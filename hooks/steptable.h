// The step table of a wizard: the STEP record that the drivers fill, the wizard frame runs and
// hooks extend, the step ids in use, and the insertion of a hook's two pages before STEPADV.
#pragma once

#include <windows.h>

class SETUPDIALOGBOX;
class DATADIALOG;

// A step: builds nothing itself, runs its page (usually through SETUPDIALOGBOX::RunPage) and
// answers with a navigation code.
typedef int (*STEPCALLBACK)(SETUPDIALOGBOX* frame, DATADIALOG* page);

// Navigation codes of a step and of RunPage; any other value shows the same step again.
#define STEPNEXT 149
#define STEPBACK 148
#define STEPCANCEL 0
#define STEPPASS (-1)  // go on in the direction of the previous step

// Step ids. 0 marks a free slot; 9 occupies the last slot of every table and is never reached.
#define STEPWELCOME 1
#define STEPLICENSE 2
#define STEPDIRECTORY 3
#define STEPCOPY 4
#define STEPGROUP 5
#define STEPADV 6
#define STEPFINISH 7
#define STEPCLOSING 9

// One slot of a step table. On 32-bit Windows these are the seven 4-byte fields that separately
// built hook libraries see; the pointer-sized ones grow with the 64-bit build.
struct STEP {
  int idstep;
  int idtitle;     // language string of the page heading
  int idsubtitle;  // language string of the sub-heading
  int iddialog;    // page template
  void* pagedata;  // the module whose template builds the page; null: the language library
  STEPCALLBACK callback;
  INT_PTR userdata;  // handed to the hook before the step
};

namespace SETUP {
// Moves STEPADV and the steps behind it two slots on and puts `first` and `second` (id, texts,
// template, callback; page data and user data 0) in front of it. `source`, `finishLine` and
// `advLine` name the caller in the assertions that check where STEPFINISH and STEPADV end up.
// False, with the table unchanged, when it has no STEPADV or no two free slots to spare.
bool InsertSteps(STEP* steps, const STEP& first, const STEP& second, const char* source,
                 int finishLine, int advLine);
}  // namespace SETUP
