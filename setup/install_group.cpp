// The program group step: start-menu group, shortcuts, desktop icon and firewall exceptions.
#include "frame/oxlan.h"
#include "setup/install.h"
#include "setup/setupdialog.h"

int GroupStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  Logit("SETUP::GroupStep page %08x\n", (unsigned)(UINT_PTR)(page ? page->hWnd : nullptr));
  return frame->RunPage();
}
