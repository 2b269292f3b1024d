// The copy step: its page with the progress bar, and the worker that installs the payload.
#include "frame/oxlan.h"
#include "setup/install.h"
#include "setup/setupdialog.h"

int CopyStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  Logit("SETUP::CopyStep page %08x\n", (unsigned)(UINT_PTR)(page ? page->hWnd : nullptr));
  return frame->RunPage();
}

unsigned __stdcall SETUP::ActualCopy(void* /*workerArguments*/) { return 0; }
